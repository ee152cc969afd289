// The list viewer, offscreen: what it shows and in which order, sorting, renaming in
// place, the popup and double click, selection, drags between viewers and deletion.
#include "ExplorerTestSupport.h"
#include "platform/DragEngine.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// The database explorer's columns.
class ThreeColumns : public TZylDirectoryContentController {
public:
    // The order gives the column indices used for sorting: 0 is the name, 1 the type, 2 the owner.
    // An object's own texts start at column 1, so {"Liste", "per"} fills "Type" and "Eier".
    ThreeColumns() {
        Columns.Add("Navn");
        Columns.Add("Type");
        Columns.Add("Eier");
    }
    // Lets the tests fill the directory operations from outside the class.
    TZylDirectoryOperations& ops() { return Operations; }
};

// Reads row by row, so the result shows the order on display, after filtering and sorting.
QStringList captions(TZylDirectoryContentListViewer& viewer) {
    QStringList result;
    for (int row = 0; row < viewer.GetListView()->count(); ++row)
        result.append(viewer.GetListView()->item(row).caption);
    return result;
}

// Keeps the list's own order; for a selection that is the order of selecting, not of rows.
QStringList names(const TZylDirectoryContentObjectList& list) {
    QStringList result;
    for (TZylDirectoryContentObject* obj : list.Items())
        result.append(obj->GetName());
    return result;
}

// The centre of an object's item in the viewport of the current view.
QPoint itemPoint(TZylDirectoryContentListViewer& viewer, TZylDirectoryContentObject* obj) {
    // The view is looked up at each call, since another view style may bring another view with its
    // own geometry.
    platform::ListView* list = viewer.GetListView();
    QAbstractItemView* view = list->currentView();
    return view->visualRect(view->model()->index(list->rowOf(obj), 0)).center();
}

// Sent, not posted, so the viewer has dealt with the event when this returns. As in Qt, held names
// the buttons down after the event: a press includes its own button, a release does not.
void mouse(QWidget* viewport, QEvent::Type type, Qt::MouseButton button, QPoint pos,
           Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, keys);
    QApplication::sendEvent(viewport, &event);
}

// Root A (directories B1 and B2, then objects x, y, z with type and owner texts) under a
// controller; columns "Navn", "Type", "Eier".
class ContentListViewer : public ::testing::Test {
protected:
    // The content controller class is set on the root before the viewer asks for a controller, so
    // the viewer gets a ThreeColumns. The objects attach themselves to the parent given to them.
    // The viewer takes the left half of the window, which leaves the right half for a second
    // viewer in some tests.
    void SetUp() override {
        a = new TestDirectory("A", nullptr, &counter, &log);
        a->SetContentControllerClass([] { return new ThreeColumns; });
        b1 = new TestDirectory("B1", a, &counter, &log);
        b2 = new TestDirectory("B2", a, &counter, &log);
        x = new TestContent("x", a, &counter, &log, {"Liste", "per"});
        y = new TestContent("y", a, &counter, &log, {});
        z = new TestContent("z", a, &counter, &log, {"Bok", "ola"});
        controller.SetRootDirectory(a);
        window.resize(600, 400);
        viewer = new TZylDirectoryContentListViewer(&window);
        viewer->setGeometry(0, 0, 300, 400);
        viewer->SetDirectoryController(&controller);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
    }

    // Fetched anew at each use for the same reason as in itemPoint; don't keep it across a change
    // of view style.
    QWidget* viewport() const { return viewer->GetListView()->currentView()->viewport(); }
    // The cast holds only while the shown directory gets its controller from the factory set on
    // the root in SetUp.
    ThreeColumns* contentController() const {
        return static_cast<ThreeColumns*>(viewer->GetContentController().get());
    }

