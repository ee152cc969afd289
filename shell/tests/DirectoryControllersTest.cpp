// The directory controller (root, viewers, deletion) and the content controller (shared by
// the viewers of one directory, refreshes, reports).
#include "ExplorerTestSupport.h"
#include "foundation/ZylImageList.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Root A with directories B (holding C, which holds x) and object y.
struct Tree {
    // The nodes are never deleted here: a test hands a to a controller through SetRootDirectory,
    // and the controller frees the whole tree. A Tree is therefore declared before its controller,
    // so that counter is still alive while the nodes go.
    Tree() {
        a = new TestDirectory("A", nullptr, &counter);
        b = new TestDirectory("B", a, &counter);
        c = new TestDirectory("C", b, &counter);
        x = new TestContent("x", c, &counter);
        y = new TestContent("y", a, &counter);
    }
    LiveCounter counter;
    TestDirectory *a, *b, *c;
    TestContent *x, *y;
};

TEST(DirectoryControllers, DeleteObject) {
    struct Case {
        const char* name;
        // A function and not a pointer, because every case builds its own Tree.
        std::function<TZylDirectoryContentObject*(Tree&)> victim;
        std::function<void(TZylDirectoryContentObject*)> prepare;
        QStringList viewerDirectories;  // where the viewers stand afterwards (they started on C and A)
        bool freed;
        QString raised;
    };
    // A viewer standing on or below the deleted directory moves to the parent of what was deleted.
    // Deleting C sends the first viewer from C to B; deleting B, which takes C along, sends it to
    // A. A refused or failing deletion moves nobody, and the root, having no parent, is left alone
    // without an error.
    const Case cases[] = {
        {"content object", [](Tree& t) { return t.y; }, {}, {"C", "A"}, true, {}},
        {"shown directory", [](Tree& t) { return t.c; }, {}, {"B", "A"}, true, {}},
        {"directory above", [](Tree& t) { return t.b; }, {}, {"A", "A"}, true, {}},
        {"delete answers false", [](Tree& t) { return t.b; },
         [](TZylDirectoryContentObject* o) { static_cast<TestDirectory*>(o)->deleteAnswer = false; }, {"C", "A"}, false, {}},
        {"delete raises", [](Tree& t) { return t.c; },
         [](TZylDirectoryContentObject* o) { static_cast<TestDirectory*>(o)->deleteError = "nei"; }, {"C", "A"}, false, "nei"},
        {"no parent", [](Tree& t) { return t.a; }, {}, {"C", "A"}, false, {}},
    };
    for (const Case& c : cases) {
        Tree t;
        TZylDirectoryController controller;
        controller.SetRootDirectory(t.a);
        RecordingViewer onC, onA;
        onC.SetDirectoryController(&controller);
        // This viewer gets no SetDirectory: registering with a controller that has a root already
        // puts it on A.
        onA.SetDirectoryController(&controller);
        onC.SetDirectory(t.c);
        // Drops what the setup reported, so that heard holds only the reports of the deletion.
        onC.heard.clear();
        onA.heard.clear();
        TZylDirectoryContentObject* victim = c.victim(t);
        if (c.prepare)
            c.prepare(victim);
        // Compared when the victim survives, to show that no child was freed on the way, such as C
        // when B refuses.
        const int liveBefore = int(t.counter.live.size());

        EXPECT_EQ(raisedText([&] { controller.DeleteObject(victim); }), c.raised) << c.name;

        // The victim may be freed by now, so from here on it is used as an address and not
        // dereferenced.
        QStringList directories;
        for (RecordingViewer* v : {&onC, &onA})
            directories.append(v->GetDirectory() ? v->GetDirectory()->Name : "-");
        EXPECT_EQ(directories, c.viewerDirectories) << c.name;
        EXPECT_EQ(t.counter.isFreed(victim), c.freed) << c.name;
        if (!c.freed) {
            EXPECT_EQ(int(t.counter.live.size()), liveBefore) << c.name;
            EXPECT_TRUE(onA.heard.isEmpty()) << c.name;
        } else {
            // Every viewer with a controller is told, before the object goes.
            EXPECT_TRUE(onA.heard.contains(Heard{"removed", victim})) << c.name;
        }
    }
}

