// The server side of printing, as demo: the articles' XML in the asked order with its
// progress reports, and the renderer's refusals, PDF, FOP errors, cancel, turns, the
// watchdog of a terminated render and its rights. Nothing is committed.
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::BoundValue;

class BrimlexUtskriftDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
        session->execute(QStringLiteral("select zyl_background.open_pipe()"));
    }
    void TearDown() override {
        if (!session)
            return;
        session->rollback();
        // orafce keeps few pipes: whoever reports through one removes it.
        session->execute(QStringLiteral("select zyl_background.close_pipe()"));
    }

    QString value(const QString& sql, const QList<BoundValue>& params = {}) {
        const platform::PgResult r = session->execute(sql, params);
        return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
    }
    // What a backend waits for now. Other backends' activity is read once a transaction,
    // and this session's stays open.
    QString waitEventTypeOf(int pid) {
        session->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
        return value(QStringLiteral("select wait_event_type from pg_stat_activity where pid = $1"), {BoundValue(pid)});
    }
    QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }
    QString idOf(const char* headword) {
        return value(QStringLiteral("select min(artikkel_id) from zyl_leks_brimlex.v_artikkel where oppslag = $1"),
                     {BoundValue(QString::fromUtf8(headword))});
    }
    QString firstSheet() {
        return value(QStringLiteral("select href from zyl_leks_brimlex.v_stylesheet where type = 'XSL-FO' order by namn"));
    }
    QByteArray pdfOf(const QString& xml, const QString& url) {
        const platform::PgResult r = session->execute(QStringLiteral("select xep.xml2pdf($1, $2, 'Brimlex', null)"),
                                                      {BoundValue(xml), BoundValue(url)});
        return r.value(0, 0).toByteArray();
    }
    // The server's data directory, every backend's working directory.
    QString dataDirectory() { return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(session->backendPid())).symLinkTarget(); }
    // Where this database's renders keep their job directories: beside the data directory.
    QString jobsDirectory() {
        const QString database = session->execute(QStringLiteral("select oid from pg_database where datname = current_database()")).text(0, 0);
        return QDir::cleanPath(dataDirectory() + QStringLiteral("/../zyl_xep/") + database);
    }
    // A render of one article on a session of its own, in a query thread.
    struct Render {
        std::unique_ptr<platform::Session> session;
        std::unique_ptr<platform::Query> query;
        QString error;
        int errorCode = 0;
        bool finished = false;
        bool done() const { return finished || !error.isEmpty(); }
    };
    std::unique_ptr<Render> startRender(const QString& xml) {
        auto render = std::make_unique<Render>();
        render->session = testsupport::connectedSession(QStringLiteral("demo"));
        render->session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
        render->query = std::make_unique<platform::Query>();
        platform::Query& query = *render->query;
        query.setSession(render->session.get());
        query.setSql(QStringLiteral("select xep.xml2pdf(:x, :u, 'Brimlex', null)"));
        query.declareVariable(QStringLiteral("x"), platform::otString);
        query.setVariable(QStringLiteral("x"), xml);
        query.declareVariable(QStringLiteral("u"), platform::otString);
        query.setVariable(QStringLiteral("u"), firstSheet());
        Render* r = render.get();
        QObject::connect(&query, &platform::Query::threadError, [r](const platform::DatabaseError& e) {
            r->error = e.message();
            r->errorCode = e.errorCode();
        });
        QObject::connect(&query, &platform::Query::threadFinished, [r] { r->finished = true; });
        query.executeInThread();
        return render;
    }
    // The job directory of a backend's render, or "" when it has none. Other test
    // programs may render beside this one.
    QString jobOf(int backendPid) {
        const QString jobs = jobsDirectory();
        for (const QString& job : QDir(jobs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile backend(jobs + u'/' + job + QStringLiteral("/backend"));
            if (backend.open(QIODevice::ReadOnly) && backend.readAll().startsWith(QByteArray::number(backendPid) + ' '))
                return jobs + u'/' + job;
        }
        return {};
    }
    QString articleXml(const char* headword) {
        return value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + idOf(headword) + u'}')});
    }
    // Until the render's FOP runs: a process works in its job directory and its process
    // group is made.
    bool fopRunning(const Render& render, QString& job);
    // Holds the job's FOP still (its process group stopped) before it is done.
    void stopFop(const QString& job);
    // Ends the job's FOP as if it had ended on its own, before its status is written.
    void endFop(const QString& job);

    std::unique_ptr<platform::Session> session;
};

