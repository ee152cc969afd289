// The list catalogue against the demo catalogue of the database: query kinds and the
// object-id statements of lists, and every call of the package, each test inside a
// transaction that is rolled back.
#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "shell/Units/ZYL_ListQuery.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/DemoIds.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDateTime>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using namespace demoids;

// Demo catalogue: demo's root 1, its navigator 11 and work directory 12 (own, group
// reads); shared 3 (group 1 writes, demo is a member) and 4 (everyone reads); list 20
// picks three articles, 21 is SQL over all articles.
constexpr int kNavigator = 11;
constexpr int kSharedGroupWrites = 3;
constexpr int kSharedReadOnly = 4;
constexpr int kPickedList = 20;
constexpr int kSqlList = 21;
constexpr int kNull = -1;

class ListCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        pakke = std::make_unique<TZylListerPakke>(session.get());
    }
    void TearDown() override {
        if (session) session->rollback();
    }

    QList<QVariantList> rows(const QString& sql) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(sql);
        query.execute();
        QList<QVariantList> result;
        for (; !query.eof(); query.next()) {
            QVariantList row;
            for (int c = 0; c < query.fieldCount(); ++c) row.append(query.field(c));
            result.append(row);
        }
        return result;
    }
    QList<int> ids(const QString& sql) {
        QList<int> result;
        for (const QVariantList& row : rows(sql)) result.append(row.value(0).toInt());
        std::sort(result.begin(), result.end());
        return result;
    }
    // One column of one list or directory row, read as the client reads it.
    QString listColumn(int id, const QString& column) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(QStringLiteral("select %1 from lister__liste where liste_id = %2").arg(column).arg(id));
        query.execute();
        return query.eof() ? QStringLiteral("<no row>") : query.fieldAsString(0);
    }
    // An integer column of a list; kNull for NULL.
    long long listInteger(int id, const QString& column) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(QStringLiteral("select coalesce(%1, %3) from lister__liste where liste_id = %2").arg(column).arg(id).arg(kNull));
        query.execute();
        return query.eof() ? -2 : query.fieldAsInteger(0);
    }
    QString directoryColumn(int id, const QString& column) {
        platform::Query query;
        query.setSession(session.get());
        query.setSql(QStringLiteral("select %1 from lister__katalog where katalog_id = %2").arg(column).arg(id));
        query.execute();
        return query.eof() ? QStringLiteral("<no row>") : query.fieldAsString(0);
    }
    static QString failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.sqlState();
        } catch (const EAssertionFailed&) {
            return QStringLiteral("assertion");
        }
        return QStringLiteral("<nothing raised>");
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<TZylListerPakke> pakke;
};

