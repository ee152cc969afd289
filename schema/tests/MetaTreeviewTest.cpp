// The meta tree-view frame over the demo article tree of application 1 on the real
// database, driven offscreen through its tree list: lazy loading with its statements
// counted, refresh, the events a listener hears, drags, and the binding's own rules.

#include "MetaDataTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylProperties.h"
#include "platform/DataSet.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/Query.h"
#include "platform/TreeList.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/ZYL_TreeNodeList.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_TreeviewDragObjects.h"
#include "schema/ZYL_TreeviewEventSystem.h"
#include "schema/ZYL_Treeview_DXTreeList.h"
#include "foundation/L1StringList.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/RecordingTraceServer.h"
#include "foundation/L1DebugWindow.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTest>

namespace {

using metatest::messageOf;

// Counts every statement the tree runs: a query is one not asked for a value or a row count.
struct CountingServices : TZYLDOADBServices {
    using TZYLDOADBServices::TZYLDOADBServices;
    // Adds 1 for a query of its own and 0 while the flag is set, because then the statement has
    // already been counted as a value or a row count. The flag works because the base class comes
    // back through this override.
    std::unique_ptr<platform::Query> OpenQuery(const QString& sql, bool showHourglass) override
    {
        queries += !counted;
        return TZYLDOADBServices::OpenQuery(sql, showHourglass);
    }
    std::unique_ptr<platform::DataSet> OpenDataSet(const QString& sql) override
    {
        ++queries;
        return TZYLDOADBServices::OpenDataSet(sql);
    }
    // The flag is put back by the guard's destructor, also when the statement raises. If it stayed
    // set, later queries would go uncounted and the expected numbers would be too low.
    int ExecSQLRowsProcessed(const QString& sql) override
    {
        ++rowCounts;
        const QScopedValueRollback<bool> inner(counted, true);
        return TZYLDOADBServices::ExecSQLRowsProcessed(sql);
    }
    // Counted under values, with the same guard, so that the query opened underneath is not
    // counted a second time.
    QString SelectString(const QString& sql, const QString& defaultValue) override
    {
        ++values;
        const QScopedValueRollback<bool> inner(counted, true);
        return TZYLDOADBServices::SelectString(sql, defaultValue);
    }
    // Adds the three counters. Tests mostly take this before and after a step and compare, so that
    // earlier loading does not matter.
    int statements() const { return queries + rowCounts + values; }

    int queries = 0;
    int rowCounts = 0;
    int values = 0;
    bool counted = false;   // inside a value's or a row count's own statement
};

// A removed node keeps its id only.
QString captionOf(const zyl::Ref<IZylTreeNode>& node)
{
    if (!node)
        return QStringLiteral("-");
    // Deletion must be tested before the caption is read, because GetCaption raises on a deleted
    // node. The id is still readable and identifies the node in the log.
    if (auto* base = dynamic_cast<TZylTreeNodeBase*>(node.get()); base && base->IsDeleted())
        return QStringLiteral("removed ") + node->GetID();
    return node->GetCaption();
}

// Records what reaches it, with the sender's name ("-" for none).
struct Listener : TZylTreeviewEventHandlerBase {
    void OnClick(const zyl::Ref<IZylTreeview>&, QObject* sender) override { log << "click " + nameOf(sender); }
    // Writes old node, ">", new node and sender. With no earlier focus this gives "change
    // ->Ordklassar dxTreeList1", where the first "-" is the missing old node.
    void OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject* sender,
                      const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override
    {
        log << QStringLiteral("change %1>%2 %3").arg(captionOf(args->GetOldNode()), captionOf(args->GetNewNode()),
                                                    nameOf(sender));
    }
    // The caption is read while the event is handled, so the log also shows that a new node has
    // its caption by the time listeners hear of it.
    void OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override
    {
        log << QStringLiteral("added %1 %2").arg(args->GetNode()->GetCaption(), nameOf(sender));
    }
    // Leaves the arguments alone unless a test has set a factory, so that the tree's own drag
    // object is used by default.
    void OnStartDrag(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) override
    {
        if (ownDragObject)
            args->SetDragObject(ownDragObject());
    }
    // Accepts whatever is dragged over the tree, since the drop test needs an accepted target
    // before it can drop.
    void OnDragOver(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) override
    {
        args->SetAccept(true);
    }
    // Keeps the arguments for the test to examine after the drop instead of writing them to the
    // log.
    void OnDragDrop(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) override
    {
        dropped = args;
    }
    static QString nameOf(QObject* sender) { return sender ? sender->objectName() : QStringLiteral("-"); }

