// The restart helper with scripted boxes, a recording starter and a short round, and
// once as the built program.
#include "shell/Units/ZylIniFile.h"
#include "shell/Units/ZylPendingUpgrade.h"
#include "shell/ZylInit/ZylInitHelper.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates missing parent directories first. It returns void because ASSERT_TRUE needs that; a
// failed assertion ends this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one in a failed comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the helper inside a temporary directory with its seams replaced: boxes are recorded and
// answered from answers, and starts are recorded and succeed or fail by startResults. A test fills
// these lists and the INI, calls run and then looks at the files and the recordings.
class ZylInit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("restart.ini"));
        // The sleep seam returns at once, so a blocked target is polled without pause until 200 ms
        // have passed on the real clock; then the box is asked for.
        seams.roundMilliseconds = 200;
        // An empty path would send deferred lines to the user's own pending list. The config
        // directory does not exist yet, so appending has to create it.
        seams.pendingList = dir.filePath(QStringLiteral("config/pending.ini"));
        seams.sleep = [](int) {};
        seams.box = [this](const QString& text, bool retryCancel) {
            boxes << text;
            // A box with OK only takes nothing from answers, so the list holds just the Retry and
            // Cancel choices.
            if (!retryCancel)
                return false;
            // When the answers run out the box gives Cancel, so a script that is too short ends
            // the helper's loop instead of asking forever.
            const bool retry = !answers.isEmpty() && answers.takeFirst();
            // Runs before the helper tries again, in the place of a user who clears the obstacle
            // and then presses Retry.
            if (retry && onRetry)
                onRetry();
            return retry;
        };
        seams.start = [this](const QString& application, const QStringList& arguments) {
            // The program comes first and its arguments follow, so one comparison covers both.
            starts << (QStringList{application} + arguments);
            return startResults.isEmpty() || startResults.takeFirst();
        };
    }
    QString path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
    void writeIni(const QByteArray& text) { writeFile(ini, text); }
    int run() { return ZylInitRun({ini}, seams); }

    QTemporaryDir dir;
    QString ini;
    TZylInitSeams seams;
    QStringList boxes;
    QList<bool> answers;              // Retry (true) or Cancel, in order
    std::function<void()> onRetry;
    QList<bool> startResults;         // empty: every start succeeds
    QList<QStringList> starts;
};

// The capital letter in the section name relies on names being compared without regard to case.
// The command line splits into four arguments, -a, 5, -f and "mi fil.xml", the quotes keeping the
// last one whole. The helper does not read the handle key.
const QByteArray kRestart = "[Restart]\napplication=/opt/zyl/zylvard\ncmdline= -a 5 -f \"mi fil.xml\"\nhandle=1\n";
// Shown once after the rename lines when at least one of them was deferred.
const QString kNextStart = QStringLiteral("Oppgraderinga blir fullført neste gong programmet startar");

// Without a rename section nothing can be deferred, so the helper goes straight to the start.
TEST_F(ZylInit, OnlyARestartStartsAtOnceAndDeletesTheIni) {
    writeIni(kRestart);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(starts, (QList<QStringList>{{"/opt/zyl/zylvard", "-a", "5", "-f", "mi fil.xml"}}));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(ini));
}

// One INI covers the ways a line can end without being deferred: a target replaced, a directory
// created for a new target, a repeated key ignored, an empty value dropped and a NUL line that
// deletes its source.
TEST_F(ZylInit, RenameLinesMoveIntoPlaceInFileOrder) {
    writeFile(path("new/zylvard"), "ny program");
    writeFile(path("new/lib.so"), "ny lib");
    writeFile(path("new/other.so"), "andre");
    writeFile(path("old.so"), "gammal");
    writeFile(path("app/zylvard"), "gammalt program");
    // The first line has spaces around "=", which must not become part of either path. The second
    // line for lib.so is skipped, so new/other.so stays where it is.
    const QByteArray rename = "[rename]\n" + path("app/zylvard").toUtf8() + " = " + path("new/zylvard").toUtf8() + "\n"
                              + path("missing/dir/lib.so").toUtf8() + "=" + path("new/lib.so").toUtf8() + "\n"
                              + path("missing/dir/lib.so").toUtf8() + "=" + path("new/other.so").toUtf8() + "\n"
                              + path("app/empty.so").toUtf8() + "=\n"
                              + "NUL=" + path("old.so").toUtf8() + "\n";
    writeIni(rename + kRestart);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readAll(path("app/zylvard")), "ny program");
    EXPECT_EQ(readAll(path("missing/dir/lib.so")), "ny lib") << "the first of two equal keys counts";
    EXPECT_EQ(readAll(path("new/other.so")), "andre");
    EXPECT_FALSE(QFile::exists(path("app/empty.so")));
    EXPECT_FALSE(QFile::exists(path("old.so"))) << "NUL deletes its source";
    EXPECT_FALSE(QFile::exists(path("new/zylvard")));
    // No box means that no target had to be waited for and no line was deferred.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(starts.size(), 1);
    EXPECT_FALSE(QFile::exists(ini));
}

