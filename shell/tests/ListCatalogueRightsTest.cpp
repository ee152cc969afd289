// Who reads and who changes the list catalogue, through plain SQL as the client reads it
// and through lister__pakke: each user's view of the demo catalogue, the rights answers,
// and refusals that leave the catalogue as its owner sees it.
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

class ListCatalogueRights : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& [user, s] : sessions)
            if (s) s->rollback();
    }

    platform::Session* as(const QString& user) {
        auto& s = sessions[user];
        if (!s) s = testsupport::connectedSession(user);
        return s.get();
    }

    // The first column of every row, sorted, as text.
    QStringList values(const QString& user, const QString& sql) {
        platform::Query query;
        query.setSession(as(user));
        query.setSql(sql);
        query.execute();
        QStringList result;
        for (; !query.eof(); query.next()) result.append(query.fieldAsString(0));
        std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
            bool na = false, nb = false;
            const int ia = a.toInt(&na), ib = b.toInt(&nb);
            return na && nb ? ia < ib : a < b;
        });
        return result;
    }

    int rowsChanged(const QString& user, const QString& sql) {
        platform::Query query;
        query.setSession(as(user));
        query.setSql(sql);
        query.execute();
        return query.rowsProcessed();
    }

    static QString failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.sqlState();
        }
        return QStringLiteral("<nothing raised>");
    }

    std::map<QString, std::unique_ptr<platform::Session>> sessions;
};

