/*
 * Loads one slip from the database into a tree and routes editing, adding, deleting, locking and
 * saving through the database services of the browser or of the viewer's own clone. BrowserChanged
 * has to run with services before a slip is loaded, because it connects the shared query and makes
 * the editor frames that the node objects point at. ShowObject and ClearObject both close the
 * current slip first and then use LoadSlip, which builds the slip node, lets AddChildren fill in
 * the rest and focuses a node; the tree's change event then shows that node in its frame. The New
 * actions go through AddItem, which inserts a row under a savepoint, reads it back and adds it as
 * a node. The state they share is currentSetelId_, where -1 means no slip, together with the lock
 * fields, from which UpdateActions derives what is enabled.
 */
#include "viewers/slips/Fra_LeksSetel.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/TreeList.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/ZYL_StackedPanelControl.h"
#include "schema/Zyl_Actions.h"
#include "viewers/common/Frm_TreeNodeObjects.h"
#include "viewers/common/ZylNodeTreeViewerLayout.h"
#include "viewers/common/ZylOwnSchemaServices.h"
#include "viewers/common/ZylViewerEdits.h"
#include "viewers/slips/F_FindLitterature.h"
#include "viewers/slips/Fra_LeksSetelBasis.h"
#include "viewers/slips/Fra_LeksSetelFaksimile.h"
#include "viewers/slips/Fra_LeksSetelFlagg.h"
#include "viewers/slips/Fra_LeksSetelKommentar.h"
#include "viewers/slips/Fra_LeksSetelLitteratur.h"
#include "viewers/slips/Fra_LeksSetelLogg.h"
#include "viewers/slips/Fra_LeksSetelOrd.h"
#include "viewers/slips/Fra_LeksSetelRegistrant.h"
#include "viewers/slips/Fra_LeksSetelStad.h"
#include "viewers/slips/Fra_LeksSetelViserTil.h"
#include "viewers/slips/U_LeksSetelNodes.h"
#include "viewers/slips/U_LekssetelInit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

using platform::TreeListNode;

namespace {

// The constructor makes images 0 to 25, so an image index that a node object uses has to stay
// below this count.
constexpr int kTreeImageCount = 26;
// The stored value of a set lock flag. ToggleLock writes "N" to clear it, and LoadSlip takes any
// value other than this one, null included, as unlocked.
const QString kLocked = QStringLiteral("J");

// One coloured mark per image index, so every kind of node has a picture of its own.
QImage treeImage(int index)
{
    // The hue advances 47 degrees per index and wraps at 360: index 7 gives 329, index 8 gives 376
    // and so 16. As 47 and 360 have no common factor, no two of the 26 indexes get the same hue.
    return ZylNodeMarkImage(QColor::fromHsv((index * 47) % 360, 140, 230),
                            [](QPainter& painter) { painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2); });
}

// Declares the variable before giving it a value and returns the same query, so that a caller can
// bind and execute in one expression. A variable the statement writes to is bound this way too,
// with a dummy value, and read back afterwards.
platform::Query& bindInteger(platform::Query& query, const char* name, int value)
{
    query.declareVariable(QString::fromLatin1(name), platform::otInteger);
    query.setVariable(QString::fromLatin1(name), value);
    return query;
}

// The string counterpart of bindInteger. Values that come from users or rows go in as variables
// and not as part of the SQL text, so a quote in them needs no escaping.
platform::Query& bindString(platform::Query& query, const char* name, const QString& value)
{
    query.declareVariable(QString::fromLatin1(name), platform::otString);
    query.setVariable(QString::fromLatin1(name), value);
    return query;
}

} // namespace