// Both cases meet the same obstacle and differ only in the answer: Cancel defers all three lines,
// Retry carries out all three.
TEST_F(ZylInit, ATargetThatCannotBeReplacedAsksAndCancelDefersItAndEveryLaterLine) {
    struct Case {
        const char* what;
        QList<bool> answers;
        bool moved;
    };
    const Case cases[] = {
        {"cancel", {false}, false},
        {"retry after the directory is gone", {true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        starts.clear();
        answers = c.answers;
        QTemporaryDir d;
        const QString blocked = d.filePath(QStringLiteral("app/zylvard"));
        // A directory is not a regular file, so ZylInitCanReplace refuses it however long the
        // helper waits.
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));   // a directory where the file goes
        // Called only on Retry, so the directory survives the cancel case. It refers to this
        // round's path and is set anew before each run.
        onRetry = [&] { QDir(blocked).removeRecursively(); };
        writeFile(d.filePath(QStringLiteral("new/zylvard")), "ny");
        writeFile(d.filePath(QStringLiteral("new/lib.so")), "lib");
        writeFile(d.filePath(QStringLiteral("gone.so")), "gammal");
        // The lib.so and NUL lines could be carried out by themselves; they wait only because the
        // line before them does.
        writeIni("[rename]\n" + blocked.toUtf8() + "=" + d.filePath(QStringLiteral("new/zylvard")).toUtf8() + "\n"
                 + d.filePath(QStringLiteral("app/lib.so")).toUtf8() + "=" + d.filePath(QStringLiteral("new/lib.so")).toUtf8()
                 + "\nNUL=" + d.filePath(QStringLiteral("gone.so")).toUtf8() + "\n" + kRestart);
        EXPECT_EQ(run(), 0);
        const QString askText =
            QStringLiteral("Kan ikkje overskrive ei fil som skal oppgradrast. Lukk alle program og forsøk på nytt!");
        if (c.moved) {
            // One question is enough: after Retry the target is missing, which counts as
            // replaceable.
            EXPECT_EQ(boxes, QStringList{askText});
            EXPECT_EQ(readAll(blocked), "ny");
            EXPECT_EQ(readAll(d.filePath(QStringLiteral("app/lib.so"))), "lib");
            EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("gone.so"))));
            EXPECT_EQ(starts.size(), 1);
        } else {
            // The later lines are deferred without being polled, so the question is not put again
            // for them.
            EXPECT_EQ(boxes, (QStringList{askText, kNextStart}));
            EXPECT_TRUE(QFileInfo(blocked).isDir());
            EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("app/lib.so"))));
            EXPECT_EQ(readAll(d.filePath(QStringLiteral("new/zylvard"))), "ny") << "a deferred download stays";
            EXPECT_TRUE(QFile::exists(d.filePath(QStringLiteral("gone.so")))) << "a deferred NUL file stays";
            EXPECT_EQ(ZylIniReadSection(seams.pendingList, QStringLiteral("rename")),
                      (QList<QPair<QString, QString>>{{blocked, d.filePath(QStringLiteral("new/zylvard"))},
                                                      {d.filePath(QStringLiteral("app/lib.so")), d.filePath(QStringLiteral("new/lib.so"))},
                                                      {QStringLiteral("NUL"), d.filePath(QStringLiteral("gone.so"))}}))
                << "every line from the first deferred on waits for the next start";
            // kRestart has no pending=1, so this is a first try and the program stays ended after
            // a deferral.
            EXPECT_TRUE(starts.isEmpty());
            // The list lies in the fixture's directory, which outlives the round, so it would
            // otherwise reach the next case.
            QFile::remove(seams.pendingList);
        }
        EXPECT_FALSE(QFile::exists(ini));
    }
}

// The target itself can be replaced, so the wait passes at once and it is the rename that fails.
// That is why no Retry box comes before the closing message.
TEST_F(ZylInit, AMissingSourceIsDeferredAndNothingStarts) {
    writeFile(path("app/zylvard"), "gammalt");
    writeIni("[rename]\n" + path("app/zylvard").toUtf8() + "=" + path("new/borte").toUtf8() + "\n" + kRestart);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readAll(path("app/zylvard")), "gammalt") << "a failed rename leaves the target as it was";
    EXPECT_EQ(boxes, QStringList{kNextStart});
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_FALSE(QFile::exists(ini));
}

