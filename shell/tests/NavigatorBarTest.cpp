// The navigator bar, offscreen: its groups' list views, the settings every group takes
// over, the popup's view and activation choices, clicks and double clicks, presses on
// empty space, hidden directories and images kept when a controller offers none.
#include "ExplorerTestSupport.h"

#include "foundation/ZylImageList.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Texts in row order, so comparing the result with a list checks the sorting as well as the
// contents.
QStringList captions(TZylDirectoryDCOutBarVertListView* view) {
    QStringList result;
    for (int i = 0; i < view->GetListWidget()->count(); ++i)
        result << view->GetListWidget()->item(i)->text();
    return result;
}

// The centre of the first exact match, in the list's viewport coordinates, which is where the
// mouse events are sent. A missing caption gives (-1, -1), so callers check that x is at least 0
// before clicking.
QPoint itemPoint(TZylDirectoryDCOutBarVertListView* view, const QString& caption) {
    QListWidget* list = view->GetListWidget();
    const QList<QListWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? QPoint(-1, -1) : list->visualItemRect(found.first()).center();
}

// Directory D1 (sub-directory S, lists "liste1" and "liste2" with "Aapne" as default) and
// D2 (sub-directory T, object "o"), each shown in a group of the bar.
class NavigatorBar : public ::testing::Test {
protected:
    void SetUp() override {
        root = new TestDirectory("rot", nullptr, &counter, &log);
        d1 = new TestDirectory("D1", root, &counter, &log);
        new TestDirectory("S", d1, &counter, &log);
        liste1 = new TestContent("liste1", d1, &counter, &log);
        liste1->addOps({{"Aapne", true}, {"Slett", false}});
        auto* liste2 = new TestContent("liste2", d1, &counter, &log);
        liste2->addOps({{"Aapne", true}});
        d2 = new TestDirectory("D2", root, &counter, &log);
        new TestDirectory("T", d2, &counter, &log);
        new TestContent("o", d2, &counter, &log);
        controller.SetRootDirectory(root);
        bar = new TZylDirectoryDCOutBar(&window);
        bar->setGeometry(0, 0, 130, 500);
        // Both settings are made before any group exists, so the groups created below have to take
        // them over from the bar.
        bar->SetExecuteOnClick(true);
        bar->SetHideDirectories(true);
        first = group("D1", d1);
        second = group("D2", d2);
        window.resize(300, 500);
        window.show();
        // Item rectangles and simulated clicks need a window that is shown and laid out. A timeout
        // here is a fatal failure, and the test body is then not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatienceMs));
    }

    // Adds a group for one directory. All groups share the fixture's single controller, so a
    // change to an object can reach each list that shows it.
    TZylDirectoryDCOutBarVertListView* group(const QString& caption, TZylDirectoryObject* directory) {
        TZylDirectoryDCOutBarVertListView* view = bar->CreateGroup(caption);
        view->SetDirectoryController(&controller);
        view->SetDirectory(directory);
        // As the main window: its handler hears every object operation first.
        view->SetOnObjectOperation([this](QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op, bool&) {
            // The bool argument is left as it came and the object's own operation still follows:
            // one click on liste1 logs "handler:liste1" and then "liste1:Aapne".
            log.lines << "handler:" + obj->GetName();
        });
        return view;
    }

    // Brings the group to the front before sending the event, since the click is meant for a
    // visible list. The event goes to the viewport, where an item view receives its mouse input.
    void click(TZylDirectoryDCOutBarVertListView* view, QPoint at, bool twice = false) {
        bar->SetActiveGroupIndex(bar->indexOf(view));
        QWidget* viewport = view->GetListWidget()->viewport();
        if (twice)
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }

    // Members are destroyed in reverse order, so the window goes before the controller, log and
    // counter declared above it. Keep these three ahead of the window, as the groups' handlers
    // write to the log.
    LiveCounter counter;
    ObjectLog log;
    TZylDirectoryController controller;
    TestDirectory *root, *d1, *d2;
    TestContent* liste1;
    QWidget window;
    TZylDirectoryDCOutBar* bar;
    TZylDirectoryDCOutBarVertListView *first, *second;
};

