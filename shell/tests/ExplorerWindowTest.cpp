// The explorer window and the open and save dialogs, offscreen, over the directories
// A (with B, C, D and the lists Ord, ord and Tal) and B/E: options, captions, exploring
// several directories, the name field, filters, the dialogs' popup and choice, and the
// save action's order of events.
#include "ExplorerTestSupport.h"
#include "platform/StatusBar.h"
#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerNavigators.h"
#include "shell/Units/ZYL_ExplorerWindow.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Visibility is part of the test: a closed explorer may still be alive while it waits for its
// deletion, and it must not count as open. The result is a list of its own, so callers may delete
// windows while they walk it.
QList<TZylDirectoryExplorer*> explorerWindows() {
    QList<TZylDirectoryExplorer*> result;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* explorer = qobject_cast<TZylDirectoryExplorer*>(widget); explorer && explorer->isVisible())
            result.append(explorer);
    return result;
}

// The tree is A with B, C and D, and E inside B. Ord and ord differ in case alone, which the
// filter and the save dialog tests depend on.
class ExplorerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Parents come first, since each call hands the parent's pointer on; A is the root and has
        // none.
        a = dir("A", nullptr);
        b = dir("B", a);
        c = dir("C", a);
        d = dir("D", a);
        e = dir("E", b);
        ord = new TestContent("Ord", a, &counter, &log);
        lower = new TestContent("ord", a, &counter, &log);
        tal = new TestContent("Tal", a, &counter, &log);
        // Ord is given an open operation of its own, so the open dialog test can tell choosing Ord
        // from opening it. Tal gets no operations here.
        ord->addOps({{"ZylDirectoryOperationOpen", true}, {"Slett", false}});
        controller.SetRootDirectory(a);
    }
    void TearDown() override {
        // Deletes the windows that exploring opened, in case a test stopped before closing them.
        // The fixture's own window is passed over because its unique_ptr deletes it, and a second
        // delete would follow otherwise.
        for (TZylDirectoryExplorer* window : explorerWindows())
            if (window != explorer.get())
                delete window;
    }

    TestDirectory* dir(const QString& name, TZylDirectoryObject* parent) {
        auto* made = new TestDirectory(name, parent, &counter, &log);
        // The directory is given a factory, not a controller: each call of the lambda makes a new
        // content controller.
        made->SetContentControllerClass([] { return new TZylDirectoryContentController; });
        return made;
    }
    // The window has to be shown, both for explorerWindows() to find it and because isVisible() on
    // its parts is false while the window is hidden.
    void makeExplorer() {
        explorer = std::make_unique<TZylDirectoryExplorer>();
        explorer->SetDirectoryController(&controller);
        explorer->show();
    }
    // Replaces the selection: the old one is cleared, then each object is added with false so that
    // the earlier ones stay selected. Callers that pass several objects turn on multiple selection
    // first.
    void select(TZylDirectoryExplorer* on, std::initializer_list<TZylDirectoryContentObject*> objects) {
        on->ListViewer->ClearSelection();
        for (TZylDirectoryContentObject* obj : objects)
            on->ListViewer->GetListView()->selectItem(obj, false);
    }

    // Order matters on destruction, which runs from the bottom up: the explorer goes first, then
    // the controller it points to, and last the log and the counter whose addresses the objects
    // were given.
    LiveCounter counter;
    ObjectLog log;
    TZylDirectoryController controller;
    TestDirectory *a, *b, *c, *d, *e;
    TestContent *ord, *lower, *tal;
    std::unique_ptr<TZylDirectoryExplorer> explorer;
};