// Fixture rows have ids below 1000; rows other tests make have not.
TEST_F(ListCatalogueRights, EachUserSeesTheRowsItMayRead) {
    const struct {
        const char* user;
        const char* sql;
        QStringList seen;
    } cases[] = {
        {"demo", "select katalog_id from lister__rotkatalogar", {"1", "3"}},
        {"zyltest", "select katalog_id from lister__rotkatalogar", {"2", "3"}},
        {"zylgjest", "select katalog_id from lister__rotkatalogar", {}},
        // the root: everyone reads it; 4 reads to all below a directory zylgjest cannot read
        {"demo", "select katalog_id from lister__katalog where katalog_id < 1000", {"0", "1", "3", "4", "10", "11", "12", "99"}},
        {"zyltest", "select katalog_id from lister__katalog where katalog_id < 1000", {"0", "2", "3", "4", "12", "51", "52"}},
        {"zylgjest", "select katalog_id from lister__katalog where katalog_id < 1000", {"0", "4"}},
        // 36 is read by group 2 alone
        {"demo", "select liste_id from lister__liste where liste_id < 1000", {"20", "21", "22", "23", "26", "27", "30", "31", "32", "33", "34", "35", "37"}},
        {"zyltest", "select liste_id from lister__liste where liste_id < 1000", {"20", "21", "22", "23", "24", "25", "26", "27", "32", "33", "34", "35", "36"}},
        {"zylgjest", "select liste_id from lister__liste where liste_id < 1000", {"26", "32", "33", "34", "35"}},
        {"demo", "select count(*) from lister__listedata where liste_id = 24", {"0"}},
        {"zyltest", "select count(*) from lister__listedata where liste_id = 24", {"1"}},
        {"demo", "select distinct liste_id from lister__listedata where liste_id < 1000", {"20", "23", "27"}},
        {"zyltest", "select distinct liste_id from lister__listedata where liste_id < 1000", {"20", "23", "24", "27"}},
        {"zylgjest", "select count(*) from lister__listedata where liste_id < 1000", {"0"}},
        {"demo", "select item_id from rapporter__rapport where item_id < 1000", {"40", "42", "43"}},
        {"zyltest", "select item_id from rapporter__rapport where item_id < 1000", {"41"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values(QString::fromUtf8(c.user), QString::fromUtf8(c.sql)), c.seen) << c.user << ": " << c.sql;
}

// The rule itself, for demo (member of group 1, not of 2), over every mode and NULL.
TEST_F(ListCatalogueRights, ReadAndWriteRuleByOwnerGroupAndMode) {
    const struct {
        const char* usr;
        const char* gruppe;
        const char* modus;
        const char* readable;
        const char* writable;
    } cases[] = {
        {"demo", "null", "null", "t", "t"},   {"demo", "2", "1", "t", "t"},
        {"postgres", "1", "null", "f", "f"},  {"postgres", "1", "1", "f", "f"},
        {"postgres", "1", "2", "t", "f"},     {"postgres", "2", "2", "f", "f"},
        {"postgres", "1", "3", "t", "t"},     {"postgres", "2", "3", "f", "f"},
        {"postgres", "null", "3", "f", "f"},  {"postgres", "2", "4", "t", "f"},
        {"postgres", "2", "5", "t", "t"},
    };
    for (const auto& c : cases) {
        const QString args = QStringLiteral("'%1', %2, %3").arg(QString::fromUtf8(c.usr), QString::fromUtf8(c.gruppe), QString::fromUtf8(c.modus));
        EXPECT_EQ(values("demo", QStringLiteral("select zyl_metadata.lister__lesbar(%1)::text || zyl_metadata.lister__skrivbar(%1)::text").arg(args)),
                  QStringList{(c.readable == QStringLiteral("t") ? QStringLiteral("true") : QStringLiteral("false"))
                              + (c.writable == QStringLiteral("t") ? QStringLiteral("true") : QStringLiteral("false"))})
            << args.toStdString();
    }
}

// An unreadable row is answered as a missing one.
TEST_F(ListCatalogueRights, WritableAnswersAndUnreadableRowsAsMissing) {
    const struct {
        const char* user;
        const char* kind;
        int id;
        bool writable;
    } cases[] = {
        {"demo", "katalog", 1, true},     {"demo", "katalog", 2, false},  {"demo", "katalog", 3, true},
        {"demo", "katalog", 4, false},    {"demo", "katalog", 0, false},  {"zyltest", "katalog", 12, false},
        {"zyltest", "katalog", 3, true},  {"zyltest", "katalog", 2, true},
        {"demo", "liste", 20, true},      {"demo", "liste", 24, false},   {"demo", "liste", 25, false},
        {"demo", "liste", 26, false},     {"demo", "liste", 32, false},   {"zyltest", "liste", 20, false},
        {"zyltest", "liste", 24, true},   {"zyltest", "liste", 26, true},
    };
    for (const auto& c : cases) {
        TZylListerPakke pakke(as(QString::fromUtf8(c.user)));
        const bool writable = QByteArray(c.kind) == "katalog" ? pakke.katalog_skrivbar(c.id) : pakke.liste_skrivbar(c.id);
        EXPECT_EQ(writable, c.writable) << c.user << " " << c.kind << " " << c.id;
    }
    TZylListerPakke demo(as("demo"));
    EXPECT_EQ(demo.katalog_sti(2), QString());
    EXPECT_EQ(demo.katalog_sti(4), QStringLiteral("4#3#0"));
    EXPECT_EQ(demo.liste_katalog(24), -1);
    EXPECT_EQ(demo.liste_katalog(26), 3);
}

// Each refusal is committed afterwards: whatever it left behind would show to the
// watcher's new transaction.
TEST_F(ListCatalogueRights, RefusalsLeaveTheCatalogueAsItWas) {
    // A list of zyltest that demo's group writes, so demo may change it but not own it.
    TZylListerPakke zyltest(as("zyltest"));
    const int shared = zyltest.liste_ny(3, 101, QStringLiteral("Delt"));
    as("zyltest")->commit();
    const QString sharedWatch = QStringLiteral("select usr || '/' || coalesce(gruppe_id, -1) || '/' || coalesce(modus, -1) "
                                               "from lister__liste where liste_id = %1").arg(shared);

    TZylListerPakke demo(as("demo"));
    const auto sql = [this](const char* user, const QString& text) {
        return [this, user, text] { as(QString::fromUtf8(user))->execute(text); };
    };
    const QString felles = QStringLiteral("select namn || '/' || usr || '/' || gruppe_id || '/' || modus || '/' || forelder_id "
                                          "from lister__katalog where katalog_id in (3, 4) union all "
                                          "select count(*)::text from lister__liste where liste_id = 32");
    const QString list20 = QStringLiteral("select objekt_id from lister__listedata where liste_id = 20");
    const QString work = QStringLiteral("select namn || '/' || forelder_id from lister__katalog where katalog_id in (1, 12) union all "
                                        "select namn from lister__liste where liste_id in (20, 23)");
    const struct {
        const char* what;
        const char* user;
        std::function<void()> call;
        QString sqlState;
        const char* watcher;
        QString watch;
    } cases[] = {
        {"delete a directory with rows below of another owner", "demo", [&] { demo.katalog_slett(3); }, "42501", "demo", felles},
        {"take over a group-writable directory", "demo", [&] { demo.katalog_eigar(3, QStringLiteral("demo")); }, "42501", "demo", felles},
        {"change the group of another's directory", "demo", [&] { demo.katalog_gruppe(3, 2); }, "42501", "demo", felles},
        {"change the mode of another's directory", "demo", [&] { demo.katalog_modus(3, 5); }, "42501", "demo", felles},
        {"take over a group-writable list", "demo", [&] { demo.liste_eigar(shared, QStringLiteral("demo")); }, "42501", "zyltest", sharedWatch},
        {"change the group of another's list", "demo", [&] { demo.liste_gruppe(shared, 2); }, "42501", "zyltest", sharedWatch},
        {"change the mode of another's list", "demo", [&] { demo.liste_modus(shared, 5); }, "42501", "zyltest", sharedWatch},
        {"give an own directory to an unknown user", "demo", [&] { demo.katalog_eigar(12, QStringLiteral("ingen")); }, "22023", "demo", work},
        {"give an own list to an unknown user", "demo", [&] { demo.liste_eigar(20, QStringLiteral("ingen")); }, "22023", "demo", work},
        {"make a list for another owner", "demo",
         sql("demo", "call lister__pakke.liste_ny(null, 12, 101, 'x', 'zyltest', null, null, null, null, null, null, null)"),
         "42501", "demo", QStringLiteral("select count(*) from lister__liste where katalog_id = 12")},
        {"rename an unreadable list", "demo", [&] { demo.liste_namn(24, QStringLiteral("x")); }, "P0002", "zyltest",
         QStringLiteral("select namn from lister__liste where liste_id = 24")},
        {"shortcut to an unreadable directory", "demo",
         [&] { demo.liste_ny_snarveg(12, QStringLiteral("KATALOG"), 2, {}); }, "P0002", "demo",
         QStringLiteral("select count(*) from lister__liste where katalog_id = 12")},
        {"create in an unreadable directory", "demo", [&] { demo.katalog_ny(QStringLiteral("x"), 2); }, "P0002", "zyltest",
         QStringLiteral("select count(*) from lister__katalog where forelder_id = 2")},
        {"rename a directory the group only reads", "zyltest", [&] { zyltest.katalog_namn(12, QStringLiteral("x")); }, "42501", "demo", work},
        {"move a directory below itself", "demo", [&] { demo.katalog_forelder(1, 12); }, "22023", "demo", work},
        {"blank directory name", "demo", [&] { demo.katalog_namn(12, QStringLiteral(" \t")); }, "22023", "demo", work},
        {"empty directory name", "demo", [&] { demo.katalog_namn(12, QString()); }, "22023", "demo", work},
        {"empty list name", "demo", [&] { demo.liste_namn(20, QString()); }, "22023", "demo", work},
        {"blank name of a new list", "demo", [&] { demo.liste_ny(12, 101, QStringLiteral("  ")); }, "22023", "demo",
         QStringLiteral("select count(*) from lister__liste where katalog_id = 12")},
        {"objects of table 0", "demo", [&] { demo.liste_sett_inn(23, 0, {1}); }, "22023", "demo",
         QStringLiteral("select count(*) from lister__listedata where liste_id = 23")},
        {"objects of no table", "demo", sql("demo", "select lister__pakke.liste_sett_inn(23, null, '{1}')"), "22023", "demo",
         QStringLiteral("select count(*) from lister__listedata where liste_id = 23")},
        // A temporary table named like the real one changes nothing the package reads.
        {"add through a planted list row", "zyltest",
         [&] {
             as("zyltest")->execute(QStringLiteral("create temp table lister__liste on commit drop as "
                                                   "select * from zyl_metadata.lister__liste where liste_id = 20"));
             as("zyltest")->execute(QStringLiteral("update lister__liste set usr = 'zyltest', modus = 5"));
             as("zyltest")->execute(QStringLiteral("select lister__pakke.liste_sett_inn(20, 101, '{7,8}')"));
         },
         "42501", "demo", list20},
        {"create through a planted directory row", "zyltest",
         [&] {
             as("zyltest")->execute(QStringLiteral("create temp table lister__katalog on commit drop as "
                                                   "select * from zyl_metadata.lister__katalog where katalog_id = 12"));
             as("zyltest")->execute(QStringLiteral("update lister__katalog set usr = 'zyltest', modus = 5"));
             zyltest.katalog_ny(QStringLiteral("x"), 12);
         },
         "42501", "demo", QStringLiteral("select count(*) from lister__katalog where forelder_id = 12 and namn = 'x'")},
        {"change a directory with plain SQL", "demo", sql("demo", "update lister__katalog set namn = 'x' where katalog_id = 12"),
         "42501", "demo", work},
        {"file a report", "zyltest", sql("zyltest", "insert into rapporter__rapport (folder_id, item_name) values (2, 'x')"),
         "42501", "zyltest", QStringLiteral("select count(*) from rapporter__rapport where folder_id = 2")},
        {"rename a report", "demo", sql("demo", "update rapporter__rapport set item_name = 'x' where item_id = 40"),
         "42501", "demo", QStringLiteral("select item_name || '/' || folder_id from rapporter__rapport where item_id = 40")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString watcher = QString::fromUtf8(c.watcher);
        as(watcher)->commit();
        const QStringList before = values(watcher, c.watch);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(failureOf(c.call), c.sqlState);
        as(QString::fromUtf8(c.user))->commit();
        as(watcher)->commit();
        EXPECT_EQ(values(watcher, c.watch), before);
    }
    EXPECT_EQ(values("demo", list20).size(), 3);

    zyltest.liste_slett(shared);
    as("zyltest")->commit();
}

// The owner gives his rows only to a catalogue user who shares a group with him: zyltest
// shares group 1 with demo, postgres (a catalogue user) no group. Strangers first, while
// demo still owns the rows.
TEST_F(ListCatalogueRights, RowsGoOnlyToAGroupFellow) {
    TZylListerPakke demo(as("demo"));
    const QString stranger = QStringLiteral("Brukaren «postgres» er ikkje i ei gruppe med deg");
    const struct {
        const char* what;
        std::function<void()> give;
        QString refusal;   // empty: given
        const char* owner; // of the row afterwards, in demo's transaction
        QString ownerSql;
    } cases[] = {
        {"a directory to a stranger", [&] { demo.katalog_eigar(12, QStringLiteral("postgres")); }, stranger, "demo",
         QStringLiteral("select usr from lister__katalog where katalog_id = 12")},
        {"a list to a stranger", [&] { demo.liste_eigar(20, QStringLiteral("postgres")); }, stranger, "demo",
         QStringLiteral("select usr from lister__liste where liste_id = 20")},
        {"a directory to a fellow", [&] { demo.katalog_eigar(12, QStringLiteral("zyltest")); }, {}, "zyltest",
         QStringLiteral("select usr from lister__katalog where katalog_id = 12")},
        {"a list to a fellow", [&] { demo.liste_eigar(20, QStringLiteral("ZYLTEST")); }, {}, "zyltest",
         QStringLiteral("select usr from lister__liste where liste_id = 20")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.give();
            EXPECT_TRUE(c.refusal.isEmpty()) << "nothing raised";
        } catch (const platform::DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42501"));
            EXPECT_TRUE(!c.refusal.isEmpty() && e.message().contains(c.refusal)) << e.message().toStdString();
        }
        EXPECT_EQ(values("demo", c.ownerSql), QStringList{QString::fromUtf8(c.owner)});
    }
}

// A refused report row is not touched: the row count tells the client.
TEST_F(ListCatalogueRights, ReportsMoveAndGoOnlyWhereTheUserWrites) {
    const struct {
        const char* user;
        const char* sql;
        int rows;
    } cases[] = {
        {"zyltest", "delete from rapporter__rapport where item_id = 40", 0},
        {"zyltest", "update rapporter__rapport set folder_id = 2 where item_id = 40", 0},
        {"zyltest", "update rapporter__rapport set folder_id = 12 where item_id = 41", 0},   // 12 only read
        {"zyltest", "update rapporter__rapport set folder_id = 0 where item_id = 41", 0},    // nobody writes the root
        {"zyltest", "update rapporter__rapport set folder_id = 3 where item_id = 41", 1},
        {"demo", "update rapporter__rapport set folder_id = 4 where item_id = 40", 0},
        {"demo", "update rapporter__rapport set folder_id = 1 where item_id = 40", 1},
        {"demo", "delete from rapporter__rapport where item_id = 40", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsChanged(QString::fromUtf8(c.user), QString::fromUtf8(c.sql)), c.rows) << c.user << ": " << c.sql;
}

// Two moves that would each be fine alone but together make a cycle: the second waits for
// the first and then sees the directory below the other.
TEST_F(ListCatalogueRights, ConcurrentMovesMakeNoCycle) {
    TZylListerPakke demo(as("demo"));
    const int top = demo.katalog_ny(testsupport::uniqueName("test"), 12);
    const int x = demo.katalog_ny(QStringLiteral("x"), top);
    const int y = demo.katalog_ny(QStringLiteral("y"), top);
    as("demo")->commit();

    demo.katalog_forelder(x, y);   // not committed: holds the move lock
    QString secondState;
    std::atomic<int> secondPid{0};
    std::thread second([&] {
        PGconn* c = PQconnectdb(testsupport::conninfo("demo").toUtf8().constData());
        secondPid = PQbackendPID(c);
        PGresult* r = PQexec(c, QStringLiteral("call lister__pakke.katalog_forelder(%1, %2)").arg(y).arg(x).toUtf8().constData());
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        secondState = state ? QString::fromLatin1(state) : QStringLiteral("ok");
        PQclear(r);
        PQfinish(c);
    });
    const bool waited = QTest::qWaitFor([&] {
        return secondPid != 0
               && values("zyltest", QStringLiteral("select count(*) from pg_locks where pid = %1 and not granted").arg(secondPid.load()))
                      == QStringList{"1"};
    }, testsupport::kPatienceMs);
    as("demo")->commit();
    second.join();
    EXPECT_TRUE(waited) << "the second move never waited for the first";
    EXPECT_EQ(secondState, QStringLiteral("22023"));
    EXPECT_EQ(demo.katalog_sti(y), QStringLiteral("%1#%2#12#1#0").arg(y).arg(top));
    EXPECT_EQ(demo.katalog_sti(x), QStringLiteral("%1#%2#%3#12#1#0").arg(x).arg(y).arg(top));

    demo.katalog_slett(top);
    as("demo")->commit();
}

} // namespace
