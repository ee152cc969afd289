// The normaliser's moves of connections: drag and drop between articles, copy, cut,
// paste and delete. Every insert call and every delete commits on the window's session;
// a move is an insert followed by the delete of what was moved.
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DragEvents.h"
#include "platform/Exception.h"
#include "platform/StatusBar.h"
#include "platform/TreeList.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_Application.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/NormaliserMoves.h"
#include "viewers/metadictionary/U_MetaArticleCommon.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

using platform::TreeListNode;
using zylleksmetaordbok::NormaliserArticle;

namespace {

const QString kNormaliserMovesHiddenKey = QStringLiteral("\\Software\\ZYL\\HiddenMessages");

// The given button has index 0 and "&Avbryt" index 1, so only the answer 0 counts as consent.
bool normaliserMovesConfirm(const QString& caption, const QString& text, const QVariantList& args,
                            const QString& button)
{
    return ZylMessageDlgEx(caption, ZylMessageType::Confirmation, text, args, {button, QStringLiteral("&Avbryt")}, 0, 1,
                           kNormaliserMovesHiddenKey) == 0;
}

// Handed to InsertConnections as its question about a connection that is there already. Any answer
// but the first two buttons counts as cancel, so an unexpected result adds nothing more.
zylleksmetaordbok::ExistingConnection normaliserMovesAskExisting()
{
    const QStringList buttons{QStringLiteral("&Ignorer"), QStringLiteral("I&gnorer alle"), QStringLiteral("&Avbryt")};
    const int answer = ZylMessageDlgEx(QStringLiteral("Koplinga eksisterer"), ZylMessageType::Warning,
                                       QStringLiteral("Koplinga eksisterer allereie"), {}, buttons, 0, 1,
                                       kNormaliserMovesHiddenKey);
    if (answer == 0)
        return zylleksmetaordbok::ExistingConnection::Ignore;
    if (answer == 1)
        return zylleksmetaordbok::ExistingConnection::IgnoreAll;
    return zylleksmetaordbok::ExistingConnection::Cancel;
}

// Gives null without an application, so callers have to test the result before using the table.
TZylMetaData_Table* normaliserMovesTable(int tableId)
{
    const zyl::Ref<IZylApplication> application = GetZylApplication();
    return application ? application->GetMetaData()->FindTableByID(tableId) : nullptr;
}

} // namespace

// Ties the edit actions and the tree's drag hooks to the methods below. The action handler decides
// in three steps: whether the tree takes the action, whether it is enabled now, and which Do
// method runs it.
void TFormLeksMetaordbokNormaliser::BuildEditActions()
{
    actionHandler_ = new TZylActionHandler(this);
    actionHandler_->SetComponent(tree_);
    actionHandler_->OnHandlesAction = [this](QAction* action, QObject* target, bool& handles) {
        // The tree takes the actions only while it has the focus itself, so copy and paste inside
        // a cell's editor are left to that editor.
        handles = target == tree_ && tree_->hasFocus() &&
                  (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionCut*>(action) ||
                   qobject_cast<TZylActionDelete*>(action) || qobject_cast<TZylActionPaste*>(action));
    };
    actionHandler_->OnUpdate = [this](QAction* action, QObject*) {
        // Paste has one target, the focused node, so it asks for exactly one selected node; the
        // other actions work on a selection of any size.
        if (qobject_cast<TZylActionPaste*>(action))
            action->setEnabled(CanEditActions() && tree_->selectedCount() == 1 && tree_->focusedNode() &&
                               TZylTableObjectsClipboardObject::HasFormat());
        else
            action->setEnabled(CanEditActions() && tree_->selectedCount() > 0);
    };
    actionHandler_->OnExecute = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            DoCopy();
        else if (qobject_cast<TZylActionCut*>(action))
            DoCut();
        else if (qobject_cast<TZylActionDelete*>(action))
            DoDelete();
        else if (qobject_cast<TZylActionPaste*>(action))
            DoPaste();
    };
    tree_->OnStartDrag = [this] { return TreeListStartDrag(); };
    tree_->OnDragOver = [this](QObject* source, QPoint pos, platform::DragState state, bool& accept) {
        // On Leave the test is skipped and the drop refused, since the pointer is no longer over
        // the list.
        accept = state != platform::DragState::Leave && AcceptsDrop(source, pos);
    };
    tree_->OnDragDrop = [this](QObject* source, QPoint pos) { TreeListDragDrop(source, pos); };
    // The end of a drag arrives as an event on the tree and is picked up in eventFilter.
    tree_->installEventFilter(this);
}

