// The scheduled reports on the server: the schedule arithmetic, running and copying a run,
// the procedure text that is only looked up, and who sees and writes a report. Each test
// rolls back, but the visibility test, which commits a report of zyltest and deletes it.
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"

#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReportDatabase : public ::testing::Test {
protected:
    void SetUp() override { zyltest = testsupport::connectedSession(QStringLiteral("zyltest")); }
    void TearDown() override {
        // The pointer is still null if connecting failed, and TearDown runs even then.
        if (zyltest)
            zyltest->rollback();
    }
    // Gives the first column of the first row as text, so numbers and booleans are compared as
    // strings throughout. Passing a session lets a test ask as another user.
    static QString text(platform::Session* session, const QString& sql) { return session->execute(sql).text(0, 0); }
    QString text(const QString& sql) { return text(zyltest.get(), sql); }
    // A report of the caller running the tests' procedure, with one run holding the values a=1, a=2, b=x.
    QString makeRun(platform::Session* session) {
        // The report, its procedure and the run are all written in the caller's open transaction.
        // Nothing is committed here: other sessions see the run only after the test commits, and a
        // rollback removes it.
        const QString report = text(session, QStringLiteral("select zylrpt_public.ny_rapport()"));
        session->execute(QStringLiteral("update zylrpt.v_zylrpt_rapport set prosedyre = 'zylrpt_rapportar.zyltest_verdiar' "
                                        "where rapport_id = %1").arg(report));
        // Name a has two values in one input, which the test procedure writes as two lines, a=1
        // and a=2.
        return text(session, QStringLiteral("insert into zylrpt.v_zylrpt_generert (rapport_id, tittel, genereringsdata) "
                                            "values (%1, 'Prøve', '<data formtype=\"html\"><form number=\"0\">"
                                            "<input name=\"a\"><value>1</value><value>2</value></input>"
                                            "<input name=\"b\"><value>x</value></input></form></data>') "
                                            "returning rapport_gen_id").arg(report));
    }
    std::unique_ptr<platform::Session> zyltest;
};