TEST(ListQueryKind, FollowsFromTheTextAlone) {
    const struct {
        QString text;
        TZylListQueryKind kind;
    } cases[] = {
        {QString(), lqkPicked},
        {QStringLiteral(" \t\r\n "), lqkPicked},
        {QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel"), lqkSql},
        {QStringLiteral("   <query><table>ARTIKKEL</table></query>"), lqkQueryXml},
        {QStringLiteral("\r\n\t<QuErY>"), lqkQueryXml},
        {QStringLiteral("<QUERY"), lqkSql},
        {QStringLiteral("<QUERIES>"), lqkSql},
        {QStringLiteral("-- <QUERY>\nselect 1"), lqkSql},
    };
    for (const auto& c : cases) EXPECT_EQ(ZylListQueryKind(c.text), c.kind) << c.text.toStdString();
}

TEST_F(ListCatalogueTest, ObjectIdStatementsGiveTheListsObjects) {
    const QList<int> picked = ids(QStringLiteral("select objekt_id from lister__listedata where liste_id = 20"));
    ASSERT_EQ(picked.size(), 3);
    const QList<int> articles = ids(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel"));
    ASSERT_GT(articles.size(), 3);

    EXPECT_EQ(ids(ZylListObjectIdSql(kPickedList, listColumn(kPickedList, QStringLiteral("sporring")), nullptr)), picked);
    EXPECT_EQ(ids(ZylListObjectIdSql(kSqlList, listColumn(kSqlList, QStringLiteral("sporring")), nullptr)), articles);
    // Query XML needs the list table's query builder; without one the call is a bug.
    EXPECT_EQ(failureOf([] { ZylListObjectIdSql(22, QStringLiteral("<QUERY></QUERY>"), nullptr); }),
              QStringLiteral("assertion"));

    // List 22 is a search saved by the builder: some articles, not all, also as the
    // sub-query of a statement over the list's table.
    ZylInitializeQuerySystem();
    ZylRegisterAdvancedStringSearch();   // as the main data module does
    const zyl::Ref<IZYLMetaData> metaData(new TZYLMetaData);
    metaData->BuildFromDatabaseConnection(
        zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(session.get(), false)), 1);
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(metaData, metaData->FindTableByID(kArticleTable)));
    const QString searched = ZylListObjectIdSql(22, listColumn(22, QStringLiteral("sporring")), builder.get());
    const QList<int> found = ids(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where oppslag like 'bok%'"));
    ASSERT_FALSE(found.isEmpty());
    ASSERT_LT(found.size(), articles.size());
    EXPECT_EQ(ids(searched), found);
    EXPECT_EQ(ids(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where artikkel_id in (%1)").arg(searched)), found);
}

// Stored SQL is someone's text: the program takes it only as one select, and the server
// reads its ids read-only in a sub-transaction it rolls back. Neither a refused text nor a
// refused read touches the session's pending work.
TEST_F(ListCatalogueTest, StoredSqlRunsOnlyAsTheSubQueryOfOneSelect) {
    const int made = pakke->katalog_ny(QStringLiteral("Uavslutta"), kWorkDirectory);
    ASSERT_TRUE(session->inTransaction());
    for (const char* refused : {"begin delete from zyl_demo_ordbok.artikkel; end;", "declare x integer; begin null; end;",
                                "select 1; commit", "select 1;", "rollback", "do $$ begin null; end $$",
                                "select 1 /* open comment", "select 'open literal", "select E'\\'' ; commit; --'",
                                "with x as (select 1) select * from x union select 1 where 'begin' = 'x' or begin",
                                // PostgreSQL ends a "--" comment at a carriage return too.
                                "select 1 as x --\r) z; commit; select * from (select 1 --", "select 1 --\r; select 2",
                                "select 1 --\r$$ $$", "select 1 --\rcommit",
                                // A parenthesis that closes the list's own query, or stays open.
                                "select 1) union (select 2", "select count(*) from (select 1) x)", "select (1"}) {
        SCOPED_TRACE(refused);
        const QString text = QString::fromUtf8(refused);
        try {
            ZylListObjectIdSql(kSqlList, text, nullptr);
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("«") + text + QStringLiteral("»"))) << e.message().toStdString();
        }
        // The server takes a text by the same rule, whoever sends it.
        EXPECT_EQ(failureOf([&] {
                      session->execute(QStringLiteral("select objekt_id from zyl_metadata.liste_objekt_id($1) objekt_id"),
                                       {platform::BoundValue(text)});
                  }),
                  QStringLiteral("42601"));
    }
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(directoryColumn(made, QStringLiteral("namn")), QStringLiteral("Uavslutta"));

    const QList<int> articles = ids(QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel"));
    for (const char* accepted : {"select \"artikkel_id\" from zyl_demo_ordbok.artikkel where 'a;b''c' <> 'commit'",
                                 " WITH a AS (select artikkel_id from zyl_demo_ordbok.artikkel) select * from a -- ; commit",
                                 "select artikkel_id /* ; */ from zyl_demo_ordbok.artikkel where E'\\';' <> ''",
                                 "select artikkel_id from zyl_demo_ordbok.artikkel where ')' <> '(' -- (\n"}) {
        SCOPED_TRACE(accepted);
        EXPECT_EQ(ids(ZylListObjectIdSql(kSqlList, QString::fromUtf8(accepted), nullptr)), articles);
    }
}

// Texts that pass the program's check but would write, lock, count on or change the
// session: the server refuses them, or lets nothing of them outlive the read.
TEST_F(ListCatalogueTest, StoredSqlReadsLeaveNothingBehind) {
    const int made = pakke->katalog_ny(QStringLiteral("Uavslutta"), kWorkDirectory);
    const QString picked = QStringLiteral("select objekt_id from lister__listedata where liste_id = 20");
    const QList<int> pickedBefore = ids(picked);
    const QString settings = QStringLiteral("select coalesce(current_setting('zyl.liste_prove', true), ''), "
                                            "current_setting('transaction_read_only'), current_setting('search_path')");
    const QList<QVariantList> settingsBefore = rows(settings);
    ASSERT_EQ(settingsBefore.value(0).value(1), QStringLiteral("off"));
    const struct {
        const char* text;
        const char* sqlState;   // or nullptr: read, with the ids
        QList<int> ids;
    } reads[] = {
        {"select unnest(lister__pakke.liste_sett_inn(20, 101, array[7]))", "25006", {}},
        {"select artikkel_id from zyl_demo_ordbok.artikkel for update", "25006", {}},
        {"select nextval('zyl_metadata.lister__seq')", "25006", {}},
        {"select 1 from (select set_config('zyl.liste_prove', 'sett', false)) s", nullptr, {1}},
        {"select 2 from (select set_config('search_path', 'pg_catalog', false)) s", nullptr, {2}},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        const QString sql = ZylListObjectIdSql(kSqlList, QString::fromUtf8(r.text), nullptr);
        if (r.sqlState) EXPECT_EQ(failureOf([&] { ids(sql); }), QString::fromUtf8(r.sqlState));
        else EXPECT_EQ(ids(sql), r.ids);
        EXPECT_TRUE(session->inTransaction());
        EXPECT_EQ(directoryColumn(made, QStringLiteral("namn")), QStringLiteral("Uavslutta"));
    }
    EXPECT_EQ(ids(picked), pickedBefore);
    EXPECT_EQ(rows(settings), settingsBefore);
}

// Pipes and session locks are not transactional: a text that would send through a pipe or
// keep a lock after the read fails for its reader with a message that says so, and
// leaves no pipe and no lock behind.
TEST_F(ListCatalogueTest, StoredSqlReachesNoPipeAndKeepsNoLock) {
    const struct {
        const char* text;
        const char* sqlState;
        const char* messagePart;
    } reads[] = {
        {"select 1 from (select dbms_pipe.pack_message(artikkel_id), dbms_pipe.send_message('zyl_liste_lekkasje') "
         "from zyl_demo_ordbok.artikkel) s", "42501", "permission denied for function"},
        {"select 1 from (select pg_advisory_lock(7410, 65)) s", "42501", "pg_advisory_lock"},
        {"select 1 from (select pg_advisory_lock_shared(-3), pg_advisory_lock_shared(-3), pg_advisory_lock(-3, 4)) s",
         "42501", "pg_advisory_lock"},
        // Taken, then failed: released and refused all the same.
        {"select 1 from (select pg_try_advisory_lock(9) as l) s where 1 / (case when s.l then 0 else 0 end) = 1", "42501",
         "pg_advisory_lock"},
    };
    const QString advisoryLocks = QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()");
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        const QString sql = ZylListObjectIdSql(kSqlList, QString::fromUtf8(r.text), nullptr);
        try {
            ids(sql);
            ADD_FAILURE() << "nothing raised";
        } catch (const platform::DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QString::fromUtf8(r.sqlState));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.messagePart))) << e.message().toStdString();
        }
        EXPECT_EQ(rows(advisoryLocks).value(0).value(0).toInt(), 0);
    }
    EXPECT_FALSE(testsupport::pipeExists(QStringLiteral("zyl_liste_lekkasje")));
}

