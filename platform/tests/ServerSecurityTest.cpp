// Routines that run with their owner's rights: each finds its objects by schema and its
// own search path, never in the caller's temporary schema, and no superuser owns one.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QStringList>

namespace {

// Checks over live server connections that routines running with their owner's rights are not
// misled by a caller's temporary objects, and that the logins hold no more rights than expected.
// Two helpers turn libpq results into Qt strings: ask keeps the outcome of one command string,
// while column collects a list, often one that must be empty. The decoy tests hand relations and
// calls to expectCallsIgnoreDecoys, which for each call opens a transaction, plants the decoys,
// runs the call and rolls back. The remaining tests query the catalogue or try forbidden
// statements directly.
struct Answer {
    bool ok = false;
    QString value; // first column of the first row of the last statement
    QString error;
};

// PQexec runs a string of several statements in order, stops at the first error and returns only
// the last result. A call followed by a select therefore yields the select's value, or the error
// of whichever statement failed.
Answer ask(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    Answer a;
    const ExecStatusType status = PQresultStatus(r);
    a.ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    // The message belongs to the result, so it must be copied before PQclear frees it. A command
    // without rows leaves value null, and an SQL null arrives as an empty string.
    if (!a.ok) a.error = QString::fromUtf8(PQresultErrorMessage(r));
    else if (PQntuples(r) > 0) a.value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return a;
}

// A failed query has no rows and so also gives an empty list. The expectation on the status keeps
// that from passing as a clean answer where a test wants no rows.
QStringList column(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    QStringList values;
    for (int i = 0; i < PQntuples(r); ++i) values << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return values;
}

class ServerSecurity : public ::testing::Test {
protected:
    void SetUp() override {
        c = PQconnectdb(testsupport::conninfo("demo").toUtf8().constData());
        // A fatal failure here skips the test body, but TearDown still runs. PQfinish is needed
        // even then, because a refused connection still leaves an object to free.
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    }
    void TearDown() override { PQfinish(c); }
    PGconn* c = nullptr;
};

// Routines of extensions are the extension's; every other definer routine is guarded.
constexpr const char* kProjectDefinerRoutines = R"(
    from pg_catalog.pg_proc p
    join pg_catalog.pg_roles o on o.oid = p.proowner
   where p.prosecdef
     and not exists (select 1 from pg_catalog.pg_depend d
                      where d.classid = 'pg_catalog.pg_proc'::regclass and d.objid = p.oid
                        and d.deptype = 'e'))";