// Builds the widgets, actions and handlers that need no database. The editor frames and the
// captions of the New actions wait for BrowserChanged, since no services need be attached yet.
TLeksCardViewer::TLeksCardViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("LeksCardViewer")),
      cardStructure_(new platform::TreeList(this)),
      stack_(new TZylStackedPanelControl(this)),
      query_(new platform::Query(this)),
      findPlaceDialog_(new TZylSearchDialog(this)),
      treePopupMenu_(new QMenu(this)),
      newButton_(new TZylDropdownMenuButton(this)),
      actionNewCard_(ZylNamedViewerAction(this, "ActionNewCard", {})),
      actionNewWord_(ZylNamedViewerAction(this, "ActionNewWord", {})),
      actionNewPlace_(ZylNamedViewerAction(this, "ActionNewPlace", {})),
      actionNewLittRef_(ZylNamedViewerAction(this, "ActionNewLittRef", {})),
      actionNewComment_(ZylNamedViewerAction(this, "ActionNewComment", {})),
      actionNewRefersTo_(ZylNamedViewerAction(this, "ActionNewRefersTo", {})),
      actionCommit_(ZylNamedViewerAction(this, "ActionCommit", QStringLiteral("Lagre"), QStringLiteral("Lagre data"))),
      actionRollback_(
          ZylNamedViewerAction(this, "ActionRollback", QStringLiteral("Angre"), QStringLiteral("Forkast endringar"))),
      actionPrevious_(ZylNamedViewerAction(this, "ActionPrevious", QStringLiteral("Previous"))),
      actionNext_(ZylNamedViewerAction(this, "ActionNext", QStringLiteral("Next"))),
      actionLocked_(ZylNamedViewerAction(this, "ActionLocked", QStringLiteral("Lås"))),
      actionDeleteCard_(new TZylActionDelete(this)),
      cardStructureActionHandler_(new TZylActionHandler(this))
{
    for (int i = 0; i < kTreeImageCount; ++i)
        treeImages_.Add(treeImage(i));
    // Qt flips a checkable action by itself when it is clicked. UpdateActions therefore sets the
    // check mark from locked_ again, so that it follows the stored state and not the click.
    actionLocked_->setCheckable(true);

    cardStructure_->setObjectName(QStringLiteral("CardStructure"));
    cardStructure_->setHeaderHidden(true);
    cardStructure_->setEditable(true);
    cardStructure_->setImages([this](int index) { return treeImages_.Icon(index); });
    // Qt emits customContextMenuRequested only under this policy; with the default one the popup
    // below would not open.
    cardStructure_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cardStructure_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treePopupMenu_->popup(cardStructure_->mapToGlobal(at)); });
    // Editing in the tree is decided by the node's object: a node without an object, or with a
    // read-only one, refuses it.
    cardStructure_->OnCanEdit = [](TreeListNode* node, int) {
        const TZylBasicTreeNodeObject* object = ZylNodeObject(node);
        return object && !object->ReadOnly;
    };
    cardStructure_->OnEdited = [](TreeListNode* node, int column, const QString& text) {
        QString message;
        // Starts as false, so the object has to accept the text expressly. A refusal becomes an
        // exception that carries the object's own message.
        bool accepted = false;
        ZylNodeObject(node)->EditCell(column, text, message, accepted);
        if (!accepted)
            throw platform::Exception(message);
    };
    // Text still being typed in a frame is posted while the old node has the focus, so it goes to
    // the row it was typed for.
    cardStructure_->OnChangingNode = [this](TreeListNode*, TreeListNode*) {
        if (const zyl::Ref<IZylDBServices> services = GetDBServices())
            services->PostEdits(this);
    };
    cardStructure_->OnChangeNode = [this](TreeListNode*, TreeListNode* node) {
        // The focused node can be null or lack an object, for instance when the tree is emptied;
        // the frame and the remembered class then stay as they are.
        TZylBasicTreeNodeObject* object = ZylNodeObject(node);
        if (!object)
            return;
        if (const zyl::Ref<IZylDBServices> services = GetDBServices())
            services->PostEdits(this);
        // Kept across slips: LoadSlip looks for a node of this class, so a user who goes through
        // the places of several slips lands on a place each time one exists.
        lastNodeClass_ = QString::fromLatin1(object->metaObject()->className());
        ShowNodeObject(object);
    };
    // The tree's delete command is handed to DeleteFocusedNode, which also chooses the next focus,
    // rather than to the node object directly.
    ZylWireNodeObjectTree(cardStructure_, cardStructureActionHandler_, [this] { DeleteFocusedNode(); });

    treePopupMenu_->setObjectName(QStringLiteral("TreePopupMenu"));
    treePopupMenu_->addAction(actionNewCard_);
    treePopupMenu_->addSeparator();
    // The button and the tree's context menu share this one menu, so an action added here appears
    // in both.
    for (QAction* action : {actionNewWord_, actionNewPlace_, actionNewLittRef_, actionNewComment_, actionNewRefersTo_})
        treePopupMenu_->addAction(action);
    newButton_->setObjectName(QStringLiteral("ButtonNew"));
    newButton_->setText(QStringLiteral("Ny"));
    newButton_->SetDropdownMenu(treePopupMenu_);

    // Triggering a new slip goes through ClearObject, so the user is first asked about unsaved
    // changes in the current one and can still cancel.
    connect(actionNewCard_, &QAction::triggered, this, [this] { ClearObject(true); });
    connect(actionNewWord_, &QAction::triggered, this, [this] { NewWord(); });
    connect(actionNewPlace_, &QAction::triggered, this, [this] { NewPlace(); });
    connect(actionNewLittRef_, &QAction::triggered, this, [this] { NewLittRef(); });
    connect(actionNewComment_, &QAction::triggered, this, [this] { NewComment(); });
    connect(actionNewRefersTo_, &QAction::triggered, this, [this] { NewRefersTo(); });
    connect(actionCommit_, &QAction::triggered, this, [this] { Commit(); });
    connect(actionRollback_, &QAction::triggered, this, [this] { Rollback(); });
    connect(actionPrevious_, &QAction::triggered, this, [this] { BrowsePrevious(); });
    connect(actionNext_, &QAction::triggered, this, [this] { BrowseNext(); });
    connect(actionLocked_, &QAction::triggered, this, [this] { ToggleLock(); });

    QToolBar* bar = ZylNodeTreeViewerToolBar(this, newButton_, actionCommit_, actionRollback_, actionDeleteCard_,
                                             actionPrevious_, actionNext_);
    bar->addAction(actionLocked_);

    ZylLayOutNodeTreeViewer(this, bar, cardStructure_, stack_);

    findPlaceDialog_->setObjectName(QStringLiteral("FindPlaceDialog"));
    findPlaceDialog_->SetCaption(QStringLiteral("Finn stad"));
    findPlaceDialog_->SetKeyField(QStringLiteral("stad_id"));
    findPlaceDialog_->Headers().append({QStringLiteral("STADTYPE"), QStringLiteral("Type")});
    findPlaceDialog_->Headers().append({QStringLiteral("STADNAMNKODE"), QStringLiteral("Kode")});
    findPlaceDialog_->Headers().append({QStringLiteral("STADNAMN_KOMPLETT"), QStringLiteral("Namn")});
    // The id is fetched but not displayed. It has to stay in the select below, because NewPlace
    // reads STAD_ID from the chosen row.
    findPlaceDialog_->HiddenFields().append(QStringLiteral("STAD_ID"));
    findPlaceDialog_->SetAutoSearch(false);
    findPlaceDialog_->SetAutoReturn(false);
    findPlaceDialog_->SetSearchTextLabel(QStringLiteral("Søke&tekst"));
    findPlaceDialog_->SetButtonPosition(bpBottom);
    findPlaceDialog_->SetButtonWidth(75);
    findPlaceDialog_->SetHeigth(280);
    // The typed text is a pattern: "%" and "_" stay wildcards, a quote is only a quote.
    findPlaceDialog_->OnQueryRequest = [](QString& searchText, QString& query) {
        // The added "%" makes this a prefix search: typing "Ber" looks for names like "Ber%". An
        // empty text gives "%" alone, which matches any name that is not null.
        query = QStringLiteral("select stad_id, stadnamn_komplett, stadnamnkode, stadtype from v_stadnamn "
                               "where stadnamn like ")
                + ZylQuotedLikePattern(searchText + u'%');
    };
    // No slip is loaded yet, so this disables saving, undoing, locking and the New actions that
    // need a slip. "New slip" is left enabled.
    UpdateActions();
}