// Until the root comes, such a viewer has neither a directory nor a content controller.
// SetRootDirectory then supplies both, and the content controller is the one FindContentController
// returns for the root, not a separate one.
TEST(DirectoryControllers, ViewerRegisteredBeforeTheRootGetsTheRootsController) {
    Tree t;
    TZylDirectoryController controller;
    RecordingViewer viewer;
    viewer.SetDirectoryController(&controller);
    EXPECT_EQ(viewer.GetDirectory(), nullptr);
    EXPECT_FALSE(viewer.GetContentController());
    controller.SetRootDirectory(t.a);
    EXPECT_EQ(viewer.GetDirectory(), t.a);
    EXPECT_EQ(controller.FindContentController(t.a), viewer.GetContentController());
}

// Runs with no new root and with a new one. The viewer stands on C, deep in the old tree, so it
// would keep a dangling directory if it weren't moved when that tree is freed.
TEST(DirectoryControllers, ReplacingTheRootEmptiesViewersOfTheOldTreeFirst) {
    for (const bool secondRoot : {false, true}) {
        Tree t;
        auto* controller = new TZylDirectoryController;
        controller->SetRootDirectory(t.a);
        RecordingViewer viewer;
        viewer.SetDirectoryController(controller);
        viewer.SetDirectory(t.c);
        // Counts in the same counter as the old tree, so live is empty at the end only if R was
        // freed too.
        auto* other = new TestDirectory("R", nullptr, &t.counter);
        controller->SetRootDirectory(secondRoot ? other : nullptr);
        EXPECT_TRUE(t.counter.isFreed(t.a));
        EXPECT_TRUE(t.counter.isFreed(t.x));
        EXPECT_EQ(viewer.GetDirectory(), secondRoot ? other : nullptr);
        // R was never handed to the controller in this round, so the test still owns it.
        if (!secondRoot)
            delete other;
        // The controller goes before the viewer, which must let go of both its controllers.
        delete controller;
        EXPECT_FALSE(viewer.GetContentController());
        EXPECT_EQ(viewer.GetDirectoryController(), nullptr);
        EXPECT_TRUE(t.counter.live.isEmpty());
    }

    Tree t;
    TZylDirectoryController controller;
    controller.SetRootDirectory(t.a);
    RecordingViewer viewer;
    viewer.SetDirectoryController(&controller);
    const int refreshes = viewer.refreshes;
    // Setting the current root again must be a no-op: freeing the old root first would destroy the
    // very tree being set.
    controller.SetRootDirectory(t.a);
    EXPECT_FALSE(t.counter.isFreed(t.a));
    EXPECT_EQ(viewer.refreshes, refreshes);
}

TEST(DirectoryControllers, RefreshesHappenOnlyOnChange) {
    Tree t;
    TImageList small(16, 16);
    t.a->SetSmallImages(&small);
    TZylDirectoryController controller;
    controller.SetRootDirectory(t.a);
    RecordingViewer viewer;
    viewer.SetDirectoryController(&controller);
    // The starting count: registering on a controller with a root refreshes the viewer once.
    EXPECT_EQ(viewer.refreshes, 1);
    const zyl::Ref<IZylDirectoryContentController> content = viewer.GetContentController();
    // The content controller takes its image list from the directory it shows.
    EXPECT_EQ(content->GetSmallImages(), &small);

    viewer.SetDirectory(t.a);            // same directory: same controller, nothing refreshed
    content->SetDirectory(t.a);
    content->AddViewer(&viewer);         // already registered
    content->SetSmallImages(&small);     // same list
    EXPECT_EQ(viewer.refreshes, 1);
    EXPECT_EQ(content.get(), viewer.GetContentController().get());

    // Clearing the list is a change as well, so the count goes from 1 to 2.
    content->SetSmallImages(nullptr);
    EXPECT_EQ(viewer.refreshes, 2);
    // The viewer is already registered with this controller, so adding it again refreshes nothing.
    controller.AddViewer(&viewer);
    EXPECT_EQ(viewer.refreshes, 2);
}