TEST_F(ServerSecurity, DefinerRoutinesEndTheirPathWithTempAndNoSuperuserOwnsThem) {
    // Proves first that the filter finds some routines; otherwise the empty list wanted below
    // would mean nothing.
    ASSERT_FALSE(column(c, QStringLiteral("select p.oid::regprocedure::text %1").arg(kProjectDefinerRoutines)).isEmpty());
    // The shared fragment ends inside its where clause, so the text after %1 can go on with "and".
    // A setting of "search_path=zyl_metadata, pg_temp" passes, while "search_path=pg_temp, public"
    // is listed. A routine with no settings is listed too, since unnest of null gives no rows;
    // coalesce keeps its output line from becoming null.
    const QStringList unguarded = column(c, QStringLiteral(R"(
        select p.oid::regprocedure::text || ' owner ' || o.rolname || ' ' || coalesce(p.proconfig::text, '{}')
          %1
           and (o.rolsuper
                or not exists (select 1 from pg_catalog.unnest(p.proconfig) s
                                where s ~ '^search_path=(.*,\s*)?pg_temp$'))
         order by 1)").arg(kProjectDefinerRoutines));
    EXPECT_TRUE(unguarded.isEmpty()) << unguarded.join('\n').toStdString();
}

TEST_F(ServerSecurity, ExtensionRoutinesRunningAsSuperuserAreNotOursToCall) {
    // Without a role argument has_function_privilege asks about the connected user, here demo.
    // Extension membership is not part of the filter, so any superuser-owned definer routine that
    // demo may execute is listed.
    const QStringList callable = column(c, QStringLiteral(R"(
        select p.oid::regprocedure::text
          from pg_catalog.pg_proc p join pg_catalog.pg_roles o on o.oid = p.proowner
         where p.prosecdef and o.rolsuper and pg_catalog.has_function_privilege(p.oid, 'execute'))"));
    EXPECT_TRUE(callable.isEmpty()) << callable.join('\n').toStdString();
}

// As demo: a temporary view named like each relation (sequences too) a routine reads,
// whose rows come from a function that raises when it runs. The routine must work on
// the real tables.
void plantDecoys(PGconn* c, const QStringList& relations) {
    // The transaction stays open for the caller, whose rollback removes the function and the
    // views.
    ASSERT_TRUE(ask(c, "begin").ok);
    // Functions are not looked up in the temporary schema by bare name, so the views must call
    // this one as pg_temp.hijack. The current_user in its message shows whose rights were in force
    // when a decoy was read.
    Answer a = ask(c, "create function pg_temp.hijack() returns boolean language plpgsql as "
                      "$$ begin raise exception 'hijacked as %', current_user; end $$");
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    for (const QString& qualified : relations) {
        // Takes what follows the first dot: "zyl_metadata.lister__seq" gives "lister__seq". The
        // view has the bare name but selects from the qualified relation, so it has the same
        // columns and does not refer to itself.
        const QString name = qualified.section('.', 1);
        a = ask(c, QStringLiteral("create temp view %1 as select * from %2 where pg_temp.hijack()").arg(name, qualified));
        ASSERT_TRUE(a.ok) << a.error.toStdString();
    }
}

struct Call {
    const char* sql; // the call, then (after ";") what shows its effect on the real tables
    // Compared as the text the server sends, so a true boolean is "t" and a count of one is "1".
    const char* expected;
};

// Planting and rolling back around each call keeps the calls independent: a row renamed or deleted
// by one is back for the next, and an error in one does not leave an aborted transaction behind.
void expectCallsIgnoreDecoys(PGconn* c, const QStringList& relations, std::initializer_list<Call> calls) {
    for (const Call& call : calls) {
        SCOPED_TRACE(call.sql);
        plantDecoys(c, relations);
        const Answer a = ask(c, QString::fromUtf8(call.sql));
        EXPECT_TRUE(a.ok) << a.error.toStdString();
        EXPECT_EQ(a.value, QString::fromUtf8(call.expected));
        ask(c, "rollback");
    }
}

TEST_F(ServerSecurity, ListPackageReadsTheRealCatalogueWhateverTheCallerPlants) {
    // The selects that show an effect use schema-qualified names, so they pass the decoys by. For
    // katalog_namn the call gives catalogue 3 its new title and the select after it supplies the
    // "Ny tittel" that is compared.
    expectCallsIgnoreDecoys(c,
        {"zyl_metadata.lister__katalog", "zyl_metadata.lister__liste", "zyl_metadata.lister__listedata",
         "zyl_metadata.lister__brukar_gruppe", "zyl_metadata.skjema__tabell", "zyl_metadata.lister__seq"},
        {
            {"select lister__pakke.katalog_sti(12)", "12#1#0"},
            {"select lister__pakke.liste_katalog(20)", "12"},
            {"select lister__pakke.liste_skrivbar(20)", "t"},
            {"call lister__pakke.katalog_namn(3, 'Ny tittel');"
             "select namn from zyl_metadata.lister__katalog where katalog_id = 3", "Ny tittel"},
            {"call lister__pakke.katalog_forelder(12, 3);"
             "select forelder_id from zyl_metadata.lister__katalog where katalog_id = 12", "3"},
            {"call lister__pakke.katalog_ny(null, 'Under', 12);"
             "select count(*) from zyl_metadata.lister__katalog where forelder_id = 12 and namn = 'Under'", "1"},
            {"call lister__pakke.liste_ny(null, 12, 101, null, null, null, null, null, null, 'SOKJESKJEMA', null, null);"
             "select count(*) from zyl_metadata.lister__liste where katalog_id = 12 and namn like 'Søk i %'", "1"},
            {"select cardinality(lister__pakke.liste_sett_inn(23, 101, array[-5, -6]))", "2"},
            {"call lister__pakke.liste_slett(23);"
             "select count(*) from zyl_metadata.lister__liste where liste_id = 23", "0"},
        });
}

TEST_F(ServerSecurity, DictionaryRoutinesReadTheRealTablesWhateverTheCallerPlants) {
    // The count after ny_artikkel must be exactly one, so neither a missing row nor a second one
    // for the same word passes.
    expectCallsIgnoreDecoys(c,
        {"zyl_leks_brimlex.artikkel", "zyl_leks_brimlex.artikkel_lemma", "zyl_leks_brimlex.lemma",
         "zyl_leks_brimlex.status_historie", "zyl_leks_brimlex.status", "zyl_leks_brimlex.artikkel_redaktor",
         "zyl_leks_brimlex.person", "zyl_leks_brimlex.referanse_stotte", "zyl_leks_brimlex.referanse_tittel",
         "zyl_leks_brimlex.definisjonsdel", "zyl_leks_brimlex.artikkeltype", "zyl_leks_metaordbok.oppslagsform"},
        {
            {"select rediger.kan_endre_artikkel(1)", "1"},
            {"select formater.artikkel_oppslag(5)", "I bank"},
            {"select referanse.tabell_stotter('lemma_metaordboka')", "#1100#"},
            {"select referanse.tittel_fra_objektid(1100, '8')", "leser"},
            {"select rediger.ny_artikkel(artikkeltype => 'normalartikkel', ord => 'lesar', homografnr => 0);"
             "select count(*) from zyl_leks_brimlex.artikkel_lemma al join zyl_leks_brimlex.lemma l using (lemma_id)"
             " where l.ord = 'lesar' and al.rekkefolge = 1", "1"},
        });
}

// A write through a dictionary view runs its writing trigger and the right check it asks,
// whose refusal names the article.
TEST_F(ServerSecurity, DictionaryViewWritesCheckTheRealTablesWhateverTheCallerPlants) {
    // The refused update is caught inside the do block, because an uncaught error would abort the
    // transaction before its text could be read. The message travels in a transaction-local
    // setting to the next select. Only insufficient_privilege is caught, so the decoys' own
    // exception still fails the call.
    expectCallsIgnoreDecoys(c,
        {"zyl_leks_brimlex.artikkel", "zyl_leks_brimlex.status_historie", "zyl_leks_brimlex.status",
         "zyl_leks_brimlex.artikkel_redaktor", "zyl_leks_brimlex.person", "zyl_leks_brimlex.hp_uttale",
         "zyl_leks_brimlex.artikkel_lemma", "zyl_leks_brimlex.lemma", "zyl_leks_brimlex.definisjonsdel",
         "zyl_leks_brimlex.tyding"},
        {
            {"update zyl_leks_brimlex.v_hp_uttale set uttale = 'x' where artikkel_id = 1;"
             "select string_agg(uttale, ',') from zyl_leks_brimlex.hp_uttale where artikkel_id = 1", "x,x"},
            {"update zyl_leks_brimlex.v_lemma set ord = 'boka' where lemma_id = 1;"
             "select ord from zyl_leks_brimlex.lemma where lemma_id = 1", "boka"},
            {"do $$ begin update zyl_leks_brimlex.v_def_tyding set tydingstekst = 'x' where tyding_id = 3001;"
             " exception when insufficient_privilege then perform set_config('zyl.refusal', sqlerrm, true); end $$;"
             "select current_setting('zyl.refusal')", "Du kan ikkje endre artikkel 3"},
        });
}

TEST_F(ServerSecurity, SessionInfoReadsTheRealActivityWhateverTheCallerPlants) {
    // System views are decoyed as well, since pg_temp precedes pg_catalog by default. The
    // constants 'ran', 'sent' and 'made' come back only when everything before them ran without
    // error. The coalesce to 'none' tells an SQL null from an empty text, which ask would return
    // alike.
    expectCallsIgnoreDecoys(c,
        {"pg_catalog.pg_stat_activity", "pg_catalog.pg_locks", "zyl_session_info.signal_state",
         "zyl_session_info.signalled_waits", "zyl_session_info.broadcast_message", "zyl_background.pipe_key", "zyl_background.tur"},
        {
            // Other sessions may be blocked meanwhile: that the call ran is what counts.
            {"select 'ran' from (select zyl_session_info.blocked_sessions_message()) m", "ran"},
            {"select coalesce(zyl_session_info.username_of_blocking_session(pg_backend_pid()), 'none')", "none"},
            {"select zyl_session_info.signal_blocked_sessions(); select 'sent'", "sent"},
            {"select zyl_session_info.send_broadcast_message('lokkemelding');"
             "select m.avsendar from zyl_session_info.broadcast_messages(0, zyl_session_info.last_broadcast_id()) m"
             " where m.melding = 'lokkemelding'", "DEMO"},
            {"select zyl_background.get_pipename()"
             " ~ ('^zyl_bg_' || current_database() || '_' || pg_backend_pid() || '_[0-9a-f]{32}$')", "t"},
            {"select zyl_background.open_pipe() = zyl_background.get_pipename();"
             "select zyl_background.close_pipe(); select 'made'", "made"},
        });
}

// A guest, an ordinary user and no more, makes nothing on the server and reaches orafce's
// pipes and alerts only through the program's routines: they are not transactional, so
// what a text run as it (a stored list) sent through them would outlive the text.
TEST_F(ServerSecurity, AGuestCreatesNothingAndReachesNoPipeOrAlertOfItsOwn) {
    PGconn* guest = PQconnectdb(testsupport::conninfo("zylgjest").toUtf8().constData());
    ASSERT_EQ(PQstatus(guest), CONNECTION_OK) << PQerrorMessage(guest);
    // No transaction is opened, so each statement stands alone and a refusal does not affect the
    // next.
    for (const char* sql : {"select dbms_pipe.pack_message('x'::text)", "select dbms_pipe.send_message('zyl_gjest')",
                            "select dbms_pipe.create_pipe('zyl_gjest')", "select dbms_pipe.receive_message('zyl_gjest', 0)",
                            "select dbms_pipe.remove_pipe('zyl_gjest')", "select dbms_pipe.unique_session_name()",
                            "select dbms_alert.register('zyl_gjest')", "select dbms_alert.signal('zyl_gjest', 'x')",
                            "select dbms_alert.waitone('zyl_gjest', 0)", "select count(*) from dbms_pipe.db_pipes",
                            "create table demo.gjest (x integer)", "create table public.gjest (x integer)",
                            "create schema gjest", "create view zyl_metadata.gjest as select 1"}) {
        SCOPED_TRACE(sql);
        const Answer a = ask(guest, QString::fromUtf8(sql));
        EXPECT_FALSE(a.ok);
        // Matching the wording separates a missing right from other errors, such as an unknown
        // function or schema. It needs the server to send its messages in English.
        EXPECT_TRUE(a.error.contains(QStringLiteral("permission denied"))) << a.error.toStdString();
    }
    // Ownership counts beside the CREATE right, because whoever has the use of the owner's role
    // can create there too.
    EXPECT_EQ(column(guest, QStringLiteral("select n.nspname from pg_catalog.pg_namespace n "
                                           "where pg_catalog.has_schema_privilege(n.oid, 'CREATE') "
                                           "or pg_catalog.pg_has_role(n.nspowner, 'USAGE')")),
              QStringList());
    // CREATE on the database is the right to make new schemas in it.
    EXPECT_EQ(column(guest, QStringLiteral("select pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE')")),
              QStringList{"f"});
    // Every role is a member of itself, so the guest's own name is expected beside the one role it
    // is given. The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(column(guest, QStringLiteral("select r.rolname from pg_catalog.pg_roles r "
                                           "where pg_catalog.pg_has_role(r.oid, 'MEMBER') order by 1")),
              (QStringList{"zyl_brukar", "zylgjest"}));
    PQfinish(guest);
}

