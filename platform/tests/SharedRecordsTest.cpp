// Records users share, as the server guards them: stored layouts (their owner or a local
// administrator changes them), the tables' default layouts (local administrators), media
// files and staged files (their maker, or a metadata administrator for the picture) and
// the object lock (the holder; a local administrator may clear it). demo is a local
// administrator, zyltest also a metadata administrator, zyltest_redaktor neither.
// Refusals are errors, never untouched rows.
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QString>
#include <QStringList>

#include <map>

namespace {

// What a statement did: its first value when it returned rows, else the number of rows
// it changed; or its SQLSTATE and message.
QString outcome(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    QString result;
    switch (PQresultStatus(r)) {
    case PGRES_TUPLES_OK:
        result = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QStringLiteral("<no row>");
        break;
    case PGRES_COMMAND_OK:
        result = QString::fromUtf8(PQcmdTuples(r));
        break;
    default:
        result = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) + u' '
                 + QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    }
    PQclear(r);
    return result;
}

class SharedRecords : public ::testing::Test {
protected:
    void SetUp() override {
        const QString name = testsupport::uniqueName(QStringLiteral("delt"));
        const QString layout = QStringLiteral(
            "insert into zyl_metadata.skjema__felt_oppsett (felt_oppsett_id, navn, tabell_id) "
            "values (nextval('zyl_metadata.skjema__felt_oppsett_seq'), '%1', 101) returning felt_oppsett_id").arg(name);
        for (const char* user : {"demo", "zyltest", "zyltest_redaktor"}) layouts[user] = committed(user, layout);
        media = committed("demo", QStringLiteral("select media_file_utilities.new_empty_external_mediafile()"));
        staged = QStringLiteral("/media/prove/") + name;
        committed("demo", QStringLiteral("select media_file_utilities.write_to_file('\\x01', '%1')").arg(staged));
        // Slips of the test's own, one locked by zyltest, so no other test meets the lock.
        const QString slip = QStringLiteral("insert into zyl_demo_arkiv.setel (oppslag, \"logg#laast\") values ('%1', '%2') "
                                            "returning setel_id");
        locked = committed("zyltest", slip.arg(name, QStringLiteral("J")));
        unlocked = committed("zyltest", slip.arg(name, QStringLiteral("N")));
    }
    void TearDown() override {
        committed("zyltest", QStringLiteral("delete from zyl_demo_arkiv.setel where setel_id in (%1, %2)").arg(locked, unlocked));
        committed("zyltest", QStringLiteral("delete from zyl_metadata.skjema__felt_oppsett where felt_oppsett_id in (%1, %2, %3)")
                                 .arg(layouts["demo"], layouts["zyltest"], layouts["zyltest_redaktor"]));
        committed("zyltest", QStringLiteral("delete from zyl_felles.media_fil where mediafil_id = %1").arg(media));
        committed("zyltest", QStringLiteral("delete from zyl_felles.media_fil_lager where filnamn = '%1'").arg(staged));
        for (auto& [user, c] : connections) PQfinish(c);
    }
    PGconn* as(const QString& user) {
        PGconn*& c = connections[user];
        if (!c) {
            c = PQconnectdb(testsupport::conninfo(user).toUtf8().constData());
            EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
            PQclear(PQexec(c, "set statement_timeout = '5s'"));
        }
        return c;
    }
    QString committed(const QString& user, const QString& sql) {
        const QString result = outcome(as(user), sql);
        EXPECT_FALSE(result.contains(u' ')) << user.toStdString() << ": " << sql.toStdString() << ": " << result.toStdString();
        return result;
    }

    std::map<QString, PGconn*> connections;
    std::map<QString, QString> layouts;   // a field layout each made
    QString media;                        // demo's media file
    QString staged;                       // demo's staged file
    QString locked, unlocked;             // slips; zyltest holds the first
};

