// The card archive's routines and write guard as the demo user meets them, each case in a
// transaction rolled back; the view-keyed picture link of the media store.
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One row of the routine cases, in one of three shapes: a change and a query that shows its
// effect, a query alone after a bare "select 1", or a statement expected to be refused, followed
// by "select 1". In the last shape a statement that is let through answers "1" instead of the
// expected message, so a missing refusal fails the case.
struct RoutineCase {
    // Becomes the last part of the test's name; GoogleTest accepts only letters, digits and
    // underscores there, and no name twice.
    const char* name;
    const char* statement; // run first; its refusal's text is the answer when it fails
    const char* query;     // then this one's text, when the statement passed
    // Compared as one string, so several facts are joined, as in "3:Reservert:DEMO 4:Skanna:-". A
    // null has to be coalesced in the query, since joining it with || makes the whole text null.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the struct's
// namespace; without it a row would be printed as raw bytes.
void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

// Takes parameters for the table of routine cases, but the TEST_F tests further down use the
// fixture as well; GetParam() has no value there and must not be called.
class NamnKortarkivDb : public ::testing::TestWithParam<RoutineCase> {
protected:
    void SetUp() override { demo = testsupport::connectedSession(QStringLiteral("demo")); }
    // Undoes what the test left open, including a transaction aborted by a refusal. TearDown runs
    // even when connecting in SetUp threw, and demo is then still null.
    void TearDown() override {
        if (demo)
            demo->rollback();
    }
    QString text(const QString& sql) { return demo->execute(sql).text(0, 0); }
    std::unique_ptr<platform::Session> demo;
};

// Runs the statement and then the query in one transaction; a refusal by either becomes the
// answer. For "turning_a_picture" the statement sets 270 and the query reads "270" back before the
// rollback; for "card_held_by_kari" the statement throws and the query is skipped.
TEST_P(NamnKortarkivDb, RoutinesAnswerAndRefuse) {
    const RoutineCase& c = GetParam();
    QString answer;
    try {
        // Run as a script because a case may hold several statements:
        // "pictures_registered_in_order" has two inserts. The temp table nytt of the new-card
        // cases is made here with "on commit drop", so a commit before the query would lose it.
        demo->executeScript(QString::fromUtf8(c.statement));
        answer = text(QString::fromUtf8(c.query));
    } catch (const platform::DatabaseError& e) {
        // Keeps the first line only, so detail or context that the server adds on further lines is
        // not part of the expectation.
        answer = e.message().section(u'\n', 0, 0);
    }
    EXPECT_EQ(answer, QString::fromUtf8(c.expected));
}

// The cases rest on the demo data: card 1 is writable for demo, 5 is held by KARI, 6 is approved
// and 999999 does not exist, hence "1 0 0 0" in the first case. Each change lasts only until the
// rollback, so no case builds on another. PostgreSQL does not roll sequences back, so the cases
// that insert pictures compare type and order, not the new ids.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamnKortarkivDb,
    ::testing::Values(
        RoutineCase{"write_access_of_own_held_approved_unknown", "select 1",
                    "select string_agg(stadnamn_rediger.har_skrivetilgang(k)::text, ' ' order by n) "
                    "from unnest(array[1, 5, 6, 999999]) with ordinality k(k, n)",
                    "1 0 0 0"},
        RoutineCase{"split_headword", "select 1",
                    "select stadnamn_formater.splitta_oppslag(1) || ' / ' || stadnamn_formater.splitta_oppslag(5)",
                    "Kvite|nut|en / myr|ane"},
        RoutineCase{"status_with_note_kept_as_typed",
                    "select stadnamn_rediger.sett_status(1, 'Til kontroll', 'Kari''s merknad')",
                    "select status || '/' || brukarnamn || '/' || merknad || '/' || (dato is not null) "
                    "from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = 1",
                    "Til kontroll/DEMO/Kari's merknad/true"},
        RoutineCase{"empty_note_is_null", "select stadnamn_rediger.sett_status(1, 'Til kontroll', '')",
                    "select coalesce(merknad, '<null>') from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = 1",
                    "<null>"},
        // Two changes within one second: the second is the current one and the history's first.
        RoutineCase{"order_within_a_second",
                    "select stadnamn_rediger.sett_status(1, 'Til kontroll', ''), stadnamn_rediger.sett_status(1, 'Uleseleg', '')",
                    "select (select status from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = 1) || '/' || "
                    "(select status from zyl_namn_kortarkiv.v_status_historie where stadnamn_id = 1 "
                    "order by dato desc, status_id desc limit 1) || '/' || "
                    "(select status from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = 1)",
                    "Uleseleg/Uleseleg/Uleseleg"},
        RoutineCase{"card_held_by_kari", "select stadnamn_rediger.sett_status(5, 'Registrert', '')", "select 1",
                    "Kort 5 er reservert av KARI"},
        RoutineCase{"unknown_status", "select stadnamn_rediger.sett_status(1, 'Tull', '')", "select 1",
                    "Ukjend status: «Tull»"},
        RoutineCase{"no_status", "select stadnamn_rediger.sett_status(1, '', '')", "select 1", "Ukjend status: «»"},
        RoutineCase{"status_of_the_system", "select stadnamn_rediger.sett_status(1, 'Skanna', '')", "select 1",
                    "Statusen «Skanna» blir sett av systemet"},
        RoutineCase{"approved_card_reopened_only_to_control", "select stadnamn_rediger.sett_status(6, 'Registrert', '')",
                    "select 1", "Ulovleg statusovergang frå Godkjend til Registrert"},
        RoutineCase{"unknown_card", "select stadnamn_rediger.sett_status(999999, 'Registrert', '')", "select 1",
                    "Ukjend kort: 999999"},
        RoutineCase{"reserving_takes_scanned_unheld_cards_lowest_first",
                    "select stadnamn_rediger.reserver_for_registrering(1)",
                    "select string_agg(stadnamn_id || ':' || status || ':' || coalesce(reservert_av, '-'), ' ' order by stadnamn_id) "
                    "from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id in (3, 4)",
                    "3:Reservert:DEMO 4:Skanna:-"},
        RoutineCase{"reservation_note",
                    "select stadnamn_rediger.reserver_for_registrering(200)",
                    "select string_agg(brukarnamn || ':' || merknad, ' ') from zyl_namn_kortarkiv.v_status_gjeldande "
                    "where stadnamn_id in (3, 4)",
                    "DEMO:Reservert for registrering DEMO:Reservert for registrering"},
        RoutineCase{"new_card_is_scanned_with_its_localisation",
                    "create temp table nytt on commit drop as "
                    "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Bergen', 'Hordaland', 'Kvam', 'Skanna') id",
                    "select s.status || '/' || s.arkivnamn || '/' || l.fylke || '/' || l.herred from nytt n "
                    "join zyl_namn_kortarkiv.v_stadnamn s on s.stadnamn_id = n.id "
                    "join zyl_namn_kortarkiv.v_lokalisering l on l.stadnamn_id = n.id",
                    "Skanna/Namnearkivet i Bergen/Hordaland/Kvam"},
        RoutineCase{"new_card_without_place_has_no_localisation",
                    "create temp table nytt on commit drop as "
                    "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', null, null) id",
                    "select count(l.*) || '/' || min(s.status) from nytt n join zyl_namn_kortarkiv.v_stadnamn s "
                    "on s.stadnamn_id = n.id left join zyl_namn_kortarkiv.v_lokalisering l on l.stadnamn_id = n.id",
                    "0/Skanna"},
        RoutineCase{"new_card_unknown_archive", "select stadnamn_rediger.nytt_stadnamn('Ukjent', '', '', 'Skanna')",
                    "select 1", "Ukjend arkiv: «Ukjent»"},
        RoutineCase{"new_card_unknown_county", "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', 'Nordland', '', 'Skanna')",
                    "select 1", "Ukjend fylke: «Nordland»"},
        RoutineCase{"new_card_unknown_district", "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', 'Bø', 'Skanna')",
                    "select 1", "Ukjend herad: «Bø»"},
        RoutineCase{"new_card_unknown_status", "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Tull')",
                    "select 1", "Ukjend status: «Tull»"},
        // The write guard: a part of a card another user holds, of an approved card, or
        // moved onto such a card.
        RoutineCase{"headword_of_a_held_card", "update zyl_namn_kortarkiv.v_oppslag set oppslagsform = 'x' where oppslag_id = 3",
                    "select 1", "Du har ikkje skrivetilgang på kort 5"},
        RoutineCase{"localisation_part_of_an_approved_card",
                    "insert into zyl_namn_kortarkiv.v_lokalisering_loktyper (lokalisering_id, loktypekode) values (3, 'VATN')",
                    "select 1", "Du har ikkje skrivetilgang på kort 6"},
        RoutineCase{"headword_moved_onto_a_held_card", "update zyl_namn_kortarkiv.v_oppslag set stadnamn_id = 5 where oppslag_id = 1",
                    "select 1", "Du har ikkje skrivetilgang på kort 5"},
        RoutineCase{"holding_of_an_own_card",
                    "update zyl_namn_kortarkiv.v_bruk set bruknamn = 'Bakke midtre' where bruk_id = 1",
                    "select bruknamn from zyl_namn_kortarkiv.v_bruk where bruk_id = 1", "Bakke midtre"},
        RoutineCase{"deleting_a_held_card", "delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = 5", "select 1",
                    "Du har ikkje skrivetilgang på kort 5"},
        RoutineCase{"deleting_an_own_card_takes_its_parts",
                    "delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = 1",
                    "select (select count(*) from zyl_namn_kortarkiv.v_oppslag where stadnamn_id = 1) + "
                    "(select count(*) from zyl_namn_kortarkiv.v_bruk where bruk_id in (1, 2)) + "
                    "(select count(*) from zyl_namn_kortarkiv.v_status_historie where stadnamn_id = 1)",
                    "0"},
        RoutineCase{"the_holder_is_not_written_by_users",
                    "update zyl_namn_kortarkiv.v_stadnamn set reservert_av = null where stadnamn_id = 1", "select 1",
                    "permission denied for view v_stadnamn"},
        RoutineCase{"a_locality_type_twice",
                    "insert into zyl_namn_kortarkiv.v_lokalisering_loktyper (lokalisering_id, loktypekode) values (1, 'FJELL')",
                    "select 1", "duplicate key value violates unique constraint \"lokalisering_loktype_pkey\""},
        // New pictures: in order after the card's others, the first the standard one.
        RoutineCase{"pictures_registered_in_order",
                    "insert into zyl_namn_kortarkiv.v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
                    "values (nextval('zyl_namn_kortarkiv.seq_bilete_id'), 3, 'Faksimile');"
                    "insert into zyl_namn_kortarkiv.v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
                    "values (nextval('zyl_namn_kortarkiv.seq_bilete_id'), 3, 'Bakside');",
                    "select string_agg(biletetype || ':' || rekkefolge || ':' || standard, ' ' order by rekkefolge) "
                    "from zyl_namn_kortarkiv.v_bilete_registrer where stadnamn_id = 3",
                    "Faksimile:0:1 Bakside:1:0"},
        RoutineCase{"turning_a_picture",
                    "update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 270 where bilete_id = 4",
                    "select roter_grader from zyl_namn_kortarkiv.v_bilete where bilete_id = 4", "270"},
        // A picture's turning: locked through its routine, never written through the picture view.
        RoutineCase{"locking_a_picture_gives_its_stored_angle", "select 1", "select stadnamn_rediger.laas_bilete(4)", "90"},
        RoutineCase{"locking_an_unknown_picture", "select stadnamn_rediger.laas_bilete(999999)", "select 1",
                    "Ukjend bilete: 999999"},
        RoutineCase{"the_picture_view_is_not_written",
                    "update zyl_namn_kortarkiv.v_bilete set roter_grader = 180 where bilete_id = 4", "select 1",
                    "cannot update view \"v_bilete\""},
        RoutineCase{"picture_without_file_has_no_format", "select 1",
                    "select string_agg(bilete_id || ':' || coalesce(format, '-'), ' ' order by bilete_id) "
                    "from zyl_namn_kortarkiv.v_bilete where bilete_id = 3",
                    "3:-"},
        RoutineCase{"statuses_in_order", "select 1",
                    "select string_agg(status || '=' || coalesce(hurtigtast, ''), ', ' order by rekkefolge) "
                    "from zyl_namn_kortarkiv.v_status",
                    "Skanna=, Reservert=, Registrert=Ctrl+1, Til kontroll=Ctrl+2, Kontrollert=Ctrl+3, Uleseleg=, "
                    "Godkjend=Ctrl+Shift+G"}),
    [](const auto& info) { return std::string(info.param.name); });