TEST_F(BrimlexUtskriftDatabase, ArticlesComeInListOrderWithDuplicatesAndProgressReports) {
    const QString lese = idOf("lese"), bok = idOf("bok");
    struct Case {
        const char* name;
        QString ids;
        QString ordered;   // the ids of the document's articles
    };
    const Case cases[] = {
        {"order and duplicates kept", u'{' + lese + u',' + bok + u',' + lese + u'}', lese + u',' + bok + u',' + lese},
        {"an id without an article skipped", u'{' + bok + QStringLiteral(",987654321}"), bok},
        {"an empty list", QStringLiteral("{}"), QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral(
            "select string_agg(x::text, ',' order by n) from unnest(xpath('/artiklar/artikkel/@id', "
            "xml.artiklar2xml($1::bigint[]::zyl_leks_brimlex.artikkel_id_liste_type)::xml)) with ordinality u(x, n)");
        EXPECT_EQ(value(sql, {BoundValue(c.ids)}), c.ordered);
    }
    EXPECT_TRUE(value(QStringLiteral("select xml.artiklar2xml('{}') like '<?xml version=\"1.0\" encoding=\"UTF-8\"?><artiklar>%'"))
                == "t");

    // With the progress setting on, each article reports its number, percentage and
    // headword through the connection's pipe; the setting is off afterwards.
    session->execute(QStringLiteral("select xml.progresjon_paa()"));
    value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + lese + u',' + bok + u'}')});
    EXPECT_EQ(value(QStringLiteral("select coalesce(current_setting('zyl.xml_progresjon', true), '')")), "");
    EXPECT_EQ(testsupport::pipeMessages(*session), (QStringList{QStringLiteral("0|Artikkel 1 av 2|1|50.0|2|lese"),
                                    QStringLiteral("0|Artikkel 2 av 2|1|100.0|2|bok")}));
    // Without the setting nothing is reported.
    value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"), {BoundValue(u'{' + lese + u'}')});
    EXPECT_EQ(testsupport::pipeMessages(*session), QStringList());
}

// Fills what is left of orafce's pipe memory, which every database of the instance
// shares, with messages in the filler's own pipe: as large as still go, then smaller,
// until a send finds no room (it waits, and a statement time-out ends it; a send that
// gives up says so).
void fillPipeMemory(platform::Session& filler) {
    filler.execute(QStringLiteral("select zyl_background.open_pipe()"));
    filler.execute(QStringLiteral("set statement_timeout = '300ms'"));
    for (const int size : {3000, 1500, 700, 300, 100}) {
        for (bool room = true; room;) {
            try {
                room = filler.execute(QStringLiteral("select zyl_background.pack_message(repeat('x', $1)), "
                                                     "zyl_background.send_message()"),
                                      {BoundValue(size)})
                           .text(0, 1)
                       == QStringLiteral("0");
            } catch (const platform::DatabaseError& e) {
                ASSERT_EQ(e.sqlState(), QStringLiteral("57014")) << e.message().toStdString();
                room = false;
            }
        }
    }
    filler.execute(QStringLiteral("reset statement_timeout"));
}

