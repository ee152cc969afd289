// The name-etymology viewer on the demo database: what it shows, the checked category and
// language, the lock, "Ny" and "Angre".
#include "viewers/etymology/tests/NamnEtymologiTestSupport.h"

#include "schema/ZYL_ObjectViewHTML.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_Actions.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

using etymologytest::ViewerTest;

// Records whether the watched dialog showed, and sends it away at once.
class ShowWatcher : public QObject {
public:
    // The filter is removed through the same pointer on destruction, so the dialog must outlive
    // the watcher.
    explicit ShowWatcher(QDialog* dialog) : dialog_(dialog) { dialog->installEventFilter(this); }
    ~ShowWatcher() override { dialog_->removeEventFilter(this); }
    bool shown = false;

protected:
    // Returning false lets the dialog handle its events as usual; the watcher only listens.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown = true;
            // The show event arrives while the dialog is still being opened. Queuing the reject
            // puts it off until the event loop runs again, so a modal call gets its refusal from
            // inside its own loop and returns to the test.
            QMetaObject::invokeMethod(dialog_, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QDialog* dialog_;
};

class NamnEtymologiViewer : public ViewerTest {};

// The slip's fields and its document follow a change of slip at different times: the edits at
// once, the HTML panel only when its page is in front.
TEST_F(NamnEtymologiViewer, ShowsTheSlipAndAsksForItsDocumentOnlyWhileTekstIsShown) {
    ASSERT_TRUE(open(1));
    EXPECT_EQ(viewer->IdEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(viewer->IdEdit()->isReadOnly());
    EXPECT_EQ(viewer->ArchiveEdit()->currentText(), QStringLiteral("Namnearkivet i Bergen"));
    EXPECT_EQ(viewer->CategoryEdit()->text(), QStringLiteral("gardsnamn"));
    EXPECT_EQ(viewer->NamesDataSet()->recordCount(), 3);
    EXPECT_EQ(viewer->Pages()->tabText(viewer->Pages()->currentIndex()), QStringLiteral("Tekst"));
    EXPECT_EQ(viewer->HtmlView()->PrimaryKey(), QStringLiteral("1"));
    // The common HTML viewer's page settings and font key.
    EXPECT_EQ(viewer->HtmlView()->RegistryKey(), QStringLiteral("\\Software\\ZYL\\Viewers\\ZylViewHTML"));
    // QColor's rgb() carries the alpha in its top byte. The mask drops it, so that 0xFFF0F0F0, for
    // example, compares as 0xF0F0F0.
    EXPECT_EQ(viewer->HtmlView()->DefBackground(),
              int(QApplication::palette(viewer->HtmlView()).color(QPalette::Window).rgb() & 0xFFFFFF));

    // With page 1 in front, slip 3 reaches the edits but the panel keeps key 1. Returning to page
    // 0 makes it catch up with key 3.
    viewer->Pages()->setCurrentIndex(1);
    show(3);
    EXPECT_EQ(viewer->CategoryEdit()->text(), QStringLiteral("elvenamn"));
    EXPECT_EQ(viewer->HtmlView()->PrimaryKey(), QStringLiteral("1")) << "not asked while hidden";
    viewer->Pages()->setCurrentIndex(0);
    EXPECT_EQ(viewer->HtmlView()->PrimaryKey(), QStringLiteral("3"));
}

// One text typed into the category edit of slip 1, whose category is "gardsnamn" at the start, and
// what must come of it.
struct CheckCase {
    const char* name;
    const char* typed;
    bool accepted;
    const char* stored;   // the slip's category afterwards
    bool windowShown;
};

// Separate from NamnEtymologiViewer because its cases take a parameter.
class NamnEtymologiCategory : public ViewerTest, public ::testing::WithParamInterface<CheckCase> {};

// Calls the check directly, without moving the focus. An accepted text is replaced by the full
// category; a refused one stays in the edit while the slip keeps its old value.
TEST_P(NamnEtymologiCategory, TakesOnlyWhatTheSearchChooses) {
    const CheckCase& c = GetParam();
    ASSERT_TRUE(open(1));
    testsupport::MessageRecorder boxes;
    // Without the watcher, a search window opened by the check would wait for a user and hold up
    // the test.
    ShowWatcher watcher(viewer->CategoryDialog()->window());
    viewer->CategoryEdit()->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(viewer->CheckCategory(), c.accepted);
    EXPECT_EQ(watcher.shown, c.windowShown);
    EXPECT_EQ(slipValue("KATEGORI"), QString::fromUtf8(c.stored));
    if (c.accepted) {
        EXPECT_EQ(viewer->CategoryEdit()->text(), QString::fromUtf8(c.stored));
        EXPECT_TRUE(boxes.texts().isEmpty());
    } else {
        EXPECT_EQ(viewer->CategoryEdit()->text(), QString::fromUtf8(c.typed)) << "the typed text stays";
        EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Ugyldig kategori")}));
        // The apostrophe in "O'x" would end an SQL literal early if it went in as it stands. A
        // count of 0 shows that the search ran and found nothing.
        EXPECT_EQ(viewer->CategoryDialog()->dataSet()->recordCount(), 0) << "searched without a server error";
    }
}

// "gard" leads to "gardsnamn" without the window. The other two open it, the watcher rejects it,
// and with nothing chosen the check refuses the text.
INSTANTIATE_TEST_SUITE_P(Texts, NamnEtymologiCategory,
                         ::testing::Values(CheckCase{"prefix", "gard", true, "gardsnamn", false},
                                           CheckCase{"unknown", "x", false, "gardsnamn", true},
                                           CheckCase{"quote", "O'x", false, "gardsnamn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same refusal as above, but reached by moving the focus, so it also covers the way from
// leaving the edit to the check and back.
TEST_F(NamnEtymologiViewer, LeavingTheCategoryEditChecksItAndARefusalKeepsTheFocus) {
    ASSERT_TRUE(open(1));
    viewer->window()->show();
    // The viewer's page of the search window in front.
    auto* pages = viewer->window()->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    ASSERT_TRUE(pages);
    // A widget on a hidden tab page cannot take the focus, so the viewer's page has to come
    // forward first.
    pages->setCurrentWidget(viewer);
    testsupport::MessageRecorder boxes;
    ShowWatcher watcher(viewer->CategoryDialog()->window());
    viewer->CategoryEdit()->setFocus();
    // The focus may arrive only after events are processed. The edit must really have it before
    // the next step, or there would be nothing to leave.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->CategoryEdit()->hasFocus(); }, testsupport::kPatienceMs));
    viewer->CategoryEdit()->setText(QStringLiteral("x"));
    // Moving on to the archive edit is what sets off the check. The waits that follow let the
    // message appear first and the focus return afterwards.
    viewer->ArchiveEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts().size() == 1; }, testsupport::kPatienceMs));
    EXPECT_TRUE(watcher.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->CategoryEdit()->hasFocus(); }, testsupport::kPatienceMs));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Ugyldig kategori")}));
    EXPECT_EQ(viewer->CategoryEdit()->text(), QStringLiteral("x"));
    EXPECT_EQ(slipValue("KATEGORI"), QStringLiteral("gardsnamn"));
}

