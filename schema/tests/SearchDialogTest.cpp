// The search dialog against the demo's word classes: where its controls stand for each
// button setting, when Execute searches and whether a window shows, what the action and
// the custom buttons do, reading the chosen rows, and where the window opens again.
#include "MetaDataTestSupport.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/DataSet.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

using metatest::messageOf;

// The fixture gives each test a dialog whose query is built from the search text as a LIKE
// pattern. Over the five word classes verb finds one row, subst% two, ingen% none and % all five,
// and the expectations on row counts build on these numbers.
class SearchDialog : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn();
        dialog = std::make_unique<TZylSearchDialog>();
        dialog->SetSession(session.get());
        // The dialog asks for its SQL here, and the counter tells a test whether a search took
        // place. Sorting by the key gives the rows fixed positions, which the tests that focus or
        // select rows by index need.
        dialog->OnQueryRequest = [this](QString& search, QString& query) {
            ++queries;
            query = QStringLiteral("select ordklasse_id, kode, namn from zyl_demo_ordbok.ordklasse where namn like ")
                    + ZylQuotedSQLText(search) + QStringLiteral(" order by ordklasse_id");
        };
    }

    void TearDown() override {
        // The dialog was given a plain pointer to the session, so it goes before the base class
        // tears down.
        dialog.reset();
        SessionTest::TearDown();
    }

    QDialog* window() const { return dialog->window(); }
    // Looks the control up by object name anywhere below the window. An unknown name or another
    // type gives a null pointer, so renaming a control in the dialog breaks the tests that use it.
    template <class T> T* control(const char* name) const { return window()->findChild<T*>(QLatin1String(name)); }

    // Runs `inWindow` once the dialog's window shows (it must close it), then answers
    // Execute's result; `shown` tells whether the window came up.
    bool execute(const std::function<void()>& inWindow, bool* shown = nullptr) {
        bool came = false;
        // Execute does not return while the window is open, so the callback has to run from a
        // timer inside its event loop. Polling is used because the window may come up late or,
        // with auto-return, not at all.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (!window()->isVisible())
                return;
            // Stopped before the callback, which may itself process events while it waits for the
            // window to become active. A timer still running would then enter the callback a
            // second time.
            poll->stop();
            came = true;
            inWindow();
            // A callback that leaves the window open would keep Execute from returning. Closing it
            // as cancelled also makes the result false for callbacks that do nothing.
            if (window()->isVisible())
                window()->done(kSearchDialogResultCancel);
        });
        poll->start(10);
        const bool result = dialog->Execute();
        // The timer has no parent and is deleted here, also when the window did not come up and it
        // is still running.
        delete poll;
        if (shown)
            *shown = came;
        return result;
    }

    std::unique_ptr<TZylSearchDialog> dialog;
    int queries = 0;
};

