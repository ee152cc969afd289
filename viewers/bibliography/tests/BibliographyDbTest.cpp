// The bibliography's views and triggers as the demo user sees them, each case in a
// transaction rolled back; the dictionary's reads of the demo records; the lock guard
// between two users (the only case that commits, on a record of its own).
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DemoViewCases.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record 990500 written through the views: field 100 $a, field 245 $a and $b.
constexpr const char* kRecordScript =
    "insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (990500);"
    "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) values "
    "(990500, '100', 'a', 'Aasen'), (990500, '245', 'a', 'Norsk grammatik'), (990500, '245', 'b', 'med tillæg');";

using testsupport::ViewCase;

// Empty on purpose: the fixture's work, check() included, comes from DemoViewCases, and the
// subclass only gives the cases below a suite name to bind to.
class BibliographyDb : public testsupport::DemoViewCases {};

// The same record script goes in with each case, so a case states only what differs from it: an
// optional change, one query and the text it must give.
TEST_P(BibliographyDb, ViewsAndTriggersFollowTheSubFields) { check(kRecordScript); }

// A case holds its name, the change made first ("" for none), the query and the expected text.
// string_agg with an order by folds several rows into one string, so the comparison does not hang
// on row order. In groups_in_caption sub-field a of group 1 comes after b of group 0, and c stays
// out: "Norsk grammatik, med tillæg, Band 2". The dictionary cases read records 1, 2 and 3, which
// the script does not plant, so a change to the demo data shows up there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BibliographyDb,
    ::testing::Values(
        ViewCase{"caption_per_field", "",
                 "select string_agg(feltkode || '=' || delfelt_tekst, '; ' order by feltkode) "
                 "from zyl_leks_setlark.v_bibl_litt_delfelt_forste where bibl_id = 990500",
                 "100=Aasen; 245=Norsk grammatik, med tillæg"},
        ViewCase{"field_rows_made_blank", "",
                 "select string_agg(feltkode || ':' || lpnr_felt || ind1 || ind2, ' ' order by feltkode) "
                 "from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = 990500",
                 "100:0BB 245:0BB"},
        ViewCase{"author_and_title", "",
                 "select forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = 990500",
                 "Aasen: Norsk grammatik"},
        ViewCase{"search_texts", "",
                 "select string_agg(sokefelt || '=' || tekst, '; ' order by sokefelt) "
                 "from zyl_leks_setlark.v_bibl_litt_sokefelt where bibl_id = 990500",
                 "forfattar=Aasen; tittel=Norsk grammatik"},
        ViewCase{"line_format", "update zyl_leks_setlark.v_bibl_litt_felt set ind1 = '1' where bibl_id = 990500 and feltkode = '245'",
                 "select linjeformat from zyl_leks_setlark.v_bibl_litt_linjeformat where bibl_id = 990500 and feltkode = '245'",
                 "245 1  $a Norsk grammatik $b med tillæg"},
        ViewCase{"field_name_for_editing", "",
                 "select feltnamn from zyl_leks_setlark.v_bibl_litt_felt_kp where bibl_id = 990500 and feltkode = '245'",
                 "Tittel"},
        ViewCase{"last_title_gone",
                 "delete from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = 990500 and feltkode = '245' and delfeltkode = 'a'",
                 "select coalesce(tittel, '<null>') || ' / ' || forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = 990500",
                 "<null> / Aasen: "},
        ViewCase{"first_of_a_repeated_author",
                 "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, lpnr_felt, delfeltkode, delfelt_tekst) "
                 "values (990500, '100', 1, 'a', 'Ross');"
                 "update zyl_leks_setlark.v_bibl_litt_delfelt set delfelt_tekst = 'Aasen, Ivar' "
                 "where bibl_id = 990500 and feltkode = '100' and lpnr_felt = 0",
                 "select forfattar || ' / ' || litteratur_pkg.felt(990500, '100', 'a') from zyl_leks_setlark.v_bibliografi "
                 "where bibl_id = 990500",
                 "Aasen, Ivar / Aasen, Ivar"},
        ViewCase{"groups_in_caption",
                 "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, grpnr_delfelt, delfelt_tekst) "
                 "values (990500, '245', 'a', 1, 'Band 2'), (990500, '245', 'c', 0, 'ikkje i overskrifta')",
                 "select delfelt_tekst from zyl_leks_setlark.v_bibl_litt_delfelt_forste where bibl_id = 990500 and feltkode = '245'",
                 "Norsk grammatik, med tillæg, Band 2"},
        ViewCase{"field_without_caption_sub_fields",
                 "insert into zyl_leks_setlark.v_bibl_litt_felt (bibl_id, feltkode, lpnr_felt, ind1, ind2) values (990500, '700', 0, 'B', 'B')",
                 "select '[' || delfelt_tekst || ']' from zyl_leks_setlark.v_bibl_litt_delfelt_forste "
                 "where bibl_id = 990500 and feltkode = '700'",
                 "[]"},
        ViewCase{"record_delete_cascades",
                 "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990500",
                 "select (select count(*) from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = 990500) || '/' || "
                 "(select count(*) from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = 990500)",
                 "0/0"},
        ViewCase{"catalogue_order", "",
                 "select string_agg(feltkode, ' ' order by sortering) from zyl_leks_setlark.v_bibl_normarc_feltkode",
                 "91 100 245 260 300 500 700"},
        ViewCase{"indicators_of_245", "",
                 "select string_agg(indikator, ' ' order by indikator) from zyl_leks_setlark.v_bibl_normarc_indikator1 "
                 "where feltkode = '245'",
                 "0 1 B"},
        // What the dictionary reads of the demo records stays as it was.
        ViewCase{"dictionary_codes", "",
                 "select string_agg(bibl_id || '=' || litteratur_pkg.felt(bibl_id, 91, 'a') || ',' "
                 "|| brimlex_litt.er_eldre_kjelde(bibl_id), ' ' order by bibl_id) from zyl_leks_setlark.v_bibliografi "
                 "where bibl_id in (1, 2, 3)",
                 "1=Hald.,1 2=Bratt.,1 3=Vik.,0"},
        ViewCase{"dictionary_search_texts", "",
                 "select string_agg(tekst, '|' order by bibl_id, tekst) from zyl_leks_setlark.v_bibl_litt_sokefelt "
                 "where bibl_id in (1, 2, 3)",
                 "Hald.|Haldorsen|Ordsamling frå Hardanger|Bratt.|Brattegard|Gamle ord|Ord og namn|Vik|Vik."},
        ViewCase{"dictionary_older_sources", "",
                 "select string_agg(distinct bibl_id::text, ' ') from zyl_leks_setlark.v_bibl_litt_delfelt "
                 "where feltkode = '91' and delfeltkode in ('x', 'y') and bibl_id in (1, 2, 3)",
                 "1 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Record 990501, held by zyltest: demo may not take it over; the holder may change it.
class BibliographyLock : public ::testing::Test {
protected:
    // The order matters: zyltest plants and commits the record before any test writes to it as
    // another user, since an uncommitted row would be invisible to that session.
    void SetUp() override {
        zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
        // The delete comes first because the record is really committed: a run broken off before
        // TearDown leaves 990501 behind, and the insert would then meet it. The row is born
        // locked, with 'J' set in the insert itself. The column name needs its quotes because of
        // the # in it.
        zyltest->executeScript(QStringLiteral(
            "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501;"
            "insert into zyl_leks_setlark.v_bibliografi (bibl_id, \"logg#laast\") values (990501, 'J');"));
        zyltest->commit();
        demo = testsupport::connectedSession(QStringLiteral("demo"));
    }
    // GoogleTest calls this even when SetUp failed, so either session may still be null. demo goes
    // first: row locks left in its open transaction could make the holder's delete below wait.
    void TearDown() override {
        if (demo)
            demo->rollback();
        // Without this session nothing was planted in this run, so there is nothing to remove.
        if (!zyltest)
            return;
        // A failed statement leaves a PostgreSQL transaction refusing further work until it is
        // rolled back. This also drops what the holder wrote but did not commit, so the commit
        // below carries the delete alone.
        zyltest->rollback();
        // Matches no row if the record is already gone, which is no error.
        zyltest->execute(QStringLiteral("delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501"));
        zyltest->commit();
    }
    std::unique_ptr<platform::Session> zyltest;
    std::unique_ptr<platform::Session> demo;
};

// Checks the three sides of the lock in order: who is recorded as its holder, that another user's
// attempt to set it fails, and that the holder's own update still goes through.
TEST_F(BibliographyLock, AnotherUserIsRefusedAndTheHolderPasses) {
    // The insert named no user, so the name must have been filled in by the database; it is kept
    // in upper case although the login is zyltest.
    EXPECT_EQ(zyltest->execute(QStringLiteral("select \"logg#bruker\" from zyl_leks_setlark.v_bibliografi where bibl_id = 990501"))
                  .text(0, 0),
              QStringLiteral("ZYLTEST"));
    // A try block instead of EXPECT_THROW, because both the SQLSTATE and the message of the caught
    // error are checked.
    try {
        demo->execute(QStringLiteral("update zyl_leks_setlark.v_bibliografi set \"logg#laast\" = 'J' where bibl_id = 990501"));
        ADD_FAILURE() << "demo took the lock over";
    } catch (const platform::DatabaseError& e) {
        // 55P03 is PostgreSQL's lock_not_available, so a refusal for some other reason, such as
        // missing rights, does not pass for the lock.
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Objektet er låst av ZYLTEST"))) << e.message().toStdString();
    }
    // Runs in zyltest's own transaction, which demo's failed statement does not touch.
    zyltest->execute(QStringLiteral("update zyl_leks_setlark.v_bibliografi set tittel = 'Eiga bok' where bibl_id = 990501"));
    // With no author the text is the bare title, "Eiga bok", without the "Aasen: " style of prefix
    // that author_and_title expects for a record with both.
    EXPECT_EQ(zyltest->execute(QStringLiteral("select forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = 990501"))
                  .text(0, 0),
              QStringLiteral("Eiga bok"));
}

// The fields and sub-fields of a held record are held with it, and the record's delete
// too, fields or none: each write by another user is refused, the holder's passes; a
// login without the users' role reaches nothing, one without the editors' role writes nothing.
struct GuardCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* login;
    const char* write;
    const char* sqlState;   // "" passes
    // The default lets a case leave this out; only those that need the record in another state
    // before the write give it.
    const char* holderFirst = "";   // run and committed by the holder before the write
};

// GoogleTest finds this by argument lookup and prints the name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one BibliographyLock already has.
class BibliographyFieldGuard : public BibliographyLock, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(BibliographyFieldGuard, FollowsTheRecordsLock) {
    const GuardCase& c = GetParam();
    // Gives the updates and deletes a row to hit: an update that matches nothing would pass
    // without having met the guard. The field row for 245 comes with the sub-field, as
    // field_rows_made_blank shows.
    zyltest->execute(QStringLiteral("insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) "
                                    "values (990501, '245', 'a', 'Eiga bok')"));
    // Tests the first character, so "" means no statement. It runs after the insert and in the
    // same transaction, and can therefore remove the field just made.
    if (*c.holderFirst)
        zyltest->execute(QString::fromUtf8(c.holderFirst));
    // Makes the rows visible to the writer and releases the holder's row locks, so a refusal comes
    // from the record's 'J' and not from an open transaction.
    zyltest->commit();
    // A session of its own even when the login is zyltest: the holder cases thus show that the
    // lock belongs to the user, not to the session that set it.
    const std::unique_ptr<platform::Session> writer = testsupport::connectedSession(QString::fromLatin1(c.login));
    try {
        writer->execute(QString::fromUtf8(c.write));
        // Reached only when the write went through, which is right for "" alone. An unexpected
        // refusal is caught below, where its code differs from "".
        EXPECT_STREQ(c.sqlState, "") << "written";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.sqlState)) << e.message().toStdString();
        // QByteArray compares the characters; == on the two char pointers would compare addresses.
        // The 42501 cases skip this check, as their message is not the lock's.
        if (QByteArray(c.sqlState) == "55P03") {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Objektet er låst av ZYLTEST"))) << e.message().toStdString();
        }
    }
    // Drops a write that passed, and frees its row locks before TearDown deletes the record.
    writer->rollback();
}