TLeksCardViewer::~TLeksCardViewer()
{
    L1DebugWindow().Print(QStringLiteral("TLeksCardViewer.Destroy"));
    // The handlers reach back into this viewer.
    cardStructure_->clearHandlers();
    ReleaseActionHandlers(this);
    // An exception leaving a destructor would end the program, so a failed discard is only logged.
    // Nothing is asked here: pending edits are dropped, and a caller who wants the question has to
    // go through CloseQuery first.
    try {
        CloseSlip(false);
    } catch (const std::exception& e) {
        L1DebugWindow().Print(QStringLiteral("TLeksCardViewer.Destroy: ") + QString::fromUtf8(e.what()));
    }
    L1DebugWindow().Print(QStringLiteral("TLeksCardViewer.Destroy"));
}

zyl::Ref<IZylDBServices> TLeksCardViewer::GetDBServices()
{
    return ownDBServices_ ? ownDBServices_ : GetBrowserDBServices();
}

// Runs when the browser attachment changes, possibly several times. It chooses between the
// browser's services and an own clone, then passes the result to everything that queries the
// database. Without services it returns early and leaves the existing connections alone.
void TLeksCardViewer::BrowserChanged()
{
    TZylObjectViewerFrame::BrowserChanged();
    const zyl::Ref<IZylDBServices> services = UpdateOwnSchemaServices(GetBrowserDBServices(), Table(), ownDBServices_);
    if (!services)
        return;
    services->AssignConnectionTo(query_);
    // A later attachment hands the services on to the frames made by the first.
    if (!framesMade_) {
        framesMade_ = true;
        // The stack is the parent of each frame, so Qt deletes the frames with it. The node
        // objects get these pointers when they are made, which is why the frames are kept for the
        // viewer's lifetime and not remade.
        frameBasis_ = new TFrameLeksSetelBasis(stack_);
        frameOrd_ = new TFrameLeksSetelOrd(stack_);
        frameLitteratur_ = new TFrameLeksSetelLitteratur(stack_);
        frameStad_ = new TFrameLeksSetelStad(stack_);
        frameKommentar_ = new TFrameLeksSetelKommentar(stack_);
        frameFlagg_ = new TFrameLeksSetelFlagg(stack_);
        frameLogg_ = new TFrameLeksSetelLogg(stack_);
        frameRegistrant_ = new TFrameLeksSetelRegistrant(stack_);
        frameViserTil_ = new TFrameLeksSetelViserTil(stack_);
        frameFaksimile_ = new TFrameLeksSetelFaksimile(stack_);
        // The cross-reference frame is not in this list; its node objects are given the services
        // when they are constructed instead.
        frames_ = {frameBasis_,  frameOrd_,  frameLitteratur_, frameStad_,     frameKommentar_,
                   frameFlagg_, frameLogg_, frameRegistrant_, frameFaksimile_};
    }
    for (TZylBasicTreeNodeObjectViewerFrame* frame : frames_)
        frame->SetDBServices(services);
    findPlaceDialog_->SetDBServices(services);
    // The literature dialog exists only after its first use. Before that there is nothing to
    // update, as LiteratureDialog passes the current services when it makes the dialog.
    if (literatureDialog_)
        literatureDialog_->SetDBServices(services);
    // The letter after "&" is the menu's shortcut key. The six captions use e, o, t, l, v and k,
    // so none of them clash; a new entry needs a letter of its own.
    actionNewCard_->setText(QStringLiteral("Ny s&etel"));
    actionNewWord_->setText(QStringLiteral("Nytt &ord"));
    actionNewPlace_->setText(QStringLiteral("Ny s&tad"));
    actionNewLittRef_->setText(QStringLiteral("Ny &litteratur"));
    actionNewRefersTo_->setText(QStringLiteral("Ny til&vising"));
    actionNewComment_->setText(QStringLiteral("Ny &kommentar"));
}

