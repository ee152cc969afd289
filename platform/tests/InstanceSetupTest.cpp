// db/setup on instances of their own, made in a temporary directory and removed: a new
// local instance is durable and reached by its owner's OS user alone; a real server
// gets the schema and the demo data but no login with a known password. Each instance
// listens only on a socket in its own directory, so any port number is free.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
const QString kPort = QStringLiteral("54399");

bool isRoot() { return geteuid() == 0; }

struct ProcessRun {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// Runs program as the instance's OS user: postgres when the tests run as root.
ProcessRun run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        const QString& asUser = isRoot() ? QStringLiteral("postgres") : QString()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asUser.isEmpty()) {
        p.start(program, args);
    } else {
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), asUser, QStringLiteral("--"), program} + args);
    }
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

QString setupScript() { return QStringLiteral(ZYL_SOURCE_DIR "/db/setup"); }

QStringList column(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c) << sql;
    QStringList values;
    for (int i = 0; i < PQntuples(r); ++i) values << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return values;
}

// A temporary directory the instance's OS user owns, with the instance stopped and
// removed at the end.
class OwnInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (isRoot()) {
            ASSERT_EQ(run(QStringLiteral("chown"), {QStringLiteral("postgres"), dir.path()}, {}, QString()).exitCode, 0);
        }
    }
    void TearDown() override {
        if (!data.isEmpty()) run(kPgBin + QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
    }
    QProcessEnvironment setupEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGSERVICEFILE"), dir.filePath(QStringLiteral("pg_service.conf")));
        env.insert(QStringLiteral("ZYL_PGBASE"), dir.path());
        env.insert(QStringLiteral("ZYL_PGPORT"), kPort);
        return env;
    }
    PGconn* connect(const QString& user, const QString& password, const QString& socketDir) {
        // options='' keeps the test's own PGOPTIONS away, so settings show the server's.
        const QString info = QStringLiteral("host=%1 port=%2 dbname=zylvard user=%3 password=%4 options=''")
                                 .arg(socketDir, kPort, user, password);
        PGconn* c = PQconnectdb(info.toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        return c;
    }
    QTemporaryDir dir;
    QString data; // the data directory once made
};

TEST_F(OwnInstance, ANewLocalInstanceIsDurableAndOnlyItsOwnerReachesIt) {
    const ProcessRun setup = run(setupScript(), {}, setupEnvironment(), QString());
    data = dir.filePath(QStringLiteral("pg15"));
    ASSERT_EQ(setup.exitCode, 0) << setup.output.toStdString();

    const QString socketDir = dir.filePath(QStringLiteral("run"));
    PGconn* c = connect(QStringLiteral("demo"), QStringLiteral("demo"), socketDir);
    EXPECT_EQ(column(c, "show fsync"), QStringList{"on"});
    EXPECT_EQ(column(c, "show synchronous_commit"), QStringList{"on"});
    EXPECT_EQ(column(c, "show data_checksums"), QStringList{"on"});
    EXPECT_EQ(column(c, "show unix_socket_permissions"), QStringList{"0700"});
    PQfinish(c);

    if (!isRoot()) GTEST_SKIP() << "another OS user can be tried only as root";
    const ProcessRun stranger = run(QStringLiteral("psql"),
                             {QStringLiteral("-X"), QStringLiteral("-c"), QStringLiteral("select 1"),
                              QStringLiteral("host=%1 port=%2 dbname=zylvard user=demo password=demo").arg(socketDir, kPort)},
                             QProcessEnvironment::systemEnvironment(), QStringLiteral("nobody"));
    EXPECT_NE(stranger.exitCode, 0);
    EXPECT_TRUE(stranger.output.contains(QStringLiteral("Permission denied"))) << stranger.output.toStdString();
}

TEST_F(OwnInstance, ARealServerGetsRolesWithoutLoginAndTheDemoData) {
    data = dir.filePath(QStringLiteral("data"));
    const QString superuser = isRoot() ? QStringLiteral("postgres") : qEnvironmentVariable("USER");
    ProcessRun step = run(kPgBin + QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser,
                                                      QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                                      QStringLiteral("--locale=C.UTF-8")});
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();
    step = run(kPgBin + QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), data, QStringLiteral("-l"), dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                QStringLiteral("-o"), QStringLiteral("-c listen_addresses='' -c port=%1 -c unix_socket_directories='%2'").arg(kPort, dir.path()),
                QStringLiteral("start")});
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();

    const QString server = QStringLiteral("host=%1 port=%2 user=%3").arg(dir.path(), kPort, superuser);
    step = run(setupScript(), {QStringLiteral("--server"), server}, setupEnvironment(), QString());
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();
    // The closing text names the roles of each kind of user.
    for (const char* grant : {"grant zyl_brukar to", "grant zyl_brukar, zylr_brimlex to", "grant developer, zylr_lokaladm to",
                              "grant zyl_forvaltar to"})
        EXPECT_TRUE(step.output.contains(QLatin1String(grant))) << grant << " in " << step.output.toStdString();

    PGconn* c = connect(superuser, QString(), dir.path());
    EXPECT_EQ(column(c, "select rolname from pg_authid where rolcanlogin and rolpassword is not null"), QStringList());
    EXPECT_EQ(column(c, "select rolname from pg_roles where rolname in ('demo', 'zyltest', 'zylgjest', 'zyltest_redaktor')"), QStringList());
    EXPECT_EQ(column(c, "select rolname from pg_roles where rolname like 'zyl%' or rolname = 'developer' order by 1"),
              QStringList({"developer", "zyl_brukar", "zyl_forvaltar", "zyl_owner", "zyl_xep", "zylr_brimlex",
                           "zylr_lokaladm"}));
    EXPECT_EQ(column(c, "select count(*) > 0 from zyl_demo_ordbok.artikkel"), QStringList{"t"});
    EXPECT_EQ(column(c, "select count(*) > 0 from zyl_metadata.lister__liste"), QStringList{"t"});
    EXPECT_EQ(column(c, "select count(*) from pg_proc p join pg_roles r on r.oid = p.proowner "
                        "where p.prosecdef and r.rolsuper and p.pronamespace <> 'dbms_alert'::regnamespace"),
              QStringList{"0"});
    PQfinish(c);
}

} // namespace