TEST_F(NavigatorBar, GroupsAreGreyListViewsThatTakeOverTheBarsSettings) {
    ASSERT_EQ(bar->GroupCount(), 2);
    for (TZylDirectoryDCOutBarVertListView* view : {first, second}) {
        EXPECT_EQ(bar->GetGroupView(bar->indexOf(view)), view);
        EXPECT_TRUE(ZylContentViewerOf(view));
        const QPalette palette = view->GetListWidget()->palette();
        EXPECT_EQ(palette.color(QPalette::Base), QColor(128, 128, 128));
        EXPECT_EQ(palette.color(QPalette::Text), QColor(Qt::white));
        EXPECT_TRUE(view->GetExecuteOnClick());
        EXPECT_TRUE(view->GetHideDirectories());
    }
    // S and T are left out because the bar hides directories.
    EXPECT_EQ(captions(first), (QStringList{"liste1", "liste2"}));
    EXPECT_EQ(captions(second), (QStringList{"o"}));

    // From here the settings change while two groups exist: those must follow, and a group created
    // afterwards must start with the same values.
    bar->SetViewStyle(TZylOutBarViewStyle::SmallIcons);
    bar->SetExecuteOnClick(false);
    bar->SetHideDirectories(false);
    TZylDirectoryDCOutBarVertListView* later = group("rot", root);
    for (TZylDirectoryDCOutBarVertListView* view : {first, second, later}) {
        EXPECT_EQ(view->GetViewStyle(), TZylOutBarViewStyle::SmallIcons);
        EXPECT_EQ(view->GetListWidget()->viewMode(), QListView::ListMode);
        EXPECT_FALSE(view->GetExecuteOnClick());
        EXPECT_FALSE(view->GetHideDirectories());
    }
    // With directories shown, S comes ahead of the lists.
    EXPECT_EQ(captions(first), (QStringList{"S", "liste1", "liste2"}));
    EXPECT_EQ(captions(later), (QStringList{"D1", "D2"}));
    bar->RemoveGroup(bar->indexOf(later));
    EXPECT_EQ(bar->GroupCount(), 2);
}