TEST_F(SearchDialog, IsBuiltWithItsDefaults) {
    EXPECT_EQ(dialog->Width(), 380);
    EXPECT_EQ(dialog->Heigth(), 280);
    EXPECT_EQ(dialog->ButtonWidth(), 75);
    EXPECT_EQ(dialog->ButtonPosition(), bpBottom);
    EXPECT_EQ(dialog->Position(), dpOwnerFormCenter);
    EXPECT_EQ(dialog->ReopenPosition(), roRelativeLastPosition);
    EXPECT_EQ(dialog->FocusedField(), ffDefault);
    EXPECT_EQ(dialog->SearchTextLabel(), QStringLiteral("Søke&tekst"));
    EXPECT_FALSE(dialog->AutoReturn());
    EXPECT_FALSE(dialog->AutoSearch());
    EXPECT_TRUE(window()->windowFlags() & Qt::Tool);
    EXPECT_TRUE(control<QPushButton>("ButtonOK")->isDefault());
    EXPECT_EQ(control<QPushButton>("ButtonOK")->text(), QStringLiteral("&Søk"));
    EXPECT_EQ(control<QPushButton>("ButtonCancel")->text(), QStringLiteral("&Avbryt"));
    EXPECT_EQ(dialog->searchAction()->shortcut(), QKeySequence(Qt::Key_F5));

    auto* group = control<QCheckBox>("CheckBoxGroup");
    // The window has not been shown, so isVisible would be false for all its controls. isHidden
    // tells whether the box itself was hidden.
    EXPECT_TRUE(group->isHidden());
    dialog->SetKeyField(QStringLiteral("ORDKLASSE_ID"));
    EXPECT_FALSE(group->isHidden());
    group->setChecked(true);
    EXPECT_TRUE(dialog->grid()->groupPanelVisible());
    // Without a key field grouping is withdrawn completely: the box is hidden, its tick removed
    // and the group panel closed. Setting a key field again therefore starts from an unticked box.
    dialog->SetKeyField({});
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(group->isChecked());
    EXPECT_FALSE(dialog->grid()->groupPanelVisible());

    // Without hints no tool tip reaches the window's controls.
    struct TipWatch : QObject {
        int tips = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            tips += e->type() == QEvent::ToolTip;
            // Returning false lets the event go on to the edit, so watching does not change what
            // happens to it.
            return false;
        }
    } watch;
    auto* edit = control<QLineEdit>("EditSearchText");
    edit->installEventFilter(&watch);
    // Sends one tool tip request and answers the total so far. The sequence 1, 1, 2 thus means
    // that the first request arrived, the second was stopped while hints were off, and the third
    // arrived again.
    const auto askTip = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &help);
        QToolTip::hideText();
        return watch.tips;
    };
    EXPECT_TRUE(dialog->ShowHint());
    EXPECT_EQ(askTip(), 1);
    dialog->SetShowHint(false);
    EXPECT_EQ(askTip(), 1);
    dialog->SetShowHint(true);
    EXPECT_EQ(askTip(), 2);
    edit->removeEventFilter(&watch);

    TZylSearchDialogHeader header{QStringLiteral("NAMN"), QStringLiteral("Namn")};
    EXPECT_EQ(header.DisplayName(), QStringLiteral("Namn [NAMN]"));
}

struct LayoutCase {
    const char* name;
    TZylSearchDialogButtonPosition position;
    bool customButtons;
    int buttonWidth;
};

// Combines the dialog fixture with the case values, so every case starts with a newly built
// dialog.
class SearchDialogLayout : public SearchDialog, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SearchDialogLayout, PlacesEveryControl) {
    const LayoutCase& c = GetParam();
    TZylSearchDialogCustomButton* first = nullptr;
    TZylSearchDialogCustomButton* last = nullptr;
    if (c.customButtons) {
        first = dialog->CustomButtons().Add();
        // The item in the middle is hidden. It still counts for the names, so the third becomes
        // Button3, but it must take up no room between its neighbours.
        dialog->CustomButtons().Add()->SetVisible(false);
        last = dialog->CustomButtons().Add();
        EXPECT_EQ(first->ButtonName(), QStringLiteral("Button1"));
        EXPECT_EQ(last->ButtonName(), QStringLiteral("Button3"));
    }
    // Each setter must arrange the controls at once: the geometry is read right after them, before
    // the window has been shown.
    dialog->SetButtonWidth(c.buttonWidth);
    dialog->SetButtonPosition(c.position);

    const int w = window()->width();
    const int h = window()->height();
    const QRect edit = control<QLineEdit>("EditSearchText")->geometry();
    const QRect grid = dialog->grid()->geometry();
    const QRect groupBox = control<QCheckBox>("CheckBoxGroup")->geometry();
    const QRect autoBox = control<QCheckBox>("CheckBoxAutoReturn")->geometry();
    const QRect ok = control<QPushButton>("ButtonOK")->geometry();
    const QRect cancel = control<QPushButton>("ButtonCancel")->geometry();
    const bool right = c.position == bpRight;