    QStringList log;
    // Called once for each drag that starts, so every drag gets a new object.
    std::function<platform::DragControlObject*()> ownDragObject;
    zyl::Ref<IZylTreeview_DragDropEventArgs> dropped;
};

// Puts a shown frame with a tree view over the test session and counts the statements that the
// tree runs. Most tests look at the tree from two sides, the nodes of the view and the rows of the
// control, and expect both to agree. The members depend on one another, so SetUp creates them in
// order and TearDown releases them before the metadata and the session.
class MetaTreeview : public metatest::SessionTest {
protected:
    void SetUp() override
    {
        logOn(QStringLiteral("zyltest"));
        build(1);
        system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
        services = new CountingServices(session.get(), false);
        frame = std::make_unique<TfraMetaTreeview>();
        frame->show();
        // If the window is not shown in time, SetUp stops here with no view made. TearDown still
        // runs then, which is why it tests the view before using it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), testsupport::kPatienceMs));
        view = frame->CreateTreeview(services, QStringLiteral("ZYL_DEMO_ORDBOK"));
        // Added before a root type is set, so the listener also hears of the very first node.
        view->GetEventSystem()->AddHandler(listener);
    }
    // The view goes first, then the frame with its control, then the services that use the
    // session. The base class comes last, because it releases the metadata and the session.
    void TearDown() override
    {
        if (view)
            view->GetEventSystem()->RemoveHandler(listener);
        view.reset();
        frame.reset();
        services.reset();
        system.reset();
        SessionTest::TearDown();
    }

    // Searches the system member, which belongs to one build. A test that builds again must fetch
    // the system anew before calling this, or it gets node types of the earlier metadata.
    zyl::Ref<IZylTreeNodeType> type(const char* name) { return system->FindNodeTypeByName(QString::fromUtf8(name), true); }
    platform::TreeList* list() const { return frame->dxTreeList1; }
    // Asks the view each time, so it follows a change of root.
    zyl::Ref<IZylTreeNode> root() { return view->GetRootNode(); }

    void showDemo() { view->SetRootNodeType(type("ordbok")); }

    // Focuses the node and presses the key, as the user does.
    void press(const zyl::Ref<IZylTreeNode>& node, Qt::Key key)
    {
        view->SetFocusedNode(node);
        QTest::keyClick(list(), key);
    }

    // The node of that caption below parent (loaded children only).
    static zyl::Ref<IZylTreeNode> child(const zyl::Ref<IZylTreeNode>& parent, const QString& caption)
    {
        for (int i = 0; i < parent->GetChildCount(); ++i)
            if (parent->GetChild(i)->GetCaption() == caption)
                return parent->GetChild(i);
        ADD_FAILURE() << "no child " << caption.toStdString();
        return {};
    }
    static QStringList captions(const zyl::Ref<IZylTreeNode>& parent)
    {
        QStringList texts;
        for (int i = 0; i < parent->GetChildCount(); ++i)
            texts << parent->GetChild(i)->GetCaption();
        return texts;
    }
    static QStringList ids(const zyl::Ref<IZylTreeNode>& parent)
    {
        QStringList texts;
        for (int i = 0; i < parent->GetChildCount(); ++i)
            texts << parent->GetChild(i)->GetID();
        return texts;
    }
    // The rows the control shows below the node's row (the top level for the root).
    QStringList rowCaptions(const zyl::Ref<IZylTreeNode>& parent)
    {
        QAbstractItemModel* model = list()->model();
        const QModelIndex index = parent == root() ? QModelIndex() : list()->indexOf(NativeNodeOf(parent));
        QStringList texts;
        for (int row = 0; row < model->rowCount(index); ++row)
            texts << model->index(row, 0, index).data().toString();
        return texts;
    }
    // Tells whether the control offers to expand the row. This may be true while GetChildCount is
    // still 0, since children are loaded on opening.
    bool button(const zyl::Ref<IZylTreeNode>& node) { return NativeNodeOf(node)->hasChildren(); }
    // Finds the expected index in the view's own image list, so the tests do not depend on the
    // order in which images were added.
    int imageOf(const char* symbol)
    {
        return view->GetImageList()->FindImageIndex(ZylGraphicSymbolProvider()->FindSymbol(QString::fromUtf8(symbol), true).get(),
                                                    false);
    }

    // Loads the demo down to the articles of "substantiv".
    zyl::Ref<IZylTreeNode> nouns()
    {
        showDemo();
        const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
        classes->SetExpanded(true);
        const zyl::Ref<IZylTreeNode> noun = child(classes, "substantiv");
        noun->SetExpanded(true);
        return noun;
    }