// A job's reports wait for room when orafce's memory is full (another session's unread
// messages) and when its pipe holds all it may: each arrives once a reader makes room,
// in order, and the document is whole.
TEST_F(BrimlexUtskriftDatabase, EveryProgressReportArrivesThoughThePipeMemoryIsFull) {
    constexpr int kArticles = 30;   // three times what the pipe holds unread
    const QString pipe = value(QStringLiteral("select zyl_background.get_pipename()"));
    const std::unique_ptr<platform::Session> reader = testsupport::connectedSession(QStringLiteral("demo"));
    const std::unique_ptr<platform::Session> filler = testsupport::connectedSession(QStringLiteral("zyltest"));
    fillPipeMemory(*filler);

    session->execute(QStringLiteral("select xml.progresjon_paa()"));
    platform::Query job;
    job.setSession(session.get());
    job.setSql(QStringLiteral("select count(*) from unnest(xpath('/artiklar/artikkel', "
                              "xml.artiklar2xml(array_fill(:id::bigint, array[:n]))::xml))"));
    job.declareVariable(QStringLiteral("id"), platform::otString);
    job.setVariable(QStringLiteral("id"), idOf("lese"));
    job.declareVariable(QStringLiteral("n"), platform::otInteger);
    job.setVariable(QStringLiteral("n"), kArticles);
    QString error;
    bool finished = false;
    QObject::connect(&job, &platform::Query::threadError, [&](const platform::DatabaseError& e) { error = e.message(); });
    QObject::connect(&job, &platform::Query::threadFinished, [&] { finished = true; });
    job.executeInThread();

    // The job waits for room before it could send them all: nobody has read yet.
    const int jobPid = session->backendPid();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reader->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
            return reader->execute(QStringLiteral("select wait_event from pg_stat_activity where pid = $1"), {BoundValue(jobPid)})
                       .text(0, 0)
                   == QStringLiteral("PgSleep");
        },
        testsupport::kPatienceMs));
    filler->execute(QStringLiteral("select zyl_background.close_pipe()"));
    QStringList reports;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reports << testsupport::pipeMessages(*reader, pipe);
            return !error.isEmpty() || (finished && reports.size() >= kArticles);
        },
        testsupport::kPatienceMs));
    ASSERT_EQ(error, QString());
    reports << testsupport::pipeMessages(*reader, pipe);
    QStringList expected;
    for (int n = 1; n <= kArticles; ++n)
        expected << QStringLiteral("0|Artikkel %1 av %2|1|%3|2|lese").arg(n).arg(kArticles).arg(QString::number(100.0 * n / kArticles, 'f', 1));
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(job.field(0).toString(), QString::number(kArticles));
}

TEST_F(BrimlexUtskriftDatabase, TheRendererRefusesWhatItDoesNotKnowAndMakesAPdfOfTheRest) {
    const QString sheet = firstSheet();
    const QString xml = value(QStringLiteral("select xml.artiklar2xml($1::bigint[])"),
                              {BoundValue(u'{' + idOf("lese") + u',' + idOf("bok") + u'}')});
    struct Case {
        const char* name;
        QString xml, url, config;
        const char* error;
    };
    const Case cases[] = {
        {"a file as the sheet", xml, QStringLiteral("/etc/passwd"), QStringLiteral("Brimlex"), "Ukjent stilark: /etc/passwd"},
        {"a sheet path with a quote", xml, sheet + QStringLiteral("'; touch /tmp/x"), QStringLiteral("Brimlex"),
         "Ukjent stilark: "},
        {"another configuration", xml, sheet, QStringLiteral("../../etc/fop.xconf"),
         "Ukjent oppsett: ../../etc/fop.xconf"},
        {"no document", QString(), sheet, QStringLiteral("Brimlex"), "Tomt XML-dokument"},
        {"a document over 50 MB", QString(50 * 1024 * 1024 + 1, u'x'), sheet, QStringLiteral("Brimlex"),
         "XML-dokumentet er for stort: 52428801 byte"},
    };
    // Settings of the session change nothing of what the renderer runs.
    session->execute(QStringLiteral("set zyl.xep_fop = '/bin/false'"));
    session->execute(QStringLiteral("set zyl.enabled_roles = 'zyl_xep'"));
    session->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->execute(QStringLiteral("savepoint c"));
        EXPECT_TRUE(errorOf([&] {
                        session->execute(QStringLiteral("select xep.xml2pdf($1, $2, $3, 'ZYL_BACKGROUND')"),
                                         {BoundValue(c.xml), BoundValue(c.url), BoundValue(c.config)});
                    }).startsWith(QString::fromUtf8(c.error)));
        session->execute(QStringLiteral("rollback to savepoint c"));
    }

    // An external entity reads as nothing: the document still renders.
    const QString withEntity = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE artiklar [<!ENTITY e SYSTEM "
                                              "\"file:///etc/passwd\">]><artiklar><artikkel><oppslag><lemma><ord>&e;"
                                              "</ord></lemma></oppslag></artikkel></artiklar>");
    EXPECT_TRUE(pdfOf(xml, sheet).startsWith("%PDF-"));
    EXPECT_TRUE(pdfOf(withEntity, sheet).startsWith("%PDF-"));
    QFile sheetFile(QStringLiteral(ZYL_SOURCE_DIR "/db/stilark/brimlex-a4.fo.xsl"));
    ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(value(QStringLiteral("select public.xslt_process($1, $2) like '%root:%'"),
                    {BoundValue(withEntity), BoundValue(QString::fromUtf8(sheetFile.readAll()))}),
              "f");

    // FOP's refusal comes back with its exit code and last lines; nothing stays behind.
    const QString error = errorOf([&] { pdfOf(xml, QStringLiteral("zyltest:ugyldig-fo")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("FOP returnerte med feilkode 1: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("ukjent"))) << error.toStdString();
    EXPECT_EQ(jobOf(session->backendPid()), QString());
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + QStringLiteral("/zyl_xep")));
}

// The jobs and the processes working in them, for a failure's message.
std::string jobsAndProcesses(const QString& jobs) {
    QStringList lines;
    for (const QString& job : QDir(jobs).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        lines << job + QStringLiteral(": ") + QDir(jobs + u'/' + job).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ');
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        if (cwd.startsWith(jobs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            cmdline.open(QIODevice::ReadOnly);
            lines << pid + u' ' + cwd + u' ' + QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ').left(80));
        }
    }
    return lines.join(u'\n').toStdString();
}

// Processes whose working directory is a render's directory.
int processesIn(const QString& directory) {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        if (cwd == directory || cwd.startsWith(directory + u'/'))
            ++count;
    }
    return count;
}

// The process group of a job's FOP (its file pid), 0 before it is written.
int fopGroup(const QString& job) {
    QFile pid(job + QStringLiteral("/pid"));
    return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toInt() : 0;
}

// A process whose program is `program` and whose command line names `path`, or 0.
int processOf(const QByteArray& program, const QString& path) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = cmdline.readAll().split('\0');
        if (!words.isEmpty() && words.first().endsWith(program) && words.join(' ').contains(path.toLocal8Bit()))
            return pid.toInt();
    }
    return 0;
}