// The workflow as a registrant (zyltest) and as one of the responsible (demo) meet it:
// each row a chain of steps on one demo card, every step in order until the first refusal,
// in a transaction rolled back. The card's current status, or the refusal's state and text.
struct WorkflowCase {
    const char* name;
    const char* login;
    int card;
    // Card 6 starts approved, so "Kontrollert", "Til kontroll", "Registrert" walks it back one
    // status at a time, each step starting from the uncommitted result of the one before.
    std::vector<const char*> steps;
    // Either a bare status such as "Godkjend", or the SQLSTATE, a space and the first line of the
    // message. The state tells the two kinds of refusal apart: 42501 when the role may not take
    // the step, 22023 when the order of statuses does not allow it.
    const char* expected;
};

void PrintTo(const WorkflowCase& c, std::ostream* os) { *os << c.name; }

class NamnKortarkivWorkflow : public ::testing::TestWithParam<WorkflowCase> {};

// Sets the steps one by one and then reads the card's current status; a refused step skips both
// the remaining steps and that query. Card 2 with "Kontrollert" and "Godkjend" as demo answers
// "Godkjend", while "Godkjend" alone on card 1 as zyltest answers with state 22023 and the refused
// transition.
TEST_P(NamnKortarkivWorkflow, StepsFollowTheOrderAndTheResponsibleRole) {
    const WorkflowCase& c = GetParam();
    const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QString::fromUtf8(c.login));
    QString answer;
    try {
        for (const char* step : c.steps)
            session->execute(QStringLiteral("select stadnamn_rediger.sett_status($1, $2, '')"),
                             {platform::BoundValue(c.card), platform::BoundValue(QString::fromUtf8(step))});
        // Has to read through the same session, since the steps are not committed and another
        // session would still see the old status.
        answer = session->execute(QStringLiteral("select status from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = $1"),
                                  {platform::BoundValue(c.card)}).text(0, 0);
    } catch (const platform::DatabaseError& e) {
        answer = e.sqlState() + u' ' + e.message().section(u'\n', 0, 0);
    }
    // Stands after the try block so that both outcomes reach it: passed steps are undone and an
    // aborted transaction is ended, leaving the demo card as it was for the next row.
    session->rollback();
    EXPECT_EQ(answer, QString::fromUtf8(c.expected));
}

