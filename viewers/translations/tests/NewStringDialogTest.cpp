// The dialog "Ny string" on the main session of a started data module, whose transaction
// the test rolls back: its boxes, a string made, and a failed call that keeps the dialog
// open with the input.
#include "viewers/translations/ZYLF_NewStringDialog.h"

#include "platform/DatabaseError.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test starts its own data module and works in that module's transaction, which is rolled
// back at the end, so strings made here do not reach the next test.
class NewStringDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("demo")), TZYLFdmMain::TInitializeResult::Continue);
        services = ZYLFdmMain->GetDBServices();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and then services is still null.
        if (services)
            services->Rollback();
        // The reference is released before the data module it came from is deleted. The exchange
        // also clears the global pointer, so the next SetUp does not find a deleted module.
        services.reset();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    // Joins all translations of a string in language order, such as "ENG:&File,NOR:&Fil". For an
    // unknown id string_agg gives null, and the empty default is returned.
    QString translations(const QString& id) {
        return services->SelectString(QStringLiteral("select string_agg(lang_code || ':' || string, ',' order by lang_code) "
                                                     "from zyl_translation.v_zyl_trans_translations where id = '%1'")
                                          .arg(id),
                                      QString());
    }
    // Leaves the language box alone, so a test that does not set it sends the preset NOR.
    static void fill(TfrmNewStringDialog& dialog, const QString& id, const QString& category, const QString& text) {
        dialog.StringID->setText(id);
        dialog.cboKategori->setEditText(category);
        dialog.memoText->setPlainText(text);
    }
    zyl::Ref<IZylDBServices> services;
};

TEST_F(NewStringDialog, OffersTheCategoriesAndLanguagesWithNorwegianFirst) {
    TfrmNewStringDialog dialog(services);
    EXPECT_EQ(dialog.cboSprak->currentText(), QStringLiteral("NOR"));
    QStringList languages, categories;
    for (int i = 0; i < dialog.cboSprak->count(); ++i)
        languages << dialog.cboSprak->itemText(i);
    for (int i = 0; i < dialog.cboKategori->count(); ++i)
        categories << dialog.cboKategori->itemText(i);
    EXPECT_EQ(languages, (QStringList{"ENG", "NOR", "SWE"}));
    EXPECT_EQ(categories, (QStringList{"Feilmelding", "Knapp", "Meny", QStringLiteral("Språk")}));
    // Both take free text.
    dialog.cboKategori->setEditText(QStringLiteral("Verktøy"));
    EXPECT_EQ(dialog.cboKategori->currentText(), QStringLiteral("Verktøy"));
}

TEST_F(NewStringDialog, OkMakesTheStringWithItsFirstTranslationAndGivesItsId) {
    bool shown = false;
    // Must be set up before ShowNewStringDialog, which blocks in exec until the click in this
    // handler closes the dialog.
    testsupport::inNextModal(
        [](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmNewStringDialog*>(modal);
            ASSERT_TRUE(dialog);
            // The ampersand, both kinds of quote and the backslash would show any escaping or
            // splicing of the text into the SQL.
            fill(*dialog, QStringLiteral("MENY_HJELP"), QStringLiteral("Meny"), QStringLiteral("&Hjelp 'it' \"\\"));
            dialog->OkButton->click();
        },
        10000, &shown);
    EXPECT_EQ(ShowNewStringDialog(services), QStringLiteral("MENY_HJELP"));
    EXPECT_TRUE(shown);
    // The text reaches the server as typed.
    EXPECT_EQ(translations(QStringLiteral("MENY_HJELP")), QStringLiteral("NOR:&Hjelp 'it' \"\\"));
}

TEST_F(NewStringDialog, AFailedCallKeepsTheDialogOpenWithTheInput) {
    const struct {
        const char* id;
        // Three inputs the server refuses: an id that already exists, an empty id and an unknown
        // language code.
        const char* language;
    } cases[] = {{"MENY_FIL", "NOR"}, {"", "NOR"}, {"MENY_NY", "XXX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TfrmNewStringDialog dialog(services);
        dialog.show();
        fill(dialog, QString::fromLatin1(c.id), QStringLiteral("Meny"), QStringLiteral("Tekst"));
        dialog.cboSprak->setEditText(QString::fromLatin1(c.language));
        // The click calls AddString directly, so its exception comes out of click itself.
        EXPECT_THROW(dialog.OkButton->click(), platform::DatabaseError);
        EXPECT_TRUE(dialog.isVisible());
        // Zero is also the value of Rejected, so it proves only that accept was not reached. The
        // visibility check shows that the dialog was not closed.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dialog.StringID->text(), QString::fromLatin1(c.id));
        EXPECT_EQ(dialog.memoText->toPlainText(), QStringLiteral("Tekst"));
    }
    // The existing string still has its two translations, so the attempt to add it again did not
    // overwrite the Norwegian text with "Tekst".
    EXPECT_EQ(translations(QStringLiteral("MENY_FIL")), QStringLiteral("ENG:&File,NOR:&Fil"));
}

TEST_F(NewStringDialog, CancelGivesNoString) {
    testsupport::inNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmNewStringDialog*>(modal);
        ASSERT_TRUE(dialog);
        fill(*dialog, QStringLiteral("MENY_AVBROTE"), QStringLiteral("Meny"), QStringLiteral("x"));
        dialog->CancelButton->click();
    });
    EXPECT_EQ(ShowNewStringDialog(services), QString());
    // The fields were filled in before Cancel, so an empty result shows that typing alone sends
    // nothing to the server.
    EXPECT_EQ(translations(QStringLiteral("MENY_AVBROTE")), QString());
}

} // namespace