// With pending=1 the program is started whether or not a line was deferred; only the environment
// variable tells the two starts apart.
TEST_F(ZylInit, AHandOverStartsTheProgramAlsoWhenALineWaitsOnceMore) {
    struct Case {
        const char* what;
        bool blocked;
    };
    for (const Case c : {Case{"all in place", false}, Case{"one waits again", true}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        starts.clear();
        // Used only in the blocked case, where it cancels the wait.
        answers = {false};
        const QString target = path(c.blocked ? "app/blocked" : "app/zylvard");
        if (c.blocked) {
            ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
        }
        writeFile(path("new/zylvard"), "ny");
        QByteArray startedWith;
        // The variable has to be read inside the starter, because the helper clears it again
        // before run returns.
        seams.start = [&](const QString& application, const QStringList& arguments) {
            starts << (QStringList{application} + arguments);
            startedWith = qgetenv(kZylPendingUpgradeTriedVariable);
            return true;
        };
        // kRestart ends inside its section, so the line added after it belongs to the restart
        // section too.
        writeIni("[rename]\n" + target.toUtf8() + "=" + path("new/zylvard").toUtf8() + "\n" + kRestart + "pending=1\n");
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(starts.size(), 1) << "the user started the program: it goes on";
        EXPECT_EQ(startedWith, c.blocked ? QByteArray("1") : QByteArray()) << "a start after lines that wait again skips them";
        EXPECT_FALSE(qEnvironmentVariableIsSet(kZylPendingUpgradeTriedVariable));
        // The list is created only when a line is deferred, so its mere existence tells the cases
        // apart.
        EXPECT_EQ(QFile::exists(seams.pendingList), c.blocked);
        EXPECT_EQ(boxes.contains(kNextStart), c.blocked);
        QFile::remove(seams.pendingList);
    }
}

// The first case goes start fails, Retry, start succeeds: two starts and one box. The second goes
// start fails, Cancel: one start and one box.
TEST_F(ZylInit, AFailingStartAsksRetryOrCancel) {
    const QString failed = QStringLiteral("Klarte ikke å restarte applikasjonen");
    struct Case {
        const char* what;
        QList<bool> startResults;
        QList<bool> answers;
        int starts;
        int boxes;
    };
    const Case cases[] = {
        {"retry, then success", {false, true}, {true}, 2, 1},
        {"cancel", {false}, {false}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        starts.clear();
        startResults = c.startResults;
        answers = c.answers;
        writeIni(kRestart);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(starts.size(), c.starts);
        // The list holds c.boxes copies of the text, so a box with another message would fail here
        // too.
        EXPECT_EQ(boxes, QStringList(c.boxes, failed));
        // The INI goes even when the program could not be started.
        EXPECT_FALSE(QFile::exists(ini));
    }
}

// Three inputs that give no work: no argument, an INI that does not exist, and one without the
// sections the helper reads. Only the first shows a box.
TEST_F(ZylInit, NoParameterOrNoFileMovesAndStartsNothing) {
    EXPECT_EQ(ZylInitRun({}, seams), 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Bruk: zylinit <inifilnamn>")});
    boxes.clear();
    EXPECT_EQ(run(), 0);   // no file
    writeIni("[annan]\nx=y\n");
    EXPECT_EQ(run(), 0);   // no section
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(starts.isEmpty());
    // The INI is deleted although nothing in it was used.
    EXPECT_FALSE(QFile::exists(ini));
}

// Runs the built helper with its real boxes, starter and sleep. The line can be carried out at
// once, so no box should open and wait for a user, and the user's own pending list is not written.
TEST(ZylInitProgram, MovesTheFileStartsTheProgramWithItsArgumentsAndDeletesTheIni) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString probe = dir.filePath(QStringLiteral("probe.sh"));
    const QString record = dir.filePath(QStringLiteral("args.txt"));
    // The script writes to a .part file and renames it when done, so the record appears only with
    // its full content and waiting for it to exist is enough.
    writeFile(dir.filePath(QStringLiteral("new.sh")),
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8() + ".part\"\nmv \""
                  + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    // A rename keeps the file's mode, so the probe can be run once this file has taken its place.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("new.sh")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The old probe is plain text without execute permission, so a record can only come from the
    // new one.
    writeFile(probe, "gammal");
    const QString ini = dir.filePath(QStringLiteral("restart.ini"));
    ZylIniWriteString(ini, QStringLiteral("rename"), probe, dir.filePath(QStringLiteral("new.sh")));
    ZylIniWriteString(ini, QStringLiteral("restart"), QStringLiteral("application"), probe);
    ZylIniWriteString(ini, QStringLiteral("restart"), QStringLiteral("cmdline"),
                      QStringLiteral(" -a 5 -f \"mi fil.xml\" -u demo/demo@zylvard"));
    QProcess helper;
    helper.start(QStringLiteral(ZYLINIT_PATH), {ini});
    // Ends the test if a box should open after all and keep the helper running.
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.sh"))));
    // The started probe writes its arguments, one a line, once it has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, testsupport::kPatienceMs));
    // The quoted argument stays on one line, which shows that it reached the program whole.
    EXPECT_EQ(readAll(record), "-a\n5\n-f\nmi fil.xml\n-u\ndemo/demo@zylvard\n");
}

} // namespace