TEST_F(ExplorerWindow, ANewWindowShowsItsPartsAndTheMenuSwitchesThem) {
    makeExplorer();
    EXPECT_EQ(explorer->windowTitle(), "Utforsker");
    EXPECT_EQ(explorer->ExplorerMenu->title(), "Utforsker");
    EXPECT_EQ(menuTexts(explorer->ExplorerMenu), (QStringList{"Knapperad", "Statuslinje"}));
    EXPECT_TRUE(explorer->ToolBarItem->isChecked());
    EXPECT_TRUE(explorer->StatusBarItem->isChecked());
    EXPECT_EQ(explorer->TreeHeader->text(), "Alle kataloger");
    // The defaults leave out the menu, the filter bar and the path in the caption; the loop below
    // turns the first two on one at a time.
    EXPECT_EQ(explorer->GetOptions(), eoStatusBar | eoToolBar | eoTreeView | eoSingleWindowBrowsing);
    explorer->SetDirectory(b);
    // The header shows the path from the root with slashes between the names, so B inside A gives
    // A/B.
    EXPECT_EQ(explorer->ContentHeader->text(), "A/B");
    EXPECT_EQ(explorer->PathComboBox->GetContentViewer(), explorer->ListViewer);
    EXPECT_TRUE(explorer->TreeNavigator->NodeOf(b));

    // The item starts checked, so one trigger unchecks it. The bar and the option must both
    // follow, or GetOptions would report a bar that is not there.
    explorer->StatusBarItem->trigger();
    EXPECT_FALSE(explorer->StatusBar->isVisible());
    EXPECT_FALSE(explorer->GetOptions().testFlag(eoStatusBar));

    struct Case {
        TZylDirectoryExplorerOption option;
        QWidget* part;
    };
    // Pairs each option with the one widget it governs, so that the loop can check every option
    // against every part.
    const Case cases[] = {{eoStatusBar, explorer->StatusBar},
                          {eoToolBar, explorer->ToolBarPanel},
                          {eoTreeView, explorer->TreePanel},
                          {eoMenu, explorer->MainMenu},
                          {eoFilterBar, explorer->OpenSavePanel}};
    for (const Case& cs : cases) {
        // SetOptions replaces the whole set and adds nothing to it. With eoToolBar alone, the tool
        // bar panel is visible and the other four parts are hidden, including the one shown in the
        // round before.
        explorer->SetOptions(cs.option);
        for (const Case& other : cases)
            EXPECT_EQ(other.part->isVisible(), other.option == cs.option) << int(cs.option) << " " << int(other.option);
    }
    // The other direction of the link tested above: setting options from code must also move the
    // check marks in the menu.
    explorer->SetOptions(eoStatusBar);
    EXPECT_TRUE(explorer->StatusBarItem->isChecked());
    EXPECT_FALSE(explorer->ToolBarItem->isChecked());
}

TEST_F(ExplorerWindow, TheCaptionMayCarryThePath) {
    makeExplorer();
    explorer->SetDirectory(b);
    struct Case {
        bool pathInCaption;
        QString caption;
        QString expected;
    };
    // The dash belongs between two non-empty parts. With an empty caption the title is the bare
    // path A/B, not a path with a dash in front, and with neither part it is empty.
    const Case cases[] = {
        {false, "Utforsker", "Utforsker"},
        {true, "Utforsker", "Utforsker - A/B"},
        {true, "", "A/B"},
        {false, "", ""},
    };
    for (const Case& cs : cases) {
        explorer->SetExplorerCaption(cs.caption);
        explorer->SetOptions(cs.pathInCaption ? eoPathInCaption : TZylDirectoryExplorerOptions());
        EXPECT_EQ(explorer->windowTitle(), cs.expected) << cs.caption.toStdString() << cs.pathInCaption;
    }
    explorer->SetOptions(eoPathInCaption);
    explorer->SetExplorerCaption("Utforsker");
    // Changing directory must rebuild the title without a new call to SetOptions or
    // SetExplorerCaption.
    explorer->SetDirectory(e);
    EXPECT_EQ(explorer->windowTitle(), "Utforsker - A/B/E");
}