// A render's program that ends job `job`: a shell of its backend, or 0.
int jobEndOf(int backendPid, const QString& job) {
    const QByteArray ending = "\nslutt " + QFileInfo(job).fileName().toLatin1() + ';';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> afterName = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (afterName.size() > 1 && afterName[1].toInt() == backendPid && cmdline.readAll().contains(ending))
            return pid.toInt();
    }
    return 0;
}

// A process group no signal ends: its one process has ended and is not reaped until the
// test waits for it. It is the server's user's, so the server's programs may signal it.
pid_t lingeringGroup(uid_t serverUser) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::_exit(::getuid() == serverUser || ::setuid(serverUser) == 0 ? 0 : 1);
    }
    return pid;
}

bool BrimlexUtskriftDatabase::fopRunning(const Render& render, QString& job) {
    return QTest::qWaitFor(
        [&] {
            return !(job = jobOf(render.session->backendPid())).isEmpty() && processesIn(job) > 0 && fopGroup(job) > 0
                   && ::kill(-fopGroup(job), 0) == 0;
        },
        60000);
}

void BrimlexUtskriftDatabase::stopFop(const QString& job) {
    ASSERT_EQ(::kill(-fopGroup(job), SIGSTOP), 0);
    ASSERT_FALSE(QFileInfo::exists(job + QStringLiteral("/status"))) << "FOP ended before it was held";
}

void BrimlexUtskriftDatabase::endFop(const QString& job) {
    ASSERT_NO_FATAL_FAILURE(stopFop(job));
    ASSERT_EQ(::kill(-fopGroup(job), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return processesIn(job) == 0; }, testsupport::kPatienceMs));
}