void TLeksCardViewer::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&)
{
    // Converted before anything is closed, so an id that fails to convert leaves the current slip
    // open.
    const int id = ZylStrToInt(objectId);
    // Cancelling the save question throws from here, so the rest is skipped and the old slip stays
    // loaded. When the wanted object turns out to be gone, the old slip is already closed and the
    // viewer stays empty.
    ClearObject(false);
    if (ReportObjectGone(objectId))
        return;
    currentSetelId_ = id;
    LoadSlip();
}

void TLeksCardViewer::ClearObject(bool newSlip)
{
    if (!CloseSlip(true))
        throw platform::Exception(QStringLiteral("Lagring avbroten"));
    if (!newSlip)
        return;
    platform::Query insert;
    GetDBServices()->AssignConnectionTo(&insert);
    // The id is drawn from the sequence inside the block and handed back through the bound
    // variable, so insert and key take one call. The row is not committed here: Rollback removes
    // it again, and Rollback's count query relies on that.
    insert.setSql(QStringLiteral("begin :SETEL_ID := nextval('seq_setel_id'); "
                                 "insert into v_setel (setel_id, status) values (:SETEL_ID, 'ny'); end;"));
    insert.declareVariable(QStringLiteral("SETEL_ID"), platform::otInteger);
    insert.execute();
    // Loaded directly: showing it would close it first and ask to save the insert.
    currentSetelId_ = insert.getVariable(QStringLiteral("SETEL_ID")).toInt();
    LoadSlip();
}

void TLeksCardViewer::CloseQuery(TCloseAction& action)
{
    TZylObjectViewerFrame::CloseQuery(action);
    // Cancelling makes ClearObject throw, and so does a failed save. Either way the close is
    // refused, and the slip stays available with its changes.
    try {
        ClearObject(false);
        action = caFree;
    } catch (const std::exception&) {
        action = caNone;
    }
}

bool TLeksCardViewer::HasPendingChanges()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    return services && services->HasPendingChanges(this, true);
}

QString TLeksCardViewer::LogonUser()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Upper-cased as the server-side statements do with session_user; the lock comparisons ignore
    // case in any case. Without services the name is empty.
    return services ? services->GetLogonUsername().toUpper() : QString();
}

// The database work comes first and the tree and fields are reset last, so an exception while
// posting, saving or rolling back leaves the slip loaded. With no slip loaded it succeeds at once.
bool TLeksCardViewer::CloseSlip(bool ask)
{
    if (currentSetelId_ == -1)
        return true;
    if (const zyl::Ref<IZylDBServices> services = GetDBServices()) {
        if (ask) {
            // Posted before the check, since text still in an editor would otherwise not count as
            // a pending change and would be lost without a question.
            services->PostEdits(this);
            if (HasPendingChanges()) {
                const int answer = ZylCustomButtonDialog(
                    QStringLiteral("Setel er endra"), QStringLiteral("Setel er endra. Vil du lagre endringar?"),
                    {QStringLiteral("&Lagre"), QStringLiteral("&Forkast"), QStringLiteral("&Avbryt")}, 2);
                // The answer is the button's position in the list: 0 saves, 1 discards, and 2
                // leaves with the slip still loaded and its changes still pending.
                if (answer == 2)
                    return false;
                if (answer == 0)
                    Commit();
                else
                    services->Rollback();
            }
        } else {
            ZylDiscardViewerEdits(services.get(), this);
        }
    }
    // Reached after saving, after discarding, and also when there are no services and so nothing
    // to settle.
    cardStructure_->clear();
    currentSetelId_ = -1;
    locked_ = false;
    lockedBy_.clear();
    return true;
}

void TLeksCardViewer::Commit()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    ZylCommitViewerEdits(services.get(), this);
}

void TLeksCardViewer::Rollback()
{
    // Copied first, because CloseSlip sets currentSetelId_ to -1.
    const int id = currentSetelId_;
    CloseSlip(false);
    // A new slip goes with the rollback: the viewer stays empty.
    platform::Query exists;
    GetDBServices()->AssignConnectionTo(&exists);
    // Asked after the changes are dropped; before that, the session would still see its own
    // uncommitted slip and count 1.
    exists.setSql(QStringLiteral("select count(*) from v_setel where setel_id = :CARD_ID"));
    bindInteger(exists, "CARD_ID", id).execute();
    if (exists.fieldAsInteger(0) == 0)
        return;
    currentSetelId_ = id;
    LoadSlip();
}

// The object is tied to its node before UpdateNode, which needs the node to write to. A null
// parent gives a top-level node, which is how LoadSlip adds the slip itself.
TreeListNode* TLeksCardViewer::AddNode(TZylBasicTreeNodeObject* object, TreeListNode* parent)
{
    TreeListNode* node = cardStructure_->addChild(parent);
    object->SetNode(node);
    object->UpdateNode();
    return node;
}

