/*
 * Shows one bibliography record as a tree, the record on top and its fields below, beside the
 * panel that edits the focused node. ShowObject and NewRecord first close the old record through
 * CloseRecord, then set currentBiblId_ and let LoadRecord build the tree; -1 in currentBiblId_
 * means that nothing is shown. Edits pass from the panel to the row by PostEdits, which runs
 * before the pending changes are asked for, whenever a node is left or the record closed. Inserts
 * stay pending in the session until Commit or Rollback, and both of these read the record again.
 * The queries get their connection in BrowserChanged, so nothing may be loaded before a browser is
 * set.
 */
#include "viewers/bibliography/Fra_Bibliografi.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/TreeList.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/Zyl_ObjectLockAction.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/bibliography/Fra_BibliografiFelt.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"
#include "viewers/bibliography/U_BibliografiInit.h"
#include "viewers/common/ZylViewerEdits.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pictures of the tool buttons, in the order of their strip.
enum ToolImage { CommitImage, RollbackImage, PreviousImage, NextImage, NewBookImage, NewFieldImage, DeleteImage };

QString errorText(const std::exception& e)
{
    // The program's own exception carries its message as a QString; what() of other exceptions is
    // read as UTF-8 bytes.
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->message();
    return QString::fromUtf8(e.what());
}

// Shows the node's object: through the focus change when the focus moves, else at once.
void focusAndShow(platform::TreeList* tree, platform::TreeListNode* node)
{
    if (tree->focusedNode() != node) {
        // The focus change calls NodeChanged, which shows the object, so a Show here as well would
        // do it twice.
        tree->setFocusedNode(node);
        return;
    }
    if (TZylBasicTreeNodeObject* object = ZylNodeObject(node))
        object->Show();
}

} // namespace