// other_deletes_record_without_fields takes the fields away first, so the refusal has to come from
// the record's own delete and not from the cascade into its fields. With the mark set to 'N' the
// same delete by demo passes. The last two cases aim at demo record 1 and expect 42501,
// PostgreSQL's insufficient_privilege: those logins are stopped by their rights, before any
// question of who holds the record.
INSTANTIATE_TEST_SUITE_P(
    Writes, BibliographyFieldGuard,
    ::testing::Values(
        GuardCase{"other_updates_sub_field", "demo",
                  "update zyl_leks_setlark.v_bibl_litt_delfelt set delfelt_tekst = 'x' where bibl_id = 990501", "55P03"},
        GuardCase{"other_adds_sub_field", "demo",
                  "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) "
                  "values (990501, '500', 'a', 'x')",
                  "55P03"},
        GuardCase{"other_adds_field", "demo",
                  "insert into zyl_leks_setlark.v_bibl_litt_felt (bibl_id, feltkode, lpnr_felt, ind1, ind2) "
                  "values (990501, '700', 0, 'B', 'B')",
                  "55P03"},
        GuardCase{"other_changes_indicator", "demo",
                  "update zyl_leks_setlark.v_bibl_litt_felt_kp set ind1 = '1' where bibl_id = 990501", "55P03"},
        GuardCase{"other_deletes_field", "demo", "delete from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = 990501",
                  "55P03"},
        GuardCase{"holder_updates_sub_field", "zyltest",
                  "update zyl_leks_setlark.v_bibl_litt_delfelt set delfelt_tekst = 'x' where bibl_id = 990501", ""},
        GuardCase{"holder_deletes_field", "zyltest",
                  "delete from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = 990501", ""},
        GuardCase{"other_deletes_record", "demo", "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501",
                  "55P03"},
        GuardCase{"other_deletes_record_without_fields", "demo",
                  "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501", "55P03",
                  "delete from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = 990501"},
        GuardCase{"other_deletes_record_once_unlocked", "demo",
                  "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501", "",
                  "update zyl_leks_setlark.v_bibliografi set \"logg#laast\" = 'N' where bibl_id = 990501"},
        GuardCase{"holder_deletes_record", "zyltest",
                  "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990501", ""},
        GuardCase{"without_the_role", "zyltest_les",
                  "update zyl_leks_setlark.v_bibl_litt_delfelt set delfelt_tekst = 'x' where bibl_id = 1", "42501"},
        GuardCase{"without_the_editors_role", "zyltest_brukar",
                  "update zyl_leks_setlark.v_bibl_litt_delfelt set delfelt_tekst = 'x' where bibl_id = 1", "42501"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