    // The order of the members matters: they are destroyed in reverse, so the window and its
    // viewers go before the controller, and the counter and the log, which the objects point to,
    // go last.
    LiveCounter counter;
    ObjectLog log;
    TZylDirectoryController controller;
    // Plain pointers that own nothing. After a test has deleted an object, its pointer is good
    // only for asking the counter about the address.
    TestDirectory *a, *b1, *b2;
    TestContent *x, *y, *z;
    QWidget window;
    TZylDirectoryContentListViewer* viewer;
};

TEST_F(ContentListViewer, ShowsDirectoriesFirstAndFiltersOnlyObjects) {
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2", "x", "y", "z"}));
    // Rejects whatever it is asked about, yet the two directories stay, because the filter is not
    // applied to them.
    viewer->SetFilter([](QObject*, TZylDirectoryContentObject* obj, bool& accept) { accept = false; });
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2"}));
    viewer->SetFilter([](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        accept = !obj->GetName().startsWith("y");
    });
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2", "x", "z"}));
    // A descending sort by name turns the whole order round, directories included, so they end up
    // last. The filter still holds: "y" does not come back.
    viewer->SortBy(0, false);
    EXPECT_EQ(captions(*viewer), (QStringList{"z", "x", "B2", "B1"}));
    // Added and changed objects: appended as they come, neither filtered nor sorted, column
    // texts kept.
    auto* w = new TestContent("y2", a, &counter, &log, {"Ark"});
    auto* v = new TestContent("v", a, &counter, &log, {"Bilde"});
    // The filter would have rejected "y2", and a descending sort would have put "v" between "x"
    // and "B2"; standing last shows that neither was applied.
    EXPECT_EQ(captions(*viewer), (QStringList{"z", "x", "B2", "B1", "y2", "v"}));
    w->Columns = {"Annet"};
    // The new name reaches the item, but the texts changed just before it do not: the item still
    // shows "Ark".
    w->AssignName("w2");
    const int row = viewer->GetListView()->rowOf(w);
    EXPECT_EQ(viewer->GetListView()->item(row).caption, "w2");
    EXPECT_EQ(viewer->GetListView()->item(row).texts, (QStringList{"Ark"}));
    v->SetImageIndex(3);
    EXPECT_EQ(viewer->GetListView()->item(viewer->GetListView()->rowOf(v)).image, 3);
}

TEST_F(ContentListViewer, DetailsHeadersAndSortingByClickingThem) {
    viewer->SetViewStyle(platform::ListViewStyle::Details);
    QHeaderView* header = viewer->GetListView()->detailsView()->header();
    ASSERT_EQ(header->count(), 3);
    QStringList headers;
    for (int i = 0; i < 3; ++i)
        headers.append(header->model()->headerData(i, Qt::Horizontal).toString());
    EXPECT_EQ(headers, (QStringList{"Navn", "Type", "Eier"}));

    // Three clicks on "Type" sort ascending, descending and ascending again. B1, B2 and y have no
    // type text and tie; they keep their order among themselves in both directions, so the second
    // row is not the first one reversed.
    const QStringList expected[] = {
        {"B1", "B2", "y", "z", "x"},  // without type text first, then "Bok", "Liste"
        {"x", "z", "B1", "B2", "y"},
        {"B1", "B2", "y", "z", "x"},
    };
    for (const QStringList& order : expected) {
        // A point just inside the "Type" section, worked out again for each click.
        const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(captions(*viewer), order);
    }
    EXPECT_EQ(viewer->GetSortColumn(), 1);
    EXPECT_TRUE(viewer->GetSortAscending());
}

