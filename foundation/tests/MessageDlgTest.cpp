// Message dialogs with remembered answers: the signature, what is remembered and
// when a remembered message stays silent, clearing, and the dialogs' geometry.
#include "foundation/ZylButtonDialog.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylSettings.h"
#include "foundation/ZylSuppressedMessages.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/DialogAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Answers are indexes into this list. The tests that use it pass 0 as the default and 1 as the
// cancel button.
const QStringList kButtons{"&Slett", "&Avbryt"};
// Holds an unfilled %s, so the tests can tell the raw message in a signature from the formatted
// text that is shown.
const QString kText = "Denne operasjonen vil slette markerte objekter fra listen '%s'";

// The process id is part of the key, so test runs going on at the same time do not disturb each
// other's stored answers.
QString testKey(const char* stem) {
    return QStringLiteral("\\Software\\ZYL\\%1%2").arg(stem).arg(QCoreApplication::applicationPid());
}

// Removing an empty name in QSettings removes everything in the opened group, subgroups included.
void removeKey(const QString& key) {
    ZylOpenSettings(key)->remove(QString());
}

// Opens the settings anew for each reading and takes the direct values only. Subkeys are left out,
// so tests that care about them check childGroups themselves.
QMap<QString, QString> stored(const QString& key) {
    QMap<QString, QString> values;
    const auto settings = ZylOpenSettings(key);
    for (const QString& name : settings->childKeys())
        values[name] = settings->value(name).toString();
    return values;
}

// Answers the next dialog of ours from the event loop: ticks the box when asked,
// then presses the button. Notes whether a dialog came at all.
class NextDialog {
public:
    // The dialog call blocks in its own event loop, so this object must exist before the call. Its
    // timer then looks for the dialog every 5 ms from inside that loop.
    NextDialog(bool tick, QString button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, tick, button] {
            auto* dialog = qobject_cast<ZylButtonDialog*>(QApplication::activeModalWidget());
            // No dialog yet, or a modal window of another kind: the timer goes on looking.
            if (!dialog)
                return;
            // Stopped before the click, so one object answers one dialog and a later one is left
            // alone.
            timer_.stop();
            shown_ = true;
            hadCheckBox_ = dialog->suppressCheckBox() != nullptr;
            if (tick && dialog->suppressCheckBox())
                dialog->suppressCheckBox()->setChecked(true);
            // The caption must match exactly, ampersand included. With no match nothing is
            // clicked, and as the timer has stopped the dialog would stay open and block the test.
            for (QPushButton* b : dialog->buttons())
                if (b->text() == button)
                    b->click();
        });
        timer_.start();
    }
    bool shown() const { return shown_; }
    bool hadCheckBox() const { return hadCheckBox_; }

private:
    // Stops with the object, so a message that stayed silent leaves no timer behind to answer a
    // later dialog.
    QTimer timer_;
    bool shown_ = false;
    bool hadCheckBox_ = false;
};

TEST(MessageDlg, SignatureJoinsTheUnformattedMessageAndButtons) {
    // Confirmation is written as 3, and the last two parts are the default and cancel indexes. The
    // %s stays unfilled, so the signature does not depend on the arguments of a call.
    EXPECT_EQ(ZylMessageSignature("Slett fra liste", ZylMessageType::Confirmation, kText, kButtons, 0, 1).toStdString(),
              "Slett fra liste#3#Denne operasjonen vil slette markerte objekter fra listen '%s'#&Slett#&Avbryt#0#1");
}

// One call with the answer to give. The expected value is the index returned, and shown tells
// whether a dialog had to appear for it.
struct Ask {
    const char* what;
    QString caption;
    QString message;
    QVariantList args;
    bool tick;
    QString press;
    int expected;
    bool shown;
};