// A notice sent by the text goes with the rolled-back read: a listener gets only the
// notice sent after it in the same transaction.
TEST_F(ListCatalogueTest, StoredSqlSendsNoNotice) {
    PGconn* listener = PQconnectdb(testsupport::conninfo(QStringLiteral("demo")).toUtf8().constData());
    ASSERT_EQ(PQstatus(listener), CONNECTION_OK) << PQerrorMessage(listener);
    PQclear(PQexec(listener, "listen zyl_liste_prove"));
    EXPECT_EQ(ids(ZylListObjectIdSql(kSqlList, QStringLiteral("select 1 from (select pg_notify('zyl_liste_prove', 'frå lista')) s"),
                                     nullptr)),
              QList<int>{1});
    session->execute(QStringLiteral("notify zyl_liste_prove, 'merke'"));
    session->commit();
    QStringList heard;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        PQconsumeInput(listener);
        while (PGnotify* n = PQnotifies(listener)) {
            heard << QString::fromUtf8(n->extra);
            PQfreemem(n);
        }
        return heard.contains(QStringLiteral("merke"));
    }, testsupport::kPatienceMs));
    EXPECT_EQ(heard, QStringList{QStringLiteral("merke")});
    PQfinish(listener);
}

TEST_F(ListCatalogueTest, NamesAreStoredAsWritten) {
    for (const QString& name : {QStringLiteral("a$zyl$b"), QStringLiteral("$zyl$"), QStringLiteral("O'Brien; --")}) {
        const int made = pakke->katalog_ny(name, kWorkDirectory);
        EXPECT_EQ(directoryColumn(made, QStringLiteral("namn")), name);
    }
}