TEST_F(ContentListViewer, RenamingInPlaceReachesBothViewersOfTheDirectory) {
    auto* second = new TZylDirectoryContentListViewer(&window);
    second->setGeometry(300, 0, 300, 400);
    second->SetDirectoryController(&controller);
    second->show();
    // Both viewers share one content controller, so a rename made in one must show in the other.
    EXPECT_EQ(second->GetContentController(), viewer->GetContentController());

    viewer->SetViewStyle(platform::ListViewStyle::Details);
    QAbstractItemView* view = viewer->GetListView()->currentView();
    viewer->SelectObject(x);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    // Qt places the editor as a child of the view's viewport, which is where it has to be looked
    // for.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "nytt");
    QTest::keyClick(editor, Qt::Key_Return);
    // Awaited, not read at once: Qt commits an edit ended with Return through a queued call, after
    // the key press has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return x->GetName() == "nytt"; }, testsupport::kPatienceMs));
    EXPECT_EQ(viewer->GetListView()->item(viewer->GetListView()->rowOf(x)).caption, "nytt");
    EXPECT_EQ(second->GetListView()->item(second->GetListView()->rowOf(x)).caption, "nytt");

    y->renameAllowed = false;
    viewer->SelectObject(y);
    QTest::keyClick(view, Qt::Key_F2);
    // The editor of the first rename may still exist, hidden and waiting to be deleted, so the
    // test asks whether one is visible, not whether one exists.
    const auto editors = view->viewport()->findChildren<QLineEdit*>();
    EXPECT_TRUE(std::none_of(editors.begin(), editors.end(), [](QLineEdit* e) { return e->isVisible(); }));
}

TEST_F(ContentListViewer, ARenameThatRaisesKeepsTheObjectsName) {
    // Has to be in place before the rename fails, so that the message is recorded.
    testsupport::MessageRecorder messages;
    z->renameError = "Ulovlig namn";
    viewer->SetViewStyle(platform::ListViewStyle::Details);
    QAbstractItemView* view = viewer->GetListView()->currentView();
    viewer->SelectObject(z);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("nei");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(messages.texts().first().contains("Ulovlig namn"));
    // The object refused the name, so both it and its item must show "z", not the text typed in
    // the editor.
    EXPECT_EQ(z->GetName(), "z");
    EXPECT_EQ(viewer->GetListView()->item(viewer->GetListView()->rowOf(z)).caption, "z");
}

TEST_F(ContentListViewer, PopupOnAnEmptySpotShowsTheViewMenu) {
    // iconStyle tells whether the items can be arranged, which only the two icon styles allow;
    // withOperations tells whether "Ny" has anything to offer.
    struct Case {
        platform::ListViewStyle style;
        const char* ticked;
        bool iconStyle;
        bool withOperations;
    };
    // The four rows cover each combination of the two flags once, so neither can pass by following
    // the other.
    const Case cases[] = {
        {platform::ListViewStyle::LargeIcons, "Store ikon", true, true},
        {platform::ListViewStyle::SmallIcons, "Små ikon", true, false},
        {platform::ListViewStyle::List, "Liste", false, true},
        {platform::ListViewStyle::Details, "Detaljer", false, false},
    };
    for (const Case& c : cases) {
        viewer->SetViewStyle(c.style);
        // The same controller serves all four rounds, so operations from the round before must go
        // first.
        contentController()->ops().Clear();
        if (c.withOperations) {
            contentController()->ops().Add("NyListe", "Liste", true);
            // Invisible, so it must be missing from the expected "Liste|Katalog".
            contentController()->ops().Add("Skjult", "Skjult")->Visible = false;
            contentController()->ops().Add("NyKatalog", "Katalog");
        }
        PopupRecorder popups;
        // Three pixels in from the bottom right corner, well clear of the five items in a viewer
        // this size.
        const QPoint empty(viewport()->width() - 3, viewport()->height() - 3);
        mouse(viewport(), QEvent::MouseButtonPress, Qt::RightButton, empty, Qt::RightButton);
        mouse(viewport(), QEvent::MouseButtonRelease, Qt::RightButton, empty, Qt::NoButton);
        ASSERT_EQ(popups.menus.size(), 1);
        QMenu* menu = popups.lastMenu;
        const QString news = c.withOperations ? "Liste|Katalog" : "";
        // In these texts ">" leads into a submenu, "|" parts its items and "-" is a separator.
        // Without operations "Ny" is still there, but empty and, as checked below, disabled.
        EXPECT_EQ(menuTexts(menu), (QStringList{"Vis>Store ikon|Små ikon|Liste|Detaljer", "-",
                                                "Ordne>etter Navn|etter Type|etter Eier|-|Automatisk", "-",
                                                "Rydd opp", "-", "Ny>" + news}));
        // Collects all ticked styles, so a tick left on a second one would fail the comparison as
        // well.
        QStringList ticked;
        for (QAction* a : menu->findChild<QMenu*>("Vis")->actions())
            if (a->isChecked())
                ticked.append(a->text());
        EXPECT_EQ(ticked, QStringList{c.ticked});
        EXPECT_EQ(menu->findChild<QMenu*>("Ordne")->findChild<QAction*>("Automatisk")->isEnabled(), c.iconStyle);
        EXPECT_EQ(menu->findChild<QAction*>("RyddOpp")->isEnabled(), c.iconStyle);
        EXPECT_EQ(menu->findChild<QMenu*>("Ny")->isEnabled(), c.withOperations);
    }
}

