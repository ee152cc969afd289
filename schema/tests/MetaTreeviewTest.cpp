// The meta tree-view frame over the demo article tree of application 1 on the real
// database, driven offscreen through its tree list: lazy loading with its statements
// counted, refresh, the events a listener hears, drags, and the binding's own rules.

#include "MetaDataTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylProperties.h"
#include "platform/DataSet.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/TreeList.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_TreeviewDragObjects.h"
#include "schema/ZYL_TreeviewEventSystem.h"
#include "schema/ZYL_Treeview_DXTreeList.h"
#include "foundation/L1StringList.h"
#include "tests/support/DialogAnswerer.h"

#include <QTest>

namespace {

using metatest::messageOf;

// Counts every statement the tree runs.
struct CountingServices : TZYLDOADBServices {
    using TZYLDOADBServices::TZYLDOADBServices;
    std::unique_ptr<platform::DataSet> OpenDataSet(const QString& sql) override
    {
        ++queries;
        return TZYLDOADBServices::OpenDataSet(sql);
    }
    int ExecSQLRowsProcessed(const QString& sql) override
    {
        ++rowCounts;
        return TZYLDOADBServices::ExecSQLRowsProcessed(sql);
    }
    int statements() const { return queries + rowCounts; }

    int queries = 0;
    int rowCounts = 0;
};

// A removed node keeps its id only.
QString captionOf(const zyl::Ref<IZylTreeNode>& node)
{
    if (!node)
        return QStringLiteral("-");
    if (auto* base = dynamic_cast<TZylTreeNodeBase*>(node.get()); base && base->IsDeleted())
        return QStringLiteral("removed ") + node->GetID();
    return node->GetCaption();
}

// Records what reaches it, with the sender's name ("-" for none).
struct Listener : TZylTreeviewEventHandlerBase {
    void OnClick(const zyl::Ref<IZylTreeview>&, QObject* sender) override { log << "click " + nameOf(sender); }
    void OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject* sender,
                      const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override
    {
        log << QStringLiteral("change %1>%2 %3").arg(captionOf(args->GetOldNode()), captionOf(args->GetNewNode()),
                                                    nameOf(sender));
    }
    void OnNodeAdded(const zyl::Ref<IZylTreeview>&, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override
    {
        log << QStringLiteral("added %1 %2").arg(args->GetNode()->GetCaption(), nameOf(sender));
    }
    void OnStartDrag(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_StartDragEventArgs>& args) override
    {
        if (ownDragObject)
            args->SetDragObject(ownDragObject());
    }
    void OnDragOver(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragOverEventArgs>& args) override
    {
        args->SetAccept(true);
    }
    void OnDragDrop(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_DragDropEventArgs>& args) override
    {
        dropped = args;
    }
    static QString nameOf(QObject* sender) { return sender ? sender->objectName() : QStringLiteral("-"); }

    QStringList log;
    std::function<platform::DragControlObject*()> ownDragObject;
    zyl::Ref<IZylTreeview_DragDropEventArgs> dropped;
};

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        view = frame->CreateTreeview(services, QStringLiteral("ZYL_DEMO_ORDBOK"));
        view->GetEventSystem()->AddHandler(listener);
    }
    void TearDown() override
    {
        view->GetEventSystem()->RemoveHandler(listener);
        view.reset();
        frame.reset();
        services.reset();
        system.reset();
        SessionTest::TearDown();
    }

    zyl::Ref<IZylTreeNodeType> type(const char* name) { return system->FindNodeTypeByName(QString::fromUtf8(name), true); }
    platform::TreeList* list() const { return frame->dxTreeList1; }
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
    bool button(const zyl::Ref<IZylTreeNode>& node) { return NativeNodeOf(node)->hasChildren(); }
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
    const zyl::Ref<Listener> listener{new Listener};
};