TEST_F(SharedRecords, EachWriteFollowsWhoseRecordItIs) {
    const struct {
        const char* login;
        const char* sql;   // %1 %2 %3: the layouts of demo, zyltest, zyltest_redaktor; %4 demo's media file;
                           // %5 its staged file; %6 %7: the locked and the unlocked slip
        const char* expected;
    } cases[] = {
        // Field layouts: the owner, the local administrators; the stored ones have no owner.
        {"zyltest_redaktor", "update zyl_metadata.skjema__felt_oppsett set navn = 'x' where felt_oppsett_id = %1",
         "42501 Oppsettet %1 er ikkje ditt"},
        {"zyltest_redaktor", "delete from zyl_metadata.skjema__felt_oppsett where felt_oppsett_id = %2",
         "42501 Oppsettet %2 er ikkje ditt"},
        {"zyltest_redaktor", "update zyl_metadata.skjema__felt_oppsett set navn = navn where felt_oppsett_id = 201",
         "42501 Oppsettet 201 er ikkje ditt"},
        {"zyltest_redaktor", "update zyl_metadata.skjema__felt_oppsett set navn = 'x' where felt_oppsett_id = %3", "1"},
        {"zyltest_redaktor", "delete from zyl_metadata.skjema__felt_oppsett where felt_oppsett_id = %3", "1"},
        {"zyltest_redaktor",
         "insert into zyl_metadata.skjema__felt_oppsett (felt_oppsett_id, navn, tabell_id, eigar) "
         "values (nextval('zyl_metadata.skjema__felt_oppsett_seq'), 'x', 101, 'DEMO') returning eigar",
         "ZYLTEST_REDAKTOR"},
        {"demo", "update zyl_metadata.skjema__felt_oppsett set eigar = 'ZYLTEST' where felt_oppsett_id = %1 returning eigar",
         "DEMO"},
        {"demo", "update zyl_metadata.skjema__felt_oppsett set navn = 'x' where felt_oppsett_id in (%2, %3, 201)", "3"},
        {"zyltest", "delete from zyl_metadata.skjema__felt_oppsett where felt_oppsett_id in (%1, %3)", "2"},
        // Search layouts: only local administrators write them at all.
        {"zyltest_redaktor", "update zyl_metadata.skjema__soeke_oppsett set navn = navn where soeke_oppsett_id = 201",
         "42501 permission denied for table skjema__soeke_oppsett"},
        {"demo", "update zyl_metadata.skjema__soeke_oppsett set navn = navn where soeke_oppsett_id = 201", "1"},
        // The tables' default layouts.
        {"zyltest_redaktor", "update zyl_metadata.ma_skjema__tabell set default_felt_oppsett_id = %3 where tabell_id = 101",
         "42501 permission denied for view ma_skjema__tabell"},
        {"zyltest_redaktor", "update zyl_metadata.ma_skjema__tabell set default_soeke_oppsett_id = 201 where tabell_id = 101",
         "42501 permission denied for view ma_skjema__tabell"},
        {"demo", "update zyl_metadata.ma_skjema__tabell set default_felt_oppsett_id = %1 where tabell_id = 101", "1"},
        // Media files: the picture is the maker's or a metadata administrator's; a staged
        // file is its stager's alone.
        {"zyltest_redaktor", "update zyl_felles.media_fil set bilde = '\\x02' where mediafil_id = %4",
         "42501 Mediefila %4 er ikkje di"},
        {"zyltest_redaktor", "call media_file_utilities.connect_media_fil_to_filename(%4, '%5')",
         "42501 Mediefila %4 er ikkje di"},
        {"zyltest_redaktor", "select media_file_utilities.write_to_file('\\x02', '%5')",
         "42501 Fila %5 er lagd fram av ein annan brukar"},
        {"zyltest", "select media_file_utilities.write_to_file('\\x02', '%5')",
         "42501 Fila %5 er lagd fram av ein annan brukar"},
        {"zyltest", "update zyl_felles.media_fil set bilde = '\\x02' where mediafil_id = %4", "1"},
        {"demo", "update zyl_felles.media_fil set bilde = '\\x02', bilde_width = 1 where mediafil_id = %4", "1"},
        {"demo", "select media_file_utilities.write_to_file('\\x03', '%5')", ""},
        {"demo", "call media_file_utilities.connect_media_fil_to_filename(%4, '%5');"
                 "select encode(bilde, 'hex') from zyl_felles.media_fil where mediafil_id = %4", "01"},
        // The object lock: zyltest holds the first slip.
        {"zyltest_redaktor", "update zyl_demo_arkiv.setel set oppslag = oppslag where setel_id = %6",
         "55P03 Objektet er låst av ZYLTEST"},
        {"zyltest_redaktor", "update zyl_demo_arkiv.setel set \"logg#laast\" = 'N' where setel_id = %6",
         "55P03 Objektet er låst av ZYLTEST"},
        {"demo", "update zyl_demo_arkiv.setel set oppslag = oppslag where setel_id = %6", "55P03 Objektet er låst av ZYLTEST"},
        {"demo", "update zyl_demo_arkiv.setel set \"logg#laast\" = 'N' where setel_id = %6 returning \"logg#bruker\"",
         "ZYLTEST"},
        {"zyltest", "update zyl_demo_arkiv.setel set oppslag = oppslag where setel_id = %6 returning \"logg#laast\"", "J"},
        // Who locked and when are the server's alone.
        {"zyltest_redaktor",
         "update zyl_demo_arkiv.setel set \"logg#bruker\" = 'ZYLTEST', \"logg#dato\" = localtimestamp where setel_id = %7 "
         "returning coalesce(\"logg#bruker\", '-') || coalesce(\"logg#dato\"::text, '-')",
         "--"},
        {"zyltest_redaktor",
         "update zyl_demo_arkiv.setel set \"logg#laast\" = 'J', \"logg#bruker\" = 'ZYLTEST' where setel_id = %7 "
         "returning \"logg#bruker\"",
         "ZYLTEST_REDAKTOR"},
    };
    for (const auto& c : cases) {
        const QStringList values{layouts["demo"], layouts["zyltest"], layouts["zyltest_redaktor"], media, staged, locked, unlocked};
        const auto filled = [&](const char* text) {
            QString result = QString::fromUtf8(text);
            for (int i = 0; i < values.size(); ++i) result.replace(u'%' + QString::number(i + 1), values[i]);
            return result;
        };
        const QString sql = filled(c.sql);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.login), sql).toStdString());
        PGconn* login = as(QString::fromUtf8(c.login));
        PQclear(PQexec(login, "begin"));
        EXPECT_EQ(outcome(login, sql), filled(c.expected));
        PQclear(PQexec(login, "rollback"));
    }
}

} // namespace
