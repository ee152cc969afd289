// db/setup on instances of their own, made in a temporary directory and removed: a new
// local instance is durable and reached by its owner's OS user alone; a real server
// gets the schema and the demo data but no login with a known password and none of the
// tests' fixtures; set-ups of one instance wait for each other, skip what has not
// changed and make a tests' database that other files left again, then the pool of its
// copies, one of which a test process takes for its own. Each instance listens
// only on a socket in its own directory, under a port number free on the loopback when
// the test starts, so runs side by side (on this machine, by other developers) share no
// port-keyed resource.
#include "tests/support/TestDatabasePool.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// A port the system hands out on the loopback as free now; empty when it hands out none.
QString freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QString port;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = QString::number(ntohs(address.sin_port));
    ::close(s);
    return port;
}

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
    // No limit of its own: a set-up from nothing takes minutes on a loaded machine, and
    // ctest's case timeout is the guard against a hang.
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

QString setupScript() { return QStringLiteral(ZYL_SOURCE_DIR "/db/setup"); }

PGresult* exec(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK) << PQerrorMessage(c) << sql;
    return r;
}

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
        ASSERT_FALSE(port.isEmpty());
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
        env.insert(QStringLiteral("ZYL_PGPORT"), port);
        // One copy of the tests' database is all most of these tests need.
        env.insert(QStringLiteral("ZYL_TEST_DATABASES"), QStringLiteral("1"));
        return env;
    }
    PGconn* connect(const QString& user, const QString& password, const QString& socketDir) {
        // options='' keeps the test's own PGOPTIONS away, so settings show the server's.
        const QString info = QStringLiteral("host=%1 port=%2 dbname=zylvard user=%3 password=%4 options=''")
                                 .arg(socketDir, port, user, password);
        PGconn* c = PQconnectdb(info.toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        return c;
    }
    // A copy of db/ with only the files that make the database (quick to set up); empty
    // when it could not be made.
    QString copyOfTheDatabaseFilesOnly() {
        const QString db = dir.filePath(QStringLiteral("db"));
        if (run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(ZYL_SOURCE_DIR "/db"), db}, {}, QString()).exitCode != 0)
            return {};
        for (const QString& folder : {QStringLiteral("/sql"), QStringLiteral("/fixtures"), QStringLiteral("/local/fixtures")})
            for (const QFileInfo& file : QDir(db + folder).entryInfoList({QStringLiteral("*.sql")}, QDir::Files))
                if (!file.fileName().startsWith(QLatin1String("10_")) && !file.fileName().startsWith(QLatin1String("11_"))
                    && !QFile::remove(file.filePath()))
                    return {};
        return db;
    }
    QTemporaryDir dir;
    const QString port = freeLoopbackPort();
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
                              QStringLiteral("host=%1 port=%2 dbname=zylvard user=demo password=demo").arg(socketDir, port)},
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
                QStringLiteral("-o"), QStringLiteral("-c listen_addresses='' -c port=%1 -c unix_socket_directories='%2'").arg(port, dir.path()),
                QStringLiteral("start")});
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();

    const QString server = QStringLiteral("host=%1 port=%2 user=%3").arg(dir.path(), port, superuser);
    // A user the server had before, who holds the ordinary users' role and the system
    // cases' editors' role.
    PGconn* before = PQconnectdb((server + QStringLiteral(" dbname=postgres")).toUtf8().constData());
    ASSERT_EQ(PQstatus(before), CONNECTION_OK) << PQerrorMessage(before);
    PQclear(exec(before, "create role zyl_brukar nologin"));
    PQclear(exec(before, "create role zylr_system nologin"));
    PQclear(exec(before, "create role kari login in role zyl_brukar, zylr_system"));
    PQfinish(before);
    step = run(setupScript(), {QStringLiteral("--server"), server}, setupEnvironment(), QString());
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();
    // The closing text names the roles of each kind of user.
    for (const char* grant : {"grant zyl_brukar to", "grant zyl_brukar, zylr_brimlex to", "grant zyl_brukar, zylr_namn_kortarkiv to", "grant developer, zylr_lokaladm to",
                              "grant zyl_forvaltar to"})
        EXPECT_TRUE(step.output.contains(QLatin1String(grant))) << grant << " in " << step.output.toStdString();

    PGconn* c = connect(superuser, QString(), dir.path());
    EXPECT_EQ(column(c, "select rolname from pg_authid where rolcanlogin and rolpassword is not null"), QStringList());
    EXPECT_EQ(column(c, "select rolname from pg_roles where rolname in ('demo', 'zyltest', 'zylgjest', 'zyltest_redaktor')"), QStringList());
    EXPECT_EQ(column(c, "select rolname from pg_roles where rolname like 'zyl%' or rolname = 'developer' order by 1"),
              QStringList({"developer", "zyl_brukar", "zyl_forvaltar", "zyl_owner", "zyl_xep", "zylr_bibliografi",
                           "zylr_brimlex", "zylr_demo", "zylr_lokaladm", "zylr_metaordbok", "zylr_namn_etymologi",
                           "zylr_namn_kart", "zylr_namn_kortarkiv", "zylr_namn_kortarkiv_ansvarleg", "zylr_setlark",
                           "zylr_system", "zylr_tagger"}));
    EXPECT_EQ(column(c, "select count(*) > 0 from zyl_demo_ordbok.artikkel"), QStringList{"t"});
    // The demo data is there to read: ordinary users write none of it.
    EXPECT_EQ(column(c, "select n.nspname || '.' || c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                        "where (n.nspname like 'zyl\\_demo\\_%' or n.nspname = 'leks') and c.relkind in ('r', 'v') "
                        "and (has_table_privilege('zyl_brukar', c.oid, 'INSERT') or has_table_privilege('zyl_brukar', c.oid, 'UPDATE') "
                        "or has_table_privilege('zyl_brukar', c.oid, 'DELETE'))"),
              QStringList());
    EXPECT_EQ(column(c, "select count(*) from pg_auth_members m where m.roleid = 'zylr_demo'::regrole"), QStringList{"0"});
    EXPECT_EQ(column(c, "select count(*) > 0 from zyl_metadata.lister__liste"), QStringList{"t"});
    // The tests' fixtures stay on the local instance.
    EXPECT_EQ(column(c, "select nspname from pg_namespace where nspname like 'zyl\\_test\\_%'"), QStringList());
    EXPECT_EQ(column(c, "select href from xep.stilark where href like 'zyltest:%'"), QStringList());
    EXPECT_EQ(column(c, "select usr from zyl_metadata.lister__brukarar where usr like 'zyltest%' union "
                        "select usr from zyl_metadata.lister__katalog where usr like 'zyltest%' union "
                        "select usr from zyl_metadata.lister__liste where usr like 'zyltest%'"),
              QStringList());
    EXPECT_EQ(column(c, "select count(*) from pg_proc p join pg_roles r on r.oid = p.proowner "
                        "where p.prosecdef and r.rolsuper and p.pronamespace <> 'dbms_alert'::regnamespace"),
              QStringList{"0"});

    // The server's user is given no collection's editors' role; those he lacks are printed
    // for the administrator.
    EXPECT_TRUE(step.output.contains(QLatin1String(
        "  grant zylr_bibliografi, zylr_metaordbok, zylr_namn_etymologi, zylr_namn_kart, zylr_setlark, zylr_tagger to kari;")))
        << step.output.toStdString();
    EXPECT_EQ(column(c, "select string_agg(b.rolname, ',' order by b.rolname) from pg_auth_members m "
                        "join pg_roles b on b.oid = m.roleid where m.member = 'kari'::regrole"),
              QStringList{"zyl_brukar,zylr_system"});
    PQfinish(c);
}