// A cancel may land at any moment of a render; the test holds the render still at each
// (a process group stopped, a result file that is a FIFO it writes) before it cancels.
// Whatever the moment, the render replies with the cancel and its job directory is gone
// by then; a render the cancel came too late for keeps its PDF.
TEST_F(BrimlexUtskriftDatabase, ACancelLeavesNoJobWhateverMomentItLandsAt) {
    const QString xml = articleXml("bok");
    std::unique_ptr<Render> holder;   // a render that holds the turn, its FOP stopped
    // The process of the render that reads its PDF.
    const auto reader = [](const QString& job) { return processOf("base64", QStringLiteral("zyl_xep/") + job.section(u'/', -2) + QStringLiteral("/out.pdf")); };
    // FOP has ended with success, and the render reads its PDF from a FIFO until the test
    // writes or ends the reader.
    const auto resultBeingRead = [&](const QString& job) {
        ASSERT_NO_FATAL_FAILURE(endFop(job));
        QFile::remove(job + QStringLiteral("/out.pdf"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(job + QStringLiteral("/out.pdf")).constData(), 0644), 0);
        QFile status(job + QStringLiteral("/status.tmp"));
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write("0\n");
        status.close();
        ASSERT_TRUE(QFile::rename(status.fileName(), job + QStringLiteral("/status")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader(job) > 0; }, testsupport::kPatienceMs));
    };
    struct Case {
        const char* name;
        // Starts the render and holds it at the moment; gives its job directory, if any.
        std::function<void(std::unique_ptr<Render>&, QString& job)> hold;
        // After the cancel: what the held render needs to reply.
        std::function<void(const QString& job)> release;
        bool cancelled;
    };
    const Case cases[] = {
        {"waiting for its turn",
         [&](std::unique_ptr<Render>& render, QString&) {
             holder = startRender(xml);
             QString held;
             ASSERT_TRUE(fopRunning(*holder, held));
             ASSERT_NO_FATAL_FAILURE(stopFop(held));
             render = startRender(xml);
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     return waitEventTypeOf(render->session->backendPid()) == "Lock";
                 },
                 60000));
         },
         [](const QString&) {}, true},
        {"while FOP renders",
         [&](std::unique_ptr<Render>& render, QString& job) {
             render = startRender(xml);
             ASSERT_TRUE(fopRunning(*render, job));
             ASSERT_NO_FATAL_FAILURE(stopFop(job));
         },
         [](const QString&) {}, true},
        {"reading the result, its reader ended with the cancel",
         [&](std::unique_ptr<Render>& render, QString& job) {
             render = startRender(xml);
             ASSERT_TRUE(fopRunning(*render, job));
             ASSERT_NO_FATAL_FAILURE(resultBeingRead(job));
         },
         [&](const QString& job) { ASSERT_EQ(::kill(reader(job), SIGKILL), 0); }, true},
        {"the result read, the cancel pending",
         [&](std::unique_ptr<Render>& render, QString& job) {
             render = startRender(xml);
             ASSERT_TRUE(fopRunning(*render, job));
             ASSERT_NO_FATAL_FAILURE(resultBeingRead(job));
         },
         [](const QString& job) {
             QFile pdf(job + QStringLiteral("/out.pdf"));
             ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
             pdf.write("%PDF-held\n");
         },
         true},
        {"after the reply",
         [&](std::unique_ptr<Render>& render, QString&) {
             render = startRender(xml);
             ASSERT_TRUE(QTest::qWaitFor([&] { return render->done(); }, testsupport::kPatienceMs));
         },
         [](const QString&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Render> render;
        QString job;
        ASSERT_NO_FATAL_FAILURE(c.hold(render, job));
        render->query->breakThread();
        ASSERT_NO_FATAL_FAILURE(c.release(job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return render->done(); }, testsupport::kPatienceMs));
        if (c.cancelled) {
            EXPECT_FALSE(render->finished);
            EXPECT_EQ(render->errorCode, platform::kCancelledErrorCode) << render->error.toStdString();
        } else {
            EXPECT_TRUE(render->finished) << render->error.toStdString();
            EXPECT_TRUE(render->query->field(0).toByteArray().startsWith("%PDF-"));
        }
        // Gone by the reply; a killed JVM may take its time to go.
        EXPECT_EQ(jobOf(render->session->backendPid()), QString()) << jobsAndProcesses(jobsDirectory());
        if (!job.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(job)) << job.toStdString() << "\n" << jobsAndProcesses(jobsDirectory());
            EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(job) == 0; }, testsupport::kPatienceMs)) << jobsAndProcesses(jobsDirectory());
        }
        if (holder) {
            // The render that held the turn goes on and keeps its PDF.
            const QString held = jobOf(holder->session->backendPid());
            ASSERT_EQ(::kill(-fopGroup(held), SIGCONT), 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return holder->done(); }, testsupport::kPatienceMs));
            EXPECT_TRUE(holder->finished) << holder->error.toStdString();
            EXPECT_TRUE(holder->query->field(0).toByteArray().startsWith("%PDF-"));
            EXPECT_FALSE(QFileInfo::exists(held));
            holder.reset();
        }
        render->session->rollback();
    }
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + QStringLiteral("/zyl_xep")));
}