// Builds the widgets and gives the queries their texts and variables, but runs none of them: they
// have no connection yet.
TBibliographyViewer::TBibliographyViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("Bibliography")),
      metaController_(metaController),
      tableId_(tableId),
      cardStructure_(new platform::TreeList(this)),
      recordQuery_(new platform::Query(this)),
      fieldQuery_(new platform::Query(this)),
      fieldCodesQuery_(new platform::Query(this)),
      newFieldQuery_(new platform::Query(this)),
      newRecordQuery_(new platform::Query(this)),
      treePopupMenu_(new QMenu(this)),
      lockAction_(new TZylObjectLockAction(this))
{
    treeImages_.AddStrip(QImage(QStringLiteral(":/bibliography/images/bibliografi.png")), Qt::transparent);
    // The strip's order must match the ToolImage enum, whose values are used as indexes into it.
    toolImages_.AddStrip(QImage(QStringLiteral(":/bibliography/images/verktoy.png")), Qt::transparent);
    cardStructure_->setObjectName(QStringLiteral("CardStructure"));
    cardStructure_->setHeaderHidden(true);
    cardStructure_->setImages([this](int index) { return treeImages_.Icon(index); });
    ZylWireNodeObjectTree(cardStructure_);
    // The user leaves a node only when its edits could be posted.
    cardStructure_->OnChangingNode = [this](platform::TreeListNode*, platform::TreeListNode*) { ChangingNode(); };
    cardStructure_->OnChangeNode = [this](platform::TreeListNode*, platform::TreeListNode* node) { NodeChanged(node); };
    treePopupMenu_->setObjectName(QStringLiteral("TreePopupMenu"));
    cardStructure_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cardStructure_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treePopupMenu_->popup(cardStructure_->viewport()->mapToGlobal(at)); });

    // The frames share one cell; the one shown is raised above the other.
    auto* frames = new QWidget(this);
    auto* cell = new QGridLayout(frames);
    cell->setContentsMargins(0, 0, 0, 0);
    frameHoved_ = new TFrameBibliografiHoved(frames);
    frameFelt_ = new TFrameBibliografiFelt(frames);
    cell->addWidget(frameHoved_, 0, 0);
    cell->addWidget(frameFelt_, 0, 0);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(cardStructure_);
    splitter->addWidget(frames);
    // Index 1 is the panel side, so it takes the extra width when the window grows and the tree
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the box layout made just above, since it casts layout() to it and appends the bars.
    // Calling it before the splitter is added puts the bars on top.
    CreateToolBars();
    layout->addWidget(splitter, 1);

    // LoadRecord reads the title by its position, field 1, and hands the whole row to the lock
    // action, so the lock columns must stay in this select.
    recordQuery_->setSql(QStringLiteral("select bibl_id, forfattar_tittel, ") + TZylObjectLockAction::LockColumnsSQL()
                         + QStringLiteral(" from zyl_leks_setlark.v_bibliografi where bibl_id = :bibl_id"));
    recordQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    // LoadRecord reads these columns by position: 1 the code, 2 the running number, 3 the text.
    // The join gives the sort order of the codes, and leaves out a field whose code is not in the
    // code table.
    fieldQuery_->setSql(QStringLiteral(
        "select bibl_id, t1.feltkode, lpnr_felt, delfelt_tekst from zyl_leks_setlark.v_bibl_litt_delfelt_forste t1,"
        " zyl_leks_setlark.v_bibl_normarc_feltkode t2 where bibl_id = :bibl_id and t1.feltkode = t2.feltkode"
        " order by sortering, lpnr_felt"));
    fieldQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    fieldCodesQuery_->setSql(QStringLiteral(
        "select feltkode, feltnamn from zyl_leks_setlark.v_bibl_normarc_feltkode order by sortering"));
    // Numbers the new field within its record and code, and gives the number back in lpnr_felt.
    // With 0 and 1 in use the new one is 2; with none, max is null and nvl makes it 0. A gap is
    // not filled: 0 and 5 give 6.
    newFieldQuery_->setSql(QStringLiteral(
        "begin select nvl(max(lpnr_felt) + 1, 0) into :lpnr_felt from zyl_leks_setlark.v_bibl_litt_felt"
        " where bibl_id = :bibl_id and feltkode = :feltkode;"
        " insert into zyl_leks_setlark.v_bibl_litt_felt (bibl_id, feltkode, lpnr_felt, ind1, ind2)"
        " values (:bibl_id, :feltkode, :lpnr_felt, 'B', 'B'); end;"));
    newFieldQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    newFieldQuery_->declareVariable(QStringLiteral("feltkode"), platform::otString);
    newFieldQuery_->declareVariable(QStringLiteral("lpnr_felt"), platform::otInteger);
    // The block draws the id itself and returns it in bibl_id, where NewRecord picks it up. The
    // row starts with nothing but its id.
    newRecordQuery_->setSql(QStringLiteral(
        "begin select zyl_leks_setlark.ny_bibl_id() into :bibl_id;"
        " insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (:bibl_id); end;"));
    newRecordQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
}

// The tree is a child widget and is deleted by the base class after this destructor has run, when
// the members its handlers use are already gone.
TBibliographyViewer::~TBibliographyViewer()
{
    // The handlers reach back into this viewer.
    cardStructure_->clearHandlers();
    L1DebugWindow().Print(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" dør"));
}

