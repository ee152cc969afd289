// Two users on the sense blocks of one article (F, S0, S1, S2 below its root; F with
// three texts): a routine that numbers, moves or deletes blocks or texts another user is
// adding to either goes on without waiting or is refused within the session's own
// lock_timeout, naming the article and the holder, with nothing changed; a part made
// under a block that was deleted, also while the call waited, is refused as a block not
// found; a write through a view that waited on another user's delete of its row counts
// no row, and the dataset says the row is gone.

#include "BrimlexConcurrentTestSupport.h"

#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"

#include <map>

using namespace brimlextest;

namespace {

// Runs two database sessions, a and b, against the same article to see what one does while the
// other's work is uncommitted. The fixture adds three sense blocks and commits them, so both
// sessions start from the same state. Some tests let b run into a's open work and expect it to go
// on or be refused by its lock timeout. Others start a call in a Waiter, make sure it is blocked,
// commit the other side and check what the waiting call reports. Each of these depends on the
// first session staying uncommitted until the second has acted.
class BrimlexSenseBlockWaits : public ConcurrentArticleTest {
protected:
    void SetUp() override {
        ConcurrentArticleTest::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so without this
        // check the blocks would be made on a half-built fixture.
        if (HasFatalFailure()) return;
        for (QString* s : {&s0, &s1, &s2})
            *s = text(*a, QStringLiteral("select rediger.ny_tydingsbolk('%1', 'NORMALTYDING')").arg(root));
        // Until this commit b cannot see the three blocks.
        a->commit();
    }

    // Finds a text by its wording, 'tekst 1' for n = 1, in the block F. It reads through a, so it
    // sees a's uncommitted changes but not b's.
    QString textId(int n) {
        return text(*a, QStringLiteral("select tyding_id from v_def_tyding where definisjon_id = %1 and tydingstekst = "
                                       "'tekst %2'")
                            .arg(block)
                            .arg(n));
    }
    // sql with %A the article, %R its root, %F, %S0, %S1, %S2 its blocks and %T1, %T2
    // the first two texts of F.
    QString fill(const char* sql) {
        // The names are replaced in sorted order, so no name may begin another: a new %S would
        // come before %S1 and leave its 1 behind the value. Both text ids are looked up on every
        // call, even when the SQL names neither.
        QString filled = QString::fromUtf8(sql);
        const std::map<QString, QString> names = {
            {QStringLiteral("%A"), articleId}, {QStringLiteral("%R"), root},     {QStringLiteral("%F"), block},
            {QStringLiteral("%S0"), s0},       {QStringLiteral("%S1"), s1},      {QStringLiteral("%S2"), s2},
            {QStringLiteral("%T1"), textId(1)}, {QStringLiteral("%T2"), textId(2)}};
        for (const auto& [name, value] : names)
            filled.replace(name, value);
        return filled;
    }
    // The article's blocks and texts with their parents and numbers, as s sees them.
    static QString articleState(platform::Session& s, const QString& article) {
        // Gives the blocks, a bar, then the texts, each as id<parent@number: block 12 under 10 as
        // number 2 reads 12<10@2. A block without a parent gets an empty one, because joining a
        // null would make its entry null and string_agg would drop it unnoticed. The outer
        // coalesce does the same for an article without texts.
        return text(s, QStringLiteral("select (select string_agg(d.definisjon_id || '<' || coalesce(d.forelder_definisjon::text, '') "
                                      "|| '@' || d.rekkefolge, ',' order by d.definisjon_id) from definisjonsdel d "
                                      "where d.artikkel_id = %1) || '|' || coalesce((select string_agg(t.tyding_id || '<' "
                                      "|| t.definisjon_id || '@' || t.rekkefolge, ',' order by t.tyding_id) from tyding t "
                                      "join definisjonsdel d on d.definisjon_id = t.definisjon_id where d.artikkel_id = %1), '')")
                           .arg(article));
    }