    EXPECT_EQ(edit.left(), 10);
    // Margins of 10 on both sides, and in the right-hand layout also a button column with a gap of
    // 10. For a window 380 wide and buttons of 100 that leaves 380 - 20 - 110 = 250, and with the
    // buttons at the bottom 360.
    EXPECT_EQ(edit.width(), w - 20 - (right ? c.buttonWidth + 10 : 0));
    EXPECT_EQ(grid.left(), 10);
    EXPECT_EQ(grid.width(), edit.width());
    // QRect's bottom and right name the last pixel inside, so + 1 gives the edge and the 5 is the
    // true gap. The same + 1 stands in the checks below.
    EXPECT_EQ(grid.top(), edit.bottom() + 1 + 5);
    EXPECT_EQ(grid.bottom() + 1, groupBox.top() - 5);
    EXPECT_EQ(ok.width(), c.buttonWidth);
    EXPECT_EQ(cancel.width(), c.buttonWidth);
    EXPECT_EQ(cancel.right() + 1, w - 10);
    if (right) {
        // On the right the two check boxes share one row at the bottom, and the buttons are
        // stacked upwards from the grid's lower edge, OK above Cancel.
        EXPECT_EQ(groupBox.top(), h - groupBox.height() - 10);
        EXPECT_EQ(autoBox.top(), groupBox.top());
        EXPECT_EQ(autoBox.left(), groupBox.right() + 1 + 5);
        EXPECT_EQ(cancel.bottom(), grid.bottom());
        EXPECT_EQ(ok.left(), cancel.left());
        EXPECT_EQ(ok.bottom() + 1, cancel.top() - 2);
    } else {
        // With the buttons at the bottom the check boxes stand on top of each other, which is why
        // two box heights are taken off, and the buttons run leftwards from the corner in line
        // with the lower box.
        EXPECT_EQ(groupBox.top(), h - 2 * groupBox.height() - 10);
        EXPECT_EQ(autoBox.top(), groupBox.bottom() + 1);
        EXPECT_EQ(cancel.bottom(), autoBox.bottom());
        EXPECT_EQ(ok.top(), cancel.top());
        EXPECT_EQ(ok.right() + 1, cancel.left() - 2);
    }
    if (c.customButtons) {
        // From the last visible item back: each next to the one placed before it.
        const QRect b3 = last->button()->geometry();
        const QRect b1 = first->button()->geometry();
        EXPECT_EQ(b3.width(), c.buttonWidth);
        if (right) {
            EXPECT_EQ(b3.left(), cancel.left());
            // The custom buttons are set apart from OK by 5 more than the usual 2, so 7 pixels in
            // all. Between the two visible ones the gap is the plain 2, as though the hidden item
            // did not exist.
            EXPECT_EQ(b3.bottom() + 1, ok.top() - 5 - 2);
            EXPECT_EQ(b1.bottom() + 1, b3.top() - 2);
        } else {
            EXPECT_EQ(b3.top(), cancel.top());
            EXPECT_EQ(b3.right() + 1, ok.left() - 5 - 2);
            EXPECT_EQ(b1.right() + 1, b3.left() - 2);
        }
    }

    // Tab order: the grid follows the edit.
    EXPECT_EQ(control<QLineEdit>("EditSearchText")->nextInFocusChain(), dialog->grid());