    zyl::Ref<IZylTreeViewSystem> system;
    zyl::Ref<CountingServices> services;
    std::unique_ptr<TfraMetaTreeview> frame;
    zyl::Ref<IZylTreeview> view;
    // Held by the fixture as well as by the event system, so a test can read the log after its
    // view is gone.
    const zyl::Ref<Listener> listener{new Listener};
};

TEST_F(MetaTreeview, TheDemoTreeLoadsLevelByLevelOnExpandingWithItsStatementsCounted)
{
    showDemo();
    // The top level, a single grouping node, appears without a statement; the counters start
    // moving when that node is opened.
    EXPECT_EQ(services->statements(), 0);
    EXPECT_EQ(rowCaptions(root()), QStringList{"Ordklassar"});
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    EXPECT_TRUE(button(classes));
    EXPECT_TRUE(list()->model()->hasChildren(list()->indexOf(NativeNodeOf(classes))));
    EXPECT_EQ(classes->GetImageIndex(), imageOf("Metabasen#Mappe"));
    EXPECT_GE(classes->GetImageIndex(), 0);
    EXPECT_FALSE(list()->indexOf(NativeNodeOf(classes)).data(Qt::DecorationRole).value<QIcon>().isNull());

    press(classes, Qt::Key_Right);
    // Opening costs two statements in all: one query for the five children and one value that
    // answers for all five whether they have children themselves.
    EXPECT_EQ(services->queries, 1);
    // The five word classes' has-children question goes as one statement.
    EXPECT_EQ(services->values, 1);
    EXPECT_EQ(services->rowCounts, 0);
    EXPECT_TRUE(classes->GetExpanded());
    const QStringList wordClasses{"adjektiv", "adverb", "subst.", "substantiv", "verb"};
    EXPECT_EQ(captions(classes), wordClasses);
    EXPECT_EQ(rowCaptions(classes), wordClasses);
    // The order follows the captions, so the ids are not ascending: "adjektiv" has id 3 and
    // "substantiv" id 1.
    EXPECT_EQ(ids(classes), QStringList({"3", "4", "5", "1", "2"}));
    for (int i = 0; i < classes->GetChildCount(); ++i) {
        const zyl::Ref<IZylTreeNode> wordClass = classes->GetChild(i);
        EXPECT_FALSE(wordClass->GetProperties()->IsNull("KODE")) << i;
        // The first two word classes have no articles and show no button; "subst.", "substantiv"
        // and "verb", at index 2 to 4, do.
        EXPECT_EQ(button(wordClass), i >= 2) << i;
    }

    const zyl::Ref<IZylTreeNode> noun = child(classes, "substantiv");
    press(noun, Qt::Key_Right);
    EXPECT_EQ(captions(noun), QStringList({"bok", "bokhandel", "lesar"}));
    EXPECT_EQ(ids(noun), QStringList({"1", "5", "4"}));
    for (int i = 0; i < noun->GetChildCount(); ++i) {
        EXPECT_TRUE(button(noun->GetChild(i)));
        EXPECT_EQ(noun->GetChild(i)->GetImageIndex(), imageOf("Metabasen#Liste"));
    }

    const zyl::Ref<IZylTreeNode> book = child(noun, "bok");
    book->SetExpanded(true);
    // Fatal on purpose, because the next line takes the first child.
    ASSERT_EQ(ids(book), QStringList{"1"});
    const zyl::Ref<IZylTreeNode> sense = book->GetChild(0);
    EXPECT_TRUE(button(sense));
    EXPECT_EQ(sense->GetImageIndex(), -1);
    sense->SetExpanded(true);
    EXPECT_EQ(captions(sense), QStringList{"Han kjøpte ei bok i byen."});
    const zyl::Ref<IZylTreeNode> citation = sense->GetChild(0);
    // A column of the child query beyond id and caption can be read as a property of the node.
    EXPECT_EQ(citation->GetProperties()->GetValue("KJELDE_ID").toInt(), 1);
    EXPECT_FALSE(button(citation));
    EXPECT_EQ(citation->GetImageIndex(), -1);

    // Loaded children are not asked for again.
    const int before = services->statements();
    press(noun, Qt::Key_Left);
    EXPECT_FALSE(noun->GetExpanded());
    press(noun, Qt::Key_Right);
    EXPECT_TRUE(noun->GetExpanded());
    EXPECT_EQ(services->statements(), before);
    EXPECT_FALSE(view->IsUpdating());
}

TEST_F(MetaTreeview, RefreshRereadsOneNodeAndNamesTheRelationsItCannotUse)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const zyl::Ref<IZylTreeNode> book = child(noun, "bok");
    book->SetExpanded(true);
    book->GetChild(0)->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> citation = book->GetChild(0)->GetChild(0);

    // Uncommitted, but run on the session that the tree's services use, so the refresh sees the
    // new text.
    session->execute(QStringLiteral("update zyl_demo_ordbok.artikkel set oppslag = 'bøker' where artikkel_id = 1"));
    book->RefreshNode();
    EXPECT_EQ(book->GetCaption(), "bøker");
    EXPECT_EQ(rowCaptions(noun).first(), "bøker");
    // The loaded child is still there: the refresh reads the node's own row again and does not
    // throw its children away.
    EXPECT_EQ(book->GetChildCount(), 1);
    // The two messages differ: here the relation between the node types exists but has no refresh
    // query, while for the grouping node below no relation is found at all.
    EXPECT_EQ(messageOf([&] { citation->RefreshNode(); }),
              metatest::internalError("Problem under treenode.RefreshNode: Ingen refresh-query på relasjon mellom "
                                      "nodetypene: TYDING og BELEGG"));
    EXPECT_EQ(messageOf([&] { root()->GetChild(0)->RefreshNode(); }),
              metatest::internalError("Problem under treenode.RefreshNode: Klarte ikke finne relasjon mellom "
                                      "nodetypene: ORDBOK og ORDKLASSAR"));
    // The root has no parent to be read through, and EndUpdate has no matching begin. Both are
    // treated as programming errors and raise assertions instead of internal errors.
    EXPECT_THROW(root()->RefreshNode(), EAssertionFailed);
    EXPECT_THROW(view->EndUpdate(), EAssertionFailed);
    // The refreshes that raised must not leave an update open behind them.
    EXPECT_FALSE(view->IsUpdating());
}