// With three directories selected, single window browsing shows the last, D, in this window and
// opens two more for B and C. Without it this window stays at A and all three get a window.
TEST_F(ExplorerWindow, ExploringSeveralDirectoriesOpensWindowsForAllButOne) {
    struct Case {
        bool singleWindow;
        int newWindows;
        TZylDirectoryObject* shownHere;
    };
    for (const Case& cs : {Case{true, 2, d}, Case{false, 3, a}}) {
        makeExplorer();
        explorer->SetMultiSelect(true);
        explorer->SetOptions(cs.singleWindow ? TZylDirectoryExplorerOptions(eoSingleWindowBrowsing | eoStatusBar)
                                             : TZylDirectoryExplorerOptions(eoStatusBar));
        QStringList heard;
        // The handler records the name and leaves the handled flag alone, so the explorer goes on
        // to do the exploring itself.
        explorer->OnOperation = [&](QObject* sender, TZylDirectoryOperation* op, bool&) {
            heard.append(op->Name);
        };
        select(explorer.get(), {b, c, d});
        ASSERT_EQ(explorer->SelectedCount(), 3);
        TZylDirectoryOperation explore("ZylDirectoryOperationExplore", "Utforsk");
        explorer->ListViewer->ExecuteOperation(&explore);
        EXPECT_EQ(explorer->GetDirectory(), cs.shownHere);
        // Taken after the operation and without the fixture's window, so what remains is the
        // windows that this round opened.
        QList<TZylDirectoryExplorer*> opened = explorerWindows();
        opened.removeAll(explorer.get());
        ASSERT_EQ(opened.size(), cs.newWindows) << cs.singleWindow;
        QList<TZylDirectoryObject*> shown;
        for (TZylDirectoryExplorer* window : opened) {
            shown.append(window->GetDirectory());
            EXPECT_EQ(window->GetOptions(), explorer->GetOptions());
            EXPECT_EQ(window->GetDirectoryController(), &controller);
        }
        // D has a new window just when it was not shown in this one; B and C have one in both
        // cases.
        EXPECT_EQ(shown.contains(d), !cs.singleWindow);
        EXPECT_TRUE(shown.contains(b) && shown.contains(c));
        // One event for the operation as a whole, not one for each of the three directories.
        EXPECT_EQ(heard, QStringList{"ZylDirectoryOperationExplore"});
        // The other windows share the events.
        heard.clear();
        // Nothing has been selected in this window by the test, yet the operation is still
        // reported, once, to the handler set on the first window.
        opened.first()->ListViewer->ExecuteOperation(&explore);
        EXPECT_EQ(heard, QStringList{"ZylDirectoryOperationExplore"});
        for (TZylDirectoryExplorer* window : opened) {
            window->close();
            // Deferred deletions otherwise wait for an event loop, and none is running here.
            // Sending them now lets a window that deletes itself on closing disappear before the
            // next one is closed.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(explorerWindows() == QList<TZylDirectoryExplorer*>{explorer.get()});
        // The handler holds a reference to this round's heard list, so the window must go before
        // the list does. It also keeps the next round's count of windows right.
        explorer.reset();
    }
}

TEST_F(ExplorerWindow, TheNameFieldListsSelectedObjectsAndFiltersChooseWhatShows) {
    makeExplorer();
    explorer->SetMultiSelect(true);
    select(explorer.get(), {b, tal, ord});
    // B is selected too but is a directory and leaves no name. Each list name is followed by a
    // blank, which is why the text ends in one.
    EXPECT_EQ(explorer->NameEdit->text(), "Tal Ord ");

    TZylDirectoryFilter all, upper;
    all.Caption = "All objekter";
    all.OnFilter = [](QObject*, TZylDirectoryContentObject*, bool& accept) { accept = true; };
    upper.Caption = "Store";
    upper.OnFilter = [](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        accept = obj->GetName().at(0).isUpper();
    };
    explorer->AddFilter(&all);
    // The first filter added becomes active by itself; the second, below, must not take its place.
    EXPECT_EQ(explorer->GetActiveFilter(), &all);
    explorer->AddFilter(&upper);
    EXPECT_EQ(explorer->GetActiveFilter(), &all);
    EXPECT_EQ(explorer->FilterCount(), 2);
    // Six objects pass: B, C, D, Ord, ord and Tal. The upper-case filter drops ord alone and
    // leaves five.
    EXPECT_EQ(explorer->ListViewer->GetListView()->count(), 6);
    explorer->SetActiveFilter(&upper);
    EXPECT_EQ(explorer->TypeComboBox->currentText(), "Store");
    EXPECT_EQ(explorer->ListViewer->GetListView()->count(), 5);
    // A filter that was not added is refused with an error, and the active filter stays as it was.
    TZylDirectoryFilter stranger;
    EXPECT_EQ(raisedText([&] { explorer->SetActiveFilter(&stranger); }), "Filteret eksisterer ikke");
    EXPECT_EQ(explorer->GetActiveFilter(), &upper);
    // Emitted by hand, as a user's choice would be, because changing a combo box from code does
    // not emit activated. Index 0 is the filter that was added first.
    emit explorer->TypeComboBox->activated(0);
    EXPECT_EQ(explorer->GetActiveFilter(), &all);
    EXPECT_EQ(explorer->ListViewer->GetListView()->count(), 6);
}

TEST_F(ExplorerWindow, TheOpenDialogChoosesAListWithADoubleClick) {
    TZylDirectoryOpenDialog dialog;
    dialog.SetDirectoryController(&controller);
    TZylDirectoryExplorer* shown = dialog.GetExplorer();
    EXPECT_EQ(shown->windowTitle(), "Åpne");
    dialog.SetCaption("Noe annet");
    // The open dialog does not keep a caption given to it; GetCaption still answers with an empty
    // text.
    EXPECT_EQ(dialog.GetCaption(), "");
    EXPECT_EQ(shown->OkButton->text(), "Åpne");
    EXPECT_EQ(shown->CancelButton->text(), "Avbryt");
    EXPECT_EQ(shown->size(), QSize(450, 280));
    EXPECT_FALSE(dialog.GetMultiSelect());
    EXPECT_TRUE(shown->NameEdit->isReadOnly());
    // Compared with a plain explorer, the tree is gone and the filter bar, with the name field and
    // the buttons, has come in.
    EXPECT_EQ(shown->GetOptions(), eoStatusBar | eoToolBar | eoSingleWindowBrowsing | eoFilterBar);

    bool ran = false;
    // Execute blocks until the dialog is closed, so the steps are queued beforehand and run inside
    // its event loop. The ran flag proves that they did.
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->TreePanel->isVisible());
        EXPECT_TRUE(shown->OpenSavePanel->isVisible());
        dialog.SelectObject(ord);
        // The menu is built after the selection because its entries depend on the selected object.
        // For Ord, the dialog puts its own choice and a separator first.
        shown->ListViewer->BuildPopupMenu();
        const QStringList items = menuTexts(shown->ListViewer->GetOperationsObject()->GetPopupMenu());
        EXPECT_EQ(items.mid(0, 2), (QStringList{"Velg", "-"}));
        shown->ListViewer->DoubleClick();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(shown->isVisible());
    ASSERT_EQ(dialog.SelectedCount(), 1);
    EXPECT_EQ(dialog.GetSelectedObject(0), ord);
    // The double click chose Ord and ended the dialog; an entry in the log would mean that Ord's
    // own operation had been carried out as well.
    EXPECT_TRUE(log.lines.isEmpty());

    // Objects without an open operation keep their own default; other operations go to
    // the dialog's handler.
    QStringList heard;
    dialog.OnObjectOperation = [&](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool& handled) {
        heard.append(obj->GetName() + ":" + op->Name);
        handled = true;
    };
    tal->addOps({{"Vis", true}});
    QTimer::singleShot(0, [&] {
        dialog.SelectObject(tal);
        shown->ListViewer->BuildPopupMenu();
        EXPECT_EQ(menuTexts(shown->ListViewer->GetOperationsObject()->GetPopupMenu()).first(), "Vis");
        shown->ListViewer->DoubleClick();
        // Tal's double click ran Vis and left the dialog open, so it has to be cancelled here, or
        // Execute would not return.
        shown->CancelButton->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(heard, QStringList{"Tal:Vis"});
}

TEST_F(ExplorerWindow, TheSaveDialogFindsTheChosenObjectByItsTrimmedName) {
    TZylDirectorySaveDialog dialog;
    dialog.SetDirectoryController(&controller);
    TZylDirectoryExplorer* shown = dialog.GetExplorer();
    EXPECT_EQ(shown->windowTitle(), "Lagre i");
    EXPECT_EQ(shown->OkButton->text(), "Lagre");
    EXPECT_FALSE(shown->NameEdit->isReadOnly());

    dialog.SelectObject(ord);
    // The name comes back with the blank that the name field adds; trimming happens in the
    // comparison, not here.
    EXPECT_EQ(dialog.GetObjectName(), "Ord ");
    EXPECT_EQ(dialog.GetContentObject(), ord);
    struct Case {
        QString typed;
        bool found;
    };
    // The typed name is compared with the selected object and case counts. Typing ord finds
    // nothing although A holds a list called ord, since that list is not the selected one.
    for (const Case& cs : {Case{"  Ord  ", true}, Case{"Ord2", false}, Case{"ord", false}, Case{"", false}}) {
        shown->NameEdit->setText(cs.typed);
        EXPECT_EQ(dialog.GetContentObject(), cs.found ? ord : nullptr) << cs.typed.toStdString();
    }
    // With two objects selected there is no single answer, even though the typed name fits one of
    // them.
    shown->SetMultiSelect(true);
    shown->ListViewer->GetListView()->selectItem(tal, false);
    shown->NameEdit->setText("Ord");
    EXPECT_EQ(dialog.SelectedCount(), 2);
    EXPECT_EQ(dialog.GetContentObject(), nullptr);
}

TEST_F(ExplorerWindow, TheSaveActionFiresNewThenTheHandlerThenOpen) {
    TZylDirectorySaveDialog dialog;
    dialog.SetDirectoryController(&controller);
    TZylDirectoryExplorer* shown = dialog.GetExplorer();
    QWidget target;
    TZylActionHandler handler;
    handler.SetComponent(&target);
    TZylDirectoryContentObjectSaveAction action;
    QStringList heard;
    handler.OnExecute = [&](QAction*, QObject*) { heard.append("handler"); };
    action.OnNew = [&](QObject* sender) {
        EXPECT_EQ(sender, &action);
        heard.append("new");
    };
    action.OnOpen = [&](QObject*) { heard.append("open"); };
    EXPECT_EQ(action.GetDirectoryController(), nullptr);
    // Without a dialog there is nothing to ask, and neither the handler nor the events are called.
    action.ExecuteTarget(&target);
    EXPECT_TRUE(heard.isEmpty());
    action.SetDialog(&dialog);
    EXPECT_EQ(action.GetDirectoryController(), &controller);

    struct Case {
        const char* name;
        TZylDirectoryObject* shownDirectory;
        TZylDirectoryContentObject* chosen;
        QString typed;
        QString button;
        QStringList expected;
    };
    // New is fired when a name was typed that does not fit the chosen object and a directory is
    // shown to put the object in. Ord2 in A meets this; an empty name, or Ny with no directory,
    // does not. The handler and open follow whenever the dialog is accepted, and nothing does
    // after a cancel.
    const Case cases[] = {
        {"cancel", a, ord, "Ord", "Avbryt", {}},
        {"existing", a, ord, "Ord", "Lagre", {"handler", "open"}},
        {"typed name", a, ord, "Ord2", "Lagre", {"new", "handler", "open"}},
        {"nothing typed", a, nullptr, "", "Lagre", {"handler", "open"}},
        {"no directory shown", nullptr, nullptr, "Ny", "Lagre", {"handler", "open"}},
    };
    for (const Case& cs : cases) {
        heard.clear();
        dialog.SetDirectory(cs.shownDirectory);
        if (cs.chosen)
            dialog.SelectObject(cs.chosen);
        // Typed after the selection, since selecting an object writes its name into the field and
        // would overwrite the text.
        shown->NameEdit->setText(cs.typed);
        // Armed before ExecuteTarget, which does not return until the dialog has been answered.
        testsupport::clickInNextModal(cs.button);
        action.ExecuteTarget(&target);
        EXPECT_EQ(heard, cs.expected) << cs.name;
        // Made into a QString because comparing two character pointers would compare addresses,
        // not text.
        if (QString(cs.name) == "existing") {
            EXPECT_EQ(action.GetContentObject()->GetObject(), ord);
        }
    }
}

TEST_F(ExplorerWindow, AMenuItemKeepsItsObjectWeakly) {
    TZylDirectoryContentObjectMenuItem item;
    EXPECT_EQ(raisedText([&] { item.GetContentObject(); }), ZylObjectGoneText);
    item.SetContentObject(tal);
    EXPECT_EQ(item.GetContentObject(), tal);
    // The object goes while the item still refers to it. The item must then raise the same error
    // as one that was never given an object, not hand out a dead pointer.
    delete tal;
    EXPECT_EQ(raisedText([&] { item.GetContentObject(); }), ZylObjectGoneText);

    TZylDirectoryContentObjectSaveInObjectAction action;
    action.SetContentObject(ord->GetInterface());
    EXPECT_EQ(action.GetContentObject()->GetObject(), ord);
}

} // namespace