// Runs the column's validation handler by hand, with no cell editor open. The handler takes the
// text by reference: it writes an accepted code back into it and reports a refusal by throwing.
TEST_F(NamnEtymologiViewer, ALanguageCellTakesTheChosenCodeOrIsRefused) {
    ASSERT_TRUE(open(1));
    TZylGridColumn* column = nullptr;
    // Found by its field, so the test does not depend on the order of the columns.
    for (int i = 0; i < viewer->NamesGrid()->columnCount(); ++i)
        if (viewer->NamesGrid()->column(i)->fieldName() == QStringLiteral("SPRAK_KODE"))
            column = viewer->NamesGrid()->column(i);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->caption(), QStringLiteral("Tolvek"));
    ShowWatcher watcher(viewer->LanguageDialog()->window());
    QString text = QStringLiteral("da");
    // "da" is completed to "dan" in place, without the search window.
    column->onValidate()(*column, text);
    EXPECT_EQ(text, QStringLiteral("dan"));
    EXPECT_FALSE(watcher.shown);
    text = QStringLiteral("O'x");
    try {
        column->onValidate()(*column, text);
        // Reached only if nothing was thrown. ADD_FAILURE does not end the test, so the watcher is
        // still checked below.
        ADD_FAILURE() << "accepted";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ugyldig språkkode"));
    }
    EXPECT_TRUE(watcher.shown);
}

