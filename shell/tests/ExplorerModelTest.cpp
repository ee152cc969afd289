// The explorer's object model: paths, comparison, change reports, lazy loading, image
// lists, destruction, weak handles and the guards against broken trees.
#include "ExplorerTestSupport.h"
#include "foundation/ZylImageList.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Walks one chain, A/B/C/x, from the bottom up. The ancestor search starts at the parent, not at
// the object itself, so C answers B although C is a TestDirectory too.
TEST(ExplorerModel, PathRootAndHandleOfAFreedObject) {
    LiveCounter counter;
    auto* a = new TestDirectory("A", nullptr, &counter);
    auto* b = new TestDirectory("B", a, &counter);
    auto* c = new TestDirectory("C", b, &counter);
    auto* x = new TestContent("x", c, &counter);
    EXPECT_EQ(x->GetPath(), "A/B/C/x");
    EXPECT_EQ(x->GetRoot(), a);
    EXPECT_TRUE(x->IsWithin(b));
    EXPECT_FALSE(b->IsWithin(c));
    EXPECT_EQ(x->FindAncestorOfClass<TestDirectory>(), c);
    EXPECT_EQ(c->FindAncestorOfClass<TestDirectory>(), b);

    // The handle is counted on its own and may outlive the object. Asking twice must answer the
    // same handle, since callers compare handles.
    zyl::Ref<IZylDirectoryContentObject> handle = x->GetInterface();
    EXPECT_EQ(handle, x->GetInterface());
    EXPECT_EQ(handle->GetObject(), x);
    // Deleting a child takes it out of its parent's list, so C counts 0 contents. The handle stays
    // usable but raises ZylObjectGoneText instead of reaching the freed x.
    delete x;
    EXPECT_TRUE(counter.isFreed(x));
    EXPECT_EQ(c->ContentList().Count(), 0);
    EXPECT_EQ(raisedText([&] { handle->GetObject(); }), ZylObjectGoneText);
    // A copy taken after the deletion keeps the handle alive when the first reference is dropped,
    // and it still knows that its object is gone.
    zyl::Ref<IZylDirectoryContentObject> copy = handle;
    handle.reset();
    EXPECT_EQ(raisedText([&] { copy->GetObject(); }), ZylObjectGoneText);
    copy.reset();

    // Freeing the root frees B and C with it. Together with the x deleted earlier that makes 4
    // entries in freed.
    delete a;
    EXPECT_TRUE(counter.live.isEmpty());
    EXPECT_EQ(counter.freed.size(), 4);
}

TEST(ExplorerModel, CompareByNameAndColumnTexts) {
    // A default constructed QLocale takes over the current default, so this has to come before
    // setDefault. The default counts for the whole process and is put back at the end for the
    // tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale("nb_NO"));
    const struct {
        const char* name;
        QString a;
        QStringList aColumns;
        QString b;
        QStringList bColumns;
        // 0 compares the names, 1 the first of the column texts: with "Ø" against "A" the answer
        // is 1, though the names "a" and "b" would give -1.
        int column;
        bool ascending;
        // When one side alone has a column text, that side is the greater one. Descending turns
        // the sign: 1 ascending becomes -1, and -1 becomes 1.
        int expected;
    } cases[] = {
        {"case ignored", "abc", {}, "ABC", {}, 0, true, 0},
        {"z before æ", "zebra", {}, "Ære", {}, 0, true, -1},
        {"æ before ø", "Ære", {}, "øl", {}, 0, true, -1},
        {"ø before å", "øl", {}, "Ås", {}, 0, true, -1},
        {"descending negates", "zebra", {}, "Ære", {}, 0, false, 1},
        {"column text on both", "a", {"Ø"}, "b", {"A"}, 1, true, 1},
        {"column text on neither", "a", {}, "b", {}, 1, true, 0},
        {"only first has it", "a", {"x"}, "b", {}, 1, true, 1},
        {"only second has it", "a", {}, "b", {"x"}, 1, true, -1},
        {"only second, descending", "a", {}, "b", {"x"}, 1, false, 1},
    };
    for (const auto& c : cases) {
        TestContent a(c.a, nullptr, nullptr, nullptr, c.aColumns);
        TestContent b(c.b, nullptr, nullptr, nullptr, c.bColumns);
        // Both entry points run on the same pair and must agree. The objects have no parent, so
        // nothing else owns them and they can live on the stack.
        EXPECT_EQ(a.CompareWith(&b, c.column, c.ascending), c.expected) << c.name;
        EXPECT_EQ(a.Compare(&b, c.column, c.ascending), c.expected) << c.name;
    }
    QLocale::setDefault(previous);
}