TEST_F(ListCatalogueTest, DirectorySettersChangeOnlyTheirColumn) {
    const int id = pakke->katalog_ny(QStringLiteral("Ny katalog"), kWorkDirectory);
    ASSERT_GT(id, 0);
    EXPECT_EQ(directoryColumn(id, QStringLiteral("namn")), QStringLiteral("Ny katalog"));
    EXPECT_EQ(directoryColumn(id, QStringLiteral("usr")), QStringLiteral("demo"));
    EXPECT_EQ(directoryColumn(id, QStringLiteral("forelder_id")), QString::number(kWorkDirectory));
    EXPECT_FALSE(directoryColumn(id, QStringLiteral("oppretta")).isEmpty());

    const struct {
        std::function<void()> set;
        QString column;
        QString expected;
    } cases[] = {
        {[&] { pakke->katalog_namn(id, QStringLiteral("Ærlege ord")); }, QStringLiteral("namn"), QStringLiteral("Ærlege ord")},
        {[&] { pakke->katalog_gruppe(id, 2); }, QStringLiteral("gruppe_id"), QStringLiteral("2")},
        {[&] { pakke->katalog_modus(id, 5); }, QStringLiteral("modus"), QStringLiteral("5")},
        {[&] { pakke->katalog_type(id, QStringLiteral("STANDARDNAVIGATOR")); }, QStringLiteral("katalogtype"), QStringLiteral("STANDARDNAVIGATOR")},
        {[&] { pakke->katalog_type(id, QString()); }, QStringLiteral("katalogtype"), QString()},
        {[&] { pakke->katalog_forelder(id, kSharedGroupWrites); }, QStringLiteral("forelder_id"), QString::number(kSharedGroupWrites)},
        // Given in upper case, stored as the role is named, so "usr = user" finds it.
        {[&] { pakke->katalog_eigar(id, QStringLiteral("ZYLTEST")); }, QStringLiteral("usr"), QStringLiteral("zyltest")},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(directoryColumn(id, c.column), c.expected) << c.column.toStdString();
    }
    EXPECT_EQ(pakke->katalog_sti(id), QStringLiteral("%1#3#0").arg(id));

    const int child = pakke->katalog_ny(QStringLiteral("Under"), id);
    pakke->katalog_slett(id);   // mode 5: everyone may still change it
    EXPECT_EQ(directoryColumn(id, QStringLiteral("namn")), QStringLiteral("<no row>"));
    EXPECT_EQ(directoryColumn(child, QStringLiteral("namn")), QStringLiteral("<no row>"));
}