TEST_F(ReportDatabase, TheNextTimeIsTheFirstFittingMomentStrictlyAfter) {
    // The start 2024-01-31 is a Wednesday, so the next Friday is 2 February. Day 31 falls back to
    // 29 February in 2024, the month's last day. The last Sunday of December 2024 is the 29th at
    // 00:00, the start itself, so the answer moves to 28 December 2025.
    const struct {
        const char* name;
        const char* from;
        // The six numbers are put into the SQL as they stand, which lets one string serve as
        // arguments both to neste_dato and to parameter_til_xml. Weekdays run from 1 for Monday to
        // 7 for Sunday. Values the period has no use for are filled in all the same, such as the
        // month in a daily schedule.
        const char* schedule;   // periode, sekund, vekedag, mnd_inndeling, mnd_posisjon, maanad
        const char* next;
    } cases[] = {
        {"daily, before the time", "2024-01-31 06:00", "0, 25200, 1, 0, 1, 1", "2024-01-31 07:00:00"},
        {"daily, after the time", "2024-01-31 08:00", "0, 25200, 1, 0, 1, 1", "2024-02-01 07:00:00"},
        {"daily, at the time", "2024-01-31 07:00", "0, 25200, 1, 0, 1, 1", "2024-02-01 07:00:00"},
        {"weekly on Friday", "2024-01-31 08:00", "1, 25200, 5, 0, 1, 1", "2024-02-02 07:00:00"},
        {"weekly on the day itself, past the time", "2024-02-02 08:00", "1, 25200, 5, 0, 1, 1", "2024-02-09 07:00:00"},
        {"day 31 in February", "2024-02-01 00:00", "2, 0, 1, 0, 31, 1", "2024-02-29 00:00:00"},
        {"the last day", "2023-02-28 12:00", "2, 43200, 1, 0, 32, 1", "2023-03-31 12:00:00"},
        {"the second Tuesday", "2024-03-01 00:00", "2, 3600, 2, 1, 2, 1", "2024-03-12 01:00:00"},
        {"the last Friday", "2024-01-31 08:00", "2, 25200, 5, 1, 5, 1", "2024-02-23 07:00:00"},
        {"yearly, next year", "2024-06-01 00:00", "3, 0, 1, 0, 17, 5", "2025-05-17 00:00:00"},
        {"yearly, this year", "2024-05-16 23:59", "3, 0, 1, 0, 17, 5", "2024-05-17 00:00:00"},
        {"yearly, the last Sunday of December", "2024-12-29 00:00", "3, 0, 7, 1, 5, 12", "2025-12-28 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both strings go into one arg call, which replaces the markers in a single pass and does
        // not look for markers inside inserted text.
        EXPECT_EQ(text(QStringLiteral("select zylrpt_dato.neste_dato('%1', %2)").arg(QString::fromLatin1(c.from),
                                                                                       QString::fromLatin1(c.schedule))),
                  QString::fromLatin1(c.next));
        // The schedule text gives the same.
        EXPECT_EQ(text(QStringLiteral("select zylrpt_dato.neste_dato('%1', zylrpt_dato.parameter_til_xml(%2))")
                           .arg(QString::fromLatin1(c.from), QString::fromLatin1(c.schedule))),
                  QString::fromLatin1(c.next));
    }
}

TEST_F(ReportDatabase, TheScheduleTextHoldsTheSixValues) {
    // The comparison is exact, so a change of element order or white space on the server shows
    // here. The dialog's tests build the same form by hand.
    EXPECT_EQ(text(QStringLiteral("select zylrpt_dato.parameter_til_xml(2, 25200, 5, 1, 5, 1)")),
              QStringLiteral("<nestedato><periode>2</periode><sekund>25200</sekund><vekedag>5</vekedag>"
                             "<mnd_inndeling>1</mnd_inndeling><mnd_posisjon>5</mnd_posisjon><maanad>1</maanad></nestedato>"));
}

TEST_F(ReportDatabase, ABadScheduleRaisesNamingIt) {
    // Each entry is an SQL expression, not a finished text. The last six go one past the upper end
    // of a single value: period 3, second 86399, weekday 7, day 32, week 5 and month 12. Position
    // 6 is refused only because the fifth of these counts by week; as a day number it lies within
    // the range.
    const char* const plans[] = {
        "'ikkje xml'",
        "'<nestedato><periode>0</periode></nestedato>'",
        ("'<nestedato><periode>x</periode><sekund>0</sekund><vekedag>1</vekedag><mnd_inndeling>0</mnd_inndeling>"
         "<mnd_posisjon>1</mnd_posisjon><maanad>1</maanad></nestedato>'"),
        "zylrpt_dato.parameter_til_xml(4, 0, 1, 0, 1, 1)",
        "zylrpt_dato.parameter_til_xml(0, 86400, 1, 0, 1, 1)",
        "zylrpt_dato.parameter_til_xml(1, 0, 8, 0, 1, 1)",
        "zylrpt_dato.parameter_til_xml(2, 0, 1, 0, 33, 1)",
        "zylrpt_dato.parameter_til_xml(2, 0, 1, 1, 6, 1)",
        "zylrpt_dato.parameter_til_xml(3, 0, 1, 0, 1, 13)",
    };
    for (const char* plan : plans) {
        SCOPED_TRACE(plan);
        // Selecting the plan alone succeeds even for values out of range: parameter_til_xml writes
        // what it is given, and it is neste_dato that checks. The text fetched here is what the
        // message has to quote.
        const QString shown = text(QStringLiteral("select %1").arg(QString::fromUtf8(plan)));
        // The loop goes on in the same session after each expected error, so it relies on the
        // helper leaving the session usable; an error otherwise blocks a PostgreSQL transaction
        // until it is rolled back.
        const auto [state, message] =
            testsupport::failure(*zyltest, QStringLiteral("select zylrpt_dato.neste_dato('2024-01-01', %1)").arg(QString::fromUtf8(plan)));
        EXPECT_EQ(message, QStringLiteral("Ugyldig tidsplan: ") + shown);
    }
}

TEST_F(ReportDatabase, RunningWritesTheDocumentsLogAndTimesAndCommitsNothing) {
    // The run stays uncommitted for the whole test, which the check from a second connection at
    // the end depends on.
    const QString run = makeRun(zyltest.get());
    // A second run replaces the documents of the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        zyltest->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(run));
        // The documents are stored as bytes, so convert_from turns them into text. Ordering by
        // lopenummer makes the row positions below dependable.
        const platform::PgResult documents = zyltest->execute(
            QStringLiteral("select lopenummer, mimetype, convert_from(dokument, 'UTF8') from zylrpt.v_zylrpt_dokument "
                           "where rapport_gen_id = %1 order by lopenummer").arg(run));
        // Fatal on purpose, since the lines below read both rows. On the second pass a count of 4
        // would mean the first run's documents had been kept.
        ASSERT_EQ(documents.rowCount(), 2);
        EXPECT_EQ(documents.text(0, 0), QStringLiteral("1"));
        EXPECT_EQ(documents.text(0, 1), QStringLiteral("text/plain"));
        EXPECT_EQ(documents.text(0, 2), QStringLiteral("a=1\na=2\nb=x"));
        EXPECT_EQ(documents.text(1, 1), QStringLiteral("application/xml"));
    }
    // A missing start or end would make the comparison null instead of true, so this also shows
    // that both times were written.
    EXPECT_EQ(text(QStringLiteral("select (generering_start <= generering_slutt)::text from zylrpt.v_zylrpt_generert "
                                  "where rapport_gen_id = %1").arg(run)),
              QStringLiteral("true"));
    const QString log = text(QStringLiteral("select logg from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(run));
    // The log grows where the documents are replaced: after two passes each line is there twice.
    // The name is the user who ran the report.
    EXPECT_EQ(log.count(QStringLiteral(" Start zylrpt_rapportar.zyltest_verdiar, køyrd av ZYLTEST\n")), 2);
    EXPECT_EQ(log.count(QStringLiteral(" Ferdig\n")), 2);
    // A second connection of the same user has the same access, so a count of 0 can only mean that
    // the run is not committed. It would be 1 if kjor_rapport committed on its own.
    auto other = testsupport::connectedSession(QStringLiteral("zyltest"));
    EXPECT_EQ(text(other.get(), QStringLiteral("select count(*) from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(run)),
              QStringLiteral("0"));
}

TEST_F(ReportDatabase, AProcedureTextIsOnlyLookedUpInTheReportSchema) {
    const QString run = makeRun(zyltest.get());
    // Some of these name functions that do exist, such as pg_catalog.pg_sleep and
    // zylrpt_public.kjor_rapport, but outside the report schema. Another starts with the valid
    // procedure name and goes on with more SQL; the whole text must be a name, so it is refused
    // too.
    const char* const procedures[] = {
        "x; drop table y", "(ingen)", "zylrpt_rapportar.finst_ikkje", "pg_catalog.pg_sleep", "zylrpt_public.kjor_rapport",
        "zylrpt_rapportar.zyltest_verdiar(1); select 1", "",
    };
    for (const char* procedure : procedures) {
        SCOPED_TRACE(procedure);
        // makeRun returns the run's id only, so the report is found through the run. The texts are
        // put between quotes unescaped, so a new entry in the list must not hold a single quote.
        zyltest->execute(QStringLiteral("update zylrpt.v_zylrpt_rapport set prosedyre = '%1' "
                                        "where rapport_id = (select rapport_id from zylrpt.v_zylrpt_generert "
                                        "where rapport_gen_id = %2)").arg(QString::fromUtf8(procedure), run));
        // The run written by makeRun must survive each expected error although it is uncommitted,
        // or the next update would find no report to change.
        const auto [state, message] = testsupport::failure(*zyltest, QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(run));
        EXPECT_EQ(message, QStringLiteral("Ukjend rapportprosedyre: ") + QString::fromUtf8(procedure));
        // The lookup fails before any document is written, so the refused run leaves none.
        EXPECT_EQ(text(QStringLiteral("select count(*) from zylrpt.v_zylrpt_dokument where rapport_gen_id = %1").arg(run)),
                  QStringLiteral("0"));
    }
}

TEST_F(ReportDatabase, ACopyTakesTheSettingsAndAccessButNoOutput) {
    const QString run = makeRun(zyltest.get());
    // The settings get values of their own before the copy is made, so the comparison below covers
    // a start time, a schedule and both flags that are filled in.
    zyltest->execute(QStringLiteral("update zylrpt.v_zylrpt_generert set autostart = '2030-01-01 07:00', "
                                    "neste_autostart = zylrpt_dato.parameter_til_xml(0, 25200, 1, 0, 1, 1), "
                                    "neste_autostart_aktiv = 1, epostmelding = 1 where rapport_gen_id = %1").arg(run));
    // The access row belongs to the run, not to the report, and has to be copied separately from
    // the run's columns.
    zyltest->execute(QStringLiteral("insert into zylrpt.v_zylrpt_generert_tilgang (rapport_gen_id, tilgang, namn) "
                                    "values (%1, 'Brukar', 'KARI')").arg(run));
    // The original is run first so that it has times, a log and documents, the things the copy
    // must lack.
    zyltest->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(run));
    const QString copy = text(QStringLiteral("select zylrpt_public.kopier_generering(%1)").arg(run));
    EXPECT_NE(copy, run);
    const QString columns = QStringLiteral("rapport_id, tittel, genereringsdata, autostart, neste_autostart, "
                                           "neste_autostart_aktiv, epostmelding");
    // The columns are compared as one row value. Two runs equal in all seven give 1 distinct row;
    // a difference in a single column would give 2. Nulls count as equal here.
    EXPECT_EQ(text(QStringLiteral("select count(distinct (%1)) from zylrpt.v_zylrpt_generert where rapport_gen_id in (%2, %3)")
                       .arg(columns, run, copy)),
              QStringLiteral("1"));
    // Joining with null gives null in SQL, hence the coalesce around each part. The result is the
    // bare owner name only if the start, the end and the log are all without content in the copy.
    EXPECT_EQ(text(QStringLiteral("select coalesce(generering_start::text, '') || coalesce(generering_slutt::text, '') "
                                  "|| coalesce(logg, '') || eigar from zylrpt.v_zylrpt_generert where rapport_gen_id = %1")
                       .arg(copy)),
              QStringLiteral("ZYLTEST"));
    EXPECT_EQ(text(QStringLiteral("select string_agg(tilgang || ' ' || namn, ',') from zylrpt.v_zylrpt_generert_tilgang "
                                  "where rapport_gen_id = %1").arg(copy)),
              QStringLiteral("Brukar KARI"));
    // The original has two documents by now, so this count shows that they were left behind.
    EXPECT_EQ(text(QStringLiteral("select count(*) from zylrpt.v_zylrpt_dokument where rapport_gen_id = %1").arg(copy)),
              QStringLiteral("0"));
}

TEST_F(ReportDatabase, TheDemoRunOfMissingTranslationsIsSharedWithDemoAndRunsAgain) {
    auto demo = testsupport::connectedSession(QStringLiteral("demo"));
    const QString data = text(demo.get(), QStringLiteral("select genereringsdata from zylrpt.v_zylrpt_generert "
                                                         "where rapport_gen_id = 4"));
    // The stored data must equal what the client builds from the same pair, character for
    // character, so demo data written by hand has to follow the builder's form.
    EXPECT_EQ(data, zylrapport::BuildGenerationData(QStringLiteral("html"), {{QStringLiteral("sprak=SWE")}}));
    // Reads the documents of run 4 afresh on each call. It is called before and after the copy is
    // run, to show that the original keeps its page.
    const auto page = [&] {
        return text(demo.get(), QStringLiteral("select string_agg(mimetype || ' ' || convert_from(dokument, 'UTF8'), ',') "
                                               "from zylrpt.v_zylrpt_dokument where rapport_gen_id = 4"));
    };
    const QString loaded = page();
    EXPECT_TRUE(loaded.startsWith(QStringLiteral("text/html <html>"))) << loaded.toStdString();
    // Swedish lacks the menus, not the button that has it.
    EXPECT_TRUE(loaded.contains(QStringLiteral("<td>MENY_FIL</td>")));
    EXPECT_FALSE(loaded.contains(QStringLiteral("KNAPP_LAGRE")));
    // The translation is added in demo's open transaction, so the report run below sees it, while
    // other sessions do not.
    demo->execute(QStringLiteral("select zyl_translation_admin.add_translation('MENY_FIL', 'SWE', '&Arkiv')"));
    // KARI's run: demo runs a copy of it.
    const QString copy = text(demo.get(), QStringLiteral("select zylrpt_public.kopier_generering(4)"));
    demo->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(copy));
    const QString copied = text(demo.get(), QStringLiteral("select string_agg(convert_from(dokument, 'UTF8'), ',') "
                                                           "from zylrpt.v_zylrpt_dokument where rapport_gen_id = %1").arg(copy));
    // The copy is made from run 4 but has its own documents. The menu has its Swedish text by
    // then, so the new page must no longer list MENY_FIL.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("<html>"))) << copied.toStdString();
    EXPECT_FALSE(copied.contains(QStringLiteral("MENY_FIL")));
    // Run 4 still shows the page from before the translation, because running the copy wrote only
    // to the copy.
    EXPECT_EQ(page(), loaded);
    // The fixture rolls back zyltest alone; a session opened in a test has to be rolled back by
    // the test.
    demo->rollback();
}

// The tagger tests commit lemmas meanwhile: the count and the run share one snapshot.
TEST_F(ReportDatabase, TheDemoWordClassCountRunsOnTheLexiconAndItsRunsHoldTheBuiltData) {
    auto demo = testsupport::connectedSession(QStringLiteral("demo"));
    demo->execute(QStringLiteral("set session characteristics as transaction isolation level repeatable read"));
    demo->rollback();
    // Works out the report's text straight from the lexicon. A lemma with several paradigms of one
    // word class is joined several times, and count distinct takes it once. Lemmas marked hidden
    // are left out, while a null mark counts as not hidden. string_agg puts a newline between the
    // lines only, so the last one is added by hand.
    const QString expected = text(
        demo.get(), QStringLiteral("select string_agg(ordklasse || ': ' || n, E'\\n' order by ordklasse) || E'\\n' from "
                                   "(select p.ordklasse, count(distinct l.lemma_id) n from zyl_leks_tagger.v_lemma l "
                                   "join zyl_leks_tagger.v_lemma_paradigme lp on lp.lemma_id = l.lemma_id "
                                   "join zyl_leks_tagger.v_paradigme p on p.paradigme_id = lp.paradigme_id "
                                   "where p.ordklasse in ('subst', 'verb') and coalesce(l.skjult, 'N') <> 'Y' "
                                   "group by p.ordklasse) t"));
    // Uses the same session as the count above, without a rollback between them, so both belong to
    // one transaction.
    demo->execute(QStringLiteral("select zylrpt_public.kjor_rapport(1)"));
    // Sorted by lopenummer, so this fixes the order of the three documents as well as their types.
    EXPECT_EQ(text(demo.get(), QStringLiteral("select string_agg(mimetype, ',' order by lopenummer) from zylrpt.v_zylrpt_dokument "
                                              "where rapport_gen_id = 1")),
              QStringLiteral("text/plain,application/xml,text/html"));
    EXPECT_EQ(text(demo.get(), QStringLiteral("select convert_from(dokument, 'UTF8') from zylrpt.v_zylrpt_dokument "
                                              "where rapport_gen_id = 1 and mimetype = 'text/plain'")),
              expected);
    EXPECT_EQ(text(demo.get(), QStringLiteral("select (generering_slutt is not null)::text from zylrpt.v_zylrpt_generert "
                                              "where rapport_gen_id = 1")),
              QStringLiteral("true"));
    const struct {
        int run;
        // The pairs as the search form gives them, one list for each form. A pair with nothing
        // after the equals sign, such as the one for grunnform, is kept here although the builder
        // leaves it out of the data.
        QList<QStringList> forms;
    } cases[] = {
        {1, {{QStringLiteral("ordklasse=subst"), QStringLiteral("ordklasse=verb"), QStringLiteral("grunnform="),
              QStringLiteral("format=tekst")}}},
        {2, {{QStringLiteral("grunnform="), QStringLiteral("format=pdf")}}},
        {3, {{QStringLiteral("ordklasse=subst"), QStringLiteral("grunnform="), QStringLiteral("format=tekst")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        // Compared as exact text, so the order of the pairs in the table matters.
        EXPECT_EQ(text(demo.get(), QStringLiteral("select genereringsdata from zylrpt.v_zylrpt_generert where rapport_gen_id = %1")
                                       .arg(c.run)),
                  zylrapport::BuildGenerationData(QStringLiteral("html"), c.forms));
    }
    demo->rollback();
}

// Here other users have to see the report, and they see committed rows only. These tests therefore
// commit, and cleaning up takes a delete instead of the plain rollback of the base fixture, whose
// TearDown is replaced and not called.
class ReportVisibility : public ReportDatabase {
protected:
    void TearDown() override {
        if (zyltest) {
            // The rollback comes first, because a test that stopped in a failed transaction would
            // otherwise make the delete fail too.
            zyltest->rollback();
            // Still empty if the test stopped before it had created its report, and then there is
            // nothing to delete.
            if (!report.isEmpty())
                zyltest->execute(QStringLiteral("delete from zylrpt.v_zylrpt_rapport where rapport_id = %1").arg(report));
            zyltest->commit();
        }
    }
    // The id of the committed report. A test has to set it before its first commit, so that
    // TearDown can remove the report even when a later check fails.
    QString report;
};

TEST_F(ReportVisibility, TheOwnerAndThoseTheAccessListNamesSeeAReportAndItsRuns) {
    const QString run = makeRun(zyltest.get());
    report = text(QStringLiteral("select rapport_id from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(run));
    zyltest->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(run));
    zyltest->commit();
    auto demo = testsupport::connectedSession(QStringLiteral("demo"));
    auto guest = testsupport::connectedSession(QStringLiteral("zylgjest"));
    // Names match without regard to case: "Demo" is the user demo, and ZYL_BRUKAR the role
    // zyl_brukar. Both users have that role, only demo has zylr_brimlex, and neither has
    // zyl_forvaltar. A role that does not exist gives access to nobody and raises no error.
    const struct {
        // Null for the case without an access row, where only the owner sees the report.
        const char* kind;
        const char* name;
        bool demoSees;
        bool guestSees;
    } cases[] = {
        {nullptr, nullptr, false, false},
        {"Brukar", "Demo", true, false},
        {"Rolle", "ZYL_BRUKAR", true, true},
        {"Rolle", "zylr_brimlex", true, false},
        {"Rolle", "zyl_forvaltar", false, false},
        {"Rolle", "ingen_slik_rolle", false, false},
    };
    // Asks for the report, the run and its documents in one statement. Seeing all gives "1,1,2"
    // and seeing nothing "0,0,0". A mixture such as "1,0,0" would mean that the views disagree
    // about access, and the check in here fails on it.
    const auto sees = [&](platform::Session* session) {
        const QString seen = text(session, QStringLiteral(
            "select (select count(*) from zylrpt.v_zylrpt_rapport where rapport_id = %1) || ','"
            " || (select count(*) from zylrpt.v_zylrpt_generert where rapport_gen_id = %2) || ','"
            " || (select count(*) from zylrpt.v_zylrpt_dokument where rapport_gen_id = %2)").arg(report, run));
        // Ends the transaction, so the next case reads in a new one and finds the access row
        // committed meanwhile.
        session->rollback();
        if (seen == QStringLiteral("1,1,2"))
            return true;
        EXPECT_EQ(seen, QStringLiteral("0,0,0"));
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no access row");
        // Removes the row of the case before, so each case is judged by one access row at most.
        zyltest->execute(QStringLiteral("delete from zylrpt.v_zylrpt_tilgang where rapport_id = %1").arg(report));
        if (c.kind)
            zyltest->execute(QStringLiteral("insert into zylrpt.v_zylrpt_tilgang (rapport_id, tilgang, namn) values (%1, '%2', '%3')")
                                 .arg(report, QString::fromLatin1(c.kind), QString::fromLatin1(c.name)));
        // The two other sessions see the changed access list only after this commit.
        zyltest->commit();
        EXPECT_EQ(sees(demo.get()), c.demoSees);
        EXPECT_EQ(sees(guest.get()), c.guestSees);
        // Unseen runs are unknown ones.
        if (!c.demoSees) {
            // The same message as for an id that does not exist, so the answer does not tell that
            // the run is there.
            EXPECT_EQ(testsupport::failure(*demo, QStringLiteral("select zylrpt_public.kopier_generering(%1)").arg(run)).second,
                      QStringLiteral("Ukjend rapportgenerering: ") + run);
        }
        demo->rollback();
    }
}

TEST_F(ReportVisibility, OnlyTheOwnerChangesAReportAndOnlyARunsOwnersChangeTheRun) {
    const QString run = makeRun(zyltest.get());
    report = text(QStringLiteral("select rapport_id from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(run));
    // demo is allowed to see the report. Otherwise the updates and deletes below could pass
    // without error by finding no rows, and would say nothing about the right to write.
    zyltest->execute(QStringLiteral("insert into zylrpt.v_zylrpt_tilgang (rapport_id, tilgang, namn) values (%1, 'Brukar', 'DEMO')")
                         .arg(report));
    zyltest->commit();
    auto demo = testsupport::connectedSession(QStringLiteral("demo"));
    // Covers the report, its access list, the run and the run's access list through the views. The
    // last statement goes to the table zylrpt.dokument itself, so a client cannot write documents
    // past the views.
    const QString refused[] = {
        QStringLiteral("update zylrpt.v_zylrpt_rapport set tittel = 'Mi' where rapport_id = %1").arg(report),
        QStringLiteral("delete from zylrpt.v_zylrpt_rapport where rapport_id = %1").arg(report),
        QStringLiteral("insert into zylrpt.v_zylrpt_tilgang (rapport_id, tilgang, namn) values (%1, 'Brukar', 'KARI')").arg(report),
        QStringLiteral("delete from zylrpt.v_zylrpt_tilgang where rapport_id = %1").arg(report),
        QStringLiteral("update zylrpt.v_zylrpt_generert set tittel = 'Mi' where rapport_gen_id = %1").arg(run),
        QStringLiteral("insert into zylrpt.v_zylrpt_generert_tilgang (rapport_gen_id, tilgang, namn) values (%1, 'Brukar', 'DEMO')").arg(run),
        QStringLiteral("insert into zylrpt.dokument (rapport_gen_id, lopenummer, mimetype) values (%1, 9, 'text/plain')").arg(run),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        // 42501 is PostgreSQL's code for insufficient privilege. Checking the code rules out a
        // statement that fails for another reason, such as a misspelt column.
        const QString state = testsupport::failure(*demo, sql).first;
        EXPECT_TRUE(state == QStringLiteral("42501")) << state.toStdString();
    }
    // A run of demo's own, which the server says is demo's whatever the client sends.
    const QString own = text(demo.get(), QStringLiteral("insert into zylrpt.v_zylrpt_generert (rapport_id, tittel, eigar) "
                                                        "values (%1, 'Min', 'ZYLTEST') returning rapport_gen_id").arg(report));
    // The title changes and the owner does not: the update sends X, and the row comes back as DEMO
    // with the new title.
    EXPECT_EQ(text(demo.get(), QStringLiteral("update zylrpt.v_zylrpt_generert set tittel = 'Mi', eigar = 'X' "
                                              "where rapport_gen_id = %1 returning eigar || tittel").arg(own)),
              QStringLiteral("DEMOMi"));
    demo->rollback();
}

// A run is run by its owner or its report's; another who sees it copies it first, and
// the copy's log names the one who ran it. PDF is the dictionary editors' to make.
TEST_F(ReportVisibility, OthersRunACopyAndOnlyTheEditorsRenderPdf) {
    const QString run = makeRun(zyltest.get());
    report = text(QStringLiteral("select rapport_id from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(run));
    // Access is given through a role that both demo and the guest have.
    zyltest->execute(QStringLiteral("insert into zylrpt.v_zylrpt_tilgang (rapport_id, tilgang, namn) values (%1, 'Rolle', 'zyl_brukar')")
                         .arg(report));
    zyltest->commit();
    auto demo = testsupport::connectedSession(QStringLiteral("demo"));
    // demo sees the run through the role, so the refusal concerns running it and not finding it.
    // The message tells the user to make a copy.
    const auto [state, message] = testsupport::failure(*demo, QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(run));
    EXPECT_EQ(state, QStringLiteral("42501"));
    EXPECT_EQ(message, QStringLiteral("Berre eigaren kan køyre rapportgenerering %1; lag ein kopi og køyr han").arg(run));
    EXPECT_EQ(text(demo.get(), QStringLiteral("select count(*) from zylrpt.v_zylrpt_dokument where rapport_gen_id = %1").arg(run)),
              QStringLiteral("0"));
    // The copy belongs to demo, the one who made it, and that is what allows the next line to run
    // it.
    const QString copy = text(demo.get(), QStringLiteral("select zylrpt_public.kopier_generering(%1)").arg(run));
    demo->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(copy));
    EXPECT_TRUE(text(demo.get(), QStringLiteral("select logg from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(copy))
                    .contains(QStringLiteral(" Start zylrpt_rapportar.zyltest_verdiar, køyrd av DEMO\n")));
    // The report's owner runs the copy demo owns.
    demo->commit();
    // Works only after demo's commit, as zyltest could not see the copy before. zyltest does not
    // own this run, but owns the report it belongs to, and that is enough.
    zyltest->execute(QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(copy));
    EXPECT_TRUE(text(QStringLiteral("select logg from zylrpt.v_zylrpt_generert where rapport_gen_id = %1").arg(copy))
                    .contains(QStringLiteral(", køyrd av ZYLTEST\n")));
    // Undoes zyltest's run of the copy. The copy itself was committed by demo and is not affected.
    zyltest->rollback();

    // A guest's own report of the word classes as PDF.
    auto guest = testsupport::connectedSession(QStringLiteral("zylgjest"));
    // The guest owns both the report and the run, so ownership cannot be the reason for the
    // refusal below.
    const QString own = text(guest.get(), QStringLiteral("select zylrpt_public.ny_rapport()"));
    guest->execute(QStringLiteral("update zylrpt.v_zylrpt_rapport set prosedyre = 'zylrpt_rapportar.lemma_per_ordklasse' "
                                  "where rapport_id = %1").arg(own));
    // Writing a run that asks for PDF is allowed; the role is checked when the run is started.
    const QString pdf = text(guest.get(), QStringLiteral("insert into zylrpt.v_zylrpt_generert (rapport_id, tittel, genereringsdata) "
                                                         "values (%1, 'PDF', '<data formtype=\"html\"><form number=\"0\">"
                                                         "<input name=\"format\"><value>pdf</value></input></form></data>') "
                                                         "returning rapport_gen_id").arg(own));
    // The code is the same 42501 as for running another's report, so the message is needed to tell
    // the two refusals apart.
    const auto [pdfState, pdfMessage] = testsupport::failure(*guest, QStringLiteral("select zylrpt_public.kjor_rapport(%1)").arg(pdf));
    EXPECT_EQ(pdfState, QStringLiteral("42501"));
    EXPECT_EQ(pdfMessage, QStringLiteral("Berre redaktørane av ordboka (zylr_brimlex) kan lage PDF på tenaren"));
    guest->rollback();
}

} // namespace