TEST_F(MetaTreeview, AListenerHearsClicksEachFocusMoveOnceAndEachNewNodeInCreationOrder)
{
    showDemo();
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    EXPECT_EQ(listener->log, QStringList{"added Ordklassar -"});
    listener->log.clear();
    // The helper sets the focus before it sends the key, so the focus change is logged first and
    // the five new nodes after it, in the order of their rows.
    press(classes, Qt::Key_Right);
    EXPECT_EQ(listener->log, QStringList({"change ->Ordklassar dxTreeList1", "added adjektiv -", "added adverb -",
                                          "added subst. -", "added substantiv -", "added verb -"}));
    listener->log.clear();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    // A focus set by code is reported like one moved by key, with the control as sender.
    view->SetFocusedNode(classes);
    EXPECT_EQ(listener->log, QStringList({"change Ordklassar>adjektiv dxTreeList1", "change adjektiv>adverb dxTreeList1",
                                          "change adverb>Ordklassar dxTreeList1"}));
    listener->log.clear();
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the tree list itself.
    const QRect rect = list()->visualRect(list()->indexOf(NativeNodeOf(child(classes, "verb"))));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(listener->log, QStringList({"change Ordklassar>verb dxTreeList1", "click dxTreeList1"}));

    // A silent focus reaches nobody; the next move is heard again.
    listener->log.clear();
    // The move itself is not logged, but the view remembers the node: the following change still
    // names "Ordklassar" as the old one.
    classes->FocusSilently();
    EXPECT_EQ(view->GetFocusedNode(), classes);
    view->SetFocusedNode({});
    EXPECT_EQ(listener->log, QStringList{"change Ordklassar>- dxTreeList1"});
}

TEST_F(MetaTreeview, RemovingTheFocusedNodeTellsOnceAndReplacingTheRootTellsNothing)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const zyl::Ref<IZylTreeNode> lesar = child(noun, "lesar");
    view->SetFocusedNode(lesar);
    listener->log.clear();
    lesar->Delete();
    // The focus goes where the control puts it; the listener hears the move once.
    EXPECT_EQ(listener->log, QStringList{"change removed 4>" + captionOf(view->GetFocusedNode()) + " -"});
    EXPECT_TRUE(view->GetFocusedNode());
    EXPECT_EQ(messageOf([&] { lesar->GetCaption(); }),
              metatest::internalError("Trenode brukes, men som er slettet", "TZylTreeNode_DXTreelist.VerifyNotDeleted"));
    EXPECT_EQ(captions(noun), QStringList({"bok", "bokhandel"}));
    EXPECT_EQ(rowCaptions(noun), QStringList({"bok", "bokhandel"}));

    listener->log.clear();
    // Holding the old root keeps it alive, so the new one cannot be created at the same address
    // and the comparison below means something.
    const zyl::Ref<IZylTreeNode> oldRoot = root();
    view->SetRootNodeType(type("ordbok"));
    EXPECT_NE(root(), oldRoot);
    // Clearing away the old tree sends no focus change, although a node had the focus; the one
    // entry is the new tree's first node.
    EXPECT_EQ(listener->log, QStringList{"added Ordklassar -"});
    EXPECT_EQ(rowCaptions(root()), QStringList{"Ordklassar"});
    EXPECT_THROW(noun->GetChildCount(), Exception);
    EXPECT_EQ(noun->GetID(), "1");   // the base's own data stays readable

    // A root made directly becomes the view's root; the old rows go.
    const zyl::Ref<IZylTreeNode> made = view->CreateRootNode(type("ordklassar"));
    EXPECT_EQ(view->GetRootNode(), made);
    EXPECT_EQ(list()->topLevelCount(), 0);
}