TEST_F(ContentListViewer, ViewMenuItemsAct) {
    PopupRecorder popups;
    // Each choice opens a new popup, so the menu reflects the view style and sorting left by the
    // choice before. Submenus and items are found by object name, not by their visible text.
    auto chooseIn = [&](const char* sub, const char* item) {
        viewer->Popup(QPoint());
        popups.lastMenu->findChild<QMenu*>(sub)->findChild<QAction*>(item)->trigger();
    };
    chooseIn("Vis", "Detaljer");
    EXPECT_EQ(viewer->GetViewStyle(), platform::ListViewStyle::Details);
    // The number in the name is the column index, so this is "etter Type" and gives the same order
    // as one click on that header.
    chooseIn("Ordne", "Ordne1");
    EXPECT_EQ(viewer->GetSortColumn(), 1);
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2", "y", "z", "x"}));
    // Back to an icon style first: "Automatisk" is disabled in the details view, and triggering a
    // disabled action does nothing.
    chooseIn("Vis", "StoreIkon");
    chooseIn("Ordne", "Automatisk");
    EXPECT_TRUE(viewer->GetListView()->autoArrange());

    // "Ny" runs the directory operation through the viewer.
    contentController()->ops().Add("NyListe", "Liste");
    QStringList ran;
    viewer->SetOnOperation([&](QObject*, TZylDirectoryOperation* op, bool& handled) {
        ran.append(op->Name);
        handled = true;
    });
    chooseIn("Ny", "NyListe");
    EXPECT_EQ(ran, QStringList{"NyListe"});
}

