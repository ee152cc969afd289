// The translatable strings on the server as the program's developers change them through
// zyl_translation_admin, each test in a transaction rolled back; a user who is no
// developer changes nothing.
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works with the package and views in plain SQL, without the C++ client. Changes stay in the
// session's open transaction and can be read back there until TearDown undoes them.
class TranslationDatabase : public ::testing::Test {
protected:
    void SetUp() override { demo = testsupport::connectedSession(QStringLiteral("demo")); }
    void TearDown() override {
        if (demo)
            demo->rollback();
    }
    // Takes the first column of the first row, so the query must return a row. The aggregates used
    // here do so even when nothing matches.
    QString text(const QString& sql) { return demo->execute(sql).text(0, 0); }
    // Gives lang:text:creator in language order, such as NOR:&Fil:DEMO, so that a test also sees
    // who is recorded as the maker. No translations give '', not null.
    QString translations(const char* id) {
        return text(QStringLiteral("select coalesce(string_agg(lang_code || ':' || string || ':' || creator, ',' "
                                   "order by lang_code), '') from zyl_translation.v_zyl_trans_translations where id = '%1'")
                        .arg(QString::fromLatin1(id)));
    }
    std::unique_ptr<platform::Session> demo;
};

TEST_F(TranslationDatabase, TranslationsAreAddedReplacedAndDroppedThroughThePackage) {
    // The starting point, checked first so that a changed demo database fails here and not in the
    // comparison after the calls.
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:&File:DEMO,NOR:&Fil:DEMO"));
    demo->execute(QStringLiteral("select zyl_translation_admin.add_translation(id => 'MENY_FIL', lang_code => 'SWE', "
                                 "string => '&Arkiv')"));
    demo->execute(QStringLiteral("select zyl_translation_admin.replace_translation(id => 'MENY_FIL', lang_code => 'ENG', "
                                 "string => 'F&ile')"));
    demo->execute(QStringLiteral("select zyl_translation_admin.drop_translation(id => 'MENY_FIL', lang_code => 'NOR')"));
    // One result proves all three calls: SWE is there, ENG has its new text and still DEMO as
    // creator, and NOR is gone.
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:F&ile:DEMO,SWE:&Arkiv:DEMO"));
}

TEST_F(TranslationDatabase, BadCallsRaiseAndChangeNothing) {
    // The states are PostgreSQL's: 23505 for a duplicate key, 23503 for a missing referenced row,
    // here the language XXX, 23502 for a missing required value and P0002 for no data found. A
    // message is given where the text is the package's own Norwegian one.
    const struct {
        const char* call;
        const char* state;
        const char* message;   // the start of it; empty: any
    } cases[] = {
        {"add_translation(id => 'MENY_FIL', lang_code => 'NOR', string => 'Fil')", "23505", ""},
        {"add_translation(id => 'MENY_FIL', lang_code => 'XXX', string => 'Fil')", "23503", ""},
        {"replace_translation(id => 'MENY_FIL', lang_code => 'SWE', string => 'Arkiv')", "P0002",
         "Finst inga omsetjing av MENY_FIL til SWE"},
        {"add_string('MENY_FIL', 'Meny', 'NOR', '&Fil')", "23505", ""},
        {"add_string('', 'Meny', 'NOR', 'Tom')", "23502", "Ein string må ha ein ID"},
        {"add_string('MENY_NY', 'Meny', 'XXX', 'Ny')", "23503", ""},
    };
    for (const auto& c : cases) {
        // Puts the call into the output of a failed expectation, since all cases share the same
        // lines.
        SCOPED_TRACE(c.call);
        // The cases share one session, so each failure must leave it usable for the next call;
        // otherwise the later ones would report an aborted transaction instead of their own state.
        const auto [state, message] =
            testsupport::failure(*demo, QStringLiteral("select zyl_translation_admin.") + QString::fromUtf8(c.call));
        EXPECT_EQ(state, QString::fromLatin1(c.state));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
    }
    // Read once after all the calls, in the same transaction, so a change left behind by a refused
    // one would show here.
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:&File:DEMO,NOR:&Fil:DEMO"));
    // The refused add_string calls must leave no string either. MENY_NY is the telling one: its id
    // is new and only its language is bad, so a string stored without its translation would be
    // counted.
    EXPECT_EQ(text(QStringLiteral("select count(*) from zyl_translation.v_zyl_trans_strings where id in ('', 'MENY_NY')")),
              QStringLiteral("0"));
}