TEST(MessageDlg, RemembersTickedDefaultAnswersOnly) {
    const QString key = testKey("Hidden");
    removeKey(key);
    const QString other = "Vil du slette objektet?";
    // The steps share one key and build on each other, so their order matters. The silent ones
    // name Avbryt as the button to press: had a dialog appeared, the result would be 1 and not the
    // remembered 0.
    const Ask steps[] = {
        {"ticked default is remembered", "Slett fra liste", kText, {"A"}, true, "&Slett", 0, true},
        {"same call stays silent", "Slett fra liste", kText, {"A"}, false, "&Avbryt", 0, false},
        {"other arguments stay silent", "Slett fra liste", kText, {"B"}, false, "&Avbryt", 0, false},
        {"changed caption asks", "Slett fra listen", kText, {"A"}, false, "&Avbryt", 1, true},
        {"ticked cancel is not remembered", "Slett objekt", other, {}, true, "&Avbryt", 1, true},
        {"so it asks again", "Slett objekt", other, {}, true, "&Slett", 0, true},
        {"now it is silent", "Slett objekt", other, {}, false, "&Avbryt", 0, false},
    };
    for (const Ask& step : steps) {
        SCOPED_TRACE(step.what);
        NextDialog answer(step.tick, step.press);
        EXPECT_EQ(ZylMessageDlgEx(step.caption, ZylMessageType::Confirmation, step.message, step.args, kButtons, 0, 1,
                                  key),
                  step.expected);
        EXPECT_EQ(answer.shown(), step.shown);
    }
    const QString first = ZylMessageSignature("Slett fra liste", ZylMessageType::Confirmation, kText, kButtons, 0, 1);
    const QString second = ZylMessageSignature("Slett objekt", ZylMessageType::Confirmation, other, kButtons, 0, 1);
    // Two entries after seven calls: the ticked cancel wrote nothing, and the silent calls did not
    // store their answer a second time.
    EXPECT_EQ(stored(key), (QMap<QString, QString>{{"Msg1", first}, {"Msg2", second}}));

    // The first free number is used again.
    ZylOpenSettings(key)->remove("Msg1");
    {
        NextDialog answer(true, "&Slett");
        ZylMessageDlgEx("Tredje", ZylMessageType::Warning, "Tekst", {}, kButtons, 0, 1, key);
    }
    // With Msg1 gone and Msg2 still there, the new message takes number 1 and not 3, and its
    // neighbour is left untouched.
    EXPECT_EQ(stored(key).value("Msg1"),
              ZylMessageSignature("Tredje", ZylMessageType::Warning, "Tekst", kButtons, 0, 1));
    EXPECT_EQ(stored(key).value("Msg2"), second);
    removeKey(key);
}

TEST(MessageDlg, EmptyKeyOffersNoBoxAndWritesNothing) {
    const auto before = ZylOpenSettings(QString())->allKeys();
    // A tick is asked for, but NextDialog skips it when there is no box, so the button is still
    // pressed and the call returns.
    NextDialog answer(true, "&Slett");
    EXPECT_EQ(ZylMessageDlgEx("Slett", ZylMessageType::Confirmation, "Sikker?", {}, kButtons, 0, 1, QString()), 0);
    EXPECT_TRUE(answer.shown());
    EXPECT_FALSE(answer.hadCheckBox());
    EXPECT_EQ(ZylOpenSettings(QString())->allKeys(), before);
}

TEST(MessageDlg, InstalledMessageHookAnswersWithTheFormattedText) {
    testsupport::MessageRecorder boxes;
    // The recorder answers in place of a dialog, so no window has to be found and clicked. The
    // request it keeps carries the text with %s already replaced.
    boxes.answerNext("&Avbryt");
    EXPECT_EQ(ZylMessageDlgEx("Slett fra liste", ZylMessageType::Confirmation, kText, {"Mine ord"}, kButtons, 0, 1,
                              QString()),
              1);
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages().at(0).text.toStdString(),
              "Denne operasjonen vil slette markerte objekter fra listen 'Mine ord'");
    EXPECT_EQ(boxes.messages().at(0).type, ZylMessageType::Confirmation);
}