// A root with a controller and a viewer on it, and a navigator on the viewer.
struct ShownTree {
    // Attaching may already be heard by the viewer, so its list is emptied last. The navigator's
    // list is not emptied: the cases that expect {} from it also check that attaching left nothing
    // there.
    ShownTree() {
        root = new TestDirectory("A", nullptr, &counter);
        sub = new TestDirectory("B", root, &counter);
        obj = new TestContent("x", root, &counter);
        controller.SetRootDirectory(root);
        viewer.SetDirectoryController(&controller);
        navigator.SetContentViewer(&viewer);
        viewer.heard.clear();
    }
    // Declared first and so destroyed last: test objects write to it from their destructors
    // through a plain pointer.
    LiveCounter counter;
    TZylDirectoryController controller;
    TestDirectory* root;
    TestDirectory* sub;
    TestContent* obj;
    RecordingViewer viewer;
    RecordingNavigator navigator;
};

// Makes one change per case and compares what the viewer and the navigator heard. The viewer hears
// of what lies directly in A, the navigator of directories alone, which is why a change to x
// leaves the navigator's list empty.
TEST(ExplorerModel, ChangeReportsReachViewerAndNavigator) {
    struct Case {
        const char* name;
        // After a deletion the answer is still the old address. It is compared with the reported
        // one and must not be dereferenced.
        std::function<const void*(ShownTree&)> change;  // answers the object reported
        // Order counts as well: setting the same parent again gives {2, 1}, a removal followed by
        // an addition.
        QList<int> viewerKinds;                          // added 1, removed 2, changed 0
        QList<int> navigatorKinds;
    };
    const Case cases[] = {
        {"name", [](ShownTree& t) { t.obj->AssignName("y"); return t.obj; }, {0}, {}},
        {"image", [](ShownTree& t) { t.obj->SetImageIndex(4); return t.obj; }, {0}, {}},
        {"overlay", [](ShownTree& t) { t.obj->SetOverlayIndex(1); return t.obj; }, {0}, {}},
        {"directory name", [](ShownTree& t) { t.sub->AssignName("C"); return t.sub; }, {0}, {0}},
        {"added", [](ShownTree& t) { return new TestContent("n", t.root, &t.counter); }, {1}, {}},
        {"directory added", [](ShownTree& t) { return new TestDirectory("D", t.root, &t.counter); }, {1}, {1}},
        {"freed", [](ShownTree& t) { delete t.obj; return t.obj; }, {2}, {}},
        {"directory freed", [](ShownTree& t) { delete t.sub; return t.sub; }, {2}, {2}},
        {"parent set again", [](ShownTree& t) { t.obj->SetParent(t.root); return t.obj; }, {2, 1}, {}},
        {"added twice",
         [](ShownTree& t) {
             // Made without a parent, so the first AddChild is what gets reported. The second
             // finds the object present and must stay silent, which leaves {1}.
             auto* n = new TestContent("n", nullptr, &t.counter);
             t.root->AddChild(n);
             t.root->AddChild(n);
             return n;
         },
         {1}, {}},
        {"present added again", [](ShownTree& t) { t.root->AddChild(t.obj); return t.obj; }, {}, {}},
        {"moved below", [](ShownTree& t) { t.obj->SetParent(t.sub); return t.obj; }, {2}, {}},
    };
    // Each case gets a fresh tree, so that a deletion or a rename can't leak into the next one.
    for (const Case& c : cases) {
        ShownTree t;
        const void* reported = c.change(t);
        QList<int> viewerKinds, navigatorKinds;
        for (const Heard& h : t.viewer.heard) {
            EXPECT_EQ(h.obj, reported) << c.name;
            // The viewer reports through three methods and records words; they are turned into the
            // numbers that the navigator gets as its kind.
            viewerKinds.append(h.what == "added" ? 1 : h.what == "removed" ? 2 : 0);
        }
        for (const Heard& h : t.navigator.heard) {
            EXPECT_EQ(h.obj, reported) << c.name;
            navigatorKinds.append(h.kind);
        }
        EXPECT_EQ(viewerKinds, c.viewerKinds) << c.name;
        EXPECT_EQ(navigatorKinds, c.navigatorKinds) << c.name;
    }
}