TEST_F(TranslationDatabase, ANewStringComesWithItsFirstTranslationAndDroppingTakesBoth) {
    // The arguments are positional: id, category, language and text. The language also becomes the
    // string's default, as the next query shows.
    demo->execute(QStringLiteral("select zyl_translation_admin.add_string('MENY_HJELP', 'Meny', 'NOR', '&Hjelp')"));
    // The columns are joined into one value, NOR, Meny and DEMO. A null in any of them would make
    // the whole result null and fail the comparison.
    EXPECT_EQ(text(QStringLiteral("select default_lang_code || category || creator from zyl_translation.v_zyl_trans_strings "
                                  "where id = 'MENY_HJELP'")),
              QStringLiteral("NORMenyDEMO"));
    EXPECT_EQ(translations("MENY_HJELP"), QStringLiteral("NOR:&Hjelp:DEMO"));
    demo->execute(QStringLiteral("select zyl_translation_admin.drop_string(id => 'MENY_REDIGER')"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from zyl_translation.v_zyl_trans_strings where id = 'MENY_REDIGER'")),
              QStringLiteral("0"));
    EXPECT_EQ(translations("MENY_REDIGER"), QString());
    // Each category comes once, though several strings may share it: the new string in Meny adds
    // no second entry, and dropping MENY_REDIGER does not remove Meny.
    EXPECT_EQ(text(QStringLiteral("select string_agg(category, ',' order by category) "
                                  "from zyl_translation.v_zyl_trans_string_categories")),
              QStringLiteral("Feilmelding,Knapp,Meny,Språk"));
}

TEST_F(TranslationDatabase, OneWhoIsNoDeveloperChangesNothing) {
    // A second connection with its own rights. It needs no rollback of its own, since each
    // statement run on it is expected to fail.
    auto editor = testsupport::connectedSession(QStringLiteral("zyltest_redaktor"));
    // Both ways in are tried: five calls to the package and two direct writes to the views.
    // Closing only one of them would leave the strings open to change.
    const char* const statements[] = {
        "select zyl_translation_admin.add_translation(id => 'MENY_FIL', lang_code => 'SWE', string => 'Arkiv')",
        "select zyl_translation_admin.replace_translation(id => 'MENY_FIL', lang_code => 'NOR', string => 'Fil')",
        "select zyl_translation_admin.drop_translation(id => 'MENY_FIL', lang_code => 'NOR')",
        "select zyl_translation_admin.drop_string(id => 'MENY_FIL')",
        "select zyl_translation_admin.add_string('MENY_NY', 'Meny', 'NOR', 'Ny')",
        "update zyl_translation.v_zyl_trans_strings set category = 'Knapp' where id = 'MENY_FIL'",
        "insert into zyl_translation.v_zyl_trans_translations (id, lang_code, string) values ('MENY_FIL', 'SWE', 'x')",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // 42501 is insufficient privilege. Checking the state matters, as a call could also fail
        // on its data; dropping the existing NOR text, for one, must be stopped by rights alone.
        EXPECT_EQ(testsupport::failure(*editor, QString::fromLatin1(sql)).first, QStringLiteral("42501"));
    }
    // A developer writes a string's fields through the view, never its maker.
    EXPECT_EQ(text(QStringLiteral("update zyl_translation.v_zyl_trans_strings set category = 'Knapp', creator = 'X' "
                                  "where id = 'MENY_FIL' returning category || creator")),
              QStringLiteral("KnappDEMO"));
}

} // namespace