void TBibliographyViewer::CreateToolBars()
{
    const auto action = [this](const char* name, const QString& hint, int image) {
        auto* made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(hint);
        made->setToolTip(hint);
        made->setIcon(toolImages_.Icon(image));
        return made;
    };
    ActionCommit = action("ActionCommit", QStringLiteral("Lagre data"), CommitImage);
    ActionRollback = action("ActionRollback", QStringLiteral("Forkast endringar"), RollbackImage);
    ActionPrevious = action("ActionPrevious", QStringLiteral("Previous"), PreviousImage);
    ActionNext = action("ActionNext", QStringLiteral("Next"), NextImage);
    ActionNewBook = action("ActionNewBook", QStringLiteral("Ny bibliografipost"), NewBookImage);
    ActionDelete = action("ActionDelete", QStringLiteral("Slett"), DeleteImage);
    // Only in the tree: in the sub-field grid the same keys delete the grid's row.
    ActionDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ActionDelete->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works only while a widget holding the action has the focus, so the action
    // must be added to the tree as well as to the tool bar.
    cardStructure_->addAction(ActionDelete);
    connect(ActionCommit, &QAction::triggered, this, [this] { ZylHandled([this] { Commit(); }); });
    connect(ActionRollback, &QAction::triggered, this, [this] { ZylHandled([this] { Rollback(); }); });
    connect(ActionPrevious, &QAction::triggered, this, [this] { ZylHandled([this] { BrowsePrevious(); }); });
    connect(ActionNext, &QAction::triggered, this, [this] { ZylHandled([this] { BrowseNext(); }); });
    connect(ActionNewBook, &QAction::triggered, this, [this] { ZylHandled([this] { NewRecord(); }); });
    connect(ActionDelete, &QAction::triggered, this, [this] { ZylHandled([this] { DeleteFocused(); }); });

    lockAction_->setObjectName(QStringLiteral("ZylObjectLockAction1"));
    lockAction_->SetAutoRefreshInterval(1000);
    // The lock's two pictures are taken from the tree's strip, not from the tool strip.
    lockAction_->SetImageList(&treeImages_);
    lockAction_->SetUnlockedImageIndex(UnlockedImage);
    lockAction_->SetLockedImageIndex(LockedImage);
    // Edits go into the row before the lock is given up; giving it up saves them.
    lockAction_->BeforeUnLock = [this](TZylObjectLockAction*) {
        if (const zyl::Ref<IZylDBServices> services = GetBrowserDBServices())
            services->PostEdits(this);
    };
    // BeforeUnLock has posted the edits by now, so what was typed last is part of this commit.
    lockAction_->AfterUnLock = [this](TZylObjectLockAction*) {
        const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
        if (services && services->HasPendingChanges(this, true))
            services->Commit();
    };

    auto* bar1 = new QToolBar(this);
    bar1->setObjectName(QStringLiteral("ToolBar1"));
    bar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar1->addAction(ActionCommit);
    bar1->addAction(ActionRollback);
    bar1->addSeparator();
    bar1->addAction(ActionPrevious);
    bar1->addAction(ActionNext);
    bar1->addSeparator();
    bar1->addAction(lockAction_);

    auto* bar2 = new QToolBar(this);
    bar2->setObjectName(QStringLiteral("ToolBar2"));
    bar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar2->addAction(ActionNewBook);
    newFieldButton_ = new QToolButton(bar2);
    newFieldButton_->setObjectName(QStringLiteral("ToolButtonNewField"));
    newFieldButton_->setIcon(toolImages_.Icon(NewFieldImage));
    newFieldButton_->setToolTip(QStringLiteral("Nytt felt"));
    // The button and the tree's context menu share one menu. It is empty until BuildNewFieldMenu
    // fills it.
    newFieldButton_->setMenu(treePopupMenu_);
    newFieldButton_->setPopupMode(QToolButton::InstantPopup);
    bar2->addWidget(newFieldButton_);
    bar2->addSeparator();
    bar2->addAction(ActionDelete);

    auto* controlBar = new QWidget(this);
    controlBar->setObjectName(QStringLiteral("ControlBar"));
    auto* bars = new QHBoxLayout(controlBar);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(bar1);
    bars->addWidget(bar2);
    bars->addStretch();
    static_cast<QVBoxLayout*>(layout())->addWidget(controlBar);
}

void TBibliographyViewer::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&)
{
    const qint64 id = ZylStrToInt(objectId);
    // The order matters: if the user cancels the save question, the old record stays and the new
    // id is not looked up. If the new object is gone, the old one is already closed and the viewer
    // stays empty.
    if (!CloseRecord(true) || ReportObjectGone(objectId))
        return;
    currentBiblId_ = id;
    LoadRecord();
}

void TBibliographyViewer::ClearObject(bool newObject)
{
    if (newObject) {
        TZylObjectViewerFrame::ClearObject(newObject);
        return;
    }
    // There is no return value to refuse with, so a cancelled save question stops the caller by
    // aborting.
    if (!CloseRecord(true))
        ZylAbortOperation();
}

