// The console runner with a program of the tests' own that follows a script: lines reach
// the memo while the program runs, events keep flowing, and every way a program can end.
#include "viewers/dictionary/ZYLV_LeksBrimlexConsoleRunner.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Both this macro and ZYL_SOURCE_DIR have to expand to a string literal, because QStringLiteral
// builds its text at compile time.
const QString Fixture = QStringLiteral(ZYL_CONSOLE_FIXTURE);

// Escapes nothing, so a step must not hold a double quote itself.
QString quoted(const QString& argument) { return u'"' + argument + u'"'; }

class BrimlexConsoleRunner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The command line of the fixture with these steps, each quoted.
    static QString command(const QStringList& steps, const QString& program = Fixture) {
        QStringList parts{quoted(program)};
        for (const QString& s : steps)
            parts << quoted(s);
        return parts.join(u' ');
    }
    QString marker(const QString& name) const { return dir.filePath(name); }
    // Writes the marker file once the memo's last line is `line`, so that the program
    // goes on only after the memo showed it.
    void markWhenShown(const QString& line, const QString& name) {
        // On an empty memo the index is -1 and value() gives an empty string instead of failing.
        // textChanged can fire again while the line is still last, so the check for the file keeps
        // `seen` to one entry per marker.
        QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [this, line, name] {
            if (lines().value(lines().size() - 1) == line && !QFile::exists(marker(name))) {
                seen << lines().join(u'|');
                QFile f(marker(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
        });
    }
    // Splitting an empty text would give one empty line, so an empty memo is answered with an
    // empty list.
    QStringList lines() const {
        return memo.toPlainText().isEmpty() ? QStringList() : memo.toPlainText().split(u'\n');
    }
    bool run(const QString& commandLine) { return RunProcessCapturingOutput(commandLine, &memo, info, exitCode); }

    QTemporaryDir dir;
    QPlainTextEdit memo;
    TZylProcessInformation info;
    // No script in these tests exits with 77, so a run that leaves the code alone can be told from
    // one that sets it.
    quint32 exitCode = 77;
    QStringList seen;   // the memo each time a marker was written
};

// A runner that showed output only at the end would leave the program waiting for a.seen. The
// timer can tick only if the runner handles events, since the test itself never returns to an
// event loop during run().
TEST_F(BrimlexConsoleRunner, ShowsEachLineWhileTheProgramRunsAndEventsFlow) {
    markWhenShown(QStringLiteral("a"), QStringLiteral("a.seen"));
    markWhenShown(QStringLiteral("b"), QStringLiteral("b.seen"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    EXPECT_TRUE(run(command({"out:a\\n", "wait:" + marker("a.seen"), "sleep:50", "out:b\\n", "wait:" + marker("b.seen"),
                             "exit:3"})));
    EXPECT_EQ(seen, (QStringList{"a", "a|b"}));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_GT(info.processId, 0);
    EXPECT_GT(ticks, 3);
}

TEST_F(BrimlexConsoleRunner, OutputBecomesLines) {
    // The double backslashes hand the program an escape that it turns into the byte itself. C3 and
    // A6 together are "æ" in UTF-8, so the sleep between them makes the runner keep half a
    // character from one read to the next. 137 is 128 + 9, the shell's way to report SIGKILL.
    const struct {
        const char* name;
        QStringList steps;
        QStringList lines;
        quint32 exitCode;
    } cases[] = {
        {"stderr interleaved", {"out:a\\n", "sleep:20", "err:b\\n", "sleep:20", "out:c\\n"}, {"a", "b", "c"}, 0},
        {"carriage returns and NULs dropped", {"out:a\\r\\nb\\0c\\r\\n"}, {"a", "bc"}, 0},
        {"a character split across reads", {"out:\\xC3", "sleep:250", "out:\\xA6\\xC3\\xB8\\xC3\\xA5\\n"}, {"æøå"}, 0},
        {"input is closed", {"read", "exit:4"}, {"input 0"}, 4},
        {"the unfinished last line is shown", {"out:x\\ny"}, {"x", "y"}, 0},
        {"killed by a signal", {"out:a\\n", "kill"}, {"a"}, 137},
        {"arguments with blanks", {"out:a b\\n"}, {"a b"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one memo, and the runner adds to the text it finds.
        memo.clear();
        EXPECT_TRUE(run(command(c.steps)));
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(exitCode, c.exitCode);
    }
}

TEST_F(BrimlexConsoleRunner, AMegabyteArrivesWhole) {
    EXPECT_TRUE(run(command({"big:10000", "out:slutt"})));
    const QStringList shown = lines();
    ASSERT_EQ(shown.size(), 10001);
    EXPECT_EQ(shown[9999], QString(99, u'x'));
    EXPECT_EQ(shown.last(), QStringLiteral("slutt"));
}

TEST_F(BrimlexConsoleRunner, AProgramInADirectoryWithBlanksAndAMemoWithText) {
    const QString blankDir = dir.filePath(QStringLiteral("med blank"));
    ASSERT_TRUE(QDir().mkpath(blankDir));
    const QString copy = blankDir + QStringLiteral("/konsoll prog");
    // QFile::copy carries the permissions over, so the copy can be run.
    ASSERT_TRUE(QFile::copy(Fixture, copy));
    memo.setPlainText(QStringLiteral("Start"));
    EXPECT_TRUE(run(command({"out:a\\nb\\n"}, copy)));
    EXPECT_EQ(lines(), (QStringList{"Start", "a", "b"}));
}

TEST_F(BrimlexConsoleRunner, AProgramThatCannotStartChangesNothing) {
    memo.setPlainText(QStringLiteral("Start"));
    EXPECT_FALSE(run(QStringLiteral("/finst/ikkje")));
    EXPECT_FALSE(run(QString()));
    EXPECT_EQ(exitCode, 77u);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Start"));
}

TEST_F(BrimlexConsoleRunner, TheMemoMayGoDuringTheRun) {
    auto* doomed = new QPlainTextEdit;
    QPointer<QPlainTextEdit> watch(doomed);
    QObject::connect(doomed, &QPlainTextEdit::textChanged, doomed, [&] {
        // Deleting the editor inside its own textChanged would destroy it while it is still
        // emitting, so the deletion waits for the event loop. The marker comes after it, which
        // means "b" is written when there is no memo left, and the exit code must still arrive.
        QTimer::singleShot(0, doomed, [&] {
            delete doomed;
            QFile f(marker(QStringLiteral("gone")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        });
    });
    EXPECT_TRUE(RunProcessCapturingOutput(command({"out:a\\n", "wait:" + marker("gone"), "out:b\\n", "exit:5"}), doomed, info,
                                          exitCode));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(exitCode, 5u);
}

} // namespace