// A directory calls its loader again until the loader sets loaded to true. LoadContents counts
// before it calls the loader, so the object made by load number n is named "c" and n.
TEST(ExplorerModel, LoadersAreAskedUntilTheyAnswerLoaded) {
    LiveCounter counter;
    TestDirectory dir("D", nullptr, &counter);
    // The TestDirectory constructor marks both lists as loaded; without this line the loader would
    // not be asked at all.
    dir.ContentsLoaded = false;
    bool answer = false;
    dir.contentLoader = [&](TestDirectory* d, bool& loaded) {
        new TestContent("c" + QString::number(d->contentLoads), d, &counter);
        loaded = answer;
    };
    // Counting asks the loader but frees nothing: load 1 adds c1 and load 2 adds c2, which gives 1
    // and then 2.
    EXPECT_EQ(dir.GetContentCount(), 1);
    EXPECT_EQ(dir.GetContentCount(), 2);  // asked again, what it holds stays
    dir.EnsureContentsLoaded();           // frees what it holds before asking
    EXPECT_EQ(counter.freed.size(), 2);
    EXPECT_EQ(dir.ContentList().Count(), 1);
    EXPECT_EQ(dir.GetContent(0)->GetName(), "c3");
    // Load 4 frees c3, adds c4 and answers loaded. The calls after it ask no more, so the count
    // stays 1 and contentLoads stays 4.
    answer = true;
    dir.EnsureContentsLoaded();
    EXPECT_EQ(dir.contentLoads, 4);
    dir.EnsureContentsLoaded();
    EXPECT_EQ(dir.GetContentCount(), 1);
    EXPECT_EQ(dir.contentLoads, 4);

    // The two lists have separate flags: this one is cleared while the contents stay loaded. The
    // loader answers true at once, so counting twice loads once.
    dir.SubDirectoriesLoaded = false;
    dir.subLoader = [&](TestDirectory* d, bool& loaded) {
        new TestDirectory("s", d, &counter);
        loaded = true;
    };
    EXPECT_EQ(dir.GetSubDirectoryCount(), 1);
    EXPECT_EQ(dir.GetSubDirectoryCount(), 1);
    EXPECT_EQ(dir.subLoads, 1);
}

TEST(ExplorerModel, ImageListsComeFromTheNearestAncestorThatHasThem) {
    // Declared before the tree, so that the lists outlive the directories that point to them.
    TImageList small(16, 16), large(32, 32), own(16, 16);
    TestDirectory root("R");
    auto* mid = new TestDirectory("M", &root);
    auto* leaf = new TestContent("l", mid);
    EXPECT_EQ(leaf->GetSmallImages(), nullptr);
    root.SetSmallImages(&small);
    root.SetLargeImages(&large);
    EXPECT_EQ(leaf->GetSmallImages(), &small);
    EXPECT_EQ(leaf->GetLargeImages(), &large);
    // Each kind of list is looked up by itself: small and large are found at the root while state
    // images, set nowhere, answer null.
    EXPECT_EQ(leaf->GetStateImages(), nullptr);
    mid->SetSmallImages(&own);
    EXPECT_EQ(leaf->GetSmallImages(), &own);
    // With ParentImages off the object stops asking upwards, so it answers null although both M
    // and R have small images.
    leaf->ParentImages = false;
    EXPECT_EQ(leaf->GetSmallImages(), nullptr);
}

TEST(ExplorerModel, FreeingADirectoryFreesGrandchildrenAndReportsEachRemoval) {
    ShownTree t;
    auto* grandchild = new TestContent("g", t.sub, &t.counter);
    auto* deeper = new TestDirectory("E", t.sub, &t.counter);
    auto* deepest = new TestContent("h", deeper, &t.counter);
    // Adding nodes can be reported too, so both lists are emptied to leave just what the deletion
    // causes.
    t.viewer.heard.clear();
    t.navigator.heard.clear();
    delete t.sub;
    for (const void* p : {static_cast<const void*>(t.sub), static_cast<const void*>(grandchild),
                          static_cast<const void*>(deeper), static_cast<const void*>(deepest)})
        EXPECT_TRUE(t.counter.isFreed(p));
    // The viewer shows A: it hears of B only; the navigators hear of every directory.
    EXPECT_EQ(t.viewer.heard, (QList<Heard>{{"removed", t.sub}}));
    // The children go first: E is reported before B, which contains it. The contents g and h don't
    // show up here, as they are not directories.
    EXPECT_EQ(t.navigator.heard, (QList<Heard>{{"notify", deeper, 2}, {"notify", t.sub, 2}}));
    EXPECT_EQ(t.root->SubDirectoryList().Count(), 0);
}

