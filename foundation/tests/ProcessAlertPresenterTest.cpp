// The process presenter starts the box program with the kind, caption and text, waits for
// it and reads the button from its exit code; a box that ends without a known answer
// counts as Retry, and Abort ends a box being shown.
#include "foundation/ZylProcessAlertPresenter.h"
#include "platform/alertbox/AlertBoxProtocol.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A box program that notes its arguments in `argsFile` and then runs `tail`.
QString scriptBox(const QTemporaryDir& dir, const QString& argsFile, const QString& tail) {
    const QString path = dir.filePath(QStringLiteral("box.sh"));
    // WriteOnly truncates, so each case replaces the script of the one before. The file is closed
    // when the function returns, before the caller starts it.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // printf repeats its format for each argument and so writes one line per argument; an argument
    // split at its blanks would show as extra lines.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n%2\n").arg(argsFile, tail).toUtf8());
    return path;
}

TEST(ProcessAlertPresenter, ReadsTheButtonFromTheExitCodeAndCountsAnythingElseAsRetry) {
    QTemporaryDir dir;
    const QString argsFile = dir.filePath(QStringLiteral("args"));
    struct Case {
        const char* what;
        QString tail;   // empty: /bin/true
        TZylAlertKind kind;
        TZylAlertAnswer answer;
    };
    // Two rows end with no known answer: /bin/true exits with 0, and the script that kills its own
    // shell leaves no exit code at all. Both must come back as Retry.
    const Case cases[] = {
        {"Cancel", QStringLiteral("exit %1").arg(alertbox::kExitCancel), TZylAlertKind::Blocking,
         TZylAlertAnswer::Cancel},
        {"Retry", QStringLiteral("exit %1").arg(alertbox::kExitRetry), TZylAlertKind::Blocking, TZylAlertAnswer::Retry},
        {"ended without an answer", QString(), TZylAlertKind::Blocking, TZylAlertAnswer::Retry},
        {"killed", QStringLiteral("kill -9 $$"), TZylAlertKind::Blocking, TZylAlertAnswer::Retry},
        {"broadcast OK", QStringLiteral("exit %1").arg(alertbox::kExitOK), TZylAlertKind::Broadcast,
         TZylAlertAnswer::OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the arguments noted in an earlier case could satisfy the check of a later
        // one.
        QFile::remove(argsFile);
        const QString program = c.tail.isEmpty() ? QStringLiteral("/bin/true") : scriptBox(dir, argsFile, c.tail);
        zyl::Ref<TZylProcessAlertPresenter> presenter(new TZylProcessAlertPresenter(program));
        EXPECT_EQ(presenter->Present(c.kind, QStringLiteral("Blokkert av X"), QStringLiteral("Tekst med blank")),
                  c.answer);
        // /bin/true notes no arguments, so there is no file to compare.
        if (c.tail.isEmpty())
            continue;
        QFile args(argsFile);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        const QString kind =
            c.kind == TZylAlertKind::Blocking ? alertbox::blockingKind() : alertbox::broadcastKind();
        EXPECT_EQ(QString::fromUtf8(args.readAll()), kind + QStringLiteral("\nBlokkert av X\nTekst med blank\n"));
    }
}

TEST(ProcessAlertPresenter, AbortEndsTheBoxBeingShownAndEveryLaterOne) {
    QTemporaryDir dir;
    const QString argsFile = dir.filePath(QStringLiteral("args"));
    zyl::Ref<TZylProcessAlertPresenter> presenter(
        new TZylProcessAlertPresenter(scriptBox(dir, argsFile, QStringLiteral("exec sleep 300"))));
    std::atomic<bool> answered{false};
    // Starts as Cancel, so the Retry expected below can only have come from Present.
    std::atomic<TZylAlertAnswer> answer{TZylAlertAnswer::Cancel};
    // Present blocks until the box ends, so it runs on its own thread and leaves this one free to
    // call Abort. The answer is stored before the flag, so whoever sees the flag set also sees the
    // answer.
    std::thread asking([&] {
        answer = presenter->Present(TZylAlertKind::Blocking, QStringLiteral("a"), QStringLiteral("b"));
        answered = true;
    });
    // The script creates this file when it starts, so its presence shows that Abort will meet a
    // running box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argsFile); }, testsupport::kPatienceMs));
    EXPECT_FALSE(answered);
    presenter->Abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, testsupport::kPatienceMs));
    asking.join();
    EXPECT_EQ(answer, TZylAlertAnswer::Retry);
    // Clears the trace of the first box; if the file came back, a second box would have been
    // started.
    QFile::remove(argsFile);
    EXPECT_EQ(presenter->Present(TZylAlertKind::Blocking, QStringLiteral("a"), QStringLiteral("b")),
              TZylAlertAnswer::Retry);
    EXPECT_FALSE(QFile::exists(argsFile)) << "no box after Abort";
}

} // namespace