TEST_F(ListCatalogueTest, RightsPathsAndRefusals) {
    const struct {
        int directory;
        bool writable;
    } rights[] = {{kWorkDirectory, true}, {kSharedGroupWrites, true}, {kSharedReadOnly, false}, {0, false}, {999999, false}};
    for (const auto& r : rights) EXPECT_EQ(pakke->katalog_skrivbar(r.directory), r.writable) << r.directory;
    EXPECT_TRUE(pakke->liste_skrivbar(kPickedList));
    EXPECT_FALSE(pakke->liste_skrivbar(32));   // standard navigator shortcut of another owner

    EXPECT_EQ(pakke->katalog_sti(kNavigator), QStringLiteral("11#1#0"));
    EXPECT_EQ(pakke->katalog_sti(999999), QString());
    EXPECT_EQ(pakke->liste_katalog(kPickedList), kWorkDirectory);
    EXPECT_LE(pakke->liste_katalog(999999), 0);

    const struct {
        const char* what;
        std::function<void()> call;
        QString sqlState;
    } refusals[] = {
        {"rename a read-only directory", [&] { pakke->katalog_namn(kSharedReadOnly, QStringLiteral("x")); }, QStringLiteral("42501")},
        {"create in a read-only directory", [&] { pakke->liste_ny(kSharedReadOnly, kArticleTable); }, QStringLiteral("42501")},
        {"delete the root", [&] { pakke->katalog_slett(0); }, QStringLiteral("42501")},
        {"change a list of another owner", [&] { pakke->liste_namn(32, QStringLiteral("x")); }, QStringLiteral("42501")},
        {"move a directory below itself", [&] { pakke->katalog_forelder(kDemoRoot, kWorkDirectory); }, QStringLiteral("22023")},
        {"move a directory into itself", [&] { pakke->katalog_forelder(kWorkDirectory, kWorkDirectory); }, QStringLiteral("22023")},
        {"rename a missing directory", [&] { pakke->katalog_namn(999999, QStringLiteral("x")); }, QStringLiteral("P0002")},
        {"delete a missing list", [&] { pakke->liste_slett(999999); }, QStringLiteral("P0002")},
        {"add to an SQL list", [&] { pakke->liste_sett_inn(kSqlList, kArticleTable, {1}); }, QStringLiteral("22023")},
        {"add objects of another table", [&] { pakke->liste_sett_inn(kPickedList, kSourceTable, {1}); }, QStringLiteral("22023")},
        {"unknown shortcut type", [&] { pakke->liste_ny_snarveg(kWorkDirectory, QStringLiteral("TABELL"), 1, {}); }, QStringLiteral("assertion")},
    };
    for (const auto& r : refusals) EXPECT_EQ(failureOf(r.call), r.sqlState) << r.what;
    // Each refusal undid only itself.
    EXPECT_EQ(pakke->katalog_sti(kWorkDirectory), QStringLiteral("12#1#0"));
}