// Rebuilds the whole tree for currentSetelId_, which the caller has to set first. On an exception
// the tree is emptied and the id goes back to -1, so a half-loaded slip is not left for editing or
// saving.
void TLeksCardViewer::LoadSlip()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    TreeListNode* slipNode = nullptr;
    // Each way out below has its own endUpdate: one in the handler and one after it. An early
    // return added between them would leave the tree's updates suspended.
    cardStructure_->beginUpdate();
    try {
        cardStructure_->clear();
        platform::Query& q = *query_;
        q.deleteVariables();
        // "into strict" raises an error unless exactly one row is found, so a missing slip ends in
        // the handler below and not as an empty tree.
        q.setSql(QStringLiteral("begin select \"logg#laast\", \"logg#bruker\", registrant_id "
                                "into strict :logg_laast, :logg_bruker, :registrant_id "
                                "from v_setel where setel_id = :CARD_ID; end;"));
        bindString(q, "logg_laast", {});
        bindString(q, "logg_bruker", {});
        bindInteger(q, "registrant_id", 0);
        bindInteger(q, "CARD_ID", currentSetelId_).execute();
        locked_ = q.getVariable(QStringLiteral("logg_laast")).toString() == kLocked;
        lockedBy_ = q.getVariable(QStringLiteral("logg_bruker")).toString();

        // The one query object serves statement after statement, so the variables of the last one
        // are removed before the next is bound.
        q.deleteVariables();
        q.setSql(QStringLiteral("select setel_id, status, ordform from v_setel_ordform where setel_id = :CARD_ID"));
        bindInteger(q, "CARD_ID", currentSetelId_).execute();
        // The view gives a row per word form, and these are joined into one caption: rows "hus"
        // and "heim" become "hus, heim". No rows give an empty text, and the slip node is still
        // made.
        QStringList forms;
        for (; !q.eof(); q.next())
            forms << q.fieldAsString(2);
        q.close();
        slipNode = AddNode(new TZylTreeNodeLeksSetelObject(frameBasis_, this, currentSetelId_, forms.join(u", ")),
                           nullptr);
        AddChildren();
    } catch (...) {
        cardStructure_->clear();
        cardStructure_->endUpdate();
        currentSetelId_ = -1;
        throw;
    }
    cardStructure_->endUpdate();
    cardStructure_->setExpanded(slipNode, true);
    // Done after endUpdate, with the children in place. The slip node takes the focus when no
    // class is remembered or this slip has no node of that class.
    TreeListNode* focus = lastNodeClass_.isEmpty() ? nullptr : FindTreeListNodeByClass(cardStructure_, lastNodeClass_);
    FocusNode(focus ? focus : slipNode);
}

void TLeksCardViewer::AddChildren()
{
    // Relies on LoadSlip having added the slip node just before; the children go under it.
    TreeListNode* slipNode = cardStructure_->topLevelNode(0);
    const int id = currentSetelId_;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Each kind in its order: its statement, and the object of a row.
    const struct {
        // The make functions read columns by position, so a change in a select list has to be
        // matched in its function. For literature, 1 is bibl_id, 2 is nykode and 3 is
        // forfattar_tittel. The order of the entries is the order of the nodes in the tree.
        const char* sql;
        std::function<TZylBasicTreeNodeObject*(platform::Query&)> make;
    } kinds[] = {
        {"select setel_id, ord_id, ordform from v_ord where setel_id = :CARD_ID",
         [this, id](platform::Query& q) {
             return new TZylTreeNodeLeksSetelOrdObject(frameOrd_, this, id, int(q.fieldAsInteger(1)), q.fieldAsString(2));
         }},
        {"select personnamn from v_setel, v_registrant where v_setel.registrant_id = v_registrant.registrant_id"
         " and setel_id = :CARD_ID and personnamn is not null",
         [this, id](platform::Query& q) {
             // The join gives no row when the slip has no collector or the collector has no name,
             // and the tree then has no node for it.
             return new TZylTreeNodeLeksSetelRegistrantObject(frameRegistrant_, this, id, q.fieldAsString(0));
         }},
        {"select setel_id, bibl_id, nykode, forfattar_tittel from v_setel_bibliografi where setel_id = :CARD_ID",
         [this, id](platform::Query& q) {
             return new TZylTreeNodeLeksSetelLitteraturObjekt(frameLitteratur_, this, id, int(q.fieldAsInteger(1)),
                                                              q.fieldAsString(2), q.fieldAsString(3));
         }},
        {"select setel_id, stad_id, stadnamn from v_setel_stadnamn where setel_id = :CARD_ID",
         [this, id](platform::Query& q) {
             return new TZylTreeNodeLeksSetelStadObjekt(frameStad_, this, id, int(q.fieldAsInteger(1)), q.fieldAsString(2));
         }},
        {"select setel_id, faksimile_id from v_setel_faksimile where setel_id = :CARD_ID",
         [this, id](platform::Query& q) {
             return new TZylTreeNodeLeksSetelFaksimileObjekt(frameFaksimile_, this, id, int(q.fieldAsInteger(1)));
         }},
        {"select ordform, rowid from v_tilvising where setel_id = :CARD_ID",
         [this, services](platform::Query& q) {
             // Cross references are identified by rowid, as comments are, while the other kinds
             // use the slip id with a key or value from the row.
             return new TZylTreeNodeLeksSetelViserTilObjekt(frameViserTil_, this, q.fieldAsString(1), services,
                                                            q.fieldAsString(0));
         }},
        {"select kommentar, rowid from v_kommentar where setel_id = :CARD_ID",
         [this](platform::Query& q) {
             return new TZylTreeNodeLeksSetelKommentarObjekt(frameKommentar_, this, q.fieldAsString(1), q.fieldAsString(0));
         }},
        {"select setel_id, flagg from v_setel_flagg where setel_id = :CARD_ID",
         [this, id](platform::Query& q) {
             return new TZylTreeNodeLeksSetelFlaggObjekt(frameFlagg_, this, id, q.fieldAsString(1));
         }},
    };
    platform::Query& q = *query_;
    for (const auto& kind : kinds) {
        q.deleteVariables();
        q.setSql(QString::fromLatin1(kind.sql));
        bindInteger(q, "CARD_ID", id).execute();
        // The query stays open while the nodes are made, so code reached from here must not run
        // another statement on query_.
        for (; !q.eof(); q.next())
            AddNode(kind.make(q), slipNode);
        q.close();
    }
    // A schema without the log view has no log node.
    q.deleteVariables();
    // Only the existence of a log row matters: a slip with one entry or with hundreds gets one log
    // node, and one row is enough to tell.
    q.setSql(QStringLiteral("select setel_id from \"v_logg#setel\" where setel_id = :CARD_ID limit 1"));
    bindInteger(q, "CARD_ID", id);
    try {
        q.execute();
    } catch (const platform::DatabaseError& e) {
        // Error 942, a table or view that does not exist, is the one failure taken as "no log".
        // Others go on to LoadSlip, which empties the tree.
        if (e.errorCode() != 942)
            throw;
        return;
    }
    // Read before the query is closed, and the node is made after.
    const bool logged = !q.eof();
    q.close();
    if (logged)
        AddNode(new TZylTreeNodeLeksSetelLoggObjekt(frameLogg_, this, id), slipNode);
}