// Card 3 is scanned, 1 registered, 2 in control, 7 controlled and 6 approved.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamnKortarkivWorkflow,
    ::testing::Values(
        WorkflowCase{"registrant_registers_and_sends_to_control", "zyltest", 3, {"Registrert", "Til kontroll"}, "Til kontroll"},
        WorkflowCase{"registrant_finds_a_card_unreadable", "zyltest", 1, {"Uleseleg"}, "Uleseleg"},
        WorkflowCase{"registrant_does_not_approve_in_one_step", "zyltest", 1, {"Godkjend"},
                     "22023 Ulovleg statusovergang frå Registrert til Godkjend"},
        WorkflowCase{"registrant_does_not_control", "zyltest", 2, {"Kontrollert"},
                     "42501 Berre dei ansvarlege for namnekorta kan setje status «Kontrollert»"},
        WorkflowCase{"registrant_does_not_approve", "zyltest", 7, {"Godkjend"},
                     "42501 Berre dei ansvarlege for namnekorta kan setje status «Godkjend»"},
        WorkflowCase{"registrant_does_not_move_a_controlled_card_back", "zyltest", 7, {"Til kontroll"},
                     "42501 Berre dei ansvarlege for namnekorta kan setje status «Til kontroll»"},
        WorkflowCase{"registrant_does_not_reopen", "zyltest", 6, {"Kontrollert"},
                     "42501 Kort 6 er godkjend og kan berre opnast att av dei ansvarlege for namnekorta"},
        WorkflowCase{"responsible_controls_and_approves", "demo", 2, {"Kontrollert", "Godkjend"}, "Godkjend"},
        WorkflowCase{"responsible_reopens_to_control", "demo", 6, {"Kontrollert", "Til kontroll", "Registrert"}, "Registrert"},
        WorkflowCase{"responsible_skips_no_step", "demo", 1, {"Kontrollert"},
                     "22023 Ulovleg statusovergang frå Registrert til Kontrollert"},
        WorkflowCase{"the_same_status_again_is_no_step", "demo", 2, {"Til kontroll"},
                     "22023 Ulovleg statusovergang frå Til kontroll til Til kontroll"}),
    [](const auto& info) { return std::string(info.param.name); });

