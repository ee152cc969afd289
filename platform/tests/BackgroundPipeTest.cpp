// The pipes that carry background work's progress: orafce keeps 30 of them and 30 kB for
// them and their messages, for the whole server. Pipes of connections that went without
// removing theirs, full of messages nobody reads, are given back at the login's next
// open, so no number of such jobs keeps the next from opening its pipe.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using platform::BoundValue;

QString valueOf(platform::Session& session, const QString& sql, const QList<BoundValue>& params = {}) {
    const platform::PgResult r = session.execute(sql, params);
    return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
}

TEST(BackgroundPipes, JobsWhoseReaderWentGiveTheirPipeBackAndTheNextOpens) {
    const std::unique_ptr<platform::Session> watcher = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Twice what orafce holds, each pipe filled up to its limit and more.
    for (int job = 0; job < 60; ++job) {
        SCOPED_TRACE(job);
        const std::unique_ptr<platform::Session> work = testsupport::connectedSession(QStringLiteral("demo"));
        const QString pipe = valueOf(*work, QStringLiteral("select zyl_background.open_pipe()"));
        ASSERT_EQ(pipe, valueOf(*work, QStringLiteral("select zyl_background.get_pipename()")));
        int sent = 0;
        for (int report = 0; report < 15; ++report) {
            work->execute(QStringLiteral("select dbms_pipe.pack_message(repeat('x', 200))"));
            if (valueOf(*work, QStringLiteral("select dbms_pipe.send_message($1, 0)"), {BoundValue(pipe)}) == "0")
                ++sent;
        }
        // A pipe holds a few messages, never all the server's room for them (other programs'
        // pipes may hold some of it now).
        EXPECT_LE(sent, 10);
        if (job % 3 == 0) {
            // The work ended normally: its end removes the pipe.
            valueOf(*work, QStringLiteral("select dbms_pipe.remove_pipe($1)"), {BoundValue(pipe)});
            continue;
        }
        // The reader and the work went without a word; once their backend is gone the next
        // open takes their pipe and messages away.
        const int pid = work->backendPid();
        work->rollback();
        work->logOff();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return valueOf(*watcher, QStringLiteral("select count(*) from pg_stat_activity where pid = $1"),
                               {BoundValue(pid)})
                       == "0";
            },
            60000));
    }
    const std::unique_ptr<platform::Session> next = testsupport::connectedSession(QStringLiteral("demo"));
    EXPECT_EQ(valueOf(*next, QStringLiteral("select zyl_background.open_pipe() = zyl_background.get_pipename()")), "t");
    // None of the gone connections' pipes is left.
    EXPECT_EQ(valueOf(*next, QStringLiteral("select cardinality(gamle) from zyl_background.pipes_i_bruk()")), "0");
    valueOf(*next, QStringLiteral("select dbms_pipe.remove_pipe(zyl_background.get_pipename())"));
}

} // namespace