// The category and the name row share the viewer's transaction, so the commit that follows the
// row's post takes the waiting category along.
TEST_F(NamnEtymologiViewer, ANameRowsPostCommitsThePendingCategory) {
    plant(990001, QStringLiteral("fjellnamn"));
    ASSERT_TRUE(open(990001));
    viewer->CategoryEdit()->setText(QStringLiteral("elve"));
    ASSERT_TRUE(viewer->CheckCategory());
    // Read through the second session, which sees committed data only: the accepted "elvenamn" is
    // still pending, and the database holds "fjellnamn".
    EXPECT_EQ(committed(QStringLiteral("select kategori from zyl_namn_etymologi.v_setel where setel_id = 990001")),
              QStringLiteral("fjellnamn"));
    platform::DataSet* names = viewer->NamesDataSet();
    names->edit();
    names->fieldByName(QStringLiteral("ARSTAL"))->setValue(1801);
    names->post();
    // One query joins both values into a single text, since committed() returns just the first
    // column of the first row.
    EXPECT_EQ(committed(QStringLiteral("select kategori || ' ' || (select arstal from zyl_namn_etymologi.v_oppslag o "
                                       "where o.setel_id = s.setel_id) from zyl_namn_etymologi.v_setel s where setel_id = 990001")),
              QStringLiteral("elvenamn 1801"));
}

// "Lagre" shows the document of the saved slip, with its new category.
TEST_F(NamnEtymologiViewer, TheTekstDocumentFollowsASavedCategory) {
    plant(990001, QStringLiteral("fjellnamn"));
    ASSERT_TRUE(open(990001));
    // Reads the browser anew at each call, so the waits below see the page change.
    const auto shown = [&] { return viewer->HtmlView()->browser()->toPlainText(); };
    // The old category must be on the page first; otherwise its absence at the end would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains(QStringLiteral("fjellnamn")); }, testsupport::kPatienceMs))
        << shown().toStdString();
    viewer->CategoryEdit()->setText(QStringLiteral("elve"));
    ASSERT_TRUE(viewer->CheckCategory());
    viewer->Commit();
    EXPECT_EQ(committed(QStringLiteral("select kategori from zyl_namn_etymologi.v_setel where setel_id = 990001")),
              QStringLiteral("elvenamn"));
    // The document may arrive after Commit has returned, so the test polls for the new category
    // instead of reading once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains(QStringLiteral("elvenamn")); }, testsupport::kPatienceMs))
        << shown().toStdString();
    EXPECT_FALSE(shown().contains(QStringLiteral("fjellnamn")));
}

// Follows one slip through its lock states, comparing at each step what the action shows with what
// the second session finds committed. Locking leaves a transaction open; unlocking commits it.
TEST_F(NamnEtymologiViewer, TheLockShowsItsHolderAndOnlyUnlockingCommits) {
    plant(990002, QStringLiteral("gardsnamn"));
    ASSERT_TRUE(open(990002));
    QAction* lock = viewer->LockAction();
    // Joins the lock flag and its user, with '-' for null: "--" is a slip never locked, "NDEMO"
    // one that DEMO has unlocked, and "JZYLTEST" one that ZYLTEST holds.
    const auto lockRow = [&] {
        return committed(QStringLiteral("select coalesce(\"logg#laast\", '-') || coalesce(\"logg#bruker\", '-') "
                                        "from zyl_namn_etymologi.v_setel where setel_id = 990002"));
    };
    // The expected look of the lock action and the committed lock row after one step.
    struct State {
        const char* step;
        bool checked;
        bool enabled;
        int image;
        const char* text;
        const char* committedLock;
    };
    const auto expect = [&](const State& s) {
        SCOPED_TRACE(s.step);
        // Refreshes the action directly instead of waiting for the idle cycle, so each step is
        // compared at once.
        viewer->UpdateLockAction();
        EXPECT_EQ(lock->isChecked(), s.checked);
        EXPECT_EQ(lock->isEnabled(), s.enabled);
        EXPECT_EQ(viewer->LockImageIndex(), s.image);
        EXPECT_EQ(lock->text(), QString::fromUtf8(s.text));
        EXPECT_EQ(lockRow(), QString::fromUtf8(s.committedLock));
    };
    expect({"unlocked", false, true, 6, "Lås", "--"});
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Klikk for å låse navneseddel"));
    // The lock is written but not committed. The action already names DEMO, while the second
    // session still reads "--".
    lock->trigger();
    expect({"own lock, not committed", true, true, 7, "Låst av DEMO", "--"});
    EXPECT_EQ(lock->toolTip(), QStringLiteral("Navneseddel er låst av DEMO"));
    EXPECT_TRUE(viewerSession()->inTransaction());
    // The second trigger releases the lock and ends the transaction, so the flag 'N' and the user
    // DEMO become visible outside.
    lock->trigger();
    expect({"unlocked and committed", false, true, 6, "Lås", "NDEMO"});
    EXPECT_FALSE(viewerSession()->inTransaction());

    // Another user's lock, set while the screen still shows the slip unlocked.
    lockAsZyltest(990002);
    // Refreshing the action does not read the row again: it still offers "Lås" although the
    // committed row belongs to ZYLTEST.
    expect({"stale screen", false, true, 6, "Lås", "JZYLTEST"});
    testsupport::MessageRecorder boxes;
    try {
        // Called directly and not through the action, so that the exception reaches this try block
        // without passing through Qt's signal code.
        viewer->ToggleLock();
        ADD_FAILURE() << "the database let a stale screen take the lock";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Objektet er låst av ZYLTEST"))) << e.message().toStdString();
    }
    EXPECT_EQ(viewer->SlipDataSet()->state(), platform::dsBrowse) << "the row edit cancelled";
    // After the refusal the viewer shows the real holder, and the action is disabled, because this
    // user cannot release another's lock.
    expect({"held by zyltest", true, false, 7, "Låst av ZYLTEST", "JZYLTEST"});
}