TEST_F(OwnInstance, SetUpsOfOneInstanceWaitForEachOtherAndRunOnlyWhenTheirFilesChanged) {
    // A copy of db/, so a file of it can change.
    const QString db = dir.filePath(QStringLiteral("db"));
    ASSERT_EQ(run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(ZYL_SOURCE_DIR "/db"), db}, {}, QString()).exitCode, 0);
    const QString setup = db + QStringLiteral("/setup");
    const QProcessEnvironment env = setupEnvironment();

    ProcessRun step = run(setup, {QStringLiteral("--test")}, env, QString());
    data = dir.filePath(QStringLiteral("pg15"));
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();
    const QString socketDir = dir.filePath(QStringLiteral("run"));
    QFile services(dir.filePath(QStringLiteral("pg_service.conf")));
    ASSERT_TRUE(services.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(services.readAll()).contains(QStringLiteral("[zylvard_test]\nhost=%1\nport=%2\ndbname=zylvard_test\n").arg(socketDir, port)));

    const auto logOn = [&](const QString& user, const QString& database, const QString& application) {
        PGconn* c = PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%4 application_name=%5 options=''")
                                        .arg(socketDir, port, database, user, application).toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        return c;
    };
    // The instance's set-up lock lives in the maintenance database.
    PGconn* demo = logOn(QStringLiteral("demo"), QStringLiteral("postgres"), QStringLiteral("ein_annan_oppsett"));
    EXPECT_EQ(column(demo, "select datname from pg_database where datname like 'zylvard%' order by 1"),
              (QStringList{"zylvard_test", "zylvard_test_1"}));

    // Nothing changed: no wait for the instance's lock, nothing run.
    PQclear(exec(demo, "select pg_advisory_lock(7410, 14002)"));
    step = run(setup, {QStringLiteral("--if-changed"), QStringLiteral("--test")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_TRUE(step.output.contains(QStringLiteral("db/setup: database zylvard_test unchanged"))) << step.output.toStdString();

    // A changed file means a full run, which waits for the other set-up and names it, then
    // stops naming the session whose lock it waited for too long.
    QFile changed(db + QStringLiteral("/fixtures/90_system_cases.sql"));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("\n-- changed\n");
    changed.close();
    PGconn* blocker = logOn(QStringLiteral("zyltest"), QStringLiteral("zylvard_test"), QStringLiteral("laasande_okt"));
    PQclear(exec(blocker, "begin"));
    PQclear(exec(blocker, "lock table zyl_metadata.skjema__tabell in access exclusive mode"));
    QProcessEnvironment shortWait = env;
    shortWait.insert(QStringLiteral("ZYL_SETUP_LOCK_TIMEOUT"), QStringLiteral("1s"));
    QProcess second;
    second.setProcessEnvironment(shortWait);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(setup, {QStringLiteral("--if-changed"), QStringLiteral("--test")});
    QString output;
    const auto read = [&] { output += QString::fromLocal8Bit(second.readAll()); return output; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return read().contains(QStringLiteral("another db/setup is running on this instance; waiting")); }, 600000))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("demo, ein_annan_oppsett, pid"))) << output.toStdString();
    PQclear(exec(demo, "select pg_advisory_unlock(7410, 14002)"));
    ASSERT_TRUE(second.waitForFinished(-1)) << read().toStdString();
    read();
    EXPECT_EQ(second.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("waited too long for a lock"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("zyltest (laasande_okt, idle in transaction, pid"))) << output.toStdString();
    PQfinish(blocker);
    PQfinish(demo);
}