TEST_F(MetaTreeview, TheDemoTreeLoadsLevelByLevelOnExpandingWithItsStatementsCounted)
{
    showDemo();
    EXPECT_EQ(services->statements(), 0);
    EXPECT_EQ(rowCaptions(root()), QStringList{"Ordklassar"});
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    EXPECT_TRUE(button(classes));
    EXPECT_TRUE(list()->model()->hasChildren(list()->indexOf(NativeNodeOf(classes))));
    EXPECT_EQ(classes->GetImageIndex(), imageOf("Metabasen#Mappe"));
    EXPECT_GE(classes->GetImageIndex(), 0);
    EXPECT_FALSE(list()->indexOf(NativeNodeOf(classes)).data(Qt::DecorationRole).value<QIcon>().isNull());

    press(classes, Qt::Key_Right);
    EXPECT_EQ(services->queries, 1);
    EXPECT_EQ(services->rowCounts, 5);
    EXPECT_TRUE(classes->GetExpanded());
    const QStringList wordClasses{"adjektiv", "adverb", "subst.", "substantiv", "verb"};
    EXPECT_EQ(captions(classes), wordClasses);
    EXPECT_EQ(rowCaptions(classes), wordClasses);
    EXPECT_EQ(ids(classes), QStringList({"3", "4", "5", "1", "2"}));
    for (int i = 0; i < classes->GetChildCount(); ++i) {
        const zyl::Ref<IZylTreeNode> wordClass = classes->GetChild(i);
        EXPECT_FALSE(wordClass->GetProperties()->IsNull("KODE")) << i;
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
    ASSERT_EQ(ids(book), QStringList{"1"});
    const zyl::Ref<IZylTreeNode> sense = book->GetChild(0);
    EXPECT_TRUE(button(sense));
    EXPECT_EQ(sense->GetImageIndex(), -1);
    sense->SetExpanded(true);
    EXPECT_EQ(captions(sense), QStringList{"Han kjøpte ei bok i byen."});
    const zyl::Ref<IZylTreeNode> citation = sense->GetChild(0);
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

    session->execute(QStringLiteral("update zyl_demo_ordbok.artikkel set oppslag = 'bøker' where artikkel_id = 1"));
    book->RefreshNode();
    EXPECT_EQ(book->GetCaption(), "bøker");
    EXPECT_EQ(rowCaptions(noun).first(), "bøker");
    EXPECT_EQ(book->GetChildCount(), 1);
    EXPECT_EQ(messageOf([&] { citation->RefreshNode(); }),
              metatest::internalError("Problem under treenode.RefreshNode: Ingen refresh-query på relasjon mellom "
                                      "nodetypene: TYDING og BELEGG"));
    EXPECT_EQ(messageOf([&] { root()->GetChild(0)->RefreshNode(); }),
              metatest::internalError("Problem under treenode.RefreshNode: Klarte ikke finne relasjon mellom "
                                      "nodetypene: ORDBOK og ORDKLASSAR"));
}

TEST_F(MetaTreeview, AListenerHearsClicksEachFocusMoveOnceAndEachNewNodeInCreationOrder)
{
    showDemo();
    const zyl::Ref<IZylTreeNode> classes = root()->GetChild(0);
    EXPECT_EQ(listener->log, QStringList{"added Ordklassar -"});
    listener->log.clear();
    press(classes, Qt::Key_Right);
    EXPECT_EQ(listener->log, QStringList({"change ->Ordklassar dxTreeList1", "added adjektiv -", "added adverb -",
                                          "added subst. -", "added substantiv -", "added verb -"}));
    listener->log.clear();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    view->SetFocusedNode(classes);
    EXPECT_EQ(listener->log, QStringList({"change Ordklassar>adjektiv dxTreeList1", "change adjektiv>adverb dxTreeList1",
                                          "change adverb>Ordklassar dxTreeList1"}));
    listener->log.clear();
    const QRect rect = list()->visualRect(list()->indexOf(NativeNodeOf(child(classes, "verb"))));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(listener->log, QStringList({"change Ordklassar>verb dxTreeList1", "click dxTreeList1"}));

    // A silent focus reaches nobody; the next move is heard again.
    listener->log.clear();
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
    const zyl::Ref<IZylTreeNode> oldRoot = root();
    view->SetRootNodeType(type("ordbok"));
    EXPECT_NE(root(), oldRoot);
    EXPECT_EQ(listener->log, QStringList{"added Ordklassar -"});
    EXPECT_EQ(rowCaptions(root()), QStringList{"Ordklassar"});
    EXPECT_THROW(noun->GetChildCount(), Exception);
    EXPECT_EQ(noun->GetID(), "1");   // the base's own data stays readable

    // A root made directly becomes the view's root; the old rows go.
    const zyl::Ref<IZylTreeNode> made = view->CreateRootNode(type("ordklassar"));
    EXPECT_EQ(view->GetRootNode(), made);
    EXPECT_EQ(list()->topLevelCount(), 0);
}

} // namespace