// The base class decides first; after that this method can only turn the answer into caNone, never
// allow a close that was refused. In the error box button 0, Avbryt, keeps the window, while
// Ignorer leaves the action as it was.
void TBibliographyViewer::CloseQuery(TCloseAction& action)
{
    TZylObjectViewerFrame::CloseQuery(action);
    try {
        if (!CloseRecord(true))
            action = caNone;
    } catch (const EAbort&) {
        // An abort refuses the close quietly. This handler must stand before the general one, or
        // the user could get an error box for it.
        action = caNone;
    } catch (const std::exception& e) {
        // The window may still go: its session ends and drops the changes.
        if (ZylMessageBox(ZylMessageType::Error, QString(),
                          QStringLiteral("Kan ikke lukke objektet. [%1]").arg(errorText(e)),
                          {QStringLiteral("&Avbryt"), QStringLiteral("&Ignorer")}, 0, 0)
            == 0)
            action = caNone;
    }
}

// Returns false only when the user neither saves nor discards; the record then stays as it was.
// With askSave false the edits are dropped without a question and the result is true. Without
// database services nothing can be asked or saved, and the tree is just cleared.
bool TBibliographyViewer::CloseRecord(bool askSave)
{
    if (currentBiblId_ == -1)
        return true;
    if (const zyl::Ref<IZylDBServices> services = GetBrowserDBServices()) {
        if (askSave) {
            // Text still in an edit control counts as a pending change only once it is posted, so
            // this comes before the test.
            services->PostEdits(this);
            if (services->HasPendingChanges(this, true)) {
                switch (ZylCustomButtonDialog(QStringLiteral("Seddel er endret"),
                                              QStringLiteral("Seddel er endret. Vil du lagre endringer?"),
                                              {QStringLiteral("&Lagre"), QStringLiteral("&Forkast"),
                                               QStringLiteral("&Avbryt")},
                                              2)) {
                case 0: services->Commit(); break;
                case 1: services->Rollback(); break;
                // Avbryt is 2, and any answer other than 0 or 1 is treated the same way.
                default: return false;
                }
            }
        } else {
            ZylDiscardViewerEdits(services.get(), this);
        }
    }
    ClearTree();
    return true;
}

// Puts the tree, both panels, the id and the lock back to the empty state together, so that none
// of them still refers to the closed record.
void TBibliographyViewer::ClearTree()
{
    cardStructure_->clear();
    frameHoved_->hide();
    frameFelt_->hide();
    currentBiblId_ = -1;
    lockAction_->SetObjectId(QString());
}

// Expects currentBiblId_ to be set and the former record to be closed already. It asks no
// questions about unsaved edits.
void TBibliographyViewer::LoadRecord()
{
    // Both stay null when the id finds no row; the tree is then left empty and nothing is focused.
    platform::TreeListNode* recordNode = nullptr;
    TZylTreeNodeBibliografiHovedObject* record = nullptr;
    cardStructure_->beginUpdate();
    try {
        cardStructure_->clear();
        recordQuery_->setVariable(QStringLiteral("bibl_id"), currentBiblId_);
        recordQuery_->execute();
        // The lock comes with the record: no statement of its own.
        lockAction_->SetObjectRead(QString::number(currentBiblId_), *recordQuery_);
        if (!recordQuery_->eof()) {
            record = new TZylTreeNodeBibliografiHovedObject(frameHoved_, this, currentBiblId_,
                                                            recordQuery_->field(1).toString());
            recordNode = cardStructure_->addChild(nullptr);
            record->SetNode(recordNode);
            fieldQuery_->setVariable(QStringLiteral("bibl_id"), currentBiblId_);
            fieldQuery_->execute();
            for (; !fieldQuery_->eof(); fieldQuery_->next()) {
                // Each row becomes one node, told apart by code and running number, so a code used
                // twice gives two nodes. All of them share the one field panel.
                auto* field = new TZylTreeNodeBibliografiFeltObject(
                    frameFelt_, this, currentBiblId_, fieldQuery_->field(1).toString(),
                    int(fieldQuery_->fieldAsInteger(2)), fieldQuery_->field(3).toString());
                field->SetNode(cardStructure_->addChild(recordNode));
                field->UpdateNode();
            }
            fieldQuery_->close();
        }
        recordQuery_->close();
    } catch (...) {
        // Must run on failure too, or the tree would stay in its updating state after the
        // exception.
        cardStructure_->endUpdate();
        throw;
    }
    cardStructure_->endUpdate();
    // Showing the record sets off the node handlers, so it waits until all nodes are in place and
    // the queries are closed.
    if (record) {
        record->UpdateNode();
        cardStructure_->setExpanded(recordNode, true);
        focusAndShow(cardStructure_, recordNode);
    }
}

