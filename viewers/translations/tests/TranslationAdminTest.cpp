// The client of zyl_translation_admin on demo's session, rolled back after each test: the
// four calls reach the server with the values as typed, and a refused one raises.
#include "viewers/translations/zyl_oraclepackage_TranslationAdmin.h"

#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Each test works in one open transaction on demo's connection. Nothing here commits, so the
// rollback in TearDown puts the demo strings back for the next test, whichever changes were made.
class TranslationAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        demo = testsupport::connectedSession(QStringLiteral("demo"));
        admin.setSession(demo.get());
    }
    // No session when SetUp failed to connect.
    void TearDown() override {
        if (demo)
            demo->rollback();
    }
    // Gives the translations as lang:text, joined by commas in language order. string_agg over no
    // rows is null, so coalesce turns a string without translations into ''. The id is pasted into
    // the SQL, so pass only plain constants.
    QString translations(const char* id) {
        return demo->execute(QStringLiteral("select coalesce(string_agg(lang_code || ':' || string, ',' order by lang_code), '') "
                                            "from zyl_translation.v_zyl_trans_translations where id = '%1'")
                                 .arg(QString::fromLatin1(id)))
            .text(0, 0);
    }
    // Declared before admin, which is given its raw pointer: members are destroyed in reverse
    // order, so the session outlives the client that uses it.
    std::unique_ptr<platform::Session> demo;
    TZylTranslationAdmin admin;
};

TEST_F(TranslationAdmin, TheCallsChangeTheTranslationsAsGiven) {
    // An ampersand, quotes and a colon followed by the name of a bound variable: pasted into the
    // statement, the quotes would end the literal and :ID could be read as a variable. It has to
    // be stored unchanged.
    const QString typed = QStringLiteral("&Arkiv 'x' :ID");
    admin.AddTranslation(QStringLiteral("MENY_FIL"), QStringLiteral("SWE"), typed);
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:&File,NOR:&Fil,SWE:") + typed);
    admin.ReplaceTranslation(QStringLiteral("MENY_FIL"), QStringLiteral("SWE"), QStringLiteral("A&rkiv"));
    admin.DropTranslation(QStringLiteral("MENY_FIL"), QStringLiteral("NOR"));
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:&File,SWE:A&rkiv"));
    admin.DropString(QStringLiteral("MENY_REDIGER"));
    EXPECT_EQ(translations("MENY_REDIGER"), QString());
    EXPECT_EQ(demo->execute(QStringLiteral("select count(*) from zyl_translation.v_zyl_trans_strings where id = 'MENY_REDIGER'"))
                  .text(0, 0),
              QStringLiteral("0"));
}

TEST_F(TranslationAdmin, ARefusedCallRaisesTheServersError) {
    try {
        admin.AddTranslation(QStringLiteral("MENY_FIL"), QStringLiteral("NOR"), QStringLiteral("Fil"));
        // Without this, a call that raised nothing would pass unnoticed.
        FAIL() << "added";
    } catch (const platform::DatabaseError& e) {
        // 23505 is PostgreSQL's unique violation: MENY_FIL already has a NOR text.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    try {
        // Runs on the same session just after an error. PostgreSQL answers 25P02 to statements in
        // an aborted transaction, so getting the routine's own message shows the session is usable
        // again.
        admin.ReplaceTranslation(QStringLiteral("MENY_FIL"), QStringLiteral("SWE"), QStringLiteral("Arkiv"));
        FAIL() << "replaced";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Finst inga omsetjing av MENY_FIL til SWE"))) << e.message().toStdString();
    }
    EXPECT_EQ(translations("MENY_FIL"), QStringLiteral("ENG:&File,NOR:&Fil"));
}

} // namespace