TEST_F(ListCatalogueTest, NewListsAndShortcutsInEveryForm) {
    const struct {
        const char* what;
        std::function<int()> create;
        int table;
        QString name, shortcut;
        int toList, toDirectory;
    } cases[] = {
        {"table 0: multi-table", [&] { return pakke->liste_ny(kWorkDirectory, 0); }, kNull, "Ny liste", "", kNull, kNull},
        {"negative table: multi-table", [&] { return pakke->liste_ny(kWorkDirectory, -1); }, kNull, "Ny liste", "", kNull, kNull},
        {"list of a table", [&] { return pakke->liste_ny(kWorkDirectory, kArticleTable); }, 101, "Ny liste", "", kNull, kNull},
        {"named list", [&] { return pakke->liste_ny(kWorkDirectory, kArticleTable, QStringLiteral("Mine ord")); }, 101, "Mine ord", "", kNull, kNull},
        {"named multi-table list", [&] { return pakke->liste_ny(kWorkDirectory, 0, QStringLiteral("Blanda")); }, kNull, "Blanda", "", kNull, kNull},
        {"search form, no name", [&] { return pakke->liste_ny_snarveg(kNavigator, QStringLiteral("SOKJESKJEMA"), kArticleTable, {}); }, 101, "Søk i ARTIKKEL", "SOKJESKJEMA", kNull, kNull},
        {"search form, named", [&] { return pakke->liste_ny_snarveg(kNavigator, QStringLiteral("SOKJESKJEMA"), kArticleTable, QStringLiteral("  Søk ")); }, 101, "  Søk ", "SOKJESKJEMA", kNull, kNull},
        {"list shortcut, no name", [&] { return pakke->liste_ny_snarveg(kNavigator, QStringLiteral("LISTE"), kPickedList, {}); }, 101, "Artiklar til kontroll", "LISTE", 20, kNull},
        {"directory shortcut", [&] { return pakke->liste_ny_snarveg(kNavigator, QStringLiteral("KATALOG"), kSharedGroupWrites, {}); }, kNull, "Felles", "KATALOG", kNull, 3},
    };
    for (const auto& c : cases) {
        const int id = c.create();
        ASSERT_GT(id, 0) << c.what;
        EXPECT_EQ(listInteger(id, QStringLiteral("tabell_id")), c.table) << c.what;
        EXPECT_EQ(listColumn(id, QStringLiteral("namn")), c.name) << c.what;
        EXPECT_EQ(listColumn(id, QStringLiteral("snarvegtype")), c.shortcut) << c.what;
        EXPECT_EQ(listInteger(id, QStringLiteral("snarveg_til_liste_id")), c.toList) << c.what;
        EXPECT_EQ(listInteger(id, QStringLiteral("snarveg_til_katalog_id")), c.toDirectory) << c.what;
        EXPECT_EQ(listColumn(id, QStringLiteral("usr")), QStringLiteral("demo")) << c.what;
    }
    // The owner comparison the client writes finds the user's own rows.
    EXPECT_EQ(ids(QStringLiteral("select katalog_id from lister__rotkatalogar where usr = user")), QList<int>{kDemoRoot});
    EXPECT_EQ(ids(QStringLiteral("select katalog_id from lister__katalog where katalogtype = 'NAVIGATOR' and usr = user")),
              QList<int>{kNavigator});
}

