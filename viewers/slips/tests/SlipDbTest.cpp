// The slip archive's views, triggers and place descriptions as the demo user sees them,
// each case in a transaction rolled back: who sees which comment, who may change it, the
// log of a slip's updates, the lock guard on a held slip and its parts, the refusal to
// delete a cited slip, the parts going with their slip, and repeats refused.
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DemoViewCases.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Slip 99001 of demo's with one part of every kind the viewer adds.
constexpr const char* kSlip =
    "insert into zyl_leks_setlark.v_setel (setel_id, status, kontekst) values (99001, 'ny', 'ei bok til test');"
    "insert into zyl_leks_setlark.v_ord (setel_id, ord_id, ordform) values (99001, 99001, 'bok');"
    "insert into zyl_leks_setlark.v_ord_grammatikk (ord_id, gram_id) values (99001, 2);"
    "insert into zyl_leks_setlark.v_ord_ordtype (ord_id, ordtype) values (99001, 'substantiv');"
    "insert into zyl_leks_setlark.v_setel_bibliografi (setel_id, bibl_id) values (99001, 1);"
    "insert into zyl_leks_setlark.v_setel_stad (setel_id, stad_id) values (99001, 4);"
    "insert into zyl_leks_setlark.v_tilvising (setel_id, ordform) values (99001, 'bøker');"
    "insert into zyl_leks_setlark.v_kommentar (setel_id, eigar, lesetilgang, signatur, tidspunkt, kommentar) "
    "values (99001, 'KARI', 'N', 'DEMO', localtimestamp(0), 'Ny kommentar');";

// Every part of slip 99001 as "view=count", through the views.
constexpr const char* kPartCounts =
    "select 'ord=' || (select count(*) from zyl_leks_setlark.v_ord where setel_id = 99001)"
    " || ' gram=' || (select count(*) from zyl_leks_setlark.v_ord_grammatikk where ord_id = 99001)"
    " || ' type=' || (select count(*) from zyl_leks_setlark.v_ord_ordtype where ord_id = 99001)"
    " || ' litt=' || (select count(*) from zyl_leks_setlark.v_setel_bibliografi where setel_id = 99001)"
    " || ' stad=' || (select count(*) from zyl_leks_setlark.v_setel_stad where setel_id = 99001)"
    " || ' tilv=' || (select count(*) from zyl_leks_setlark.v_tilvising where setel_id = 99001)"
    " || ' komm=' || (select count(*) from zyl_leks_setlark.v_kommentar where setel_id = 99001)"
    " || ' logg=' || (select count(*) from zyl_leks_setlark.\"v_logg#setel\" where setel_id = 99001)";

using testsupport::ViewCase;

// Runs the ViewCase entries below. Each has a name, a statement to run once slip 99001 exists, a
// query, and the text that the query must give. An empty statement means that the views are read
// just as kSlip left them. What a case returns is squeezed into one string, by || or string_agg,
// so that a single comparison covers several columns or rows.
class SlipDb : public testsupport::DemoViewCases {};

// kSlip goes into each case, so each may count on slip 99001 with one part of every kind. Its
// order matters: the slip comes first, then its word, then the word's grammar and type, which
// refer to the word by ord_id. The comment is inserted with KARI as its owner on purpose: the
// cases expect DEMO to be stored, which shows that the server sets the owner itself and ignores
// what the client sends.
TEST_P(SlipDb, ViewsAndTriggers) { check(kSlip); }