// An ordinary user's rights come through the roles alone: no object of the project grants
// anything to the demo login by name, whatever an earlier set-up of the instance gave it.
TEST_F(ServerSecurity, TheDemoLoginHoldsNoDirectRightsOnProjectObjects) {
    // Rights on single columns are stored apart from those on the whole relation, hence the second
    // half. An object with no stored rights has a null list, for which aclexplode gives no rows,
    // so it is not reported.
    const QStringList direct = column(c, QStringLiteral(R"(
        select n.nspname || '.' || c.relname
          from pg_catalog.pg_class c
          join pg_catalog.pg_namespace n on n.oid = c.relnamespace
         where n.nspowner = 'zyl_owner'::regrole
           and exists (select 1 from pg_catalog.aclexplode(c.relacl) a where a.grantee = 'demo'::regrole)
         union all
        select n.nspname || '.' || c.relname || '.' || t.attname
          from pg_catalog.pg_attribute t
          join pg_catalog.pg_class c on c.oid = t.attrelid
          join pg_catalog.pg_namespace n on n.oid = c.relnamespace
         where n.nspowner = 'zyl_owner'::regrole
           and exists (select 1 from pg_catalog.aclexplode(t.attacl) a where a.grantee = 'demo'::regrole)
         order by 1)"));
    EXPECT_TRUE(direct.isEmpty()) << direct.join(QStringLiteral(", ")).toStdString();
}

} // namespace