// Slip 2 of the demo data is held by KARI from the start, so nothing is planted here.
TEST_F(NamnEtymologiViewer, ASlipAnotherUserHoldsCannotBeUnlockedHere) {
    ASSERT_TRUE(open(2));
    // The idle cycle sets the enabled state, so opening the slip alone does not guarantee it yet.
    waitEnabled(viewer->LockAction(), false);
    EXPECT_TRUE(viewer->LockAction()->isChecked());
    EXPECT_EQ(viewer->LockAction()->text(), QStringLiteral("Låst av KARI"));
}

// "Ny" reports that it is not implemented and still clears the viewer: the id is gone, the data
// set closed and the id edit blank.
TEST_F(NamnEtymologiViewer, NyLeavesTheViewerEmpty) {
    ASSERT_TRUE(open(1));
    EXPECT_EQ(viewer->RecordActions()->NewAction->text(), QStringLiteral("Ny"));
    // A disabled QAction ignores trigger(), so the test has to wait until the idle cycle has
    // enabled it.
    waitEnabled(viewer->RecordActions()->NewAction);
    testsupport::MessageRecorder boxes;
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Metoden er ikke implementert")}));
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
    EXPECT_FALSE(viewer->SlipDataSet()->isActive());
    EXPECT_EQ(viewer->IdEdit()->text(), QString());
}

// The category is changed but not committed, so "Angre" has a pending edit to drop; afterwards the
// same slip must be back with its old value.
TEST_F(NamnEtymologiViewer, AngreDropsTheChangesAndShowsTheSameSlip) {
    plant(990003, QStringLiteral("gardsnamn"));
    ASSERT_TRUE(open(990003));
    viewer->CategoryEdit()->setText(QStringLiteral("fjell"));
    ASSERT_TRUE(viewer->CheckCategory());
    // The accepted category is the pending change that makes "Angre" available.
    waitEnabled(viewer->RecordActions()->UndoAction);
    EXPECT_EQ(viewer->RecordActions()->UndoAction->toolTip(), QStringLiteral("Angre alle endringer på gjeldene objekt"));
    viewer->RecordActions()->UndoAction->trigger();
    EXPECT_EQ(viewer->CurrentObjectID(), QStringLiteral("990003"));
    EXPECT_EQ(slipValue("KATEGORI"), QStringLiteral("gardsnamn"));
    EXPECT_EQ(viewer->CategoryEdit()->text(), QStringLiteral("gardsnamn"));
    // The committed value is checked too, to show that undoing did not save the change on its way.
    EXPECT_EQ(committed(QStringLiteral("select kategori from zyl_namn_etymologi.v_setel where setel_id = 990003")),
              QStringLiteral("gardsnamn"));
}

TEST_F(NamnEtymologiViewer, TheToolBarHasTheSharedDeleteAndTheLockLast) {
    ASSERT_TRUE(open(1));
    auto* bar = viewer->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(bar);
    QStringList texts;
    // Separators become "|", so one list comparison covers the order as well as the grouping.
    for (QAction* action : bar->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // The last text is "Lås" because slip 1 is not locked; for a locked slip the same action would
    // read "Låst av" and the holder.
    EXPECT_EQ(texts, QStringList({"Ny", "|", "Lagre", "Angre", "|", "Slett", "|", "Forrige", "Neste", "|", "Lås"}));
    EXPECT_EQ(viewer->DeleteAction()->toolTip(), QStringLiteral("Slett gjeldende post"));
    EXPECT_EQ(viewer->RecordActions()->NextAction->toolTip(), QStringLiteral("Vis neste fra søkeresultat"));
}

} // namespace