// Refuses while the session is working, while a cell is being edited and while the list is
// disabled, as it is during an expansion.
bool TFormLeksMetaordbokNormaliser::CanEditActions() const
{
    // Inside the list only a cell's editor takes the focus.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != tree_ && tree_->isAncestorOf(focus);
    return !IsBusy() && !editing && tree_->isEnabled();
}

bool TFormLeksMetaordbokNormaliser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == platform::DragEndEvent::eventType()) {
        auto* end = static_cast<platform::DragEndEvent*>(event);
        TreeListEndDrag(end->dragObject(), end->target());
        // The drag end is fully handled here, so the tree does not get it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The tree has two levels, articles and their connection rows, so one step up from a row reaches
// its article. An article gives itself, and null stays null.
TreeListNode* TFormLeksMetaordbokNormaliser::TargetArticleNode(TreeListNode* node) const
{
    return node && node->parent() ? node->parent() : node;
}

// Builds the drag object from the selection. The first selected node decides the table, and the
// others must belong to the same one; a mix of articles and rows, or rows of two connection
// tables, raises an exception.
platform::DragControlObject* TFormLeksMetaordbokNormaliser::TreeListStartDrag()
{
    dragObject_ = nullptr;
    // Rows noted for an earlier drag must not limit what the delete after this one takes.
    takenRows_.clear();
    const std::vector<TreeListNode*> selected = tree_->selectedNodes();
    if (selected.empty() || IsBusy())
        return nullptr;
    ZYL_ASSERT(selected.front()->data());
    const int sourceTableId = ArticleOf(selected.front()) ? tableId_ : ConnectionRowOf(selected.front())->tableId;
    TZylMetaData_Table* table = normaliserMovesTable(sourceTableId);
    if (!table)
        throw platform::Exception(QStringLiteral("Ukjend tabell: %1").arg(sourceTableId));
    // The unique_ptr frees the object if a later node is refused with an exception.
    auto drag = std::make_unique<TZylMetaordbokSubObjectDragObject>(tree_, table);
    for (TreeListNode* node : selected) {
        if (const NormaliserArticle* article = ArticleOf(node); article && sourceTableId == tableId_) {
            drag->GetObjectIDs()->add(QString::number(article->id));
            drag->SourceArticles << QString::number(article->id);
        } else if (const ConnectionRow* row = ConnectionRowOf(node); row && row->tableId == sourceTableId) {
            // The key values travel as one text: "12" and "3" become "12,3", which
            // AddConnectionNodes splits again. The row's article goes into SourceArticles for the
            // test in AcceptsDrop.
            drag->GetObjectIDs()->add(row->keyValues.join(u','));
            drag->SourceArticles << QString::number(row->articleId);
        } else {
            throw platform::Exception(QStringLiteral("Kan berre dra ein objekttype om gongen"));
        }
    }
    // Ownership leaves this method here. dragObject_ is a QPointer, which does not own the object
    // and turns null when it is destroyed.
    dragObject_ = drag.release();
    return dragObject_;
}

// Runs while the pointer moves over the list, so it only tests and asks the user nothing; the
// question comes in TreeListDragDrop.
bool TFormLeksMetaordbokNormaliser::AcceptsDrop(QObject* source, QPoint pos)
{
    TreeListNode* target = TargetArticleNode(tree_->nodeAt(pos));
    auto* objects = qobject_cast<TZylTableObjectsDragObject*>(source);
    if (!target || !objects || !connections_ || IsBusy())
        return false;
    objects->SetTargetForm(this);
    TZylMetaData_Table* table = objects->GetSourceTable();
    // AddObjects can handle articles and objects of the connection tables only, so other tables
    // are refused already here.
    if (!table || (table->TableID() != tableId_ && connections_->IndexOfTableId(table->TableID()) < 0))
        return false;
    if (auto* own = qobject_cast<TZylMetaordbokSubObjectDragObject*>(source))
        return !own->SourceArticles.contains(QString::number(ArticleOf(target)->id));
    return true;
}

bool TFormLeksMetaordbokNormaliser::ConfirmAdd(TreeListNode* articleNode)
{
    return normaliserMovesConfirm(QStringLiteral("Legg til"),
                                  QStringLiteral("Denne operasjonen vil legge til objekter til artikkel [%s]."),
                                  {articleNode->text(ColumnOppslag)}, QStringLiteral("&Legg til"));
}

// Adds the dragged objects to the article under the pointer. The drop failed flag carries the
// result to TreeListEndDrag, so it must be set on each way out that did not add everything;
// otherwise the sources would be deleted although they were not all moved.
void TFormLeksMetaordbokNormaliser::TreeListDragDrop(QObject* source, QPoint pos)
{
    auto* objects = qobject_cast<TZylTableObjectsDragObject*>(source);
    ZYL_ASSERT(objects);
    TreeListNode* target = TargetArticleNode(tree_->nodeAt(pos));
    if (!target || !ConfirmAdd(target)) {
        objects->setDropFailed(true);
        return;
    }
    QStringList ids;
    for (int i = 0; i < objects->GetObjectIDs()->count(); ++i)
        ids << objects->GetObjectIDs()->strings(i);
    try {
        // The new connections get the standard status from the preferences, not the status they
        // had at the source. A cancel part of the way leaves the rows already committed at the
        // target and the sources untouched.
        if (!AddObjects(target, objects->GetSourceTable()->TableID(), ids, prefStandardStatus_->value()))
            objects->setDropFailed(true);
    } catch (const platform::Exception& e) {
        // Rolled back already; the drag ends without a box, the reason stays readable.
        objects->setDropFailed(true);
        statusBar_->panel(2)->setText(e.message());
    }
}

// Finishes a move by deleting the selected nodes, after a question of its own. Answering no there
// leaves the objects in both places.
void TFormLeksMetaordbokNormaliser::TreeListEndDrag(platform::DragControlObject* drag, QObject* target)
{
    auto* objects = qobject_cast<TZylDragControlObject*>(drag);
    const bool moved = target && objects && !objects->dropFailed() && objects->DropKind != 3;
    if (moved)
        DeleteSelected(QStringLiteral("Denne operasjonen vil slette dei flytta objekta."));
    // Cleared only after the delete, because DeleteNode looks up the taken rows.
    takenRows_.clear();
    dragObject_ = nullptr;
}

// Source articles are resolved to their connection keys, table by table, while objects of a
// connection table are inserted as they are. A false result makes a drop count as failed and a
// paste skip its remaining tables.
bool TFormLeksMetaordbokNormaliser::AddObjects(TreeListNode* articleNode, int sourceTableId,
                                               const QStringList& objectIds, const QString& status)
{
    const NormaliserArticle* article = ArticleOf(articleNode);
    ZYL_ASSERT(article && connections_);
    // Both flags live outside the lambda, so they are shared by all inserts of this call.
    bool ignoreAll = false;
    bool cancelled = false;
    const auto insert = [&](const TLeksMetaArticleConnection& connection, const QStringList& keyTexts) {
        // After a cancel the remaining calls do nothing, and a source without keys in this table
        // needs no insert.
        if (cancelled || keyTexts.isEmpty())
            return;
        const zylleksmetaordbok::InsertedConnections done = zylleksmetaordbok::InsertConnections(
            services_.get(), connection, article->id, keyTexts, status, ignoreAll, normaliserMovesAskExisting);
        cancelled = done.cancelled;
        AddConnectionNodes(articleNode, connection.TableId(), done.keyTexts, status);
    };
    try {
        if (sourceTableId == tableId_) {
            for (int i = 0; i < connections_->Count(); ++i) {
                const TLeksMetaArticleConnection& connection = *connections_->Item(i);
                for (const QString& id : objectIds) {
                    const long long sourceId = id.toLongLong();
                    const QStringList keys = zylleksmetaordbok::ConnectionKeysOf(services_.get(), connection, sourceId);
                    std::vector<QStringList>& taken = takenRows_[sourceId];
                    // One entry per connection table, so that index i means the same table here
                    // and in connections_. For later tables the size is already right and the
                    // earlier entries stay.
                    taken.resize(size_t(connections_->Count()));
                    // Notes the keys that were read, so that the delete after a move takes these
                    // and not rows the source article got in the meantime.
                    taken[size_t(i)] = keys;
                    insert(connection, keys);
                }
            }
        } else {
            const int index = connections_->IndexOfTableId(sourceTableId);
            if (index < 0)
                throw platform::Exception(QStringLiteral("Ukjend koplingstabell: %1").arg(sourceTableId));
            insert(*connections_->Item(index), objectIds);
        }
    } catch (...) {
        // Earlier calls may have committed: the article shows what it has now.
        ReloadArticle(articleNode);
        throw;
    }
    // Also needed after a cancel, since part of the rows may have been committed.
    ReloadArticle(articleNode);
    return !cancelled;
}

// Shows newly inserted rows below an article that is already expanded, without reading all its
// rows again.
void TFormLeksMetaordbokNormaliser::AddConnectionNodes(TreeListNode* articleNode, int tableId,
                                                       const QStringList& keyTexts, const QString& status)
{
    // Rows not read yet come with the others when the article is expanded.
    if (articleNode->childCount() == 0)
        return;
    const NormaliserArticle* article = ArticleOf(articleNode);
    for (const QString& keyText : keyTexts) {
        auto row = std::make_unique<ConnectionRow>();
        row->articleId = article->id;
        row->tableId = tableId;
        // Undoes the joining with commas: "12,3" gives the two key values "12" and "3".
        row->keyValues = keyText.split(u',');
        row->status = status;
        // Each node goes in before the current first child, so the keys A, B, C end up at the top
        // as C, B, A.
        TreeListNode* node = tree_->insertBefore(articleNode->child(0));
        node->setData(row.get());
        connectionRows_.push_back(std::move(row));
        FillConnectionNode(node);
    }
}

// Puts the selection on the clipboard in two forms: as table objects, which DoPaste reads, and as
// plain text with a line per node and tabs between the columns.
void TFormLeksMetaordbokNormaliser::CopyToClipboard(bool withRows)
{
    const std::vector<TreeListNode*> selected = tree_->selectedNodes();
    if (selected.empty())
        return;
    ZYL_ASSERT(selected.front()->data());
    TZylTableObjectsClipboardObject objects;
    QStringList lines;
    for (TreeListNode* node : selected) {
        if (const NormaliserArticle* article = ArticleOf(node)) {
            objects.AddObject(tableId_, QString::number(article->id));
            if (withRows && connections_)
                for (int i = 0; i < connections_->Count(); ++i) {
                    const TLeksMetaArticleConnection& connection = *connections_->Item(i);
                    // The keys are read from the database and not from the nodes, so an article
                    // that was never expanded gives its rows too.
                    for (const QString& key :
                         zylleksmetaordbok::ConnectionKeysOf(services_.get(), connection, article->id))
                        objects.AddObject(connection.TableId(), key);
                }
        } else if (const ConnectionRow* row = ConnectionRowOf(node)) {
            objects.AddObject(row->tableId, row->keyValues.join(u','));
        }
        QStringList texts;
        for (int c = 0; c < tree_->columnCount(); ++c)
            texts << node->text(c);
        lines << texts.join(u'\t');
    }
    auto* data = new QMimeData;
    objects.SaveToMimeData(*data);
    data->setText(lines.join(QStringLiteral("\r\n")));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// An article is copied by its id alone; AddObjects looks up its rows when it is pasted, so the
// paste gives the rows it has then.
void TFormLeksMetaordbokNormaliser::DoCopy()
{
    try {
        CopyToClipboard(false);
    } catch (const platform::Exception& e) {
        ShowError(e.message());
    }
}

// The rows must go along on the clipboard, because once the article is deleted a paste can no
// longer find them through its id.
void TFormLeksMetaordbokNormaliser::DoCut()
{
    try {
        CopyToClipboard(true);
    } catch (const platform::Exception& e) {
        ShowError(e.message());
        // Without a complete copy nothing may be deleted. If the user says no to the deletion
        // afterwards, the cut has become a copy that includes the rows.
        return;
    }
    DoDelete();
}

// Adds the clipboard's objects to the focused article, or to the parent article when a row has the
// focus. Each table is a call of its own to AddObjects, so what was committed for earlier tables
// stays if a later one is cancelled or fails.
void TFormLeksMetaordbokNormaliser::DoPaste()
{
    TZylTableObjectsClipboardObject objects;
    objects.LoadFromClipboard();
    TreeListNode* target = TargetArticleNode(tree_->focusedNode());
    if (!target || objects.TableCount() == 0 || !ConfirmAdd(target))
        return;
    try {
        for (int i = 0; i < objects.TableCount(); ++i) {
            const int tableId = objects.GetTableId(i);
            TStringList ids;
            objects.GetObjectIds(tableId, ids);
            QStringList list;
            for (int k = 0; k < ids.count(); ++k)
                list << ids.strings(k);
            // Empty lists are passed over; only a cancel ends the loop.
            if (!list.isEmpty() && !AddObjects(target, tableId, list, prefStandardStatus_->value()))
                break;
        }
    } catch (const platform::Exception& e) {
        ShowError(e.message());
    }
    // Pasted articles left their rows in takenRows_, which is meant for the delete that ends a
    // drag, so they are dropped here.
    takenRows_.clear();
}

void TFormLeksMetaordbokNormaliser::DoDelete()
{
    // A delete of its own takes the article whole, whatever a paste copied of it.
    takenRows_.clear();
    DeleteSelected(QStringLiteral("Denne operasjonen vil slette markerte objekt."));
}

// Shared by the delete action and the end of a move. Each node is deleted on its own, so an error
// stops the loop with the earlier deletes already committed and the remaining nodes still
// selected.
void TFormLeksMetaordbokNormaliser::DeleteSelected(const QString& question)
{
    if (tree_->selectedCount() == 0 ||
        !normaliserMovesConfirm(QStringLiteral("Slett"), question, {}, QStringLiteral("&Slett")))
        return;
    // Emptied first, so that no viewer goes on showing an object that is about to be deleted.
    multiViewer_->ClearViewers();
    try {
        // From the last selected: a removed node leaves the selection with its rows.
        for (std::vector<TreeListNode*> selected = tree_->selectedNodes(); !selected.empty();
             selected = tree_->selectedNodes())
            DeleteNode(selected.back());
    } catch (const platform::Exception& e) {
        ShowError(e.message());
    }
}

// Deletes in the database first and removes the node only when that succeeded, so an exception
// never hides an object that still exists. The article or row object itself stays in articles_ or
// connectionRows_.
void TFormLeksMetaordbokNormaliser::DeleteNode(TreeListNode* node)
{
    if (const NormaliserArticle* article = ArticleOf(node)) {
        const auto taken = takenRows_.find(article->id);
        // With noted rows only those are taken from the article; null means there is no such
        // limit.
        zylleksmetaordbok::DeleteArticle(services_.get(), *connections_, article->id,
                                         taken == takenRows_.end() ? nullptr : &taken->second);
    } else if (const ConnectionRow* row = ConnectionRowOf(node)) {
        // The row's table id was taken from connections_ when the row was made, so the index is
        // found.
        TLeksMetaArticleConnection* connection = connections_->Item(connections_->IndexOfTableId(row->tableId));
        // Fetched before the delete, because the error path removes all the children, this node
        // among them, and must not touch node after that.
        TreeListNode* articleNode = node->parent();
        try {
            zylleksmetaordbok::DeleteConnection(services_.get(), *connection, row->articleId, row->keyValues,
                                                row->status);
        } catch (...) {
            // The rows are read again on expanding, as they are now.
            tree_->deleteChildren(articleNode);
            ReloadArticle(articleNode);
            throw;
        }
        NormaliserArticle* article = ArticleOf(articleNode);
        // Keeps the shown count in step without a new query: 3 becomes 2, and 0 stays 0 if the
        // count was behind the rows.
        article->connectionCount = std::max(0, article->connectionCount - 1);
        articleNode->setText(ColumnAntal, QString::number(article->connectionCount));
    } else {
        // A node with neither article nor row is taken out of the selection; otherwise
        // DeleteSelected would be given it again without end.
        tree_->setSelected(node, false);
        return;
    }
    // The pointer would otherwise refer to a destroyed node after the next step.
    if (currentArticleNode_ == node)
        currentArticleNode_ = nullptr;
    tree_->deleteNode(node);
}