void TLeksCardViewer::ShowNodeObject(TZylBasicTreeNodeObject* object)
{
    // An object without a viewer has no frame to show, so the stack keeps what it had.
    if (object->Viewer())
        object->Show();
}

void TLeksCardViewer::FocusNode(TreeListNode* node)
{
    cardStructure_->setFocusedNode(node);
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    // Null for a node without an object and for a viewer that is not such a frame; nothing more is
    // shown then. Comparing the current object avoids showing the same one twice.
    auto* frame = object ? dynamic_cast<TZylBasicTreeNodeObjectViewerFrame*>(object->Viewer()) : nullptr;
    // Focusing another node shows it through the tree's change; the slip node may have
    // been focused already.
    if (frame && frame->CurrentObject() != object)
        ShowNodeObject(object);
}

void TLeksCardViewer::DeleteFocusedNode()
{
    TreeListNode* node = cardStructure_->focusedNode();
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    if (!object)
        return;
    // The neighbour is chosen while the node is still in place. Of three children, deleting the
    // first or second moves on to the one after it, deleting the third goes back to the second,
    // and an only child gives way to its parent.
    TreeListNode* after = nullptr;
    if (node != cardStructure_->topLevelNode(0)) {
        TreeListNode* parent = node->parent();
        const int row = node->index();
        if (row + 1 < parent->childCount())
            after = parent->child(row + 1);
        else
            after = row > 0 ? parent->child(row - 1) : parent;
    }
    // A refusal or a cancelled question leaves node and object.
    object->Delete();
    cardStructure_->deleteNode(node);
    // No neighbour was chosen when the slip node itself was deleted, and the viewer moves on to
    // the next slip of the result.
    if (after)
        FocusNode(after);
    else
        BrowseNext();
}

// Both functions get a query that is connected and has the slip id bound, as SETEL_ID for the
// insert and CARD_ID for the read. They set the SQL, bind the rest and execute it themselves. They
// run before this returns, so they may capture the caller's locals by reference.
void TLeksCardViewer::AddItem(const QString& savepoint, const std::function<void(platform::Query&)>& insert,
                              const std::function<TZylBasicTreeNodeObject*(platform::Query&)>& readBack)
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    TreeListNode* slipNode = cardStructure_->topLevelCount() > 0 ? cardStructure_->topLevelNode(0) : nullptr;
    if (!slipNode)
        return;
    // Posted before the savepoint is set, so that going back to it undoes the insert alone and not
    // what the user had typed before.
    services->PostEdits(this);
    TreeListNode* node = nullptr;
    // Outside the try: if the savepoint cannot be set, there is none to go back to.
    services->Savepoint(savepoint);
    try {
        platform::Query statement;
        services->AssignConnectionTo(&statement);
        bindInteger(statement, "SETEL_ID", currentSetelId_);
        insert(statement);
        platform::Query read;
        services->AssignConnectionTo(&read);
        bindInteger(read, "CARD_ID", currentSetelId_);
        // Inside the try, so a row that was inserted but cannot be read back is undone as well,
        // and tree and database stay in step.
        TZylBasicTreeNodeObject* object = readBack(read);
        node = AddNode(object, slipNode);
    } catch (...) {
        services->RollbackToSavepoint(savepoint);
        throw;
    }
    // After the try: an error while showing the new node does not undo the row, which by now has
    // its node.
    FocusNode(node);
}