TEST(MessageDlg, CallFromWorkerThreadIsAnsweredOnTheGuiThread) {
    NextDialog answer(false, "&Avbryt");
    // Starts at -2, which is no button index, so the loop below can tell that the worker has no
    // answer yet.
    std::atomic<int> pressed{-2};
    std::thread worker([&] {
        pressed = ZylMessageDlgEx("Pålogging feilet", ZylMessageType::Error, "Klarte ikke.", {}, kButtons, 0, 1,
                                  QString());
    });
    // The GUI thread has to keep handling events while the worker waits: both the dialog and the
    // timer in NextDialog live here. Joining first would leave each thread waiting for the other.
    while (pressed == -2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(answer.shown());
}

// What a key holds before clearing and the outcome expected. A subKey that is not empty adds a
// child key with one value in it.
struct ClearCase {
    const char* name;
    QStringList values;
    QString subKey;
    const char* error;  // empty: cleared
};

class ClearSuppressedTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearSuppressedTest, ClearsOnlyKeysOfRememberedAnswers) {
    const QString key = testKey("Clear");
    removeKey(key);
    {
        // Written in a scope of its own, so the settings object is destroyed, and its values
        // stored, before the clearing opens the key.
        const auto settings = ZylOpenSettings(key);
        for (const QString& name : GetParam().values)
            settings->setValue(name, "x");
        if (!GetParam().subKey.isEmpty())
            settings->setValue(GetParam().subKey + "/Msg1", "x");
    }
    const QMap<QString, QString> before = stored(key);
    // Looks at the first character, so error must point to a string and never be null.
    if (*GetParam().error) {
        try {
            ZylClearSuppressedMessages(key);
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().toStdString(), GetParam().error);
        }
        // A refusal must come before anything is deleted: with Msg1 and Annet stored, Msg1 has to
        // survive too.
        EXPECT_EQ(stored(key), before);
        // The map above does not cover subkeys, so their survival is checked separately.
        EXPECT_EQ(ZylOpenSettings(key)->childGroups().isEmpty(), GetParam().subKey.isEmpty());
    } else {
        EXPECT_NO_THROW(ZylClearSuppressedMessages(key));
        EXPECT_TRUE(ZylOpenSettings(key)->allKeys().isEmpty());
    }
    removeKey(key);
}