// A new card starts scanned or where a registrant may take a scanned card, never further.
TEST(NamnKortarkivNewCard, StartsNoFurtherThanARegistrantTakesAScannedCard) {
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    const auto [state, message] = testsupport::failure(
        *demo, QStringLiteral("select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Godkjend')"));
    EXPECT_EQ(state, QStringLiteral("22023"));
    // The wanted status is treated as a step from "Skanna": "Godkjend" is a known status but too
    // far along, so it gets the transition message, where the unknown "Tull" in the cases above
    // gets "Ukjend status".
    EXPECT_EQ(message.section(u'\n', 0, 0), QStringLiteral("Ulovleg statusovergang frå Skanna til Godkjend"));
    demo->rollback();
}

// A picture's file linked to its row in the picture view, which has no index to find the
// key by; deleting the picture takes the link along.
TEST_F(NamnKortarkivDb, APictureFileIsLinkedThroughTheViewsKeyAndGoesWithThePicture) {
    // The third argument, true, limits the setting to this transaction, so the rollback in
    // TearDown takes it away. The statements below depend on it, as they name the views and the
    // sequence without their schema.
    demo->execute(QStringLiteral("select set_config('search_path', 'zyl_namn_kortarkiv', true)"));
    const QString picture = text(QStringLiteral(
        "insert into v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
        "values (nextval('seq_bilete_id'), 1, 'Faksimile') returning bilete_id"));
    // The order of the steps matters: an empty media file gets an id, the bytes are stored under a
    // name, the name is connected to the id, and loadimage links the id to the picture's row.
    // Connecting needs both the id and the name, so it cannot come earlier.
    const QString file = text(QStringLiteral("select media_file_utilities.new_empty_external_mediafile()"));
    demo->execute(QStringLiteral("select media_file_utilities.write_to_file('\\x4949'::bytea, 'namnkort-test')"));
    demo->execute(QStringLiteral("call media_file_utilities.connect_media_fil_to_filename(%1, 'namnkort-test')").arg(file));
    // The link is made with 1701 and the new picture's id; the last query of the test looks it up
    // by the same pair, so the two have to be kept alike.
    EXPECT_EQ(text(QStringLiteral("select media_file_utilities.loadimage(%1, 'ZYL_NAMN_KORTARKIV', %2, 1701, 'prosess', '')")
                       .arg(file, picture)),
              QStringLiteral("1"));
    // Shows that the view reaches both the file's id and its content through the link: with file
    // id 12 the text would be "12:4949", the hex form of the two bytes written above.
    EXPECT_EQ(text(QStringLiteral("select media_objekt_id || ':' || encode(data, 'hex') from v_bilete where bilete_id = %1")
                       .arg(picture)),
              file + QStringLiteral(":4949"));
    // Deletes the whole card, not the picture alone: the new picture belongs to card 1, so the
    // delete has to pass from card to picture and from picture to link.
    demo->execute(QStringLiteral("delete from v_stadnamn where stadnamn_id = 1"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from zyl_felles.media_fil_kopling where tabell_id = 1701 and rad_id = %1")
                       .arg(picture)),
              QStringLiteral("0"));
}