// Some expected texts need explaining. The log lists the changed columns as "aar, kontekst"
// although the update sets kontekst first, so the order of the statement is not kept. Deleting the
// word brings ord, gram and type to 0 but leaves litt, stad, tilv and komm at 1, because those
// belong to the slip; logg stays 0, as deleting a word writes no log row. A lone boolean arrives
// as "t", while one joined to text with || reads "true". The place description shows one slip for
// place 1, a number that DescriptionCountsTheSlips builds on.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlipDb,
    ::testing::Values(
        ViewCase{"own_private_and_shared_comments_show", "",
                 "select string_agg(eigar || ':' || lesetilgang, ' ' order by tidspunkt) "
                 "from zyl_leks_setlark.v_kommentar where setel_id = 1871",
                 "DEMO:Y KARI:Y"},
        ViewCase{"comment_owner_and_time_from_the_server", "",
                 "select eigar || ' ' || signatur || ' ' || (tidspunkt is not null) "
                 "from zyl_leks_setlark.v_kommentar where setel_id = 99001",
                 "DEMO DEMO true"},
        ViewCase{"owner_stays_and_shares", "update zyl_leks_setlark.v_kommentar set lesetilgang = 'Y', eigar = 'KARI' "
                                                 "where setel_id = 99001",
                 "select eigar || ':' || lesetilgang from zyl_leks_setlark.v_kommentar where setel_id = 99001", "DEMO:Y"},
        ViewCase{"update_is_logged",
                 "update zyl_leks_setlark.v_setel set kontekst = 'anna', aar = '1900' where setel_id = 99001",
                 "select \"logg#status\" || ' ' || \"logg#bruker\" || ' ' || \"logg#tekst\" || ' ' || (\"logg#dato\" is not null) "
                 "from zyl_leks_setlark.\"v_logg#setel\" where setel_id = 99001",
                 "ny DEMO aar, kontekst true"},
        ViewCase{"lock_is_logged_and_held_by_the_user",
                 "update zyl_leks_setlark.v_setel set \"logg#laast\" = 'J' where setel_id = 99001",
                 "select s.\"logg#bruker\" || ' ' || l.\"logg#tekst\" from zyl_leks_setlark.v_setel s, "
                 "zyl_leks_setlark.\"v_logg#setel\" l where s.setel_id = 99001 and l.setel_id = 99001",
                 "DEMO logg#laast"},
        ViewCase{"parts_go_with_their_slip", "delete from zyl_leks_setlark.v_setel where setel_id = 99001",
                 kPartCounts, "ord=0 gram=0 type=0 litt=0 stad=0 tilv=0 komm=0 logg=0"},
        ViewCase{"holder_writes_and_deletes_his_held_slip",
                 "update zyl_leks_setlark.v_setel set \"logg#laast\" = 'J' where setel_id = 99001;"
                 "update zyl_leks_setlark.v_ord set ordform = 'bøker' where ord_id = 99001;"
                 "insert into zyl_leks_setlark.v_ord_ordtype (ord_id, ordtype) values (99001, 'verb');"
                 "delete from zyl_leks_setlark.v_tilvising where setel_id = 99001;"
                 "delete from zyl_leks_setlark.v_setel where setel_id = 99001",
                 kPartCounts, "ord=0 gram=0 type=0 litt=0 stad=0 tilv=0 komm=0 logg=0"},
        ViewCase{"word_parts_go_with_their_word", "delete from zyl_leks_setlark.v_ord where ord_id = 99001",
                 kPartCounts, "ord=0 gram=0 type=0 litt=1 stad=1 tilv=1 komm=1 logg=0"},
        ViewCase{"slip_parts_read_by_the_viewer", "",
                 "select g.grammatikk || ' ' || b.nykode || ' ' || b.forfattar_tittel || ' ' || s.stadnamn "
                 "from zyl_leks_setlark.v_ord_grammatikk g, zyl_leks_setlark.v_setel_bibliografi b, "
                 "zyl_leks_setlark.v_setel_stadnamn s where g.ord_id = 99001 and b.setel_id = 99001 and s.setel_id = 99001",
                 "f Hald. Haldorsen: Ordsamling frå Hardanger Seljord"},
        ViewCase{"sequences_above_the_demo", "",
                 "select (nextval('zyl_leks_setlark.seq_setel_id') >= 10000) and (nextval('zyl_leks_setlark.seq_ord_id') >= 10000) "
                 "and (select max(setel_id) from zyl_leks_setlark.v_setel where setel_id < 99000) < 10000 "
                 "and (select max(ord_id) from zyl_leks_setlark.v_ord where ord_id < 99000) < 10000",
                 "t"},
        ViewCase{"wished_grammar_codes", "",
                 "select string_agg(grammatikk, ' ' order by grammatikk) from zyl_leks_setlark.v_grammatikk where vis <> 'J'",
                 "st. v. sv. v."},
        ViewCase{"place_described", "",
                 "select stad_pkg.rtf_begin() || stad_pkg.rtf_stad(1) || stad_pkg.rtf_end()",
                 "<html><body><h2>Voss</h2><table><tr><td>Type</td><td>kommune</td></tr>"
                 "<tr><td>Kode</td><td>1235</td></tr><tr><td>Fylke</td><td>Hordaland</td></tr>"
                 "<tr><td>Setlar</td><td>1</td></tr></table></body></html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// One statement that the database must turn down, with the error expected for it. Both the code
// and the message are checked, because one code covers several reasons: 23503 comes for a cited
// slip as well as for an unknown collector.
struct RefusalCase {
    const char* name;
    const char* statement;  // run as demo after slip 99001 is made
    // The five-character SQLSTATE from PostgreSQL. In the cases below 23503 is a broken reference,
    // 23505 a repeated key, 23502 a missing value, 42501 a lack of rights, 55P03 a slip held by
    // someone else and P0002 a place that is not found.
    const char* sqlState;
    // Searched for within the server's text, so a constraint or column name such as
    // "ord_ordtype_pkey" is enough and the wording around it may vary.
    const char* message;    // part of the message
};

// GoogleTest finds this function by the type of its argument and uses it to show a parameter in
// its output. Without it the struct would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Gives each refusal a session of its own for the demo user, with slip 99001 made but not
// committed. Several cases need that slip: a repeat is a repeat only because kSlip has already
// added place 4, record 1, grammar 2 and "substantiv".
class SlipDbRefuses : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override {
        demo = testsupport::connectedSession(QStringLiteral("demo"));
        // Done here and not in the test's try block, so that an error while making the slip is not
        // taken for the refusal under test.
        demo->executeScript(QString::fromUtf8(kSlip));
    }
    void TearDown() override {
        // After an error PostgreSQL accepts no further work in the transaction until it is rolled
        // back. The rollback also removes slip 99001, so the next case can insert the same ids
        // again. The pointer is empty when SetUp did not get a session.
        if (demo)
            demo->rollback();
    }
    std::unique_ptr<platform::Session> demo;
};

TEST_P(SlipDbRefuses, WithItsError) {
    const RefusalCase& c = GetParam();
    try {
        // Run directly on the session and not through the viewer, so it is the database alone that
        // must refuse.
        demo->execute(QString::fromUtf8(c.statement));
        // Reached only when the statement was accepted. Without this line such a case would pass,
        // since the checks stand in the catch block.
        ADD_FAILURE() << "not refused";
    } catch (const platform::DatabaseError& e) {
        // The full message is added to a failure, because a wrong code by itself says little about
        // which rule answered.
        EXPECT_EQ(e.sqlState(), QLatin1String(c.sqlState)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
    }
}

// The cases fall into groups: a cited slip, another user's comment, repeated parts, unknown or
// missing values, tables the demo user may not write, and slip 1874, which KARI holds. The held
// cases name the slip in different ways. Grammar and word type are added by ord_id 5 alone, so the
// guard has to find the slip through the word. Moving word 99001 to slip 1874 must fail although
// the slip it leaves is free, so the guard has to look at the slip a word arrives at too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlipDbRefuses,
    ::testing::Values(
        RefusalCase{"cited_slip_stays", "delete from zyl_leks_setlark.v_setel where setel_id = 1871", "23503",
                    "Setelen er brukt som belegg og kan ikkje slettast"},
        RefusalCase{"slip_held_by_another", "update zyl_leks_setlark.v_setel set kontekst = 'x' where setel_id = 1874",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"slip_held_by_another_deleted", "delete from zyl_leks_setlark.v_setel where setel_id = 1874",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"another_users_comment", "update zyl_leks_setlark.v_kommentar set kommentar = 'x' "
                                             "where setel_id = 1871 and eigar = 'KARI'",
                    "42501", "Kommentaren høyrer til KARI"},
        RefusalCase{"another_users_comment_deleted", "delete from zyl_leks_setlark.v_kommentar "
                                                     "where setel_id = 1871 and eigar = 'KARI'",
                    "42501", "Kommentaren høyrer til KARI"},
        RefusalCase{"repeated_place", "insert into zyl_leks_setlark.v_setel_stad (setel_id, stad_id) values (99001, 4)",
                    "23505", "setel_stad_pkey"},
        RefusalCase{"repeated_literature", "insert into zyl_leks_setlark.v_setel_bibliografi (setel_id, bibl_id) values (99001, 1)",
                    "23505", "setel_bibliografi_pkey"},
        RefusalCase{"repeated_grammar", "insert into zyl_leks_setlark.v_ord_grammatikk (ord_id, gram_id) values (99001, 2)",
                    "23505", "ord_grammatikk_pkey"},
        RefusalCase{"repeated_word_type", "insert into zyl_leks_setlark.v_ord_ordtype (ord_id, ordtype) values (99001, 'substantiv')",
                    "23505", "ord_ordtype_pkey"},
        RefusalCase{"unknown_collector", "update zyl_leks_setlark.v_setel set registrant_id = 999 where setel_id = 99001",
                    "23503", "registrant"},
        RefusalCase{"unknown_record", "update zyl_leks_setlark.v_setel_bibliografi set bibl_id = 999999 where setel_id = 99001",
                    "23503", "bibliografi"},
        RefusalCase{"empty_word", "update zyl_leks_setlark.v_ord set ordform = null where ord_id = 99001", "23502", "ordform"},
        RefusalCase{"empty_cross_reference", "update zyl_leks_setlark.v_tilvising set ordform = null where setel_id = 99001",
                    "23502", "ordform"},
        RefusalCase{"log_not_written", "delete from zyl_leks_setlark.\"v_logg#setel\" where setel_id = 1871", "42501",
                    "permission denied"},
        RefusalCase{"flags_not_added", "insert into zyl_leks_setlark.v_setel_flagg (setel_id, flagg) values (99001, 'sgml')",
                    "42501", "permission denied"},
        RefusalCase{"facsimiles_not_changed", "update zyl_leks_setlark.v_faksimile set faksimile = null where faksimile_id = 1",
                    "42501", "permission denied"},
        // Kari holds slip 1874 (its word 5): its parts are hers until she lets it go.
        RefusalCase{"held_word_added", "insert into zyl_leks_setlark.v_ord (setel_id, ord_id, ordform) values (1874, 99002, 'x')",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_word_changed", "update zyl_leks_setlark.v_ord set ordform = 'x' where ord_id = 5", "55P03",
                    "Objektet er låst av KARI"},
        RefusalCase{"held_word_deleted", "delete from zyl_leks_setlark.v_ord where ord_id = 5", "55P03",
                    "Objektet er låst av KARI"},
        RefusalCase{"word_moved_to_the_held_slip", "update zyl_leks_setlark.v_ord set setel_id = 1874 where ord_id = 99001",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_word_grammar_added", "insert into zyl_leks_setlark.v_ord_grammatikk (ord_id, gram_id) values (5, 1)",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_word_type_added", "insert into zyl_leks_setlark.v_ord_ordtype (ord_id, ordtype) values (5, 'verb')",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_literature_changed", "update zyl_leks_setlark.v_setel_bibliografi set kommentar = 'x' where setel_id = 1874",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_literature_deleted", "delete from zyl_leks_setlark.v_setel_bibliografi where setel_id = 1874",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_place_added", "insert into zyl_leks_setlark.v_setel_stad (setel_id, stad_id) values (1874, 1)",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_cross_reference_added", "insert into zyl_leks_setlark.v_tilvising (setel_id, ordform) values (1874, 'x')",
                    "55P03", "Objektet er låst av KARI"},
        RefusalCase{"held_flag_deleted", "delete from zyl_leks_setlark.v_setel_flagg where setel_id = 1874", "55P03",
                    "Objektet er låst av KARI"},
        RefusalCase{"unknown_place_described", "select stad_pkg.rtf_stad(-1)", "P0002", "Ukjend stad: -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The place's number of slips counts every slip, private to nobody.
TEST(SlipDbPlaces, DescriptionCountsTheSlips) {
    // Makes its own session and does without kSlip, whose place is 4 and would not change the
    // count for place 1.
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    // Slip 99002 has to exist before the next statement can tie it to a place.
    demo->execute(QStringLiteral("insert into zyl_leks_setlark.v_setel (setel_id, status) values (99002, 'ny')"));
    demo->execute(QStringLiteral("insert into zyl_leks_setlark.v_setel_stad (setel_id, stad_id) values (99002, 1)"));
    // The demo data has one slip at place 1, as the place_described case shows, and slip 99002
    // makes it two. The insert is not committed, but a session sees its own changes. The cell with
    // its heading is compared, so a 2 elsewhere in the description does not count.
    EXPECT_TRUE(demo->execute(QStringLiteral("select stad_pkg.rtf_stad(1)")).text(0, 0).contains(
        QStringLiteral("<td>Setlar</td><td>2</td>")));
    // A failed EXPECT does not leave the function, so the rollback is reached in that case too and
    // slip 99002 does not stay behind.
    demo->rollback();
}

} // namespace