TEST_F(MetaTreeview, ReloadAddChildAndAddSiblingKeepEachChildOnceAndInOrder)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    // Reloading a node that shows a button loads its children once, not again inside
    // the first new child.
    const zyl::Ref<IZylTreeNode> book = child(noun, "bok");
    book->SetExpanded(true);
    book->Reload();
    EXPECT_EQ(ids(book), QStringList{"1"});
    EXPECT_EQ(rowCaptions(book).size(), 1);
    const zyl::Ref<IZylTreeNode> reader = child(noun, "lesar");
    // "lesar" has not been opened before, so here the reload is the first load.
    reader->Reload();
    EXPECT_EQ(ids(reader), QStringList{"5"});

    // A never-expanded node gets its children before the new one.
    const zyl::Ref<IZylTreeNode> shop = child(noun, "bokhandel");
    // The existing sense, id 6, is loaded first and the new node is placed after it. Adding to the
    // unloaded list would have made the order depend on when the node was opened.
    const zyl::Ref<IZylTreeNode> added = shop->AddChild(type("tyding"));
    added->SetID("ny");
    added->SetCaption("ny tyding");
    EXPECT_EQ(ids(shop), QStringList({"6", "ny"}));
    EXPECT_EQ(rowCaptions(shop), QStringList({"butikk som sel bøker", "ny tyding"}));

    // The sibling goes in front of the node it is asked of, not after it: "før bokhandel" stands
    // directly before "bokhandel".
    const zyl::Ref<IZylTreeNode> sibling = shop->AddSibling(type("artikkel"));
    sibling->SetCaption("før bokhandel");
    EXPECT_EQ(captions(noun), QStringList({"bok", "før bokhandel", "bokhandel", "lesar"}));
    EXPECT_EQ(rowCaptions(noun), captions(noun));
    EXPECT_EQ(sibling->GetParent(), noun);
    EXPECT_EQ(messageOf([&] { root()->AddSibling(type("artikkel")); }),
              metatest::internalError("Forsøk på å legge til et søsken til den virtuelle rotnoden. Gir ingen mening.",
                                      "TZylTreeRootNode_DXTreelist.AddSibling"));
    // Neither of the two nodes is a child of "substantiv", so there is no place to insert at, and
    // the call raises instead of appending.
    EXPECT_EQ(messageOf([&] {
                  zyl::queryInterface<IZylTreeNode_Internal>(noun)->InsertChildBefore(added, root()->GetChild(0));
              }),
              metatest::internalError("Klarte ikke finne barn for en subnode som skulle hatt denne.",
                                      "TZylTreeNode_DXTreelist.InsertChildBefore"));
    EXPECT_FALSE(view->IsUpdating());
}

TEST_F(MetaTreeview, FindChildSearchesOneLevelOrTheWholeSubtreeLoadingOnTheWay)
{
    showDemo();
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    // The third argument limits the depth, where 1 means the direct children and 0 the whole
    // subtree. Article 1 lies two levels down and is not found. The last argument decides whether
    // a miss gives nothing or raises.
    EXPECT_FALSE(classes->FindChild("1", type("artikkel"), 1, false));
    EXPECT_EQ(messageOf([&] { classes->FindChild("1", type("artikkel"), 1, true); }),
              metatest::internalError("Klarte ikke finne datternode med id=1 av typen: ARTIKKEL",
                                      "TZylTreeNode_DXTreelist.FindChild"));
    // With no node type given, the id alone must match, and the message says that the type was
    // unspecified.
    EXPECT_EQ(messageOf([&] { classes->FindChild("99", {}, 0, true); }),
              metatest::internalError("Klarte ikke finne datternode med id=99 med uspesifisert nodetype",
                                      "TZylTreeNode_DXTreelist.FindChild"));
    // Children first: word class 1 before article 1 below it.
    EXPECT_EQ(classes->FindChild("1", {}, 0, false)->GetCaption(), "substantiv");
    // The test has opened no level itself; the search brings in the children it needs to get down
    // to the senses.
    const zyl::Ref<IZylTreeNode> sense = root()->FindChild("5", type("tyding"), 0, true);
    EXPECT_EQ(sense->GetCaption(), "person som les");
    EXPECT_EQ(sense->GetParent()->GetCaption(), "lesar");
    EXPECT_EQ(root()->FindChild("1", type("belegg"), 0, true)->GetCaption(), "Han kjøpte ei bok i byen.");
}

TEST_F(MetaTreeview, ExpandAllLoadsAndOpensTheWholeTreeAndCollapseAllClosesItChildrenFirst)
{
    showDemo();
    root()->ExpandAll();
    const zyl::Ref<IZylTreeNode> citation = root()->FindChild("1", type("belegg"), 0, true);
    const zyl::Ref<IZylTreeNode> sense = citation->GetParent();
    EXPECT_TRUE(sense->GetExpanded());
    EXPECT_TRUE(sense->GetParent()->GetExpanded());
    EXPECT_TRUE(root()->GetChild(0)->GetExpanded());
    // Taken after ExpandAll and the search, so the comparison at the end shows that collapsing
    // runs no statements.
    const int statements = services->statements();
    root()->CollapseAll();
    EXPECT_FALSE(root()->GetChild(0)->GetExpanded());
    EXPECT_FALSE(sense->GetExpanded());
    // The root has no row that could be closed, and it stays expanded when the levels below it are
    // collapsed.
    EXPECT_TRUE(root()->GetExpanded());
    EXPECT_EQ(services->statements(), statements);
}