// The server signals a cancel to the backend and then to its process group: the second
// signal may end the shell that ends the job before that shell ignores it, and the cancel
// it leaves pending is raised by the first statement of the handler of that shell's
// failure. The test holds the job's end (its FOP ended, its pid file naming a group that
// outlasts KILL, which the end waits for a while) and does what that second signal does.
TEST_F(BrimlexUtskriftDatabase, ACancelRaisedAgainWhileItsJobEndsStillEndsTheJob) {
    const QString xml = articleXml("bok");
    const uid_t serverUser = QFileInfo(dataDirectory()).ownerId();
    bool caught = false;
    QElapsedTimer patience;
    patience.start();
    // A render whose job ended before the test caught its end proves nothing: another.
    while (!caught && patience.elapsed() < testsupport::kPatienceMs) {
        const std::unique_ptr<Render> render = startRender(xml);
        const int backend = render->session->backendPid();
        QString job;
        ASSERT_TRUE(fopRunning(*render, job));
        ASSERT_NO_FATAL_FAILURE(endFop(job));
        const pid_t group = lingeringGroup(serverUser);
        ASSERT_GT(group, 0);
        QFile pid(job + QStringLiteral("/pid"));
        ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
        pid.write(QByteArray::number(group) + '\n');
        pid.close();

        render->query->breakThread();
        int shell = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (shell = jobEndOf(backend, job)) > 0 || render->done(); },
                                    testsupport::kPatienceMs));
        if (shell > 0 && !render->done()) {
            ASSERT_EQ(::kill(backend, SIGINT), 0);
            caught = ::kill(shell, SIGKILL) == 0;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return render->done(); }, testsupport::kPatienceMs));
        EXPECT_FALSE(render->finished);
        EXPECT_EQ(render->errorCode, platform::kCancelledErrorCode) << render->error.toStdString();
        EXPECT_EQ(jobOf(backend), QString()) << jobsAndProcesses(jobsDirectory());
        EXPECT_FALSE(QFileInfo::exists(job)) << job.toStdString() << "\n" << jobsAndProcesses(jobsDirectory());
        ASSERT_EQ(::waitpid(group, nullptr, 0), group);
        render->session->rollback();
    }
    EXPECT_TRUE(caught) << "the end of no job was caught";
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + QStringLiteral("/zyl_xep")));
}

// Renders take turns by a row lock no login reaches, held for the render only: the key
// of an advisory lock any login could hold stops nothing, a render waits for the running
// one, and a terminated render leaves no FOP and no directory behind.
TEST_F(BrimlexUtskriftDatabase, RendersTakeTurnsAndATerminatedRenderLeavesNothing) {
    const QString xml = articleXml("bok");
    session->execute(QStringLiteral("set statement_timeout = '180s'"));
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
        other->execute(QStringLiteral("select pg_advisory_lock(hashtext('xep.xml2pdf'))"));
        EXPECT_TRUE(pdfOf(xml, firstSheet()).startsWith("%PDF-"));
        // This session's transaction goes on without the turn: another session renders now.
        const std::unique_ptr<Render> next = startRender(xml);
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->done(); }, testsupport::kPatienceMs));
        EXPECT_TRUE(next->finished) << next->error.toStdString();
        other->execute(QStringLiteral("select pg_advisory_unlock_all()"));
    }
    const auto runningJob = [&](const Render& render, QString& job) {
        return QTest::qWaitFor(
            [&] { return !(job = jobOf(render.session->backendPid())).isEmpty() && processesIn(job) > 0; }, 60000);
    };

    // The watchdog: a render whose backend is terminated while FOP runs.
    const std::unique_ptr<Render> first = startRender(xml);
    QString job;
    ASSERT_TRUE(runningJob(*first, job));
    EXPECT_EQ(value(QStringLiteral("select pg_terminate_backend($1)"), {BoundValue(first->session->backendPid())}), "t");
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(job) == 0 && !QFileInfo::exists(job); }, testsupport::kPatienceMs))
        << job.toStdString() << "\n" << jobsAndProcesses(jobsDirectory());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->done(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(first->finished);

    // A render waits for the running one's turn, and goes on once its backend is gone.
    const std::unique_ptr<Render> running = startRender(xml);
    ASSERT_TRUE(runningJob(*running, job));
    const std::unique_ptr<Render> waiting = startRender(xml);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return waitEventTypeOf(waiting->session->backendPid()) == "Lock";
        },
        testsupport::kPatienceMs));
    EXPECT_EQ(value(QStringLiteral("select pg_terminate_backend($1)"), {BoundValue(running->session->backendPid())}), "t");
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->done(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(waiting->finished) << waiting->error.toStdString();
    EXPECT_TRUE(waiting->query->field(0).toByteArray().startsWith("%PDF-"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(job) == 0 && !QFileInfo::exists(job); }, testsupport::kPatienceMs))
        << job.toStdString() << "\n" << jobsAndProcesses(jobsDirectory());
    EXPECT_EQ(jobOf(waiting->session->backendPid()), QString());
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + QStringLiteral("/zyl_xep")));
}

