// "Lokaliser artikkel": the two-digit homograph field, where the focus starts, OK only
// with both fields given, and every way of cancelling.
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogLokaliserArtikkel.h"

#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Gives null when no child has that object name, and the tests use the result unchecked, so the
// names passed in must match those the dialog gives its fields.
QLineEdit* field(TDialogLokaliserArtikkel& dialog, const char* name) { return dialog.findChild<QLineEdit*>(QLatin1String(name)); }

TEST(BrimlexLokaliserArtikkel, TheHomographFieldTakesTwoDigits) {
    TDialogLokaliserArtikkel dialog;
    QLineEdit* homograf = field(dialog, "EditHomografnr");
    // Typing goes key by key: of "123" the third digit is refused, leaving "12" and the number 12,
    // while "a" leaves the field empty, which reads as 0.
    const struct {
        QString typed;
        QString shown;
        int number;
    } cases[] = {{"a", "", 0}, {"123", "12", 12}, {"7", "7", 7}, {"", "", 0}};
    for (const auto& c : cases) {
        // keyClicks inserts at the cursor, so leftovers from the row before would use up the two
        // places.
        homograf->clear();
        homograf->setCursorPosition(0);
        QTest::keyClicks(homograf, c.typed);
        EXPECT_EQ(homograf->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(dialog.GetHomografnr(), c.number) << c.typed.toStdString();
    }
    // Text set from code does not come through the keyboard, and a leading blank must not spoil
    // the number: " 7" still reads as 7.
    const struct {
        QString text;
        int number;
    } set[] = {{"", 0}, {" 7", 7}, {"12", 12}};
    for (const auto& s : set) {
        homograf->setText(s.text);
        EXPECT_EQ(dialog.GetHomografnr(), s.number) << s.text.toStdString();
    }
    // A label without a buddy could not pass its shortcut on to a field.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_TRUE(label->buddy()) << label->text().toStdString();
}

TEST(BrimlexLokaliserArtikkel, PresetWithZeroShowsItAndFocusesTheHeadword) {
    TDialogLokaliserArtikkel dialog;
    // An explicit 0 differs from a number never set. GetHomografnr gives 0 for both, so the text
    // is compared instead. With the number given, focus moves on to the headword.
    dialog.SetHomografnr(0);
    dialog.SetOppslag(QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, testsupport::kPatienceMs));
    EXPECT_EQ(field(dialog, "EditHomografnr")->text(), QStringLiteral("0"));
    EXPECT_TRUE(field(dialog, "EditOppslag")->hasFocus());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lokaliser artikkel"));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // Only one dialog at a time should compete for the active window, since hasFocus depends on
    // it.
    dialog.hide();

    TDialogLokaliserArtikkel empty;
    empty.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty, testsupport::kPatienceMs));
    EXPECT_TRUE(field(empty, "EditHomografnr")->hasFocus());
}

TEST(BrimlexLokaliserArtikkel, OkNeedsBothFieldsAndEveryCancelCloses) {
    TDialogLokaliserArtikkel dialog;
    // Zero counts as a given number, so the headword alone holds OK back.
    dialog.SetHomografnr(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, testsupport::kPatienceMs));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Calling accept directly goes round the disabled button, so the refusal has to come from the
    // dialog itself.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());   // refused while the headword is empty
    QTest::keyClicks(field(dialog, "EditOppslag"), QStringLiteral("lese"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetOppslag(), QStringLiteral("lese"));

    const struct {
        const char* name;
        std::function<void(TDialogLokaliserArtikkel&)> cancel;
    } cancels[] = {
        {"Avbryt", [](TDialogLokaliserArtikkel& d) {
             // The button is found by its caption; if none matched, nothing would be clicked and
             // the visibility check below would fail.
             for (QPushButton* b : d.findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("Avbryt"))
                     b->click();
         }},
        {"Escape", [](TDialogLokaliserArtikkel& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](TDialogLokaliserArtikkel& d) { d.close(); }},
    };
    for (const auto& c : cancels) {
        TDialogLokaliserArtikkel d;   // both fields empty
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, testsupport::kPatienceMs));
        c.cancel(d);
        EXPECT_FALSE(d.isVisible()) << c.name;
        EXPECT_EQ(d.result(), QDialog::Rejected) << c.name;
    }
}

} // namespace