TEST_F(ContentListViewer, PopupAndDoubleClickOfASelection) {
    // The flag marks the default. Both objects have "Open", but it is the default of x only;
    // "Delete" and "Properties" belong to one object each and so drop out of the shared menu.
    x->addOps({{"Open", true}, {"Delete", false}});
    z->addOps({{"Open", false}, {"Properties", false}});
    viewer->SelectObject(x);
    viewer->GetListView()->selectItem(z, false);
    EXPECT_EQ(names(viewer->GetSelection()), (QStringList{"x", "z"}));
    PopupRecorder popups;
    viewer->Popup(QPoint());
    ASSERT_EQ(popups.menus.size(), 1);
    EXPECT_EQ(popups.menus.first(), QStringList{"Open"});
    // Not bold, because z does not have it as its default; a shared item is the default only when
    // it is so for both objects.
    EXPECT_FALSE(popups.lastMenu->actions().first()->font().bold());

    QStringList handled;
    viewer->SetOnObjectOperation([&](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool&) {
        handled.append(obj->GetName() + ":" + op->Name);
    });
    const QPoint at = itemPoint(*viewer, x);
    mouse(viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    // With no shared default, the double click runs nothing although x alone would have had one.
    EXPECT_TRUE(log.lines.isEmpty());

    z->ops()->GetItem(0)->Default = true;
    mouse(viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    // The objects were selected as x, z but run as z, x: the pass goes through the selection
    // backwards. The handler sees the same order, and as it leaves its last argument alone, the
    // objects run the operation too.
    EXPECT_EQ(log.lines, (QStringList{"z:Open", "x:Open"}));
    EXPECT_EQ(handled, (QStringList{"z:Open", "x:Open"}));

    // A disabled default item is never clicked.
    log.lines.clear();
    // Disabled on x alone, which is enough to disable the item shared with z.
    x->ops()->GetItem(0)->Enabled = false;
    mouse(viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ContentListViewer, DoubleClickWithoutSelectionRunsTheDefaultDirectoryOperation) {
    // Added first but not the default, so a viewer that simply took the first operation would fail
    // here.
    contentController()->ops().Add("NyKatalog", "Katalog");
    contentController()->ops().Add("NyListe", "Liste", true);
    QStringList ran;
    viewer->SetOnOperation([&](QObject*, TZylDirectoryOperation* op, bool& handled) { ran.append(op->Name); });
    const QPoint empty(viewport()->width() - 3, viewport()->height() - 3);
    mouse(viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, empty, Qt::LeftButton);
    EXPECT_EQ(ran, QStringList{"NyListe"});
}

TEST_F(ContentListViewer, PerObjectPassSkipsObjectsFreedByTheOperation) {
    auto* w = new TestContent("w", a, &counter, &log);
    for (TestContent* obj : {x, z, w})
        obj->addOps({{"Delete", true}});
    // The selection is x, z, w, so the objects freed below stand on both sides of the one that
    // survives.
    viewer->SelectObject(x);
    viewer->GetListView()->selectItem(z, false);
    viewer->GetListView()->selectItem(w, false);
    // Runs before the objects get their turn. It frees x directly and w through the controller,
    // and both ways must take the object out of the pass that follows. Setting handled does not
    // stop that pass: z still runs its operation.
    viewer->SetOnOperation([&](QObject*, TZylDirectoryOperation*, bool& handled) {
        delete x;
        controller.DeleteObject(w);
        handled = true;
    });
    viewer->SetOnObjectOperation([&](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool&) {
        // Looks up the address only, so the check would be valid even for a freed object.
        EXPECT_FALSE(counter.isFreed(obj));
    });
    viewer->DoubleClick();
    EXPECT_TRUE(counter.isFreed(x));
    EXPECT_TRUE(counter.isFreed(w));
    EXPECT_EQ(log.lines, QStringList{"z:Delete"});
    EXPECT_EQ(names(viewer->GetSelection()), QStringList{"z"});
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2", "y", "z"}));
}

TEST_F(ContentListViewer, RemovedObjectsLeaveTheSelectionSilently) {
    QStringList selectEvents;
    viewer->OnSelectObject = [&](QObject*, TZylDirectoryContentObject* obj, bool selected) {
        selectEvents.append(obj->GetName() + (selected ? "+" : "-"));
    };
    // Selecting reports "x+", and adding y reports "y+" without a second event for x.
    viewer->SelectObject(x);
    viewer->GetListView()->selectItem(y, false);
    EXPECT_EQ(selectEvents, (QStringList{"x+", "y+"}));
    selectEvents.clear();
    delete x;
    EXPECT_EQ(names(viewer->GetSelection()), QStringList{"y"});
    // No "x-" arrives: the handler asks the object for its name, so it must not be called for one
    // that is being destroyed.
    EXPECT_TRUE(selectEvents.isEmpty());

    // A refresh that frees the children it held leaves no freed object selected.
    a->ContentsLoaded = false;
    // Clearing ContentsLoaded makes the refresh load again, and this loader then supplies a single
    // new object in place of y and z.
    a->contentLoader = [&](TestDirectory* d, bool& loaded) {
        new TestContent("ny", d, &counter, &log);
        loaded = true;
    };
    viewer->Refresh();
    EXPECT_EQ(viewer->SelectedCount(), 0);
    EXPECT_EQ(captions(*viewer), (QStringList{"B1", "B2", "ny"}));
    PopupRecorder popups;
    viewer->Popup(QPoint());
    // With nothing left selected, the popup is the view menu and not one for objects.
    EXPECT_TRUE(menuTexts(popups.lastMenu).first().startsWith("Vis>"));
}

TEST_F(ContentListViewer, SelectionKeepsTheOrderOfSelectingARangeInRowOrder) {
    viewer->SetViewStyle(platform::ListViewStyle::Details);
    viewer->SelectObject(z);
    QItemSelectionModel* selection = viewer->GetListView()->detailsView()->selectionModel();
    const QAbstractItemModel* model = selection->model();
    // Rows 0 to 3 are B1, B2, x and y, over all three columns. Select without Clear keeps z, which
    // therefore stays first, and the range follows in row order.
    selection->select(QItemSelection(model->index(0, 0), model->index(3, 2)), QItemSelectionModel::Select);
    EXPECT_EQ(names(viewer->GetSelection()), (QStringList{"z", "B1", "B2", "x", "y"}));
    viewer->ClearSelection();
    EXPECT_EQ(viewer->SelectedCount(), 0);
    // The view's own selection has to be emptied along with the viewer's list.
    EXPECT_TRUE(viewer->GetListView()->selectedData().isEmpty());
}

TEST_F(ContentListViewer, RightPresses) {
    PopupRecorder popups;
    // On an unselected item: it alone becomes selected; the release inside the drag
    // detection gives one popup.
    viewer->SelectObject(y);
    const QPoint atX = itemPoint(*viewer, x);
    // Posted before the press is sent: the drag detection runs inside the press, so the release
    // must already be waiting in the queue for it to find.
    QApplication::postEvent(viewport(), new QMouseEvent(QEvent::MouseButtonRelease, atX, viewport()->mapToGlobal(atX),
                                                        Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    mouse(viewport(), QEvent::MouseButtonPress, Qt::RightButton, atX, Qt::RightButton);
    // The press replaced y with x before the popup came, so the menu is for the object under the
    // mouse.
    EXPECT_EQ(names(viewer->GetSelection()), QStringList{"x"});
    EXPECT_EQ(popups.menus.size(), 1);

    // On a selected item: the selection stays.
    viewer->GetListView()->selectItem(z, false);
    const QPoint atZ = itemPoint(*viewer, z);
    QApplication::postEvent(viewport(), new QMouseEvent(QEvent::MouseButtonRelease, atZ, viewport()->mapToGlobal(atZ),
                                                        Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    mouse(viewport(), QEvent::MouseButtonPress, Qt::RightButton, atZ, Qt::RightButton);
    EXPECT_EQ(names(viewer->GetSelection()), (QStringList{"x", "z"}));
    EXPECT_EQ(popups.menus.size(), 2);

    // On an empty spot: the selection stays, the release shows the popup once.
    const QPoint empty(viewport()->width() - 3, viewport()->height() - 3);
    mouse(viewport(), QEvent::MouseButtonPress, Qt::RightButton, empty, Qt::RightButton);
    // The count has not moved: on an empty spot the press alone shows nothing, and so the release
    // can be sent afterwards in the plain way.
    EXPECT_EQ(popups.menus.size(), 2);
    mouse(viewport(), QEvent::MouseButtonRelease, Qt::RightButton, empty, Qt::NoButton);
    EXPECT_EQ(names(viewer->GetSelection()), (QStringList{"x", "z"}));
    EXPECT_EQ(popups.menus.size(), 3);
}

TEST_F(ContentListViewer, DropsOnADirectoryItem) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool targetHasOperations;
        QList<QStringList> menus;
        QStringList ran;
    };
    // A logged line reads target, "drop", operation, dragged objects. The last row has no
    // operations, so it expects neither a menu nor a line.
    const Case cases[] = {
        {"left runs the default", Qt::LeftButton, true, {}, {"B1:drop:Move:x,z"}},
        {"right asks", Qt::RightButton, true, {{"Copy", "Move"}}, {"B1:drop:Copy:x,z"}},
        {"no operations", Qt::LeftButton, false, {}, {}},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        // The fixture lives through all three rounds, so what the round before offered and logged
        // has to go.
        b1->dropOps.Clear();
        if (c.targetHasOperations)
            b1->addDropOps({{"Copy", false}, {"Move", true}});
        viewer->SelectObject(x);
        viewer->GetListView()->selectItem(z, false);
        // Stands in for the held mouse button, which decides whether the drop runs the default or
        // asks.
        InputState input(c.button);
        PopupRecorder popups;
        // Not the default, so the log tells a choice from the menu apart from a default that ran
        // anyway.
        popups.choose = "Copy";
        viewer->StartDrag();
        auto* drag = qobject_cast<TZylDirectoryObjectDragObject*>(viewer->GetDragObject());
        ASSERT_TRUE(drag) << c.name;
        EXPECT_EQ(drag->Objects.Count(), 2) << c.name;
        platform::DragEngine& engine = platform::DragEngine::instance();
        engine.moveTo(viewport(), itemPoint(*viewer, b1));
        // Accepted even in the round without operations; there it is the drop itself that does
        // nothing.
        EXPECT_TRUE(engine.isAccepted()) << c.name;
        // The button counts as released before the drop, in the order a real mouse would give.
        input.set(Qt::NoButton);
        engine.drop();
        EXPECT_EQ(popups.menus, c.menus) << c.name;
        EXPECT_EQ(log.lines, c.ran) << c.name;
        EXPECT_FALSE(viewer->GetDragObject()) << c.name;
    }
}

TEST_F(ContentListViewer, ADropOnAnEmptySpotTargetsTheDirectory) {
    // The operation is offered by the root, the directory on show, since no item lies under the
    // mouse at the drop.
    a->addDropOps({{"Move", true}});
    viewer->SelectObject(x);
    InputState input(Qt::LeftButton);
    viewer->StartDrag();
    platform::DragEngine& engine = platform::DragEngine::instance();
    engine.moveTo(viewport(), QPoint(viewport()->width() - 3, viewport()->height() - 3));
    input.set(Qt::NoButton);
    engine.drop();
    EXPECT_EQ(log.lines, QStringList{"A:drop:Move:x"});
}

TEST_F(ContentListViewer, ALeftDragWithTheMouseToAnotherViewer) {
    auto* second = new TZylDirectoryContentListViewer(&window);
    second->setGeometry(300, 0, 300, 400);
    second->SetDirectoryController(&controller);
    second->show();
    b2->addDropOps({{"Move", true}});
    QStringList ended;
    viewer->OnEndDrag = [&](QObject*, QObject* target, int, int) { ended.append(target ? "target" : "none"); };
    QPointer<platform::DragControlObject> dragObject;
    // Leaves the drag object argument untouched, and the viewer then supplies one of its own, as
    // the check after the move shows.
    viewer->OnStartDrag = [&](QObject*, platform::DragControlObject*&) {};
    viewer->SelectObject(x);
    InputState input(Qt::LeftButton);

    QWidget* from = viewport();
    QWidget* to = second->GetListView()->currentView()->viewport();
    const QPoint start = itemPoint(*viewer, x);
    const QPoint onB2 = itemPoint(*second, b2);
    mouse(from, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    // Past the distance at which Qt counts a movement as a drag, with five pixels to spare.
    const QPoint away = start + QPoint(QApplication::startDragDistance() + 5, 0);
    mouse(from, QEvent::MouseMove, Qt::NoButton, away, Qt::LeftButton);
    // Held in a QPointer, which turns null when the object is destroyed; that is how the last wait
    // of the test sees it go.
    dragObject = viewer->GetDragObject();
    ASSERT_TRUE(dragObject);
    ASSERT_TRUE(platform::DragEngine::instance().isDragging());
    // Posted, not sent, and then awaited: the engine must have taken the second viewer as its
    // target before the release is queued.
    QApplication::postEvent(to, new QMouseEvent(QEvent::MouseMove, onB2, to->mapToGlobal(onB2), Qt::NoButton,
                                                Qt::LeftButton, Qt::NoModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::DragEngine::instance().target() == second; }, testsupport::kPatienceMs));
    input.set(Qt::NoButton);
    QApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonRelease, onB2, to->mapToGlobal(onB2),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(log.lines, QStringList{"B2:drop:Move:x"});
    // The end of the drag is reported on the viewer where it began, with a target because the drop
    // was taken.
    EXPECT_EQ(ended, QStringList{"target"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dragObject.isNull(); }, testsupport::kPatienceMs));
}

TEST_F(ContentListViewer, DeletingTheShownDirectoryMovesEveryViewerUp) {
    // C lies in B1, which lies in the root. Deleting B1 takes away the shown directory and its
    // parent together, so the viewer has to go up two levels to the root.
    auto* inner = new TestDirectory("C", b1, &counter, &log);
    new TestContent("q", inner, &counter, &log);
    auto* second = new TZylDirectoryContentListViewer(&window);
    second->SetDirectoryController(&controller);
    viewer->SetDirectory(inner);
    EXPECT_EQ(captions(*viewer), QStringList{"q"});
    controller.DeleteObject(b1);
    EXPECT_EQ(viewer->GetDirectory(), a);
    EXPECT_EQ(captions(*viewer), (QStringList{"B2", "x", "y", "z"}));
    // The second viewer showed the root all along; it stays there and only loses the item of B1.
    EXPECT_EQ(captions(*second), (QStringList{"B2", "x", "y", "z"}));
    EXPECT_TRUE(counter.isFreed(inner));

    // Two ways to prevent a deletion: y says no quietly, while z raises an error that passes
    // through DeleteObject to the caller. Either way the object keeps its place in the viewer.
    y->deleteAnswer = false;
    controller.DeleteObject(y);
    z->deleteError = "nei";
    EXPECT_EQ(raisedText([&] { controller.DeleteObject(z); }), "nei");
    EXPECT_EQ(captions(*viewer), (QStringList{"B2", "x", "y", "z"}));
}

TEST_F(ContentListViewer, AViewerShowingNothingIgnoresDropsAndPopups) {
    auto* empty = new TZylDirectoryContentListViewer(&window);
    PopupRecorder popups;
    empty->Popup(QPoint());
    EXPECT_TRUE(popups.menus.isEmpty());
    EXPECT_EQ(empty->GetObjectAt(1, 1), nullptr);
    viewer->SelectObject(x);
    InputState input(Qt::LeftButton);
    viewer->StartDrag();
    platform::DragEngine& engine = platform::DragEngine::instance();
    engine.moveTo(empty->GetListView()->currentView()->viewport(), QPoint(2, 2));
    // The viewer is found as the target under the mouse but turns the drag down, as it has no
    // directory to drop into.
    EXPECT_EQ(engine.target(), empty);
    EXPECT_FALSE(engine.isAccepted());
    // Ends the drag before the objects it carries are freed below.
    engine.cancel();
    controller.SetRootDirectory(nullptr);
    EXPECT_EQ(viewer->GetListView()->count(), 0);
    // The controller owns the tree: taking the root away frees each directory and object, so none
    // is left in the counter.
    EXPECT_TRUE(counter.live.isEmpty());
}

} // namespace