// A derived handle, as list rows hand out one with interfaces of their own.
class IExtra : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{6C1E2D35-4E0B-4F7A-9A51-2B7D1C0E9F10}")
    virtual int extra() = 0;
};

class ExtraHandle : public TZylDirectoryContentObjectImp, public IExtra {
public:
    using TZylDirectoryContentObjectImp::TZylDirectoryContentObjectImp;
    int extra() override { return 7; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        // The handle's own interface is tried first and any other id is passed on to the base
        // class, so the handle still answers what a plain one does.
        return zyl::answerInterfaces<IExtra>(this, iid, out) || TZylDirectoryContentObjectImp::queryInterface(iid, out);
    }
};

class ExtraObject : public TestContent {
public:
    using TestContent::TestContent;
    int handlesMade = 0;

protected:
    // Called by GetInterface when the object has no handle yet; the count shows that later calls
    // reuse the first one.
    zyl::Ref<IZylDirectoryContentObject> CreateHandle() override {
        ++handlesMade;
        return zyl::Ref<IZylDirectoryContentObject>(new ExtraHandle(this));
    }
};

TEST(ExplorerModel, DerivedHandleIsMadeOnceAndInvalidatedWithItsObject) {
    auto* obj = new ExtraObject("e");
    const zyl::Ref<IZylDirectoryContentObject> handle = obj->GetInterface();
    obj->GetInterface();
    EXPECT_EQ(obj->handlesMade, 1);
    const zyl::Ref<IExtra> extra = zyl::queryInterface<IExtra>(handle);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->extra(), 7);
    delete obj;
    EXPECT_EQ(raisedText([&] { handle->GetObject(); }), ZylObjectGoneText);
    // The references keep the handle itself alive after its object is gone. extra() doesn't use
    // the object and so still answers 7, while GetObject raises.
    EXPECT_EQ(extra->extra(), 7);
}

TEST(ExplorerModel, BrokenTreesAreRefused) {
    LiveCounter counter;
    TZylDirectoryController controller;
    auto* a = new TestDirectory("A", nullptr, &counter);
    auto* b = new TestDirectory("B", a, &counter);
    auto* c = new TestDirectory("C", b, &counter);

    // A move into itself and a move into its own child C would both close a ring in the tree. The
    // refusal must come before anything is changed, so B's parent and C's path are checked
    // afterwards.
    EXPECT_TRUE(raisedText([&] { b->SetParent(b); }).contains("Can not move a directory into itself or below itself"));
    EXPECT_TRUE(raisedText([&] { b->SetParent(c); }).contains("Can not move a directory into itself or below itself"));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetPath(), "A/B/C");
    // Controllers belong to root nodes. The rule is tested from both sides, by giving B a
    // controller and by giving a controller B as its root; the controller must be left without a
    // root.
    EXPECT_TRUE(raisedText([&] { b->SetDirectoryController(&controller); })
                    .contains("Can not assign directory-controller to child node"));
    EXPECT_TRUE(raisedText([&] { controller.SetRootDirectory(b); }).contains("A root node cannot have any parents"));
    EXPECT_EQ(controller.GetRootDirectory(), nullptr);
    b->SetContentControllerClass({});
    EXPECT_TRUE(raisedText([&] { b->GetContentController(); })
                    .contains("No controller class assignd to directory object"));

    // Another directory's child is neither reported nor freed.
    auto* other = new TestContent("o", c, &counter);
    // A is an ancestor of o but not its parent, so the call must leave o alive under C even though
    // the second argument is true.
    a->RemoveChild(other, true);
    EXPECT_FALSE(counter.isFreed(other));
    EXPECT_EQ(other->GetParent(), c);
    // The controller never took over the tree, so the test frees it. This also shows that the
    // refused calls left each object reachable from A.
    delete a;
    EXPECT_TRUE(counter.live.isEmpty());
}

} // namespace
