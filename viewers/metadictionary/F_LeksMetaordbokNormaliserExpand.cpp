// Expanding an article of the normaliser: its connection rows are read on the session's
// worker, one connection table after the other, and their nodes filled in slices of at
// most 20 ms, so a window with many rows to show stays responsive. The list is disabled
// until the last table's rows are in; a stop or an error leaves the article unexpanded.
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"

#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Query.h"
#include "platform/StatusBar.h"
#include "platform/TreeList.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

using platform::TreeListNode;

// Queues the node and starts a run if none is going. From there StartNextExpansion takes one
// article at a time, and StartChildrenQuery, ChildrenFinished and FillPendingRows repeat for each
// connection table.
void TFormLeksMetaordbokNormaliser::ExpandArticle(TreeListNode* node)
{
    // A node already being filled or waiting must not be queued again, or its rows would be added
    // twice.
    if (!connections_ || connections_->Count() == 0 || node == expandingNode_ ||
        std::find(expansionQueue_.begin(), expansionQueue_.end(), node) != expansionQueue_.end())
        return;
    // Busy without an expanding node means other work holds the session, so the request is dropped
    // instead of queued.
    if (IsBusy() && !expandingNode_)
        return;
    expansionQueue_.push_back(node);
    if (!expandingNode_) {
        // Reset only when a run starts, so a stop during the run also reaches the articles still
        // waiting.
        stopAsked_ = false;
        StartNextExpansion();
    }
}

void TFormLeksMetaordbokNormaliser::StartNextExpansion()
{
    // Finished and abandoned runs both end here: the list is enabled again and the transaction the
    // rows were read in is closed.
    if (expansionQueue_.empty()) {
        expandingNode_ = nullptr;
        tree_->setEnabled(true);
        SetRunning(false);
        statusBar_->panel(0)->clear();
        EndReading();
        return;
    }
    expandingNode_ = expansionQueue_.front();
    expansionQueue_.pop_front();
    expandingTable_ = 0;
    tree_->setEnabled(false);
    SetRunning(true);
    StartChildrenQuery();
}

void TFormLeksMetaordbokNormaliser::StartChildrenQuery()
{
    // The status is selected last, after the key fields; ChildrenFinished relies on that position.
    TLeksMetaArticleConnection* c = connections_->Item(expandingTable_);
    childrenQuery_->setSql(QStringLiteral("select ") + c->KeyFieldList() + QStringLiteral(" , status from ") +
                           c->ConnectionTable() + QStringLiteral(" where artikkel = :ARTIKKEL order by ") +
                           c->KeyFieldList());
    // One query object serves each table in turn, so the previous statement's variables are
    // removed first.
    childrenQuery_->deleteVariables();
    childrenQuery_->declareVariable(QStringLiteral("ARTIKKEL"), platform::otInteger);
    childrenQuery_->setVariable(QStringLiteral("ARTIKKEL"), ArticleOf(expandingNode_)->id);
    childrenQuery_->executeInThread();
}

void TFormLeksMetaordbokNormaliser::ChildrenFinished()
{
    const int tableId = connections_->Item(expandingTable_)->TableId();
    const long long articleId = ArticleOf(expandingNode_)->id;
    for (; !childrenQuery_->eof(); childrenQuery_->next()) {
        auto row = std::make_unique<ConnectionRow>();
        row->articleId = articleId;
        row->tableId = tableId;
        // The loop leaves out the last field: of three fields, 0 and 1 become key values and 2 is
        // the status.
        for (int f = 0; f + 1 < childrenQuery_->fieldCount(); ++f)
            row->keyValues << childrenQuery_->fieldAsString(f);
        row->status = childrenQuery_->fieldAsString(childrenQuery_->fieldCount() - 1);
        pendingRows_.push_back(std::move(row));
    }
    childrenQuery_->close();
    pendingFilled_ = 0;
    if (stopAsked_) {
        AbandonExpansion();
        return;
    }
    FillPendingRows();
}

void TFormLeksMetaordbokNormaliser::ChildrenFailed(const platform::DatabaseError& error)
{
    childrenQuery_->close();
    // A failed or cancelled statement leaves the transaction unusable; nothing is pending.
    services_->Rollback();
    // A statement cancelled by a stop also ends up here, and then its error text is not worth
    // showing.
    if (!stopAsked_)
        statusBar_->panel(2)->setText(error.message());
    AbandonExpansion();
}

void TFormLeksMetaordbokNormaliser::FillPendingRows()
{
    // The zero timer may fire after the expansion has ended.
    if (!expandingNode_)
        return;
    if (stopAsked_) {
        AbandonExpansion();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        // At least one row per slice, however slow its display query.
        while (pendingFilled_ < pendingRows_.size()) {
            std::unique_ptr<ConnectionRow>& row = pendingRows_[pendingFilled_++];
            TreeListNode* child = tree_->addChild(expandingNode_);
            child->setData(row.get());
            // Moving the unique_ptr leaves the row at the same address, so the pointer just given
            // to the node stays valid.
            connectionRows_.push_back(std::move(row));
            FillConnectionNode(child);
            if (slice.elapsed() >= 20)
                break;
        }
    } catch (const platform::Exception& e) {
        statusBar_->panel(2)->setText(e.message());
        AbandonExpansion();
        return;
    }
    if (pendingFilled_ < pendingRows_.size()) {
        // Returns to the event loop between slices; pendingFilled_ remembers where to go on.
        QTimer::singleShot(0, this, [this] { FillPendingRows(); });
        return;
    }
    pendingRows_.clear();
    pendingFilled_ = 0;
    // With three tables the index goes 0, 1, 2 and at 3 the next article's turn comes.
    if (++expandingTable_ < connections_->Count())
        StartChildrenQuery();
    else
        StartNextExpansion();
}

void TFormLeksMetaordbokNormaliser::AbandonExpansion()
{
    pendingRows_.clear();
    pendingFilled_ = 0;
    // With the queue emptied, StartNextExpansion below takes its closing branch.
    expansionQueue_.clear();
    if (expandingNode_) {
        // Half-filled children are removed, so that the next expanding does not add to them.
        tree_->deleteChildren(expandingNode_);
        tree_->setExpanded(expandingNode_, false);
    }
    StartNextExpansion();
}