// A card zyltest reserved: demo may neither write it, lock its picture nor set its status. Demo holds the
// locks of every other card meanwhile, so the reservation can take only this one.
TEST_F(NamnKortarkivDb, ACardZyltestReservedIsReadOnlyForDemo) {
    // This test needs real commits, because the two sessions see each other's work only after one.
    // It therefore creates a card of its own and removes it again, instead of changing a demo
    // card.
    const std::unique_ptr<platform::Session> zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString card = zyltest->execute(QStringLiteral(
        "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Skanna')")).text(0, 0);
    const QString picture = zyltest->execute(QStringLiteral(
        "insert into zyl_namn_kortarkiv.v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
        "values (nextval('zyl_namn_kortarkiv.seq_bilete_id'), %1, 'Faksimile') returning bilete_id").arg(card)).text(0, 0);
    // Makes the card and its picture visible to demo. A failure before this leaves no card behind;
    // from here on Cleanup has to remove it.
    zyltest->commit();
    // Removes the committed card on leaving the test, also when a statement below throws. It is
    // declared after zyltest and so destroyed before it, while the session it points to still
    // exists.
    struct Cleanup {
        platform::Session* session;
        QString card;
        ~Cleanup() {
            // Ends a transaction the test may have left aborted, in which PostgreSQL would refuse
            // the delete. The delete runs as zyltest because the holder may write the card, while
            // demo would be refused.
            session->rollback();
            session->execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = %1").arg(card));
            session->commit();
        }
    } cleanup{zyltest.get(), card};
    // Scanned cards are taken lowest id first, so without these locks an older card such as 3
    // would be reserved instead of the new one. The locks last until demo's rollback below, which
    // therefore has to come after the reservation.
    demo->execute(QStringLiteral("select 1 from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id <> %1 for update").arg(card));
    EXPECT_EQ(zyltest->execute(QStringLiteral("select stadnamn_rediger.reserver_for_registrering(1)")).text(0, 0),
              QStringLiteral("1"));
    // Without this commit demo would still see the card as unheld, and the checks below would not
    // meet a reservation.
    zyltest->commit();
    demo->rollback();
    EXPECT_EQ(text(QStringLiteral("select reservert_av from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = %1").arg(card)),
              QStringLiteral("ZYLTEST"));
    EXPECT_EQ(text(QStringLiteral("select stadnamn_rediger.har_skrivetilgang(%1)").arg(card)), QStringLiteral("0"));
    EXPECT_EQ(zyltest->execute(QStringLiteral("select stadnamn_rediger.har_skrivetilgang(%1)").arg(card)).text(0, 0),
              QStringLiteral("1"));
    // Runs a statement expected to fail and gives the first line of its message. A statement that
    // passes gives a fixed marker instead, which matches none of the expected texts and so fails
    // the check.
    const auto refusal = [&](const QString& sql) {
        try {
            demo->execute(sql);
        } catch (const platform::DatabaseError& e) {
            // PostgreSQL refuses further statements in a transaction after an error, so without
            // this rollback the next call would report the aborted transaction instead of its own
            // refusal.
            demo->rollback();
            return e.message().section(u'\n', 0, 0);
        }
        return QStringLiteral("<done>");
    };
    // Setting a status names the holder in its refusal, whereas the lock and the update below meet
    // the general text in noAccess.
    EXPECT_EQ(refusal(QStringLiteral("select stadnamn_rediger.sett_status(%1, 'Registrert', '')").arg(card)),
              QStringLiteral("Kort %1 er reservert av ZYLTEST").arg(card));
    const QString noAccess = QStringLiteral("Du har ikkje skrivetilgang på kort %1").arg(card);
    EXPECT_EQ(refusal(QStringLiteral("select stadnamn_rediger.laas_bilete(%1)").arg(picture)), noAccess);
    EXPECT_EQ(refusal(QStringLiteral("update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 180 "
                                     "where bilete_id = %1").arg(picture)),
              noAccess);
    // The counterpart: the holder gets the lock and the stored angle, 0 for this new picture.
    // Cleanup's rollback releases the lock.
    EXPECT_EQ(zyltest->execute(QStringLiteral("select stadnamn_rediger.laas_bilete(%1)").arg(picture)).text(0, 0),
              QStringLiteral("0"));
}