TEST_F(NavigatorBar, ThePopupEndsWithViewAndActivationChoicesForTheWholeBar) {
    ASSERT_TRUE(first->SelectObject(liste1));
    PopupRecorder popups;
    first->BuildPopupMenu();
    QMenu* menu = first->GetOperationsObject()->GetPopupMenu();
    // In these texts "-" is a separator, and a submenu is its title, ">" and its entries joined by
    // "|". The selected object's operations come first.
    EXPECT_EQ(menuTexts(menu), (QStringList{"Aapne", "Slett", "-", "Vis>Store ikon|Små ikon|-|Vis kataloger",
                                            "Aktiviser>Enkeltklikk|Dobbeltklikk"}));
    // Collects the checked entries. "Vis kataloger" is missing from the first result because
    // directories are hidden at the start.
    const auto ticked = [](QMenu* menu) {
        QStringList names;
        for (QAction* a : menu->actions())
            if (a->isChecked())
                names << a->text();
        return names;
    };
    EXPECT_EQ(ticked(menu->findChild<QMenu*>("Vis")), QStringList{"Store ikon"});
    EXPECT_EQ(ticked(menu->findChild<QMenu*>("Aktiviser")), QStringList{"Enkeltklikk"});

    // The order matters, as each case starts from the state the previous one left. "VisKataloger"
    // is a toggle: the first case shows the directories and the last hides them again, so the bar
    // ends with the settings it began with.
    const struct {
        const char* menu;
        const char* item;
        std::function<bool(TZylDirectoryDCOutBarVertListView*)> holds;
    } cases[] = {
        {"Vis", "VisKataloger", [](auto* v) { return !v->GetHideDirectories(); }},
        {"Vis", "SmaaIkon", [](auto* v) { return v->GetViewStyle() == TZylOutBarViewStyle::SmallIcons; }},
        {"Aktiviser", "Dobbeltklikk", [](auto* v) { return !v->GetExecuteOnClick(); }},
        {"Vis", "StoreIkon", [](auto* v) { return v->GetViewStyle() == TZylOutBarViewStyle::LargeIcons; }},
        {"Aktiviser", "Enkeltklikk", [](auto* v) { return v->GetExecuteOnClick(); }},
        {"Vis", "VisKataloger", [](auto* v) { return v->GetHideDirectories(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The menu is built anew in each round and its submenu and action are looked up again, so
        // nothing depends on pointers from the previous menu.
        first->BuildPopupMenu();
        QMenu* sub = first->GetOperationsObject()->GetPopupMenu()->findChild<QMenu*>(c.menu);
        ASSERT_NE(sub, nullptr);
        QAction* action = sub->findChild<QAction*>(c.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(c.holds(first));
        // The action came from the first group's menu, yet the second group must have changed too.
        EXPECT_TRUE(c.holds(second));
    }
    // Directories shown again and hidden again in both groups.
    EXPECT_EQ(captions(second), (QStringList{"o"}));
    // Without a selection only the choices remain.
    first->ClearSelection();
    first->BuildPopupMenu();
    // "Aapne" and "Slett" are gone, so the separator that stood third is now the first entry.
    EXPECT_EQ(menuTexts(first->GetOperationsObject()->GetPopupMenu()).first(), "-");
}

TEST_F(NavigatorBar, OneClickOrADoubleClickOpensAList) {
    const QPoint at = itemPoint(first, "liste1");
    ASSERT_GE(at.x(), 0);
    click(first, at);
    // The click runs the default operation "Aapne", not "Slett", and the handler is heard before
    // it.
    EXPECT_EQ(log.lines, (QStringList{"handler:liste1", "liste1:Aapne"}));

    bar->SetExecuteOnClick(false);
    // Emptied so that the lines of the first click can't be mistaken for new ones.
    log.lines.clear();
    click(first, at);
    EXPECT_TRUE(log.lines.isEmpty());
    click(first, at, true);
    // Comparing the whole log also shows that a double click opens the list just once.
    EXPECT_EQ(log.lines, (QStringList{"handler:liste1", "liste1:Aapne"}));
}

TEST_F(NavigatorBar, APressOnEmptySpaceClearsTheGroupsSelection) {
    ASSERT_TRUE(first->SelectObject(liste1));
    EXPECT_EQ(first->SelectedCount(), 1);
    QWidget* viewport = first->GetListWidget()->viewport();
    bar->SetActiveGroupIndex(0);
    // Three pixels inside the bottom right corner, away from the two items at the top. Only a
    // press is sent, so the selection must be cleared without waiting for the release.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 3, viewport->height() - 3));
    EXPECT_EQ(first->SelectedCount(), 0);
    EXPECT_TRUE(first->GetListWidget()->selectedItems().isEmpty());
    // Where there is no item, the object found is the group's own directory.
    EXPECT_EQ(first->GetObjectAt(0, first->height() - 2), d1);
}

TEST_F(NavigatorBar, HiddenDirectoriesStayHiddenWhenAdded) {
    // Creating the object under D1 is enough for the open group to hear of it; no refresh is
    // called in this test.
    auto* added = new TestDirectory("N", d1, &counter, &log);
    EXPECT_FALSE(captions(first).contains("N"));
    new TestContent("liste3", d1, &counter, &log);
    EXPECT_EQ(captions(first), (QStringList{"liste1", "liste2", "liste3"}));
    bar->SetHideDirectories(false);
    // N was hidden, not dropped: it appears after S and still ahead of the lists, although it was
    // created after liste1 and liste2.
    EXPECT_EQ(captions(first), (QStringList{"S", "N", "liste1", "liste2", "liste3"}));
    added->AssignName("N2");
    EXPECT_TRUE(captions(first).contains("N2"));
    controller.DeleteObject(added);
    // Looks for "N2", the name the directory had when it was deleted.
    EXPECT_FALSE(captions(first).contains("N2"));
}

TEST_F(NavigatorBar, AControllerWithoutImagesLeavesTheImagesAsTheyWere) {
    TImageList images(32, 32);
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);
    // Index 0 is the red image, the only one added to the list.
    liste1->SetImageIndex(0);
    first->GetContentController()->SetLargeImages(&images);
    first->Refresh();
    // Looks the item up on each call, so no item pointer is kept across a refresh.
    const auto iconOf = [this] {
        return first->GetListWidget()->findItems("liste1", Qt::MatchExactly).first()->icon();
    };
    // Without an icon at this point, the last check would say nothing about images being kept.
    ASSERT_FALSE(iconOf().isNull());
    // This also takes the local image list away from the controller before it goes out of scope at
    // the end of the test.
    first->GetContentController()->SetLargeImages(nullptr);
    first->Refresh();
    EXPECT_FALSE(iconOf().isNull());
}

} // namespace