TEST_F(MetaTreeview, SortingReordersEveryLevelInModelAndControlWhateverTheCompareAnswers)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const zyl::Ref<IZylTreeNode> classes = noun->GetParent();
    // Compares b with a, which turns the order round: for "bok" and "lesar" the result is
    // positive, so "lesar" comes first.
    const auto descending = [](const zyl::Ref<IZylTreeNode>& a, const zyl::Ref<IZylTreeNode>& b) {
        return b->GetCaption().compare(a->GetCaption());
    };
    // The flag carries the sort down to lower levels, as the articles below "substantiv" show.
    classes->SortChildren(descending, true);
    EXPECT_EQ(captions(classes), QStringList({"verb", "substantiv", "subst.", "adverb", "adjektiv"}));
    EXPECT_EQ(rowCaptions(classes), captions(classes));
    EXPECT_EQ(captions(noun), QStringList({"lesar", "bokhandel", "bok"}));
    EXPECT_EQ(rowCaptions(noun), captions(noun));
    EXPECT_TRUE(noun->GetExpanded());
    EXPECT_FALSE(view->IsUpdating());

    // A compare that contradicts itself still leaves every child exactly once.
    int calls = 0;
    // Ignores both nodes and answers 0, 1, -1, 0, 1 and so on by call number, so the answers
    // follow no order at all.
    classes->SortChildren([&](const zyl::Ref<IZylTreeNode>&, const zyl::Ref<IZylTreeNode>&) { return ++calls % 3 - 1; },
                          false);
    // The resulting order is not defined, so a sorted copy is compared to prove that no child was
    // lost or doubled. The check after it still requires the view and the control to agree.
    QStringList sorted = captions(classes);
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"adjektiv", "adverb", "subst.", "substantiv", "verb"}));
    EXPECT_EQ(rowCaptions(classes), captions(classes));
}

TEST_F(MetaTreeview, SelectedNodesComeInSelectionOrderOrAsTheFocusedNode)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const auto selection = [&] {
        QStringList texts;
        const zyl::Ref<IZylTreeNodeList> nodes = view->GetSelectedNodes();
        for (int i = 0; i < nodes->GetCount(); ++i)
            texts << nodes->GetItem(i)->GetCaption();
        return texts;
    };
    // With neither a focus nor a selection, the list is empty and the single selected node is
    // none.
    view->SetFocusedNode({});
    EXPECT_EQ(selection(), QStringList());
    EXPECT_FALSE(view->GetSelectedNode());
    view->SetFocusedNode(noun);
    EXPECT_EQ(selection(), QStringList{"substantiv"});
    EXPECT_EQ(view->GetSelectedNode(), noun);

    view->SetMultiSelect(true);
    // "lesar" is selected first although "bok" stands above it, so the result tells selection
    // order from row order. The focus follows the node selected last.
    child(noun, "lesar")->SetSelected(true);
    child(noun, "bok")->SetSelected(true);
    EXPECT_EQ(selection(), QStringList({"lesar", "bok"}));
    EXPECT_EQ(view->GetSelectedCount(), 2);
    EXPECT_EQ(view->GetFocusedNode(), child(noun, "bok"));
    EXPECT_TRUE(child(noun, "lesar")->GetSelected());
    // The list answers under the older interface id too.
    void* older = nullptr;
    const zyl::Ref<IZylTreeNodeList> nodes = view->GetSelectedNodes();
    // On success the call hands out a reference of its own through the pointer, which is why it is
    // released by hand below.
    ASSERT_TRUE(nodes->queryInterface(TZylTreeNodeList::kOlderIID, &older));
    EXPECT_EQ(static_cast<IZylTreeNodeList*>(older)->GetCount(), 2);
    static_cast<IZylTreeNodeList*>(older)->release();
    view->SetSelection({});
    EXPECT_EQ(view->GetSelectedCount(), 0);
    EXPECT_THROW(view->SetSelection(noun), EAssertionFailed);
}

TEST_F(MetaTreeview, AFailingChildQueryIsShownOnceAndTheButtonStaysForARetry)
{
    showDemo();
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    classes->SetExpanded(true);
    // A node of the first tree, kept to be read after that tree has been replaced.
    const zyl::Ref<IZylTreeNode> verbs = child(classes, "verb");
    // Touches the relation below node type 3 only, so the word classes still load and the error
    // comes when one of them is opened. The change has no effect until the metadata is built
    // again.
    plant("update zyl_metadata.tre__barn_for_nodetype set barn_query = 'select 1 / 0 as node_id, ''x'' as node_caption'"
          " where forelder_nodetype_id = 3");
    build(1);
    // The new build has its own tree view system, and type() searches the member, so it is fetched
    // again before the root is set.
    system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
    view->SetRootNodeType(type("ordbok"));
    const zyl::Ref<IZylTreeNode> newClasses = root()->GetChild(0);
    newClasses->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> noun = child(newClasses, "substantiv");
    {
        // Catches the message box so that the key press returns. Its scope ends once the texts are
        // checked.
        testsupport::MessageRecorder boxes;
        press(noun, Qt::Key_Right);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains("division by zero")) << boxes.texts().first().toStdString();
    }
    EXPECT_FALSE(view->IsUpdating());
    EXPECT_EQ(noun->GetChildCount(), 0);
    // The failed load must leave the node as it was before: no children, not expanded, and with
    // the button that lets the user try again.
    EXPECT_TRUE(button(noun));
    EXPECT_FALSE(noun->GetExpanded());
    EXPECT_TRUE(verbs->GetProperties());   // the replaced tree's node keeps its own data

    // Takes back the planted query. Build, system and root then follow in the same order as
    // before, since the tree on screen still carries the failing one.
    session->rollback();
    build(1);
    system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
    view->SetRootNodeType(type("ordbok"));
    root()->GetChild(0)->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> mended = child(root()->GetChild(0), "substantiv");
    press(mended, Qt::Key_Right);
    EXPECT_EQ(mended->GetChildCount(), 3);
    EXPECT_TRUE(mended->GetExpanded());

    // Without a has-children query every word class shows a button; opening one without
    // articles takes it away.
    plant("update zyl_metadata.tre__barn_for_nodetype set har_barn_query = null where forelder_nodetype_id = 3");
    build(1);
    system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
    view->SetRootNodeType(type("ordbok"));
    root()->GetChild(0)->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> adverbs = child(root()->GetChild(0), "adverb");
    EXPECT_TRUE(button(adverbs));
    press(adverbs, Qt::Key_Right);
    EXPECT_EQ(adverbs->GetChildCount(), 0);
    // Here the load succeeded and found nothing, so the button goes. After the failed load above
    // it stayed.
    EXPECT_FALSE(button(adverbs));
}