    QString s0, s1, s2;
};

// ---------------------------------------------------------------- waits on another user's work

struct Wait {
    const char* name;
    const char* first;    // a's call, left open
    const char* second;   // b's call
    bool refused;         // else it goes on without waiting on a
};
// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const Wait& w, std::ostream* os) { *os << w.name; }

class BrimlexSenseBlockWaitCases : public BrimlexSenseBlockWaits, public ::testing::WithParamInterface<Wait> {};

TEST_P(BrimlexSenseBlockWaitCases, TheSecondCallGoesOnOrIsRefusedNamingTheHolder) {
    // As in the program, a's call runs under the statement's savepoint, released after it.
    a->execute(QStringLiteral("select 1"));
    a->execute(fill(GetParam().first));
    // a commits further down in this same thread, so b can never get a lock by waiting here; the
    // timeout is what ends a refused call, and one second keeps it short.
    b->execute(QStringLiteral("set lock_timeout = '1s'"));
    // b does not see a's uncommitted part, so this is the state that a refused call must leave
    // behind.
    const QString before = articleState(*b, articleId);
    try {
        b->execute(fill(GetParam().second));
        EXPECT_FALSE(GetParam().refused) << "not refused";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(GetParam().refused) << e.message().toStdString();
        // 55P03 is PostgreSQL's lock_not_available, which tells a lock refusal from other database
        // errors.
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_EQ(e.message(), lockedMessage());
        // This read also needs the failed statement to have been undone in b, as PostgreSQL
        // refuses further queries in an aborted transaction.
        EXPECT_EQ(articleState(*b, articleId), before);
    }
    // b's work is dropped in either outcome, before a lets go of its locks.
    b->rollback();
    a->commit();
}

// In most cases a is adding to S1, and the outcome depends on whether b's call must touch that
// block. Deleting S0 moves the number of S1 after it and is refused, while deleting S2 leaves S1
// as it is and goes on. The names become part of the test names, so they must be unique and hold
// just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    BrimlexSenseBlockWaits, BrimlexSenseBlockWaitCases,
    ::testing::Values(
        Wait{"SubSenseThenMoveForward", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.flytt_tydingsbolk('%S2', true)", true},
        Wait{"SubSenseThenDeleteOneBefore", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.slett_tydingsbolk('%S0')", true},
        Wait{"TextThenMoveForward", "select rediger.ny_tydingstekst('%S1', 'ny tekst')",
             "select rediger.flytt_tydingsbolk('%S2', true)", true},
        Wait{"ExampleThenDeleteOneBefore", "select rediger.ny_doemetekst('%S1', 'nytt døme')",
             "select rediger.slett_tydingsbolk('%S0')", true},
        Wait{"SubSenseThenMoveByNumber", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.flytt_tydingsbolk(%S2::bigint, (select fullt_defnr from v_definisjonsdel "
             "where definisjon_id = %S0))",
             false},
        Wait{"SubSenseThenMoveIntoAnotherBlock", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.flytt_tydingsbolk('%S2', %S0::bigint)", false},
        Wait{"SubSenseThenMoveItselfIntoAnotherBlock", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.flytt_tydingsbolk('%S1', %S0::bigint)", true},
        Wait{"SubSenseThenDeleteOneAfter", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.slett_tydingsbolk('%S2')", false},
        Wait{"SubSenseThenDeleteTheArticle", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.slett_artikkel(%A)", true},
        Wait{"UsageMarkThenMoveItsText",
             "insert into v_def_tyding_bruksmarkering (tyding_id, bruksmarkering) values (%T1, 'dial.')",
             "select rediger.flytt_tyding('%F', '%T2', 0, true)", true},
        Wait{"SubSenseThenATextMovesIn", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
             "select rediger.flytt_tyding('%T1', %S0::bigint)", false},
        Wait{"TextThenAnotherBlockGetsASubSense", "select rediger.ny_tydingstekst('%S1', 'ny tekst')",
             "select rediger.ny_tydingsbolk('%S2', 'UNDERTYDING')", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The routines wait until one lock_timeout of the session has passed, all their waits
// together, and leave the session's setting as they found it.
TEST_F(BrimlexSenseBlockWaits, TheRoutinesKeepTheSessionsLockTimeout) {
    // proconfig holds the settings a routine applies while it runs, and a lock_timeout there would
    // overrule the session's. The query lists routines with such a value other than 0; the dash
    // stands for an empty list.
    EXPECT_EQ(text(*b, QStringLiteral("select string_agg(p.proname, ',' order by p.proname) from pg_proc p, "
                                      "unnest(p.proconfig) c where p.pronamespace = 'rediger'::regnamespace "
                                      "and c like 'lock_timeout=%' and c <> 'lock_timeout=0'")),
              QStringLiteral("-"));
    // The order matters, since b keeps the effect of each call: S0 is deleted after the calls that
    // use it, and the article last.
    const char* calls[] = {
        "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')",
        "select rediger.ny_tydingstekst('%S0', 'ny tekst')",
        "select rediger.flytt_tydingsbolk('%S2', true)",
        "select rediger.flytt_tydingsbolk(%S2::bigint, (select fullt_defnr from v_definisjonsdel where definisjon_id = %F))",
        "select rediger.flytt_tyding('%F', '%T2', 0, true)",
        "select rediger.flytt_tyding('%T1', %S0::bigint)",
        "select rediger.flytt_tydingsbolk('%S2', %S0::bigint)",
        "select rediger.slett_tydingsbolk('%S0')",
        "select rediger.sett_status(%A, 'Under arbeid')",
        "select rediger.slett_artikkel(%A)",
    };
    for (const char* call : calls) {
        // The ids are read through a, which does not see b's uncommitted moves, so %T1 and %T2 are
        // still found in F after b has moved them.
        const QString sql = fill(call);
        b->execute(sql);
        // Checked after each call, so a failure names the routine that changed the setting.
        EXPECT_EQ(text(*b, QStringLiteral("show lock_timeout")), QStringLiteral("20s")) << sql.toStdString();
    }
}

// ---------------------------------------------------------------- a block deleted meanwhile

struct MadeUnder {
    const char* name;
    const char* call;   // makes a part under %S1
};
void PrintTo(const MadeUnder& m, std::ostream* os) { *os << m.name; }

class BrimlexSenseBlockGone : public BrimlexSenseBlockWaits, public ::testing::WithParamInterface<MadeUnder> {
protected:
    // The message names S1, so each call in the suite must make its part under %S1.
    QString notFound() const { return QStringLiteral("Finn ikkje tydingsbolk ") + s1; }
};

TEST_P(BrimlexSenseBlockGone, APartUnderABlockDeletedBeforeIsRefusedAsNotFound) {
    a->execute(fill("select rediger.slett_tydingsbolk('%S1')"));
    // Committed before b calls, so b meets a finished delete and has nothing to wait for.
    a->commit();
    const QString call = fill(GetParam().call);
    try {
        b->execute(call);
        ADD_FAILURE() << "made under a deleted block";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.message(), notFound());
    }
}

TEST_P(BrimlexSenseBlockGone, APartThatWaitedOnTheBlocksDeleteIsRefusedAsNotFound) {
    a->execute(fill("select rediger.slett_tydingsbolk('%S1')"));
    // The SQL is filled in through a before the waiter starts b's call, while a's delete is still
    // open.
    Waiter waiter(*b, *a, fill(GetParam().call));
    // Without this check the commit could come before b reached the lock, and the test would only
    // repeat the one above.
    ASSERT_TRUE(waiter.blocked());
    a->commit();
    // The waiter reports a database error as text with ERROR in front, so a part that was made
    // would not match.
    EXPECT_EQ(waiter.join(), QStringLiteral("ERROR ") + notFound());
}

INSTANTIATE_TEST_SUITE_P(
    BrimlexSenseBlockWaits, BrimlexSenseBlockGone,
    ::testing::Values(MadeUnder{"SubSense", "select rediger.ny_tydingsbolk('%S1', 'UNDERTYDING')"},
                      MadeUnder{"Definition", "select rediger.ny_tydingstekst('%S1', 'ny tekst')"},
                      MadeUnder{"Example", "select rediger.ny_doemetekst('%S1', 'nytt døme')"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a row deleted meanwhile

struct VanishingWrite {
    // The first test runs sql directly, while the dataset test uses only remove to choose between
    // deleting and posting; the two must describe the same kind of write.
    const char* name;
    const char* sql;   // %1: the row's rowid
    bool remove;       // the dataset deletes the row, else it changes it
};
void PrintTo(const VanishingWrite& w, std::ostream* os) { *os << w.name; }

// The roles are turned round here: b deletes the row and a is the one that waits.
class BrimlexVanishedRow : public BrimlexSenseBlockWaits, public ::testing::WithParamInterface<VanishingWrite> {
protected:
    QString thirdText() {
        return text(*b, QStringLiteral("select rowid from v_def_tyding where definisjon_id = %1 and tydingstekst = 'tekst 3'")
                            .arg(block));
    }
    // Leaves the delete uncommitted, so b keeps the row locked until the test commits. A failed
    // assertion returns from this helper alone, and the caller then stops where it expects the
    // waiter to be blocked.
    void deleteAndHold(const QString& rowId) {
        ASSERT_EQ(b->execute(QStringLiteral("delete from v_def_tyding where rowid = %1").arg(rowId)).affectedRows(), 1);
    }
};

TEST_P(BrimlexVanishedRow, AWriteThroughTheViewThatWaitedOnTheDeleteCountsNoRow) {
    // Read before the delete, as b would no longer find the row after its own delete.
    const QString rowId = thirdText();
    deleteAndHold(rowId);
    const QString sql = QString::fromUtf8(GetParam().sql).arg(rowId);
    Waiter waiter(*a, *b, [&] { return QString::number(a->execute(sql).affectedRows()); });
    ASSERT_TRUE(waiter.blocked());
    b->commit();
    // The row was there when the write began, but it must not be counted once the delete is
    // committed.
    EXPECT_EQ(waiter.join(), QStringLiteral("0"));
}

TEST_P(BrimlexVanishedRow, TheDataSetSaysTheRowIsGone) {
    platform::DataSet dataSet;
    dataSet.setSession(a.get());
    dataSet.setSql(QStringLiteral("select tyding_id, tydingstekst, rowid from v_def_tyding where definisjon_id = %1 "
                                  "order by rekkefolge")
                       .arg(block));
    // With no row lock taken by edit, b's delete can go through, and a first meets the lock when
    // it posts or deletes.
    dataSet.setLockingMode(platform::LockingMode::None);
    dataSet.setCommitOnPost(false);
    dataSet.open();
    dataSet.last();
    ASSERT_EQ(dataSet.fieldByName(QStringLiteral("TYDINGSTEKST"))->asString(), QStringLiteral("tekst 3"));
    // The change is made before b deletes the row, so that only the post is left to wait. A delete
    // needs no edit mode.
    if (!GetParam().remove) {
        dataSet.edit();
        dataSet.fieldByName(QStringLiteral("TYDINGSTEKST"))->setAsString(QStringLiteral("frå A"));
    }
    deleteAndHold(thirdText());
    Waiter waiter(*a, *b, [&] {
        if (GetParam().remove)
            dataSet.deleteRecord();
        else
            dataSet.post();
        // Reached only if the write raises nothing, so a lost row that went unnoticed would show
        // up as this text.
        return QStringLiteral("written");
    });
    ASSERT_TRUE(waiter.blocked());
    b->commit();
    const QString result = waiter.join();
    EXPECT_TRUE(result.startsWith(QStringLiteral("ERROR Raden finnes ikke lenger"))) << result.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BrimlexSenseBlockWaits, BrimlexVanishedRow,
    ::testing::Values(VanishingWrite{"Update", "update v_def_tyding set tydingstekst = 'frå A' where rowid = %1", false},
                      VanishingWrite{"Delete", "delete from v_def_tyding where rowid = %1", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the vanished row: a count of 0 has to mean that the row is missing, not that
// its values were already the same. One named text gives 1, and the whole block F gives 3.
TEST_F(BrimlexSenseBlockWaits, AnUpdateThatChangesNothingCountsTheRowItFinds) {
    const QString update = QStringLiteral("update v_def_tyding set tydingstekst = tydingstekst where tyding_id = %1");
    EXPECT_EQ(a->execute(update.arg(textId(2))).affectedRows(), 1);
    EXPECT_EQ(a->execute(QStringLiteral("update v_def_tyding set tydingstekst = tydingstekst, er_sitat = er_sitat "
                                        "where definisjon_id = %1")
                             .arg(block))
                  .affectedRows(),
              3);
}

} // namespace