    // Taken before the window is resized, because the check afterwards compares with the old
    // place.
    const QRect lastBefore = c.customButtons ? last->button()->geometry() : QRect();
    // Anchors: a bigger window stretches the grid and moves the buttons along.
    window()->resize(w + 40, h + 30);
    // Qt holds back the resize event of a hidden widget until it is shown, so the new positions
    // can be read first after this call.
    window()->show();
    EXPECT_EQ(dialog->grid()->width(), grid.width() + 40);
    EXPECT_EQ(dialog->grid()->height(), grid.height() + 30);
    EXPECT_EQ(control<QPushButton>("ButtonCancel")->geometry(), cancel.translated(40, 30));
    // Moves down with the lower edge but keeps its distance to the left, unlike the buttons, which
    // follow the corner.
    EXPECT_EQ(control<QCheckBox>("CheckBoxAutoReturn")->geometry(), autoBox.translated(0, 30));
    if (c.customButtons) {
        EXPECT_EQ(last->button()->geometry(), lastBefore.translated(40, 30));
    }
    window()->hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchDialogLayout,
                         ::testing::Values(LayoutCase{"bottom_none_75", bpBottom, false, 75},
                                           LayoutCase{"bottom_two_100", bpBottom, true, 100},
                                           LayoutCase{"right_none_100", bpRight, false, 100},
                                           LayoutCase{"right_two_75", bpRight, true, 75}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first three flags and the text are the setting; queries, shown and result are what Execute
// must do with it. textSet tells whether the text was given through SetSearchText or typed into
// the box.
struct ExecuteCase {
    const char* name;
    bool autoSearch;
    bool textSet;
    bool autoReturn;
    const char* text;
    int queries;
    bool shown;
    bool result;
};

class SearchDialogExecute : public SearchDialog, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(SearchDialogExecute, SearchesAndShowsAsSet) {
    const ExecuteCase& c = GetParam();
    dialog->SetAutoSearch(c.autoSearch);
    dialog->SetAutoReturn(c.autoReturn);
    if (c.textSet) {
        dialog->SetSearchText(QString::fromUtf8(c.text));
    } else {
        // Text typed after a search is no changed search text.
        dialog->SetSearchText(QStringLiteral("%"));
        // One run with a closed window uses up the changed state of the text set above. With
        // auto-search on it also performs a search, so the counter is put back to 0 before the run
        // that is tested.
        execute([] {});
        queries = 0;
        // Writes to the box directly, past SetSearchText, as a user's typing would.
        control<QLineEdit>("EditSearchText")->setText(QString::fromUtf8(c.text));
    }
    bool shown = false;
    // The empty callback leaves the window to be cancelled by the helper. A true result can
    // therefore come from auto-return alone, without a window.
    const bool result = execute([] {}, &shown);
    EXPECT_EQ(queries, c.queries);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(result, c.result);
    if (c.result) {
        EXPECT_EQ(dialog->GetFieldValue(QStringLiteral("NAMN")).toString(), QStringLiteral("verb"));
    }
}

// A search at Execute needs both auto-search and a text newly set, and the window is skipped when
// that search gives exactly one row and auto-return is on. So verb returns at once with 1 query,
// while subst% with two rows and ingen% with none still show the window. Typed text gives 0
// queries even with auto-search.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchDialogExecute,
    ::testing::Values(ExecuteCase{"auto_set_return_one", true, true, true, "verb", 1, false, true},
                      ExecuteCase{"auto_set_return_two", true, true, true, "subst%", 1, true, false},
                      ExecuteCase{"auto_set_return_none", true, true, true, "ingen%", 1, true, false},
                      ExecuteCase{"auto_set_noreturn_one", true, true, false, "verb", 1, true, false},
                      ExecuteCase{"auto_typed_return_one", true, false, true, "verb", 0, true, false},
                      ExecuteCase{"manual_typed_return_one", false, false, true, "verb", 0, true, false},
                      ExecuteCase{"manual_set_return_one", false, true, true, "verb", 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDialog, EnterSearchesInTheBoxAndChoosesInTheGrid) {
    dialog->SetSearchText(QStringLiteral("subst%"));
    bool chosen = false;
    const bool result = execute([&] {
        // Focus and key presses need an active window. A failed ASSERT leaves just this lambda,
        // after which the helper cancels the window, so the test does not hang.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), testsupport::kPatienceMs));
        auto* edit = control<QLineEdit>("EditSearchText");
        auto* ok = control<QPushButton>("ButtonOK");
        // No rows yet: the box has the focus and the action searches.
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(ok->text(), QStringLiteral("&Søk"));
        EXPECT_EQ(ok->toolTip(), QStringLiteral("Utfør nytt søk basert på søketekst"));
        // The same key does two things: in the box it runs the search, and once rows have arrived
        // and the focus has moved to the grid it chooses.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(queries, 1);
        ASSERT_EQ(dialog->grid()->rowCount(), 2);
        EXPECT_TRUE(dialog->grid()->hasFocus());
        EXPECT_EQ(ok->text(), QStringLiteral("&Velge"));
        EXPECT_EQ(ok->toolTip(), QStringLiteral("Velg rad/rader fra søkeresultat"));
        EXPECT_TRUE(ok->isEnabled());
        // Row 1 is the second of the two hits in key order, so the name read at the end shows that
        // the focused row is chosen and not simply the first.
        dialog->grid()->setFocusedRow(1);
        QTest::keyClick(dialog->grid(), Qt::Key_Return);
        // Read inside the callback, before the helper could close the window itself, so it tells
        // that the key did it.
        chosen = !window()->isVisible();
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(result);
    EXPECT_EQ(dialog->ModalResult(), kSearchDialogResultOk);
    EXPECT_EQ(dialog->SelectedCount(), 1);
    EXPECT_EQ(dialog->GetFieldValue(QStringLiteral("NAMN")).toString(), QStringLiteral("subst."));

    // An empty result leaves "&Velge" disabled in the grid; the search text is kept.
    dialog->SetSearchText(QStringLiteral("ingen%"));
    execute([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), testsupport::kPatienceMs));
        // The earlier rows are still there: the window opens in the grid.
        EXPECT_TRUE(dialog->grid()->hasFocus());
        control<QLineEdit>("EditSearchText")->setFocus();
        QTest::keyClick(control<QLineEdit>("EditSearchText"), Qt::Key_Return);
        // The counter was not reset after the first half. Setting the text and opening the window
        // added nothing, as auto-search is off; the key press made it 2.
        EXPECT_EQ(queries, 2);
        // The action's caption follows the focus, so the grid is focused explicitly to see its
        // choosing form without any rows.
        dialog->grid()->setFocus();
        EXPECT_EQ(dialog->searchAction()->text(), QStringLiteral("&Velge"));
        EXPECT_FALSE(dialog->searchAction()->isEnabled());
    });
    EXPECT_EQ(dialog->SearchText(), QStringLiteral("ingen%"));
}

TEST_F(SearchDialog, CustomButtonsCloseAsTheirResultAndHandlerSay) {
    struct Case {
        int modalResult;
        bool handler;
        TZylSearchDialogAction answer;   // the handler's answer
        // The button's modal result translated to an action: 1 is offered as daOk, 2 as daCancel,
        // and 0 and 6 as daNone.
        TZylSearchDialogAction offered;  // what the handler is offered
        bool closes;
        int result;
        int queries;
    };
    // Without a handler the button's modal result decides: 0 leaves the window open, other values
    // close it with that result. With a handler its answer decides alone. A button with result 1
    // stays open when the answer is daNone, and one with result 2 closes as OK when the answer is
    // daOk.
    const Case cases[] = {
        {0, false, daNone, daNone, false, 0, 0},
        {1, false, daNone, daNone, true, kSearchDialogResultOk, 0},
        {2, false, daNone, daNone, true, kSearchDialogResultCancel, 0},
        {6, false, daNone, daNone, true, kSearchDialogResultYes, 0},
        {0, true, daNone, daNone, false, 0, 0},
        {1, true, daNone, daOk, false, 0, 0},
        {2, true, daOk, daCancel, true, kSearchDialogResultOk, 0},
        {6, true, daCancel, daNone, true, kSearchDialogResultCancel, 0},
        {0, true, daSearch, daNone, false, 0, 1},
    };
    TZylSearchDialogCustomButton* button = dialog->CustomButtons().Add();
    button->SetCaption(QStringLiteral("Ny"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modal result " << c.modalResult << " handler " << c.handler << " answer "
                                        << c.answer);
        button->SetModalResult(c.modalResult);
        // None of the cases expects daSearch to be offered, so a handler that was not called shows
        // up as a wrong value.
        TZylSearchDialogAction offered = daSearch;
        // The same dialog serves all cases, and the previous handler refers to variables of a pass
        // that has ended. It must be gone before the window opens again.
        dialog->OnCustomButtonClick = nullptr;
        if (c.handler)
            dialog->OnCustomButtonClick = [&](TZylSearchDialog* sender, TZylSearchDialogCustomButton* item,
                                              TZylSearchDialogAction& action) {
                EXPECT_EQ(sender, dialog.get());
                EXPECT_EQ(item, button);
                offered = action;
                action = c.answer;
            };
        queries = 0;
        dialog->SetSearchText(QStringLiteral("verb"));
        bool closed = false;
        const bool result = execute([&] {
            button->button()->click();
            // Has to be read here: after the callback the helper closes a window that is still
            // open, and the two could not be told apart.
            closed = !window()->isVisible();
        });
        EXPECT_EQ(closed, c.closes);
        // Where the button left the window open, the modal result is that of the helper's
        // cancelling and says nothing about the button.
        if (c.closes) {
            EXPECT_EQ(dialog->ModalResult(), c.result);
        }
        // Execute answers true for OK alone. A button with result 6 closes the window as Yes, and
        // Execute still gives false.
        EXPECT_EQ(result, c.closes && c.result == kSearchDialogResultOk);
        if (c.handler) {
            EXPECT_EQ(offered, c.offered);
        }
        EXPECT_EQ(queries, c.queries);
    }

    // A search from a button with auto-return and one row chooses it.
    dialog->SetAutoReturn(true);
    // The search text is still verb from the last case, so the search gives one row, and
    // auto-return closes the window with it.
    dialog->OnCustomButtonClick = [](TZylSearchDialog*, TZylSearchDialogCustomButton*, TZylSearchDialogAction& a) {
        a = daSearch;
    };
    EXPECT_TRUE(execute([&] { button->button()->click(); }));
    EXPECT_EQ(dialog->GetFieldValue(QStringLiteral("KODE")).toString(), QStringLiteral("VERB"));
}

TEST_F(SearchDialog, ReadsTheChosenRows) {
    dialog->SetAutoSearch(true);
    dialog->SetSearchText(QStringLiteral("%"));
    // The window is cancelled, but the rows stay in the grid and can be read afterwards. The rest
    // of the test works on them without a window.
    execute([] {});
    ASSERT_EQ(dialog->grid()->rowCount(), 5);

    // Single select: the focused row.
    dialog->grid()->setFocusedRow(2);
    EXPECT_EQ(dialog->SelectedCount(), 1);
    EXPECT_EQ(dialog->GetSelectedFieldValue(0, QStringLiteral("KODE")).toString(), QStringLiteral("ADJ"));

    // Multi select: in the order chosen; with none chosen the focused row is selected.
    dialog->SetMultiSelect(true);
    dialog->grid()->clearSelection();
    dialog->grid()->setFocusedRow(3);
    EXPECT_EQ(dialog->SelectedCount(), 1);
    EXPECT_EQ(dialog->GetSelectedFieldValue(0, QStringLiteral("KODE")).toString(), QStringLiteral("ADV"));
    dialog->grid()->clearSelection();
    // Row 4 is selected before row 0, and index 0 must then give row 4, SUBS, and index 1 row 0,
    // SUBST. Sorting by position would turn them round. Select without Clear adds to the
    // selection, and the Rows flag widens the one cell to its row.
    for (int row : {4, 0})
        dialog->grid()->selectionModel()->select(dialog->grid()->model()->index(row, 1),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(dialog->SelectedCount(), 2);
    EXPECT_EQ(dialog->GetSelectedFieldValue(0, QStringLiteral("KODE")).toString(), QStringLiteral("SUBS"));
    EXPECT_EQ(dialog->GetSelectedFieldValue(1, QStringLiteral("KODE")).toString(), QStringLiteral("SUBST"));

    for (bool multi : {true, false}) {
        dialog->SetMultiSelect(multi);
        // With the two rows chosen above, 2 is the first index past the end. Single select has one
        // row, so it is out of range there too, and -1 is so in both modes.
        for (int index : {-1, 2}) {
            try {
                dialog->GetSelectedFieldValue(index, QStringLiteral("KODE"));
                ADD_FAILURE() << "index " << index << " must be refused";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Ugyldig indeks"));
            }
        }
        try {
            // Index 0 is valid in both modes, so it is the field name that gets refused, and the
            // message names it.
            dialog->GetSelectedFieldValue(0, QStringLiteral("FINST_IKKJE"));
            ADD_FAILURE() << "an unknown field must be refused";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Ukjent nøkkelfelt, [FINST_IKKJE]"));
        }
    }
}

TEST_F(SearchDialog, AutoReturnChoosesTheOneRowForMultiSelectToo) {
    dialog->SetMultiSelect(true);
    dialog->SetAutoSearch(true);
    dialog->SetAutoReturn(true);
    dialog->SetSearchText(QStringLiteral("verb"));
    // Starts as true, so the false expected below must have been set by execute.
    bool shown = true;
    EXPECT_TRUE(execute([] {}, &shown));
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog->SelectedCount(), 1);
    EXPECT_EQ(dialog->GetSelectedFieldValue(0, QStringLiteral("KODE")).toString(), QStringLiteral("VERB"));
    // One row was chosen, so 0 is the last valid index.
    EXPECT_EQ(messageOf([&] { dialog->GetSelectedFieldValue(1, QStringLiteral("KODE")); }),
              QStringLiteral("Ugyldig indeks"));
}

// The owner is a frame on an MDI child: the window opens centred on the child and, after
// the child moved, opens again as each reopen position says.
TEST_F(SearchDialog, ReopensRelativeToAMovedMdiChild) {
    for (TZylSearchDialogReopenPosition reopen : {roDefaultPosition, roLastPosition, roRelativeLastPosition}) {
        SCOPED_TRACE(int(reopen));
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.setGeometry(0, 0, 760, 560);
        // Makes the local window the application's main form for this pass. It is taken back at
        // the end of the pass, before the window is destroyed.
        ZylSetMainForm(&main, area);
        auto* form = new QWidget;
        auto* frame = new QWidget(form);
        QMdiSubWindow* child = area->addSubWindow(form);
        child->setGeometry(10, 10, 500, 400);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, testsupport::kPatienceMs));

        // A dialog of its own for each pass, because the owner is given on construction and the
        // remembered position must not carry over. It gets no session, as no search is made here.
        TZylSearchDialog owned(frame);
        owned.SetReopenPosition(reopen);
        owned.SetWidth(200);
        owned.SetHeigth(150);
        QPoint first;
        QDialog* w = owned.window();
        const auto runOnce = [&](QPoint* at) {
            // Fires as soon as Execute's event loop runs, notes where the window stands and closes
            // it, which lets Execute return.
            QTimer::singleShot(0, w, [&] {
                *at = w->pos();
                w->done(kSearchDialogResultCancel);
            });
            owned.Execute();
        };
        runOnce(&first);
        // Measured from the form inside the child, not from the child with its title bar. With a
        // form 490 wide, a window of 200 starts (490 - 200) / 2 = 145 from its left edge.
        const QPoint childAt = form->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(first, QPoint(childAt.x() + (form->width() - 200) / 2, childAt.y() + (form->height() - 150) / 2));

        // From (10, 10) to (60, 40) is a shift of (50, 30), the distance the relative case must
        // add to the first position. The default case centres anew on the moved form, and the
        // last-position case ignores the move.
        child->move(60, 40);
        QPoint second;
        runOnce(&second);
        const QPoint movedAt = form->mapToGlobal(QPoint(0, 0));
        switch (reopen) {
        case roDefaultPosition:
            EXPECT_EQ(second,
                      QPoint(movedAt.x() + (form->width() - 200) / 2, movedAt.y() + (form->height() - 150) / 2));
            break;
        case roLastPosition:
            EXPECT_EQ(second, first);
            break;
        case roRelativeLastPosition:
            EXPECT_EQ(second, first + QPoint(50, 30));
            break;
        }
        ZylSetMainForm(nullptr, nullptr);
    }
}

} // namespace