TEST_F(MetaTreeview, NodesThatOutliveTheirControlOrViewRaiseAndTheirOwnDataStays)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const zyl::Ref<IZylTreeNode> book = child(noun, "bok");
    // Detached while the control still exists, then attached again further down to show that the
    // event system can be used without a control.
    view->GetEventSystem()->RemoveHandler(listener);
    frame.reset();   // the control goes with the frame; the view is still held here
    for (const auto& node : {noun, book}) {
        EXPECT_THROW(node->GetCaption(), Exception);
        EXPECT_THROW(node->GetChildCount(), Exception);
        EXPECT_EQ(node->GetProperties() != nullptr, true);
    }
    EXPECT_EQ(book->GetID(), "1");
    // Unlike the nodes, which raise, the view answers with no focused node once its control is
    // gone.
    EXPECT_FALSE(view->GetFocusedNode());
    view->GetEventSystem()->AddHandler(listener);

    // A view released while its control stays: its nodes raise, the rows stay harmless.
    frame = std::make_unique<TfraMetaTreeview>();
    view = frame->CreateTreeview(services, QStringLiteral("ZYL_DEMO_ORDBOK"));
    view->SetRootNodeType(type("ordbok"));
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    // The frame now holds this new view instead of the earlier one, so the reset on the next line
    // drops the test's hold on a view that the frame has let go too.
    frame->CreateTreeview(services, QStringLiteral("ZYL_DEMO_ORDBOK"));
    view.reset();
    EXPECT_THROW(classes->GetCaption(), Exception);
    // The row is still in the control but no longer leads to a node, and the image handler must
    // cope with that by answering -1.
    EXPECT_EQ(list()->topLevelNode(0)->data(), nullptr);
    EXPECT_EQ(frame->dxTreeList1GetImageIndex(list()->topLevelNode(0)), -1);
    // Takes the frame's present view, so that TearDown has one to work with.
    view = frame->Treeview();
}

// A missing list gives an empty result, the same as a list without entries.
QStringList idsOf(TStringList* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->strings(i);
    return texts;
}