// Has no result to refuse with: an exception from PostEdits is what can stop the move to another
// node.
void TBibliographyViewer::ChangingNode()
{
    if (const zyl::Ref<IZylDBServices> services = GetBrowserDBServices())
        services->PostEdits(this);
}

void TBibliographyViewer::NodeChanged(platform::TreeListNode* node)
{
    // Field nodes share one panel, so its edits must reach the row before Show fills it from
    // another node.
    ChangingNode();
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    if (object && object->Viewer())
        object->Show();
}

void TBibliographyViewer::BrowserChanged()
{
    TZylObjectViewerFrame::BrowserChanged();
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    if (!services)
        return;
    // Comes before BuildNewFieldMenu, which runs a query at once and needs the connection.
    services->AssignConnectionToAll(this);
    lockAction_->SetMetaController(metaController_);
    lockAction_->SetDBServices(services);
    lockAction_->SetTableId(tableId_);
    BuildNewFieldMenu();
}

void TBibliographyViewer::BuildNewFieldMenu()
{
    // A second browser must not add the items again.
    treePopupMenu_->clear();
    fieldCodesQuery_->execute();
    for (; !fieldCodesQuery_->eof(); fieldCodesQuery_->next()) {
        const QString code = fieldCodesQuery_->field(0).toString();
        QAction* item = treePopupMenu_->addAction(QStringLiteral("[%1] %2").arg(code, fieldCodesQuery_->field(1).toString()));
        item->setData(code);
        // The code is captured by value, since the query has moved on long before the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, code] { ZylHandled([&] { NewField(code); }); });
    }
    fieldCodesQuery_->close();
}

void TBibliographyViewer::NewField(const QString& feltkode)
{
    platform::TreeListNode* recordNode = cardStructure_->topLevelCount() > 0 ? cardStructure_->topLevelNode(0) : nullptr;
    // The tool button is disabled while the tree is empty, but the context menu can still be
    // opened there, so this case can be reached.
    if (!recordNode)
        throw Exception(QStringLiteral("Ingen bibliografipost er vist"));
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    ZYL_ASSERT(services);
    // Posts the edits of the focused node before the insert and before the focus moves to the new
    // field.
    services->PostEdits(this);
    newFieldQuery_->setVariable(QStringLiteral("bibl_id"), currentBiblId_);
    newFieldQuery_->setVariable(QStringLiteral("feltkode"), feltkode);
    // Clears the number left from the previous call; the block sets the new one.
    newFieldQuery_->setVariable(QStringLiteral("lpnr_felt"), QVariant());
    newFieldQuery_->execute();
    auto* field = new TZylTreeNodeBibliografiFeltObject(
        frameFelt_, this, currentBiblId_, feltkode,
        newFieldQuery_->getVariable(QStringLiteral("lpnr_felt")).toInt(), QStringLiteral("Nytt felt"));
    // The node is added last. The next load sorts the fields by their codes' order, so it may then
    // stand elsewhere.
    field->SetNode(cardStructure_->addChild(recordNode));
    field->UpdateNode();
    focusAndShow(cardStructure_, field->Node());
}