TEST_F(ListCatalogueTest, ListSettersAndModificationTime) {
    const int id = pakke->liste_ny(kWorkDirectory, kArticleTable);
    const struct {
        std::function<void()> set;
        QString column;
        QString expected;
    } cases[] = {
        {[&] { pakke->liste_namn(id, QStringLiteral("Nytt namn")); }, QStringLiteral("namn"), QStringLiteral("Nytt namn")},
        {[&] { pakke->liste_kommentar(id, QStringLiteral("Merknad med 'hermeteikn'")); }, QStringLiteral("kommentar"), QStringLiteral("Merknad med 'hermeteikn'")},
        {[&] { pakke->liste_gruppe(id, 2); }, QStringLiteral("gruppe_id"), QStringLiteral("2")},
        {[&] { pakke->liste_modus(id, 3); }, QStringLiteral("modus"), QStringLiteral("3")},
        {[&] { pakke->liste_sporring(id, QStringLiteral("select 1")); }, QStringLiteral("sporring"), QStringLiteral("select 1")},
        {[&] { pakke->liste_sporring(id, QString()); }, QStringLiteral("sporring"), QString()},
        {[&] { pakke->liste_tabell(id, kSourceTable); }, QStringLiteral("tabell_id"), QStringLiteral("107")},
        {[&] { pakke->liste_brukardata(id, QStringLiteral("x=1;y=2")); }, QStringLiteral("brukardata"), QStringLiteral("x=1;y=2")},
        {[&] { pakke->liste_katalog(id, kSharedGroupWrites); }, QStringLiteral("katalog_id"), QStringLiteral("3")},
        // Given in upper case, stored as the role is named. The list now belongs to
        // zyltest in group 2, mode 3: demo, not a member, no longer sees it.
        {[&] { pakke->liste_eigar(id, QStringLiteral("ZYLTEST")); }, QStringLiteral("usr"), QStringLiteral("<no row>")},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(listColumn(id, c.column), c.expected) << c.column.toStdString();
    }
    EXPECT_FALSE(pakke->liste_skrivbar(id));
    EXPECT_EQ(pakke->liste_katalog(id), -1);

    // The demo list was last changed when the database was set up, before this test.
    platform::Query endra;
    endra.setSession(session.get());
    endra.setSql(QStringLiteral("begin select endra into :endra from lister__liste where liste_id = :id; end;"));
    endra.declareVariable(QStringLiteral("endra"), platform::otDate);
    endra.declareVariable(QStringLiteral("id"), platform::otInteger);
    endra.setVariable(QStringLiteral("id"), kPickedList);
    endra.execute();
    const QDateTime before = endra.getVariable(QStringLiteral("endra")).toDateTime();
    ASSERT_TRUE(before.isValid());
    pakke->liste_modifisert(kPickedList);
    endra.execute();
    EXPECT_GT(endra.getVariable(QStringLiteral("endra")).toDateTime(), before);
    EXPECT_EQ(failureOf([&] { session->execute(QStringLiteral("update lister__liste set namn = 'x' where liste_id = 20")); }),
              QStringLiteral("42501"));   // the tables change only through the package
}

TEST_F(ListCatalogueTest, AddingReturnsOnlyTheObjectsReallyAdded) {
    const int id = pakke->liste_ny(kWorkDirectory, kArticleTable);
    const struct {
        QList<int> add;
        QList<int> added;
    } steps[] = {
        {{5, 6, 5}, {5, 6}},
        {{7, 6}, {7}},
        {{}, {}},
        {{7, 5}, {}},
        {{9, 8}, {9, 8}},
    };
    for (const auto& s : steps) EXPECT_EQ(pakke->liste_sett_inn(id, kArticleTable, s.add), s.added);
    const QString objectIds = QStringLiteral("select objekt_id from lister__listedata where liste_id = %1").arg(id);
    EXPECT_EQ(ids(objectIds), (QList<int>{5, 6, 7, 8, 9}));

    pakke->objekt_ordning(id, kArticleTable, 6, 10, 20, 2);
    EXPECT_EQ(rows(QStringLiteral("select xpos, ypos, sortering from lister__listedata where liste_id = %1 and objekt_id in (5, 6) order by objekt_id").arg(id)),
              (QList<QVariantList>{{-1, -1, -1}, {10, 20, 2}}));

    pakke->liste_ta_ut(id, kArticleTable, 6);
    pakke->liste_ta_ut(id, kArticleTable, 6);   // gone already: nothing to do
    EXPECT_EQ(ids(objectIds), (QList<int>{5, 7, 8, 9}));

    // A multi-table list takes objects of any table.
    const int mixed = pakke->liste_ny(kWorkDirectory, 0);
    EXPECT_EQ(pakke->liste_sett_inn(mixed, kSourceTable, {1}), QList<int>{1});
    EXPECT_EQ(pakke->liste_sett_inn(mixed, kArticleTable, {1}), QList<int>{1});

    pakke->liste_slett(id);
    EXPECT_EQ(ids(objectIds), QList<int>{});
}

} // namespace