void TLeksCardViewer::NewWord()
{
    int ordId = -1;
    AddItem(
        QStringLiteral("ActionNewWordExecute"),
        [&ordId](platform::Query& q) {
            q.setSql(QStringLiteral("begin :ORD_ID := nextval('seq_ord_id'); insert into v_ord (setel_id, ord_id, ordform) "
                                    "values (:SETEL_ID, :ORD_ID, :ORDFORM); end;"));
            bindString(q, "ORDFORM", QStringLiteral("(nytt ord)"));
            // The 0 only fills the variable; the block overwrites it with the sequence number,
            // which the read-back then uses to find this word among the slip's others.
            bindInteger(q, "ORD_ID", 0).execute();
            ordId = q.getVariable(QStringLiteral("ORD_ID")).toInt();
        },
        [this, &ordId](platform::Query& q) {
            q.setSql(QStringLiteral("select setel_id, ord_id, ordform from v_ord where setel_id = :CARD_ID and ord_id = :WORD_ID"));
            bindInteger(q, "WORD_ID", ordId).execute();
            if (q.eof())
                throw platform::Exception(QStringLiteral("Ordet %1 finst ikkje").arg(ordId));
            return new TZylTreeNodeLeksSetelOrdObject(frameOrd_, this, currentSetelId_, ordId, q.fieldAsString(2));
        });
    // AddItem has focused the new node, so this is the new word's object, ready for replacing the
    // placeholder text. Without a slip there is no focused node, and nothing happens.
    if (TZylBasicTreeNodeObject* object = ZylNodeObject(cardStructure_->focusedNode()))
        object->Focus();
}

void TLeksCardViewer::NewPlace()
{
    // The slip is checked first, so the user is not made to search for a place that has nowhere to
    // go. NewLittRef does the same.
    if (cardStructure_->topLevelCount() == 0 || !findPlaceDialog_->Execute())
        return;
    const int stadId = findPlaceDialog_->GetFieldValue(QStringLiteral("STAD_ID")).toInt();
    AddItem(
        QStringLiteral("ActionNewPlaceExecute"),
        [stadId](platform::Query& q) {
            q.setSql(QStringLiteral("begin insert into v_setel_stad (setel_id, stad_id) values (:SETEL_ID, :STAD_ID); end;"));
            bindInteger(q, "STAD_ID", stadId).execute();
        },
        [this, stadId](platform::Query& q) {
            // The insert goes to the link between slip and place, while the name comes from this
            // view. A place the view does not give raises an error, and AddItem takes the link out
            // again.
            q.setSql(QStringLiteral("select setel_id, stad_id, stadnamn from v_setel_stadnamn "
                                    "where setel_id = :CARD_ID and stad_id = :PLACE_ID"));
            bindInteger(q, "PLACE_ID", stadId).execute();
            if (q.eof())
                throw platform::Exception(QStringLiteral("Staden %1 finst ikkje").arg(stadId));
            return new TZylTreeNodeLeksSetelStadObjekt(frameStad_, this, currentSetelId_, stadId, q.fieldAsString(2));
        });
}

TSelectLitteratureDlg* TLeksCardViewer::LiteratureDialog()
{
    // Made at the first request, with the services of that moment; BrowserChanged renews them
    // after a later attachment.
    if (!literatureDialog_) {
        literatureDialog_ = new TSelectLitteratureDlg(this);
        literatureDialog_->SetDBServices(GetDBServices());
    }
    return literatureDialog_;
}

void TLeksCardViewer::NewLittRef()
{
    if (cardStructure_->topLevelCount() == 0 || !LiteratureDialog()->Execute())
        return;
    // The member is set by now, because LiteratureDialog was called in the condition above. A
    // dialog that was accepted without a chosen title gives -1, and nothing is inserted.
    const int biblId = literatureDialog_->SelectedBiblId();
    if (biblId == -1)
        return;
    AddItem(
        QStringLiteral("ActionNewLittRefExecute"),
        [biblId](platform::Query& q) {
            q.setSql(QStringLiteral("begin insert into v_setel_bibliografi (setel_id, bibl_id) values (:SETEL_ID, :BIBL_ID); end;"));
            bindInteger(q, "BIBL_ID", biblId).execute();
        },
        [this, biblId](platform::Query& q) {
            q.setSql(QStringLiteral("select setel_id, bibl_id, nykode, forfattar_tittel from v_setel_bibliografi "
                                    "where setel_id = :CARD_ID and bibl_id = :BIBL_ID"));
            bindInteger(q, "BIBL_ID", biblId).execute();
            if (q.eof())
                throw platform::Exception(QStringLiteral("Litteraturen %1 finst ikkje").arg(biblId));
            return new TZylTreeNodeLeksSetelLitteraturObjekt(frameLitteratur_, this, currentSetelId_, biblId,
                                                             q.fieldAsString(2), q.fieldAsString(3));
        });
}