// The name of each case becomes the end of its test name, so it must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, ClearSuppressedTest,
    ::testing::Values(ClearCase{"RememberedAnswersOnly", {"Msg1", "Msg7"}, "", ""},
                      ClearCase{"MissingKey", {}, "", ""},
                      ClearCase{"ForeignValue", {"Msg1", "Annet"}, "", "Ukjent registernøkkel [Annet]"},
                      ClearCase{"LowerCaseIsForeign", {"msg2"}, "", "Ukjent registernøkkel [msg2]"},
                      ClearCase{"SubKeyIsForeign", {"Msg1"}, "Under", "Ukjent registernøkkel [Under]"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- geometry ----

TEST(MessageDlgGeometry, LayoutOfTheRememberingDialog) {
    const auto dialog = ZylCreateMessageDlg("Slett", ZylMessageType::Confirmation, "Sikker?", kButtons, 0, 1, true);
    EXPECT_EQ(dialog->width(), 450);
    ASSERT_NE(dialog->iconLabel(), nullptr);
    EXPECT_EQ(dialog->iconLabel()->geometry(), QRect(10, 10, 32, 32));
    const QRect label = dialog->textLabel()->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(60, 10));
    EXPECT_EQ(label.width(), 450 - 60 - 20);
    // The text fits on one line, yet the label keeps room for two.
    EXPECT_EQ(label.height(), 2 * dialog->fontMetrics().height());
    ASSERT_NE(dialog->suppressCheckBox(), nullptr);
    EXPECT_EQ(dialog->suppressCheckBox()->text(), "&Ikke vis denne meldingen igjen");
    // QRect::bottom() is the last row inside the rectangle, so the 1 leads to the first free row
    // and the 15 is the real gap. The sums for the buttons and the dialog's height work the same
    // way.
    EXPECT_EQ(dialog->suppressCheckBox()->geometry().topLeft(), QPoint(10, label.bottom() + 1 + 15));

    const QList<QPushButton*>& buttons = dialog->buttons();
    const int width = buttons.at(0)->width();
    EXPECT_GE(width, 60);
    const int top = dialog->suppressCheckBox()->geometry().bottom() + 1 + 10;
    for (int i = 0; i < buttons.size(); ++i) {
        // Each button takes its width plus 10, and the row is centred. At a width of 60 the row is
        // 140 wide, so the buttons start at 155 and 225.
        EXPECT_EQ(buttons.at(i)->geometry().topLeft(), QPoint((450 - 2 * (width + 10)) / 2 + i * (width + 10), top));
        EXPECT_EQ(buttons.at(i)->width(), width);
    }
    EXPECT_TRUE(buttons.at(0)->isDefault());
    EXPECT_FALSE(buttons.at(1)->isDefault());
    EXPECT_EQ(dialog->height(), buttons.at(0)->geometry().bottom() + 1 + 10);
}

TEST(MessageDlgGeometry, ButtonsEndTheDialogAndEscapePressesCancel) {
    const auto dialog = ZylCreateMessageDlg("Lagre", ZylMessageType::Warning, "Lagre?", {"Lagre", "Forkast", "Avbryt"},
                                            0, 2, false);
    EXPECT_EQ(dialog->suppressCheckBox(), nullptr);
    // The dialog is never run modally here. A click records its index all the same, so the
    // handling can be tested without an event loop.
    dialog->buttons().at(1)->click();
    EXPECT_EQ(dialog->pressedIndex(), 1);
    dialog->reject();  // Escape and the window's close button
    EXPECT_EQ(dialog->pressedIndex(), 2);

    // With -1 there is no cancel button for Escape to stand for, so reject must leave the dialog
    // as it is.
    const auto noCancel = ZylCreateCustomButtonDialog("Velg", "Velg en", {"A", "B"}, -1);
    noCancel->reject();
    EXPECT_EQ(noCancel->result(), 0);  // refused: no button was pressed
    // A dialog without buttons could not be answered, so an empty list is stopped by an assertion,
    // both when creating a dialog and when showing one directly.
    EXPECT_THROW(ZylCreateMessageDlg("x", ZylMessageType::Error, "x", {}, 0, 0, false), EAssertionFailed);
    EXPECT_THROW(ZylCustomButtonDialog("x", "x", {}, -1), EAssertionFailed);
}

TEST(MessageDlgGeometry, TextAndButtonsAreNeverCut) {
    const QStringList wide{"&Oppgrader alle enhetene nå", "Oppgrader &bare denne enheten", "&Hopp over enheten",
                           "&Avbryt oppgraderingen"};
    const QString lines = "Første linje\nAndre linje\nTredje linje\nFjerde linje";
    const auto dialog = ZylCreateMessageDlg("Oppgradering", ZylMessageType::Custom, lines, wide, 0, 3, true);
    EXPECT_EQ(dialog->iconLabel(), nullptr);
    EXPECT_GE(dialog->textLabel()->height(), 4 * dialog->fontMetrics().height());
    // The four long captions need more than the usual 450, so the dialog must widen instead of
    // squeezing its buttons.
    EXPECT_GT(dialog->width(), 450);
    for (QPushButton* button : dialog->buttons()) {
        EXPECT_GE(button->x(), 0);
        EXPECT_LE(button->geometry().right(), dialog->width());
        // The size hint covers the whole caption in the current font, so a button at least that
        // wide does not cut it.
        EXPECT_GE(button->width(), button->sizeHint().width());
    }
    EXPECT_GE(dialog->suppressCheckBox()->width(), dialog->suppressCheckBox()->sizeHint().width());
}

TEST(MessageDlgGeometry, CustomDialogCentresShortTextAndWrapsLongText) {
    const auto shortOne = ZylCreateCustomButtonDialog("Objekt er endret", "Lagre?", {"&Lagre", "&Forkast"}, 1);
    const int buttonWidth = shortOne->buttons().at(0)->width();
    // Two slots of button width plus 10, and 20 for the margins, but at least 200. Buttons of 60
    // give 160 and so 200, buttons of 100 give 240.
    EXPECT_EQ(shortOne->width(), qMax(2 * (buttonWidth + 10) + 20, 200));
    EXPECT_FALSE(shortOne->textLabel()->wordWrap());
    EXPECT_TRUE(shortOne->textLabel()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(shortOne->textLabel()->geometry().topLeft(), QPoint(10, 10));
    // This kind of dialog is given a cancel index but no default, so the first button is not
    // marked.
    EXPECT_FALSE(shortOne->buttons().at(0)->isDefault());

    const QString longText = QString("Objektet er endret. Vil du lagre endringer? ").repeated(6);
    const auto longOne = ZylCreateCustomButtonDialog("Objekt er endret", longText, {"&Lagre", "&Forkast"}, 1);
    const QFontMetrics metrics = longOne->fontMetrics();
    const int labelWidth = longOne->width() - 20;
    EXPECT_TRUE(longOne->textLabel()->wordWrap());
    EXPECT_EQ(longOne->textLabel()->width(), labelWidth);
    // The division rounds down, so one extra line covers the remainder and the others the space
    // lost when whole words wrap. A text 1500 wide in a label of 400 needs room for 3 + 3 = 6
    // lines.
    EXPECT_GE(longOne->textLabel()->height(),
              (metrics.horizontalAdvance(longText) / labelWidth + 3) * metrics.height());
    EXPECT_EQ(longOne->buttons().at(0)->y(), longOne->textLabel()->geometry().bottom() + 1 + 10);
}

} // namespace