void TBibliographyViewer::NewRecord()
{
    // Comes before the insert, so a cancelled save question creates no row and draws no id.
    if (!CloseRecord(true))
        return;
    newRecordQuery_->setVariable(QStringLiteral("bibl_id"), QVariant());
    newRecordQuery_->execute();
    // Loaded directly: going through ShowObject would find the new row pending and ask
    // at once whether to save it.
    currentBiblId_ = newRecordQuery_->getVariable(QStringLiteral("bibl_id")).toLongLong();
    LoadRecord();
}

void TBibliographyViewer::DeleteFocused()
{
    platform::TreeListNode* node = cardStructure_->focusedNode();
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    if (!object)
        return;
    // The node to focus next is found before the deletion, while the indexes still hold. It stays
    // null for the record itself, and BrowseNext then moves on to another object.
    platform::TreeListNode* then = nullptr;
    if (node != cardStructure_->topLevelNode(0)) {
        platform::TreeListNode* parent = node->parent();
        const int count = parent ? parent->childCount() : cardStructure_->topLevelCount();
        const auto sibling = [&](int index) { return parent ? parent->child(index) : cardStructure_->topLevelNode(index); };
        // The next sibling is preferred, then the previous one, then the parent. Of fields 0, 1
        // and 2, deleting 1 moves to 2 and deleting 2 moves to 1; deleting the only field moves to
        // the record.
        if (node->index() + 1 < count)
            then = sibling(node->index() + 1);
        else if (node->index() > 0)
            then = sibling(node->index() - 1);
        else
            then = parent;
    }
    // The object goes first: if its deletion throws, the node is still in the tree.
    object->Delete();
    cardStructure_->deleteNode(node);
    if (then)
        focusAndShow(cardStructure_, then);
    else
        BrowseNext();
}

void TBibliographyViewer::Commit()
{
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    if (!services)
        return;
    services->PostEdits(this);
    if (!services->HasPendingChanges(this, true))
        return;
    services->Commit();
    // The record lines are the saved texts as the database gives them.
    ReloadRecord();
}

// The dropping of the changes happens inside ReloadRecord, which closes the record with askSave
// false.
void TBibliographyViewer::Rollback()
{
    ReloadRecord();
}

void TBibliographyViewer::ReloadRecord()
{
    platform::TreeListNode* focused = cardStructure_->focusedNode();
    // Remembers the field's place among its siblings; -1 stands for the record's own node or no
    // focus.
    const int line = focused && focused->parent() ? focused->index() : -1;
    // CloseRecord resets currentBiblId_ to -1, so the id is kept here and put back before loading.
    const qint64 shown = currentBiblId_;
    CloseRecord(false);
    currentBiblId_ = shown;
    LoadRecord();
    platform::TreeListNode* record = cardStructure_->topLevelCount() > 0 ? cardStructure_->topLevelNode(0) : nullptr;
    // The record may have fewer fields than before. If the fifth, at index 4, was new and is
    // rolled back, four are left, 4 < 4 fails, and the focus stays on the record.
    if (record && line >= 0 && line < record->childCount())
        focusAndShow(cardStructure_, record->child(line));
}

void TBibliographyViewer::Idle(QObject*, bool&)
{
    const zyl::Ref<IZylDBServices> services = GetBrowserDBServices();
    // Stays false without services or when the question fails, which disables both saving and
    // discarding.
    bool pending = false;
    if (services) {
        try {
            pending = services->HasPendingChanges(this, true);
        } catch (const std::exception&) {
            // A lost connection: nothing can be saved or dropped now.
        }
    }
    ActionCommit->setEnabled(pending);
    ActionRollback->setEnabled(pending);
    // Delete follows the focused node, while a new field only needs a record in the tree.
    ActionDelete->setEnabled(ZylNodeObject(cardStructure_->focusedNode()) != nullptr);
    newFieldButton_->setEnabled(cardStructure_->topLevelCount() > 0);
}

void RegisterBibliographyViewer()
{
    zylbibliografi::PackageInit().RegisterViewer(ZylViewerClass<TBibliographyViewer>());
}