void TLeksCardViewer::NewComment()
{
    QString rowKey;
    AddItem(
        QStringLiteral("ActionNewCommentExecute"),
        [&rowKey](platform::Query& q) {
            // A slip can have several comments, so the new one is told apart by the rowid that the
            // insert returns. That is read as the first column of the same query, before the query
            // goes out of scope.
            q.setSql(QStringLiteral("insert into v_kommentar (setel_id, eigar, lesetilgang, signatur, tidspunkt, kommentar) "
                                    "values (:SETEL_ID, upper(session_user), 'N', upper(session_user), localtimestamp(0), "
                                    ":KOMMENTAR) returning rowid"));
            bindString(q, "KOMMENTAR", QStringLiteral("Ny kommentar")).execute();
            rowKey = q.fieldAsString(0);
        },
        [this, &rowKey](platform::Query& q) {
            q.setSql(QStringLiteral("select kommentar, rowid from v_kommentar where rowid = :CURRROWID"));
            bindString(q, "CURRROWID", rowKey).execute();
            if (q.eof())
                throw platform::Exception(QStringLiteral("Kommentaren finst ikkje"));
            return new TZylTreeNodeLeksSetelKommentarObjekt(frameKommentar_, this, q.fieldAsString(1), q.fieldAsString(0));
        });
}

void TLeksCardViewer::NewRefersTo()
{
    QString rowKey;
    AddItem(
        QStringLiteral("ActionNewReferenceExecute"),
        [&rowKey](platform::Query& q) {
            // Works as NewComment does: the returned rowid is the key for reading the row back and
            // for the node object.
            q.setSql(QStringLiteral("insert into v_tilvising (setel_id, ordform) values (:SETEL_ID, :ORDFORM) returning rowid"));
            bindString(q, "ORDFORM", QStringLiteral("Ny referanse")).execute();
            rowKey = q.fieldAsString(0);
        },
        [this, &rowKey](platform::Query& q) {
            q.setSql(QStringLiteral("select ordform, rowid from v_tilvising where rowid = :CURRROWID"));
            bindString(q, "CURRROWID", rowKey).execute();
            if (q.eof())
                throw platform::Exception(QStringLiteral("Tilvisinga finst ikkje"));
            return new TZylTreeNodeLeksSetelViserTilObjekt(frameViserTil_, this, q.fieldAsString(1), GetDBServices(),
                                                           q.fieldAsString(0));
        });
}

void TLeksCardViewer::ToggleLock()
{
    if (currentSetelId_ == -1)
        return;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    // Edits in the frames are posted now, because the commit below saves all pending changes of
    // the slip along with the flag.
    services->PostEdits(this);
    const QString flag = locked_ ? QStringLiteral("N") : kLocked;
    platform::Query update;
    services->AssignConnectionTo(&update);
    update.setSql(QStringLiteral("update v_setel set \"logg#laast\" = :logg_laast where setel_id = :setel_id"));
    bindString(update, "logg_laast", flag);
    bindInteger(update, "setel_id", currentSetelId_).execute();
    // Set after the update has run, so a failed statement leaves the old state. An unlocked slip
    // gives the flag "J" and becomes locked; a locked one gives "N" and becomes unlocked.
    locked_ = flag == kLocked;
    // The server names the holder as the logon user; the screen does the same.
    if (locked_)
        lockedBy_ = LogonUser();
    Commit();
    UpdateActions();
}

// Runs in each idle pass as well as after a lock change, so it must stay cheap and may not throw.
// Besides enabling actions it can change locked_ and lockedBy_.
void TLeksCardViewer::UpdateActions()
{
    const bool loaded = currentSetelId_ != -1;
    bool pending = false;
    QString user;
    try {
        pending = loaded && HasPendingChanges();
        user = LogonUser();
    } catch (const std::exception&) {
        // A lost connection: nothing can be saved or locked now anyway.
    }
    // Pending changes make an unlocked slip count as locked when the recorded holder is not the
    // current user. With no holder recorded and user "ABC", the empty name differs, locked_
    // becomes true and the next step names "ABC" as holder. This changes the fields of the viewer
    // only, not the row.
    if (!locked_)
        locked_ = pending && lockedBy_.compare(user, Qt::CaseInsensitive) != 0;
    if (lockedBy_.isEmpty() && locked_ && pending)
        lockedBy_ = user;
    actionCommit_->setEnabled(pending);
    actionRollback_->setEnabled(pending);
    actionLocked_->setChecked(locked_);
    if (locked_) {
        // A locked slip can be unlocked only by the user named as its holder; for others the
        // button is disabled and its tooltip names the holder.
        actionLocked_->setEnabled(loaded && lockedBy_.compare(user, Qt::CaseInsensitive) == 0);
        actionLocked_->setToolTip(QStringLiteral("Låst av %1").arg(lockedBy_));
    } else {
        actionLocked_->setEnabled(loaded);
        actionLocked_->setToolTip(QStringLiteral("Lås"));
    }
    // The action for a new slip is left out on purpose of this loop, as it needs no loaded slip.
    for (QAction* action : {actionNewWord_, actionNewPlace_, actionNewLittRef_, actionNewComment_, actionNewRefersTo_})
        action->setEnabled(loaded);
}

// Neither argument is used, so the caller's done flag keeps its value.
void TLeksCardViewer::Idle(QObject*, bool&) { UpdateActions(); }

void RegisterLeksCardViewer()
{
    zyllekssetel::PackageInit().RegisterViewer(ZylViewerClass<TLeksCardViewer>());
}