TEST_F(OwnInstance, ATestsDatabaseThatOtherFilesLeftIsMadeAgain) {
    // One view beside the files that make the database: enough for another branch's
    // newer schema, which these files' view would lose a column of.
    const QString db = copyOfTheDatabaseFilesOnly();
    ASSERT_FALSE(db.isEmpty());
    const auto writeView = [&](const char* select) {
        QFile view(db + QStringLiteral("/sql/20_view.sql"));
        ASSERT_TRUE(view.open(QIODevice::WriteOnly | QIODevice::Truncate));
        view.write(QByteArray("-- as: superuser\ncreate or replace view zyl_setup.v_prove as ") + select + ";\n");
    };
    const QString setup = db + QStringLiteral("/setup");
    const QProcessEnvironment env = setupEnvironment();

    writeView("select 1 as a, 2 as b");
    ProcessRun step = run(setup, {QStringLiteral("--test")}, env, QString());
    data = dir.filePath(QStringLiteral("pg15"));
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();

    writeView("select 1 as a");
    step = run(setup, {QStringLiteral("--test")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_TRUE(step.output.contains(QStringLiteral("cannot drop columns from view"))) << step.output.toStdString();
    EXPECT_TRUE(step.output.contains(QStringLiteral("the tests' database does not take these files; making it again"))) << step.output.toStdString();
    const ProcessRun columns = run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"),
            QStringLiteral("host=%1 port=%2 dbname=zylvard_test").arg(dir.filePath(QStringLiteral("run")), port), QStringLiteral("-c"),
            QStringLiteral("select string_agg(column_name, ',') from information_schema.columns where table_name = 'v_prove'")});
    EXPECT_EQ(columns.output.trimmed(), QStringLiteral("a"));

    // A row its file keeps once made ("on conflict do nothing") is what the files say
    // only in a database made afresh, as the test run asks.
    const auto writeRow = [&](const char* text) {
        QFile row(db + QStringLiteral("/sql/21_rad.sql"));
        ASSERT_TRUE(row.open(QIODevice::WriteOnly | QIODevice::Truncate));
        row.write(QByteArray("-- as: superuser\ncreate table if not exists zyl_setup.rad (id integer primary key, tekst text);\n"
                             "insert into zyl_setup.rad values (1, '") + text + "') on conflict (id) do nothing;\n");
    };
    const auto storedRow = [&] {
        return run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"),
                   QStringLiteral("host=%1 port=%2 dbname=zylvard_test").arg(dir.filePath(QStringLiteral("run")), port),
                   QStringLiteral("-c"), QStringLiteral("select tekst from zyl_setup.rad")}).output.trimmed();
    };
    writeRow("fyrste");
    ASSERT_EQ(run(setup, {QStringLiteral("--test")}, env, QString()).exitCode, 0);
    writeRow("andre");
    step = run(setup, {QStringLiteral("--test")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_EQ(storedRow(), QStringLiteral("fyrste"));
    step = run(setup, {QStringLiteral("--test"), QStringLiteral("--fresh")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_TRUE(step.output.contains(QStringLiteral("the tests' database was made from other files; making it again from these")))
        << step.output.toStdString();
    EXPECT_EQ(storedRow(), QStringLiteral("andre"));
    step = run(setup, {QStringLiteral("--test"), QStringLiteral("--fresh")}, env, QString());
    EXPECT_FALSE(step.output.contains(QStringLiteral("making it again"))) << step.output.toStdString();
}

// A scoped environment variable, as it was before afterwards.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~EnvironmentValue() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST_F(OwnInstance, TheTestsDatabaseIsTheTemplateOfCopiesEachTakenByOneTestProcess) {
    const QString db = copyOfTheDatabaseFilesOnly();
    ASSERT_FALSE(db.isEmpty());
    const QString setup = db + QStringLiteral("/setup");
    QProcessEnvironment env = setupEnvironment();
    env.insert(QStringLiteral("ZYL_TEST_DATABASES"), QStringLiteral("2"));
    ProcessRun step = run(setup, {QStringLiteral("--test")}, env, QString());
    data = dir.filePath(QStringLiteral("pg15"));
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();
    const QString socketDir = dir.filePath(QStringLiteral("run"));
    const QString serviceFile = dir.filePath(QStringLiteral("pg_service.conf"));
    const auto services = [&] {
        QFile file(serviceFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (const char* copy : {"zylvard_test_1", "zylvard_test_2"})
        EXPECT_TRUE(services().contains(QStringLiteral("[%1]\nhost=%2\nport=%3\ndbname=%1\n").arg(QLatin1String(copy), socketDir, port)))
            << services().toStdString();

    const auto logOn = [&](const QString& database) {
        PGconn* c = PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=%3 user=demo password=demo options=''")
                                        .arg(socketDir, port, database).toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        return c;
    };
    // A copy has the template's settings and rights on the database, which the copy
    // itself does not carry over.
    PGconn* copy = logOn(QStringLiteral("zylvard_test_2"));
    EXPECT_EQ(column(copy, "select concat_ws(' | ', current_setting('search_path'), current_setting('cursor_tuple_fraction'), "
                           "current_setting('DateStyle'), has_database_privilege('zyl_owner', current_database(), 'create'))"),
              QStringList{R"("$user", zyl_metadata, public, oracle | 0.01 | ISO, DMY | t)"});
    PQfinish(copy);

    // A test process takes a copy no other holds, and names it for itself and its children.
    PGconn* maintenance = logOn(QStringLiteral("postgres"));
    const auto oidOf = [&](const char* copyName) {
        const QByteArray sql = QByteArray("select oid from pg_database where datname = '") + copyName + "'";
        return column(maintenance, sql.constData());
    };
    PQclear(PQexec(maintenance, "select pg_advisory_lock(7410, 14101)"));
    {
        const EnvironmentValue file("PGSERVICEFILE", serviceFile);
        const EnvironmentValue service("ZYL_TEST_SERVICE", QStringLiteral("zylvard_test"));
        testsupport::takeOwnDatabase();
        EXPECT_EQ(qEnvironmentVariable("ZYL_TEST_SERVICE"), QStringLiteral("zylvard_test_2"));
        // A copy named already stays.
        testsupport::takeOwnDatabase();
        EXPECT_EQ(qEnvironmentVariable("ZYL_TEST_SERVICE"), QStringLiteral("zylvard_test_2"));
    }

    // A set-up makes again only the copies no test holds, and drops those beyond its pool.
    const QStringList held = oidOf("zylvard_test_1");
    env.insert(QStringLiteral("ZYL_TEST_DATABASES"), QStringLiteral("1"));
    step = run(setup, {QStringLiteral("--test")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_TRUE(step.output.contains(QStringLiteral("zylvard_test_1 is in use by a test; left as it is"))) << step.output.toStdString();
    EXPECT_EQ(oidOf("zylvard_test_1"), held);
    EXPECT_EQ(oidOf("zylvard_test_2"), QStringList{});
    EXPECT_FALSE(services().contains(QStringLiteral("[zylvard_test_2]"))) << services().toStdString();
    PQfinish(maintenance);
}

TEST_F(OwnInstance, AnInstanceMadeForAnotherPortListensOnTheOneAskedFor) {
    const QString db = copyOfTheDatabaseFilesOnly();
    ASSERT_FALSE(db.isEmpty());
    QProcessEnvironment env = setupEnvironment();
    ProcessRun step = run(db + QStringLiteral("/setup"), {QStringLiteral("--test")}, env, QString());
    data = dir.filePath(QStringLiteral("pg15"));
    ASSERT_EQ(step.exitCode, 0) << step.output.toStdString();

    QString other = freeLoopbackPort();
    while (other == port)
        other = freeLoopbackPort();
    env.insert(QStringLiteral("ZYL_PGPORT"), other);
    step = run(db + QStringLiteral("/setup"), {QStringLiteral("--test")}, env, QString());
    EXPECT_EQ(step.exitCode, 0) << step.output.toStdString();
    EXPECT_FALSE(step.output.contains(QStringLiteral("another db/setup"))) << step.output.toStdString();
    const ProcessRun reached = run(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-At"),
            QStringLiteral("host=%1 port=%2 dbname=zylvard_test").arg(dir.filePath(QStringLiteral("run")), other), QStringLiteral("-c"),
            QStringLiteral("show port")});
    EXPECT_EQ(reached.output.trimmed(), other) << reached.output.toStdString();
}

} // namespace