TEST(DirectoryControllers, TwoViewersOfOneDirectoryShareItsController) {
    Tree t;
    TZylDirectoryController controller;
    controller.SetRootDirectory(t.a);
    RecordingViewer one, two;
    one.SetDirectoryController(&controller);
    two.SetDirectoryController(&controller);
    one.SetDirectory(t.c);
    two.SetDirectory(t.c);
    EXPECT_EQ(one.GetContentController(), two.GetContentController());
    // A single rename reaches both viewers, since both are registered with the one controller of
    // C.
    t.x->AssignName("z");
    EXPECT_EQ(one.heard.last(), (Heard{"changed", t.x}));
    EXPECT_EQ(two.heard.last(), (Heard{"changed", t.x}));
}

TEST(DirectoryControllers, AReportDuringAReportIsDropped) {
    Tree t;
    TZylDirectoryController controller;
    controller.SetRootDirectory(t.a);
    RecordingViewer renaming, watching;
    renaming.SetDirectoryController(&controller);
    watching.SetDirectoryController(&controller);
    // Renaming inside the added report would set off a changed report while the first is still
    // being delivered. The new name sticks, but the nested report is dropped, so each viewer hears
    // just the one added.
    renaming.onAdded = [](TZylDirectoryContentObject* obj) { obj->AssignName("renamed"); };
    auto* added = new TestContent("n", t.a, &t.counter);
    EXPECT_EQ(added->GetName(), "renamed");
    EXPECT_EQ(renaming.heard, (QList<Heard>{{"added", added}}));
    EXPECT_EQ(watching.heard, (QList<Heard>{{"added", added}}));
}

// A plain QWidget is turned down with the same text by all three entry points, and the refused
// widget is not kept.
TEST(DirectoryControllers, OnlyContentViewersAreTaken) {
    TZylDirectoryController controller;
    QWidget plain;
    EXPECT_EQ(raisedText([&] { controller.AddViewer(&plain); }), ZylViewerInterfaceText);
    EXPECT_TRUE(controller.Viewers().isEmpty());
    const zyl::Ref<IZylDirectoryContentController> content(new TZylDirectoryContentController);
    EXPECT_EQ(raisedText([&] { content->AddViewer(&plain); }), ZylViewerInterfaceText);
    RecordingNavigator navigator;
    EXPECT_EQ(raisedText([&] { navigator.SetContentViewer(&plain); }), ZylViewerInterfaceText);
    EXPECT_EQ(navigator.GetContentViewer(), nullptr);
}

TEST(DirectoryControllers, TheHandleOutlivesTheController) {
    auto* controller = new TZylDirectoryController;
    const zyl::Ref<IZylDirectoryController> handle = controller->AsInterface();
    EXPECT_EQ(handle->GetController(), controller);
    // The handle keeps no controller alive; afterwards it raises an error instead of giving out a
    // dangling pointer.
    delete controller;
    EXPECT_EQ(raisedText([&] { handle->GetController(); }), ZylObjectGoneText);
}

TEST(DirectoryControllers, ADestroyedViewerLeavesControllersAndNavigators) {
    Tree t;
    TZylDirectoryController controller;
    controller.SetRootDirectory(t.a);
    auto* viewer = new RecordingViewer;
    RecordingNavigator first, second;
    first.SetContentViewer(viewer);
    second.SetContentViewer(viewer);
    viewer->SetDirectoryController(&controller);
    // Held here so that its list of viewers can still be looked at once the viewer is gone.
    const zyl::Ref<IZylDirectoryContentController> content = viewer->GetContentController();
    delete viewer;
    EXPECT_EQ(first.GetContentViewer(), nullptr);
    EXPECT_EQ(second.GetContentViewer(), nullptr);
    EXPECT_TRUE(controller.Viewers().isEmpty());
    EXPECT_TRUE(static_cast<TZylDirectoryContentController*>(content.get())->Viewers().isEmpty());
}

} // namespace