// Two users turning one picture: the first holds its row until it saves or undoes, the
// second is refused at once instead of waiting or writing over it, then reads the angle
// the first saved.
TEST_F(NamnKortarkivDb, APictureBeingTurnedIsRefusedToASecondSession) {
    const std::unique_ptr<platform::Session> zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Both sessions run in this one thread, so a statement of zyltest left waiting for demo's lock
    // would hang the test: demo could not go on to release it. PostgreSQL ends a wait cut off by
    // lock_timeout with the state 55P03.
    zyltest->execute(QStringLiteral("set lock_timeout = '200ms'"));
    // Answers with the first value, or with the SQLSTATE and first line of the refusal. Both ways
    // end in a rollback, so zyltest keeps no lock that would block demo's later update.
    const auto zyltestAnswer = [&](const QString& sql) {
        try {
            const QString answer = zyltest->execute(sql).text(0, 0);
            zyltest->rollback();
            return answer;
        } catch (const platform::DatabaseError& e) {
            zyltest->rollback();
            return e.sqlState() + QStringLiteral(" ") + e.message().section(u'\n', 0, 0);
        }
    };
    // Takes the lock for demo and leaves the transaction open, so the two attempts of zyltest that
    // follow must come before demo's rollback.
    EXPECT_EQ(text(QStringLiteral("select stadnamn_rediger.laas_bilete(4)")), QStringLiteral("90"));
    EXPECT_EQ(zyltestAnswer(QStringLiteral("select stadnamn_rediger.laas_bilete(4)")),
              QStringLiteral("55P03 Biletet 4 på kort 2 er i bruk hos ein annan brukar"));
    // Tries the write without asking for the lock first. "returning 1" gives the update a row to
    // read, so a write that is let through would answer "1" and fail the check.
    EXPECT_TRUE(zyltestAnswer(QStringLiteral("update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 0 "
                                             "where bilete_id = 4 returning 1"))
                    .startsWith(QStringLiteral("55P03 ")));
    demo->execute(QStringLiteral("update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 270 where bilete_id = 4"));
    demo->rollback();
    // The row is free again and its angle is still 90, as the 270 was rolled back together with
    // the lock. A leftover lock would give the 55P03 text, and a kept change "270".
    EXPECT_EQ(zyltestAnswer(QStringLiteral("select stadnamn_rediger.laas_bilete(4)")), QStringLiteral("90"));
}

} // namespace