TEST_F(BrimlexUtskriftDatabase, TheRendererRoleHoldsOnlyWhatItNeeds) {
    const std::unique_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    const auto ownerValue = [&](const QString& sql) {
        const platform::PgResult r = owner->execute(sql);
        return r.rowCount() && !r.valueIsNull(0, 0) ? r.text(0, 0) : QStringLiteral("-");
    };
    EXPECT_EQ(ownerValue(QStringLiteral("select rolcanlogin::text || rolsuper::text from pg_roles where rolname = 'zyl_xep'")),
              "falsefalse");
    EXPECT_EQ(ownerValue(QStringLiteral("select string_agg(r.rolname, ',' order by r.rolname) from pg_auth_members m "
                                        "join pg_roles r on r.oid = m.roleid where m.member = 'zyl_xep'::regrole")),
              "pg_execute_server_program");
    EXPECT_EQ(ownerValue(QStringLiteral("select count(*) from pg_auth_members where roleid = 'zyl_xep'::regrole")), "0");
    EXPECT_EQ(ownerValue(QStringLiteral(
                  "select string_agg(x, ',' order by x) from ("
                  "select 'schema ' || nspname x from pg_namespace where nspowner = 'zyl_xep'::regrole union all "
                  "select 'class ' || relname from pg_class where relowner = 'zyl_xep'::regrole "
                  "and relnamespace <> 'pg_toast'::regnamespace union all "
                  "select 'function ' || proname from pg_proc where proowner = 'zyl_xep'::regrole) o")),
              "class seq_jobb,class stilark,class stilark_pkey,class tur,class tur_pkey,class utdata,function jobbmappe,function koeyr,"
              "function les,function skalfunksjonar,function utan_avbrot,function xml2pdf,schema xep");
    // Its relations and helpers are its own: no other role holds a right on them.
    EXPECT_EQ(ownerValue(QStringLiteral(
                  "select count(*) from (select c.relacl acl, c.relowner owner, "
                  "case c.relkind when 'S' then 's' else 'r' end::\"char\" kind from pg_class c "
                  "where c.relnamespace = 'xep'::regnamespace union all "
                  "select p.proacl, p.proowner, 'f' from pg_proc p where p.pronamespace = 'xep'::regnamespace "
                  "and p.proname <> 'xml2pdf') o cross join lateral aclexplode(coalesce(o.acl, acldefault(o.kind, o.owner))) a "
                  "where a.grantee <> o.owner")),
              "0");
    // Results outside the data directory come through COPY FROM PROGRAM, not the file
    // readers; the turn is a row lock, not an advisory key.
    EXPECT_EQ(ownerValue(QStringLiteral("select has_function_privilege('zyl_xep', 'pg_read_binary_file(text)', 'execute')::text "
                                        "|| has_function_privilege('zyl_xep', 'pg_read_binary_file(text,bigint,bigint,boolean)', "
                                        "'execute')::text || pg_has_role('zyl_xep', 'pg_read_server_files', 'member')::text")),
              "falsefalsefalse");
    EXPECT_EQ(ownerValue(QStringLiteral("select count(*) from pg_proc where pronamespace = 'xep'::regnamespace "
                                        "and prosrc ilike '%advisory%'")),
              "0");
    EXPECT_EQ(ownerValue(QStringLiteral("select has_function_privilege('demo', 'xep.xml2pdf(text,text,text,text)', "
                                        "'execute')::text || has_table_privilege('demo', 'xep.stilark', 'select')::text")),
              "truefalse");
    // The renderer's text never reaches a caller's command: it is a definer routine with a
    // fixed search path.
    EXPECT_EQ(ownerValue(QStringLiteral("select prosecdef::text || array_to_string(proconfig, ';') from pg_proc "
                                        "where oid = 'xep.xml2pdf(text,text,text,text)'::regprocedure")),
              "truesearch_path=pg_catalog, pg_temp");
    owner->rollback();
}

} // namespace