TEST_F(MetaTreeview, DragsCarryTheSelectedNodesObjectsAndDropsNameTheirSourceTree)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const zyl::Ref<IZylTreeNode> book = child(noun, "bok");
    book->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> sense = book->GetChild(0);
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    view->SetMultiSelect(true);
    struct Case {
        const char* what;
        std::vector<zyl::Ref<IZylTreeNode>> selected;   // none: the focused node "lesar" alone
        const char* singleTable;                        // the table of a single-type drag
        int tables;                                     // of a drag over several tables, or -1 for no objects
        QStringList ids;
    } const cases[] = {
        {"one table, in selection order", {book, child(noun, "lesar")}, "ARTIKKEL", 0, {"1", "4"}},
        {"the focused node when nothing is selected", {}, "ARTIKKEL", 0, {"4"}},
        {"two tables", {book, sense}, nullptr, 2, {}},
        {"a grouping node", {book, classes}, nullptr, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from no selection and the focus on "lesar", whatever the case before
        // left behind.
        view->ClearSelection();
        view->SetFocusedNode(child(noun, "lesar"));
        for (const auto& node : c.selected)
            node->SetSelected(true);
        platform::DragControlObject* drag = frame->dxTreeList1StartDrag();
        ASSERT_TRUE(drag);
        EXPECT_EQ(drag->control(), list());
        // The drag object also answers as a drag source, and this is how a drop finds out which
        // view it came from.
        EXPECT_EQ(zyl::queryInterface<IZylTreeviewDragSource>(dynamic_cast<zyl::IUnknown*>(drag))->GetTreeview(), view);
        if (c.singleTable) {
            auto* single = dynamic_cast<TZylTreeviewDragControlObject_SingleType*>(drag);
            ASSERT_TRUE(single);
            EXPECT_EQ(single->GetSourceTable()->Name(), c.singleTable);
            EXPECT_EQ(idsOf(single->GetObjectIDs()), c.ids);
            continue;
        }
        auto* several = dynamic_cast<TZylTreeviewDragControlObject_NotSingleType*>(drag);
        ASSERT_TRUE(several);
        if (c.tables < 0)
            EXPECT_FALSE(several->MultiTypeList());
        else
            EXPECT_EQ(several->MultiTypeList()->GetTableCount(), c.tables);
    }

    // A listener's own drag object wins.
    QWidget elsewhere;
    listener->ownDragObject = [&] { return new TZylTableObjectsDragObject(&elsewhere, book->GetTable()); };
    platform::DragControlObject* own = frame->dxTreeList1StartDrag();
    EXPECT_TRUE(dynamic_cast<TZylTableObjectsDragObject*>(own));
    EXPECT_FALSE(dynamic_cast<TZylTreeviewDragControlObject_SingleType*>(own));
    // Must be cleared, or the tree drag in the loop below would use this object and name no source
    // view.
    listener->ownDragObject = nullptr;

    // Drops through the engine's steps: a tree drag names this view, another none.
    const QPoint target = list()->visualRect(list()->indexOf(NativeNodeOf(classes))).center();
    // An engine local to the test, stepped by hand, so no real mouse events are needed.
    platform::DragEngine engine;
    for (const bool fromTree : {true, false}) {
        SCOPED_TRACE(fromTree ? "tree drag" : "grid drag");
        // Emptied for each round; otherwise the second round could pass on the arguments of the
        // first.
        listener->dropped.reset();
        platform::DragControlObject* drag = fromTree ? frame->dxTreeList1StartDrag()
                                                     : new TZylTableObjectsDragObject(&elsewhere, book->GetTable());
        engine.start(drag);
        // The move comes before the drop, because it is here that the listener accepts the drag
        // and the engine learns its target.
        engine.moveTo(list()->viewport(), target);
        EXPECT_TRUE(engine.isAccepted());
        EXPECT_EQ(engine.target(), list()->viewport());
        engine.drop();
        ASSERT_TRUE(listener->dropped);
        EXPECT_EQ(listener->dropped->GetSource(), drag);
        EXPECT_EQ(listener->dropped->GetX(), target.x());
        EXPECT_EQ(listener->dropped->GetSourceTreeview(), fromTree ? view : zyl::Ref<IZylTreeview>());
    }
}

TEST_F(MetaTreeview, APressAndAMoveBeyondTheStartDistanceStartTheDrag)
{
    const zyl::Ref<IZylTreeNode> noun = nouns();
    const QPoint from = list()->visualRect(list()->indexOf(NativeNodeOf(child(noun, "lesar")))).center();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, from);
    // Two pixels more than the distance at which Qt treats a press and a move as a drag.
    QTest::mouseMove(list()->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::DragEngine::instance().isDragging(); }, testsupport::kPatienceMs));
    auto* drag = dynamic_cast<TZylTreeviewDragControlObject_SingleType*>(TZylDragControlObject::Current());
    ASSERT_TRUE(drag);
    EXPECT_EQ(idsOf(drag->GetObjectIDs()), QStringList{"4"});
    // This engine is shared by the whole process, so the drag must be ended before other tests use
    // it.
    platform::DragEngine::instance().cancel();
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, from);
}

// The program's trace client goes to a trace window of the test's own.
class MetaTreeviewTrace : public MetaTreeview {
protected:
    // Declared before the redirection that refers to it, so it is constructed first and destroyed
    // last. Both exist before SetUp runs, which means the tree is traced from the start.
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
};

TEST_F(MetaTreeviewTrace, EachLoadOfSensesWarnsOfTheOlderColumnsWithTheStoredTemplate)
{
    ASSERT_TRUE(L1DebugWindow().Active());
    const zyl::Ref<IZylTreeNode> noun = nouns();
    // Two articles are opened, and each load gives one warning for the id column and one for the
    // caption column: four in all, in that order.
    child(noun, "bok")->SetExpanded(true);
    child(noun, "lesar")->SetExpanded(true);
    const QString stored = type("artikkel")->FindParentChildInfo(type("tyding"))->GetChildQuery();
    const QString suffix = QStringLiteral(". Query:\r\n") + stored + QStringLiteral("   [")
        + L1DebugWindow().ApplicationName() + QStringLiteral("]");
    const QString id = "Warning|Trenode henter barn via \"ID\", og ikke \"NODE_ID\"" + suffix;
    const QString caption = "Warning|Trenode henter barn via \"CAPTION\", og ikke \"NODE_CAPTION\"" + suffix;
    QStringList warnings;
    // The texts reach the server with a delay, so the test waits for the fourth one instead of
    // reading at once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        warnings = server.received(0).filter("Trenode henter barn");
        return warnings.size() >= 4;
    }, testsupport::kPatienceMs));
    EXPECT_EQ(warnings, QStringList({id, caption, id, caption}));
    // The placeholder is still in the text, so the warning quotes the query as stored and not as
    // run for one article.
    EXPECT_TRUE(stored.contains("[%ParentID%]"));
}

} // namespace
