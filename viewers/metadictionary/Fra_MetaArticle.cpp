/*
 * Shows one article at a time as a tree of languages, words, word elements and connected tables,
 * and edits it inside the session's open database transaction. BrowserChanged has to run first,
 * since it obtains the services, makes the four editing frames and reads the connection
 * definitions. Loading goes from ShowObject through CloseCurrentObject to LoadArticle, which
 * builds the node objects; focusing a node then has its object show itself. articleId_ is the
 * shared state: -1 means that no article is shown. Actions post pending edits before they change
 * rows, and the changes stay open until a commit or rollback.
 */
#include "viewers/metadictionary/Fra_MetaArticle.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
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
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_StackedPanelControl.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/Zyl_Actions.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/common/Frm_TreeNodeObjects.h"
#include "viewers/common/ZylNodeTreeViewerLayout.h"
#include "viewers/common/ZylOwnSchemaServices.h"
#include "viewers/common/ZylViewerEdits.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"
#include "viewers/metadictionary/Fra_MetaArticleBasis.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/Fra_MetaArticleConnectFrame.h"
#include "viewers/metadictionary/Fra_MetaArticleWord.h"
#include "viewers/metadictionary/Fra_MetaArticleWordElements.h"
#include "viewers/metadictionary/MetaArticleDrop.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/U_NonDBTreeNodeObjects.h"

#include <QAction>
#include <functional>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

using platform::TreeListNode;

namespace {

// The constructor draws one picture for each index from 0 to 22, and the tree asks for them by
// index through the same list.
constexpr int kTreeImageCount = 23;
const QString kHiddenMessages = QStringLiteral("\\Software\\ZYL\\HiddenMessages");

// One picture per index: a mark in a hue of its own, a database drum for the article.
QImage treeImage(int index)
{
    // Steps of 53 degrees keep neighbouring indexes far apart in hue. Index 7 gives 371, which
    // wraps to 11. As 53 and 360 share no factor, no two of the indexes get the same hue.
    return ZylNodeMarkImage(QColor::fromHsv((index * 53) % 360, 150, 225), [index](QPainter& painter) {
        if (index == 8) {
            painter.drawRect(QRectF(2.5, 4.5, 11, 8));
            painter.drawEllipse(QRectF(2.5, 1.5, 11, 5));
            painter.drawEllipse(QRectF(2.5, 10.5, 11, 5));
        } else if (index >= 14 && index <= 17) {
            // Expired forms: the level's mark, crossed out.
            painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            painter.drawLine(QPointF(3, 13), QPointF(13, 3));
        } else {
            painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        }
    });
}

// Declares and sets a variable in one step. The name is given without the colon it has in the SQL
// text.
void bind(platform::Query& query, const char* name, const QVariant& value, int type)
{
    query.declareVariable(QString::fromLatin1(name), type);
    query.setVariable(QString::fromLatin1(name), value);
}

// A null column becomes an invalid QDateTime, which is how a word without a start or end date is
// handed on to its node object.
QDateTime dateTimeOf(const QVariant& value)
{
    return value.isNull() ? QDateTime() : value.toDateTime();
}

} // namespace

// Builds the widgets and wires the actions, but makes no editing frames: those need database
// services and wait for BrowserChanged. Handlers set up here can therefore run while the frames
// and the services are still missing, and must test for them.
TLeksMetaArticleViewer::TLeksMetaArticleViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("LeksMetaArticleViewer")),
      connections_(std::make_shared<TLeksMetaArticleConnectionList>()),
      articleStructure_(new platform::TreeList(this)),
      stack_(new TZylStackedPanelControl(this)),
      query_(new platform::Query(this)),
      treePopupMenu_(new QMenu(this)),
      newButton_(new TZylDropdownMenuButton(this)),
      actionNewCard_(ZylNamedViewerAction(this, "ActionNewCard", {})),
      actionNewWord_(ZylNamedViewerAction(this, "ActionNewWord", {})),
      actionNewWordElement_(ZylNamedViewerAction(this, "ActionNewWordElement", {})),
      actionCommit_(ZylNamedViewerAction(this, "ActionCommit", QStringLiteral("Commit"), QStringLiteral("Lagre data"))),
      actionRollback_(
          ZylNamedViewerAction(this, "ActionRollback", QStringLiteral("Rollback"), QStringLiteral("Forkast endringar"))),
      actionPrevious_(ZylNamedViewerAction(this, "ActionPrevious", QStringLiteral("Forrige"))),
      actionNext_(ZylNamedViewerAction(this, "ActionNext", QStringLiteral("Neste"))),
      actionRemoveEmptyArticles_(ZylNamedViewerAction(this, "ActionRemoveEmptyArticles", {})),
      actionNormalize_(ZylNamedViewerAction(this, "ActionNormalize", {})),
      actionGrouping_(ZylNamedViewerAction(this, "ActionGrouping", {})),
      actionDelete_(new TZylActionDelete(this)),
      structureActionHandler_(new TZylActionHandler(this))
{
    for (int i = 0; i < kTreeImageCount; ++i)
        treeImages_.Add(treeImage(i));
    // Only a checkable action emits toggled, which the grouping handler below listens to.
    actionGrouping_->setCheckable(true);

    // An event filter sees the events of the objects it is installed on, not those of their
    // children. It is put on both the viewer and the tree so that a drop on either reaches it.
    auto* drops = new TMetaArticleDropFilter(this);
    installEventFilter(drops);
    articleStructure_->installEventFilter(drops);
    articleStructure_->setObjectName(QStringLiteral("ArticleStructure"));
    articleStructure_->setHeaderHidden(true);
    articleStructure_->setImages([this](int index) { return treeImages_.Icon(index); });
    articleStructure_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(articleStructure_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treePopupMenu_->popup(articleStructure_->mapToGlobal(at)); });
    // A post the server refuses keeps the focus where it was, with the error shown.
    articleStructure_->OnChangingNode = [this](TreeListNode*, TreeListNode*) {
        // There are no services until a browser is attached, and then there is nothing to post
        // either.
        if (const zyl::Ref<IZylDBServices> services = GetDBServices())
            services->PostEdits(this);
    };
    articleStructure_->OnChangeNode = [this](TreeListNode*, TreeListNode* node) {
        TZylBasicTreeNodeObject* object = ZylNodeObject(node);
        if (!object)
            return;
        // Remembered by class rather than by node, so that LoadArticle can focus the same kind of
        // node after a reload or in another article. A change to no node returns above and leaves
        // the last class standing.
        lastNodeClass_ = QString::fromLatin1(object->metaObject()->className());
        object->Show();
    };
    articleStructure_->OnStartDrag = [this]() -> platform::DragControlObject* { return StartArticleDrag(); };
    // Deletion from the tree goes through DeleteNode, so that the database row is deleted together
    // with its node.
    ZylWireNodeObjectTree(articleStructure_, structureActionHandler_, [this] { DeleteNode(); });

    treePopupMenu_->setObjectName(QStringLiteral("TreePopupMenu"));
    treePopupMenu_->addAction(actionNewCard_);
    treePopupMenu_->addSeparator();
    treePopupMenu_->addAction(actionNewWord_);
    treePopupMenu_->addAction(actionNewWordElement_);
    newButton_->setObjectName(QStringLiteral("ButtonNew"));
    newButton_->setText(QStringLiteral("Ny"));
    newButton_->setToolTip(QStringLiteral("Ny"));
    newButton_->SetDropdownMenu(treePopupMenu_);

    connect(actionNewCard_, &QAction::triggered, this, [this] { NewArticle(); });
    connect(actionNewWord_, &QAction::triggered, this, [this] { NewWord(); });
    connect(actionNewWordElement_, &QAction::triggered, this, [this] { NewWordElement(); });
    connect(actionCommit_, &QAction::triggered, this, [this] { Commit(); });
    connect(actionRollback_, &QAction::triggered, this, [this] { Rollback(); });
    connect(actionPrevious_, &QAction::triggered, this, [this] { BrowsePrevious(); });
    connect(actionNext_, &QAction::triggered, this, [this] { BrowseNext(); });
    connect(actionRemoveEmptyArticles_, &QAction::triggered, this, [this] { RemoveEmptyArticles(); });
    connect(actionNormalize_, &QAction::triggered, this, [this] { OpenNormaliser(); });
    connect(actionGrouping_, &QAction::toggled, this, [this](bool on) {
        // The connection frame is made in BrowserChanged, and the action can be toggled before
        // that.
        if (frameConnect_)
            frameConnect_->SetGrouping(on);
    });

    QToolBar* bar = ZylNodeTreeViewerToolBar(this, newButton_, actionCommit_, actionRollback_, actionDelete_,
                                             actionPrevious_, actionNext_);
    bar->addAction(actionRemoveEmptyArticles_);
    bar->addAction(actionNormalize_);
    bar->addAction(actionGrouping_);

    ZylLayOutNodeTreeViewer(this, bar, articleStructure_, stack_);
    UpdateActions();
}

TLeksMetaArticleViewer::~TLeksMetaArticleViewer()
{
    // The handlers reach back into this viewer.
    articleStructure_->clearHandlers();
    ReleaseActionHandlers(this);
    TL1TraceBlock trace(QStringLiteral("TLeksMetaArticleViewer.Destroy"));
    // Destroyed other than through its window's close, the viewer still asks for pending
    // edits; as it cannot stay, "&Avbryt" leaves them in the session's open transaction.
    try {
        // The result is ignored, as destruction goes on whatever the answer is. An exception that
        // left a destructor would end the program, so it is written to the debug window instead.
        CloseCurrentObject(true);
    } catch (const std::exception& e) {
        L1DebugWindow().Print(QStringLiteral("TLeksMetaArticleViewer.Destroy: ") + QString::fromUtf8(e.what()));
    }
}

// A connection of the viewer's own, set up in BrowserChanged, goes before the browser's. The
// result can be null, so code that may run before attachment has to test it.
zyl::Ref<IZylDBServices> TLeksMetaArticleViewer::GetDBServices()
{
    return ownDBServices_ ? ownDBServices_ : GetBrowserDBServices();
}

// Runs for each attachment and must bear repetition: the services are replaced, the frames are
// made only once, and the connection list is read anew.
void TLeksMetaArticleViewer::BrowserChanged()
{
    TZylObjectViewerFrame::BrowserChanged();
    const zyl::Ref<IZylDBServices> services = UpdateOwnSchemaServices(GetBrowserDBServices(), Table(), ownDBServices_);
    if (!services)
        return;
    services->AssignConnectionTo(query_);
    // A later attachment hands the services on to the frames made by the first.
    if (frames_.empty()) {
        // The raw pointers serve the calls that need one particular frame, while frames_ holds the
        // same four for steps common to all. A non-empty frames_ also marks that they exist.
        frameArticle_ = new TFrameMetaArticleBasis(stack_);
        frameWord_ = new TFrameMetaArticleWord(stack_);
        frameWordElements_ = new TFrameMetaArticleWordElements(stack_);
        frameConnect_ = new TFrameMetaArticleConnect(stack_);
        frames_ = {frameArticle_, frameWord_, frameWordElements_, frameConnect_};
    }
    // Each frame gets the services on every attachment, since the ones it held may belong to an
    // earlier connection.
    for (TZylBasicTreeNodeObjectViewerFrame* frame : frames_)
        frame->SetDBServices(services);
    actionNewCard_->setText(QStringLiteral("Ny &artikkel"));
    actionNewWord_->setText(QStringLiteral("Nytt &ord"));
    actionNewWordElement_->setText(QStringLiteral("Ny ord&del"));
    actionNormalize_->setText(QStringLiteral("&Normalisering"));
    actionNormalize_->setToolTip(QStringLiteral("Opne normaliseringsvindauge"));
    actionRemoveEmptyArticles_->setText(QStringLiteral("Slett &tomme artiklar"));
    actionRemoveEmptyArticles_->setToolTip(QStringLiteral("Slett tomme artiklar"));
    actionGrouping_->setText(QStringLiteral("&Gruppér"));
    actionGrouping_->setToolTip(QStringLiteral("Sorter/Gruppér"));
    // Comes after the services are in place, because it reads the definitions through
    // GetDBServices without testing for null.
    LoadConnectionDefinitions();
    L1DebugWindow().Print(QStringLiteral("Enabled Roles: ") + services->GetEnabledRoles());
}

// Fills the list that LoadConnections, AddConnections and RemoveEmptyArticles walk through, one
// entry for each row in v_kopling, and then enables the roles for each of those tables.
void TLeksMetaArticleViewer::LoadConnectionDefinitions()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Read into an emptied list: attaching again makes no second set.
    connections_->Clear();
    platform::Query q;
    services->AssignConnectionTo(&q);
    q.setSql(QStringLiteral("select tabell_id, koplingstabell, sporring from v_kopling order by tabell_id"));
    q.execute();
    for (; !q.eof(); q.next()) {
        auto connection = std::make_unique<TLeksMetaArticleConnection>(services);
        connection->SetTableId(int(q.fieldAsInteger(0)), Table() ? Table()->GetMetaData() : nullptr);
        connection->SetConnectionTable(q.fieldAsString(1));
        connection->SetDisplayQuery(q.fieldAsString(2));
        connections_->Add(std::move(connection));
    }
    q.close();
    // Roles are enabled in a second pass because the same query object is used, and it must first
    // be done with its rows. The table id is an integer and can be written straight into the
    // block.
    for (int i = 0; i < connections_->Count(); ++i) {
        q.setSql(QStringLiteral("begin perform zyl_role_admin.enable_roles_for_meta_table(%1, true); end;")
                     .arg(connections_->Item(i)->TableId()));
        q.execute();
    }
}

// Closes the present article before looking at the new id, so an empty id or an object that is
// gone leaves the viewer empty.
void TLeksMetaArticleViewer::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&)
{
    // The user chose to stay, or a connected viewer would not let go. The exception tells the
    // caller that the old article is still shown.
    if (!CloseCurrentObject(true))
        throw platform::Exception(QStringLiteral("Lagring avbroten"));
    if (objectId.isEmpty() || ReportObjectGone(objectId))
        return;
    // LoadArticle takes no argument and reads the article from articleId_, so the id has to be set
    // first.
    articleId_ = ZylStrToInt(objectId);
    LoadArticle();
}

void TLeksMetaArticleViewer::ClearObject(bool newArticle)
{
    if (!CloseCurrentObject(true))
        throw platform::Exception(QStringLiteral("Lagring avbroten"));
    // NewArticle closes the current article too, but articleId_ is -1 by now, so the user is not
    // asked twice.
    if (newArticle)
        NewArticle();
}

void TLeksMetaArticleViewer::CloseQuery(TCloseAction& action)
{
    TZylObjectViewerFrame::CloseQuery(action);
    // The connected object's viewer is asked first; only a window that may close asks
    // to save the article.
    if (frameConnect_)
        frameConnect_->CloseQuery(action);
    // Only an action still at caFree after both earlier checks leads to the question about saving.
    // Any other value means that the window stays or is dealt with in another way.
    if (action != caFree)
        return;
    try {
        if (!CloseCurrentObject(true))
            action = caNone;
    } catch (...) {
        // A post the server refuses keeps the window open, with the reason shown.
        action = caNone;
        ZylHandleCurrentException();
    }
}

// Answers false without services, so UpdateActions can call it at any time.
bool TLeksMetaArticleViewer::HasPendingChanges()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    return services && services->HasPendingChanges(this, true);
}

// Returns true when the viewer is empty afterwards, and false when the user or the connected
// object's viewer keeps the article. With askSave false, edits are discarded without a question. A
// refused post leaves as an exception, with the article still shown.
bool TLeksMetaArticleViewer::CloseCurrentObject(bool askSave)
{
    if (articleId_ == -1)
        return true;
    if (frameConnect_) {
        // A connected object's viewer that will not let go keeps the article.
        try {
            frameConnect_->Clear();
        } catch (const std::exception&) {
            return false;
        }
    }
    if (const zyl::Ref<IZylDBServices> services = GetDBServices()) {
        if (askSave) {
            // Posting comes before the test, so that text still held in the editing controls has
            // reached the transaction when pending changes are looked for.
            services->PostEdits(this);
            if (HasPendingChanges()) {
                const int answer = ZylMessageDlgEx(
                    QStringLiteral("Artikkel endra"), ZylMessageType::Confirmation,
                    QStringLiteral("Artikkel er endra. Vil du lagre endringane?"), {},
                    {QStringLiteral("&Lagre"), QStringLiteral("&Forkast"), QStringLiteral("&Avbryt")}, 0, 2,
                    kHiddenMessages);
                // The answer is the button's index: 0 saves, 1 discards, and anything else keeps
                // the article and returns false. If the commit throws, the lines below are skipped
                // and the article stays.
                if (answer == 0)
                    Commit();
                else if (answer == 1)
                    services->Rollback();
                else
                    return false;
            }
        } else {
            ZylDiscardViewerEdits(services.get(), this);
        }
    }
    // Reached only when nothing stands in the way any more. Tree and id are reset together, since
    // an id other than -1 is taken to mean that an article is shown.
    articleStructure_->clear();
    articleId_ = -1;
    return true;
}

void TLeksMetaArticleViewer::Commit()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    ZylCommitViewerEdits(services.get(), this);
}

// Discards the edits and shows the article as it is in the database.
void TLeksMetaArticleViewer::Rollback()
{
    // CloseCurrentObject sets articleId_ to -1, so the id is kept here for the reload.
    const int id = articleId_;
    CloseCurrentObject(false);
    if (id == -1)
        return;
    articleId_ = id;
    LoadArticle();
}

// Ties a node object to a new tree node, after which ZylNodeObject finds the object from the node.
// A null parent makes a top-level node. The caption is not set here: callers run UpdateNode once
// the node is in place.
TreeListNode* TLeksMetaArticleViewer::AddNode(TZylBasicTreeNodeObject* object, TreeListNode* parent)
{
    TreeListNode* node = articleStructure_->addChild(parent);
    object->SetNode(node);
    return node;
}

// Rebuilds the whole tree for articleId_. It ends in one of three ways: the article is shown and a
// node focused, the article no longer exists and the viewer is empty, or an exception is passed on
// with the viewer empty.
void TLeksMetaArticleViewer::LoadArticle()
{
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    // Edits in the frames belong to nodes that are about to be cleared, so they are posted first.
    services->PostEdits(this);
    TreeListNode* articleNode = nullptr;
    articleStructure_->beginUpdate();
    try {
        articleStructure_->clear();
        platform::Query& q = *query_;
        q.deleteVariables();
        // Existence is asked for on its own, because the joined query below gives no rows for an
        // article without words, and such an article must still be shown.
        q.setSql(QStringLiteral("select count(*) from v_artikkel where artikkel = :ARTIKKEL"));
        bind(q, "ARTIKKEL", articleId_, platform::otInteger);
        q.execute();
        const bool exists = q.fieldAsInteger(0) > 0;
        q.close();
        if (exists) {
            // The caption: the forms of the first level present, in query order.
            q.setSql(QStringLiteral("select t1.artikkel, t1.type, t1.kommentar, t2.oppslagsform, t2.normalrekkefolge "
                                    "from v_artikkel t1, v_oppslagsform t2 where t1.artikkel = t2.artikkel "
                                    "and t1.artikkel = :ARTIKKEL order by normalrekkefolge, til desc, oppslag"));
            // The second statement uses the same :ARTIKKEL variable, bound above, so the name has
            // to be the same in both.
            q.execute();
            QStringList forms;
            // Rows without a form are skipped until the first one with a form, which fixes the
            // level. With the rows (1, empty), (2, "hus"), (2, "huset") and (3, "husa") the level
            // is 2, the row of level 3 ends the loop, and the caption is "hus, huset".
            bool started = false;
            qlonglong order = 0;
            for (; !q.eof(); q.next()) {
                const QString form = q.fieldAsString(3);
                const qlonglong rowOrder = q.fieldAsInteger(4);
                if (!started) {
                    if (form.isEmpty())
                        continue;
                    started = true;
                    order = rowOrder;
                } else if (rowOrder > order) {
                    break;
                }
                forms << form;
            }
            q.close();
            articleNode = AddNode(new TZylTreeNodeArticleObject(frameArticle_, this, articleId_, forms.join(u", ")),
                                  nullptr);
            LoadWords(articleNode);
            LoadConnections(articleNode);
        }
    } catch (...) {
        // A half-built tree must not be left behind. The update started above is ended on this
        // path as well, and the id is reset so that the viewer counts as empty.
        articleStructure_->clear();
        articleStructure_->endUpdate();
        articleId_ = -1;
        throw;
    }
    articleStructure_->endUpdate();
    // An article deleted meanwhile leaves the viewer empty.
    if (!articleNode) {
        articleId_ = -1;
        return;
    }
    // Parent before children, depth first; every row open.
    std::function<void(TreeListNode*)> update = [this, &update](TreeListNode* node) {
        if (TZylBasicTreeNodeObject* object = ZylNodeObject(node))
            object->UpdateNode();
        if (node->childCount() > 0)
            articleStructure_->setExpanded(node, true);
        for (int i = 0; i < node->childCount(); ++i)
            update(node->child(i));
    };
    update(articleNode);
    // Prefers a node of the class last focused: a user who looked at a word lands on a word again.
    // If the article has no such node, the article node is taken.
    TreeListNode* focus = nullptr;
    if (!lastNodeClass_.isEmpty()) {
        if (ZylNodeObject(articleNode)->metaObject()->className() == lastNodeClass_)
            focus = articleNode;
        else
            focus = FindChildNodeByClass(articleNode, lastNodeClass_);
    }
    FocusNode(focus ? focus : articleNode);
}

// Builds a node for each language, the words beneath it, and then the word elements of each
// analysed word.
void TLeksMetaArticleViewer::LoadWords(TreeListNode* articleNode)
{
    platform::Query q;
    GetDBServices()->AssignConnectionTo(&q);
    // Sorting on sprakform first puts the words of a language next to each other, which the
    // grouping below depends on. Otherwise the same language would get several nodes.
    q.setSql(QStringLiteral("select artikkel, oppslag, oppslagsform, sprakform, fra, til, normalniva, ledd_id "
                            "from v_oppslagsform where artikkel = :ARTIKKEL "
                            "order by sprakform, normalrekkefolge, til desc, fra desc"));
    bind(q, "ARTIKKEL", articleId_, platform::otInteger);
    q.execute();
    TreeListNode* languageNode = nullptr;
    QString language;
    struct Word {
        TreeListNode* node;
        int leddId;
    };
    QList<Word> analysed;
    for (; !q.eof(); q.next()) {
        // A new language node starts at the first row and wherever sprakform changes: two rows in
        // "Bokmål" followed by one in "Nynorsk" give two nodes.
        if (!languageNode || q.fieldAsString(3) != language) {
            language = q.fieldAsString(3);
            languageNode = AddNode(new TZylTreeNodeLanguageObject(this, language), articleNode);
        }
        auto* word = new TZylTreeNodeWordObject(frameWord_, this, int(q.fieldAsInteger(1)), q.fieldAsString(2));
        word->SetLevel(q.fieldAsString(6));
        word->SetLanguage(language);
        word->SetValidFrom(dateTimeOf(q.field(4)));
        word->SetValidTo(dateTimeOf(q.field(5)));
        word->SetLeddId(int(q.fieldAsInteger(7)));
        TreeListNode* node = AddNode(word, languageNode);
        // A ledd_id of 0 means that the word has no analysis. The others are noted and loaded
        // after the query is closed, so that it is not open while the nested queries run.
        if (word->LeddId() != 0)
            analysed.append({node, word->LeddId()});
    }
    q.close();
    for (const Word& w : analysed)
        LoadWordElements(w.leddId, w.node);
}

// Adds the children of one element and then calls itself for each of them. The root element gets
// no node of its own, as the word's node stands for it. The recursion ends at elements without
// children, so the forelder_id links must not form a ring.
void TLeksMetaArticleViewer::LoadWordElements(int parentLeddId, TreeListNode* parentNode)
{
    platform::Query q;
    GetDBServices()->AssignConnectionTo(&q);
    q.setSql(QStringLiteral("select ledd_id, ordform, rekkefolge, forelder_id, fuge, bortfall "
                            "from v_leddanalyse where forelder_id = :ledd_id order by rekkefolge"));
    bind(q, "ledd_id", parentLeddId, platform::otInteger);
    q.execute();
    QList<QPair<int, TreeListNode*>> children;
    for (; !q.eof(); q.next()) {
        const int leddId = int(q.fieldAsInteger(0));
        auto* element = new TZylTreeNodeWordElementsObject(frameWordElements_, this, leddId, int(q.fieldAsInteger(3)),
                                                           int(q.fieldAsInteger(2)), q.fieldAsString(1),
                                                           q.fieldAsString(4), q.fieldAsString(5));
        children.append({leddId, AddNode(element, parentNode)});
    }
    q.close();
    // The rows are read to the end and the query closed before going deeper, so only one of these
    // queries is open at a time, however deep the analysis is.
    for (const auto& child : children)
        LoadWordElements(child.first, child.second);
}

void TLeksMetaArticleViewer::LoadConnections(TreeListNode* articleNode)
{
    for (int i = 0; i < connections_->Count(); ++i) {
        TLeksMetaArticleConnection* connection = connections_->Item(i);
        // Only tables with at least one row for this article get a node. AddConnections makes the
        // node later if the first row is added there.
        if (connection->CountFor(articleId_) > 0)
            AddNode(new TZylTreeNodeArticleConnectObject(frameConnect_, this, articleId_, connection), articleNode);
    }
}

void TLeksMetaArticleViewer::FocusNode(TreeListNode* node)
{
    articleStructure_->setFocusedNode(node);
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    // Not every object has a frame of this type. The cast then gives null, and nothing is shown a
    // second time.
    auto* frame = object ? dynamic_cast<TZylBasicTreeNodeObjectViewerFrame*>(object->Viewer()) : nullptr;
    // Focusing another node shows it through the tree's change; this one may have been
    // focused already.
    if (frame && frame->CurrentObject() != object)
        object->Show();
}

// Inserts the article in the open transaction and goes straight on to its first word. Nothing is
// committed here, so discarding the changes removes the article again, and the reload then finds
// nothing to show.
void TLeksMetaArticleViewer::NewArticle()
{
    if (!CloseCurrentObject(true))
        return;
    platform::Query insert;
    GetDBServices()->AssignConnectionTo(&insert);
    insert.setSql(QStringLiteral("insert into v_artikkel (type) values ('Normal') returning artikkel"));
    insert.execute();
    // The database hands out the number, and the returning clause brings it back without a second
    // query.
    articleId_ = int(insert.fieldAsInteger(0));
    insert.close();
    LoadArticle();
    NewWord();
}

// Adds a word with a placeholder form under a language node, inserts its row and puts the focus in
// its first field.
void TLeksMetaArticleViewer::NewWord()
{
    if (articleStructure_->topLevelCount() == 0)
        return;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    services->PostEdits(this);
    const QString languageClass = QString::fromLatin1(TZylTreeNodeLanguageObject::staticMetaObject.className());
    TreeListNode* articleNode = articleStructure_->topLevelNode(0);
    TreeListNode* languageNode = nullptr;
    // The language is sought from the focused node upwards, then anywhere in the tree. Only an
    // article with no language node gets a new one, in "Nynorsk".
    if (TreeListNode* focused = articleStructure_->focusedNode())
        languageNode = FindAncestorNodeByClass(focused, languageClass);
    if (!languageNode)
        languageNode = FindTreeListNodeByClass(articleStructure_, languageClass);
    if (!languageNode) {
        languageNode = AddNode(new TZylTreeNodeLanguageObject(this, QStringLiteral("Nynorsk")), articleNode);
        ZylNodeObject(languageNode)->UpdateNode();
    }
    const QString language = qobject_cast<TZylTreeNodeLanguageObject*>(ZylNodeObject(languageNode))->Language();
    platform::Query insert;
    services->AssignConnectionTo(&insert);
    insert.setSql(QStringLiteral("insert into v_oppslagsform (artikkel, oppslagsform, sprakform) "
                                 "values (:artikkel, :oppslagsform, :sprakform) returning oppslag, normalniva, fra, til"));
    bind(insert, "artikkel", articleId_, platform::otInteger);
    bind(insert, "oppslagsform", QStringLiteral("(nytt oppslag)"), platform::otString);
    bind(insert, "sprakform", language, platform::otString);
    insert.execute();
    // The id, level and dates come from the returning clause, so the node shows the values the
    // database filled in without a reload.
    auto* word = new TZylTreeNodeWordObject(frameWord_, this, int(insert.fieldAsInteger(0)), QStringLiteral("(nytt oppslag)"));
    word->SetLevel(insert.fieldAsString(1));
    word->SetLanguage(language);
    word->SetValidFrom(dateTimeOf(insert.field(2)));
    word->SetValidTo(dateTimeOf(insert.field(3)));
    insert.close();
    TreeListNode* node = AddNode(word, languageNode);
    word->UpdateNode();
    // The parent is opened before the new node gets the focus, so that the focused row can be
    // seen.
    articleStructure_->setExpanded(languageNode, true);
    FocusNode(node);
    frameWord_->FocusFirstControl();
}

// Adds a word element under the focused word or element. It can take up to three statements: a
// root element, its link to the word, and the new element itself.
void TLeksMetaArticleViewer::NewWordElement()
{
    TreeListNode* focused = articleStructure_->focusedNode();
    TZylBasicTreeNodeObject* object = ZylNodeObject(focused);
    auto* word = qobject_cast<TZylTreeNodeWordObject*>(object);
    auto* element = qobject_cast<TZylTreeNodeWordElementsObject*>(object);
    // UpdateActions enables the action for just these two kinds of node, so that the condition
    // holds when the user starts it.
    ZYL_ASSERT(word || element);
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    services->PostEdits(this);
    // The savepoint lets a failure take back this method's statements while earlier edits in the
    // same transaction remain.
    const QString savepoint = QStringLiteral("ActionNewWordElementExecute");
    services->Savepoint(savepoint);
    TreeListNode* node = nullptr;
    try {
        int parent = element ? element->LeddId() : word->LeddId();
        // A word without an analysis first needs a root to hang the element on. If the root gets
        // id 40, the word's ledd_id is set to 40, and the new element is inserted with forelder_id
        // 40 and rekkefolge 1.
        if (word && parent == 0) {
            platform::Query root;
            services->AssignConnectionTo(&root);
            root.setSql(QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge) values (:ORDFORM, 0) returning ledd_id"));
            bind(root, "ORDFORM", word->Form(), platform::otString);
            root.execute();
            parent = int(root.fieldAsInteger(0));
            root.close();
            platform::Query link;
            services->AssignConnectionTo(&link);
            link.setSql(QStringLiteral("update v_oppslagsform set ledd_id = :LEDD_ID where oppslag = :OPPSLAG"));
            bind(link, "LEDD_ID", parent, platform::otInteger);
            bind(link, "OPPSLAG", word->WordId(), platform::otInteger);
            link.execute();
            word->SetLeddId(parent);
        }
        // Elements are numbered from 1 in the order of the tree, so under a node with two children
        // the new one gets 3. The root above has 0.
        const int order = focused->childCount() + 1;
        platform::Query insert;
        services->AssignConnectionTo(&insert);
        insert.setSql(QStringLiteral("insert into v_leddanalyse (ordform, rekkefolge, forelder_id) "
                                     "values (:ORDFORM, :REKKEFOLGE, :FORELDER_ID) returning ledd_id"));
        bind(insert, "ORDFORM", QStringLiteral("(ny orddel)"), platform::otString);
        bind(insert, "REKKEFOLGE", order, platform::otInteger);
        bind(insert, "FORELDER_ID", parent, platform::otInteger);
        insert.execute();
        const int leddId = int(insert.fieldAsInteger(0));
        insert.close();
        auto* created = new TZylTreeNodeWordElementsObject(frameWordElements_, this, leddId, parent, order,
                                                           QStringLiteral("(ny orddel)"), {}, {});
        node = AddNode(created, focused);
        created->UpdateNode();
    } catch (...) {
        services->RollbackToSavepoint(savepoint);
        throw;
    }
    articleStructure_->setExpanded(focused, true);
    FocusNode(node);
    frameWordElements_->FocusFirstControl();
}

void TLeksMetaArticleViewer::DeleteNode()
{
    TreeListNode* node = articleStructure_->focusedNode();
    TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    if (!object)
        return;
    // Pending edits are posted while the object and its node still exist.
    GetDBServices()->PostEdits(this);
    // The database goes first: if the deletion throws, the node stays in the tree.
    object->Delete();
    // Has to be worked out before deleteNode, after which the node may no longer be compared with
    // the tree's first one.
    const bool article = node == articleStructure_->topLevelNode(0);
    articleStructure_->deleteNode(node);
    if (article)
        articleId_ = -1;
}

// Deletes the articles that have no row in any of the connection tables, after asking the user.
void TLeksMetaArticleViewer::RemoveEmptyArticles()
{
    // Without connection tables no article can be told empty: nothing is deleted.
    if (connections_->Count() == 0)
        return;
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    services->PostEdits(this);
    QStringList conditions;
    // Each table gives one subquery, and the join puts "not exists" between them. Two tables A and
    // B give "where not exists (... from A ...) and not exists (... from B ...)", so one
    // connection anywhere is enough to keep an article.
    for (int i = 0; i < connections_->Count(); ++i)
        conditions << QStringLiteral("(select artikkel from %1 where artikkel = t1.artikkel)")
                          .arg(connections_->Item(i)->ConnectionTable());
    // The deletion runs before the question, so that the question can give the exact number of
    // rows. It becomes final only with the commit below.
    const int deleted = services->ExecSQLRowsProcessed(
        QStringLiteral("delete from v_artikkel t1 where not exists ") + conditions.join(QStringLiteral(" and not exists ")));
    const int answer = ZylMessageDlgEx(QStringLiteral("Slett tomme artiklar"), ZylMessageType::Confirmation,
                                       QStringLiteral("Vil du slette %d tomme artiklar?"), {deleted},
                                       {QStringLiteral("&Slett tomme"), QStringLiteral("&Avbryt")}, 0, 1,
                                       kHiddenMessages);
    if (answer == 0)
        services->Commit();
    else
        services->Rollback();
    // The shown article may be one of them; either way the tree shows what is there now.
    const int id = articleId_;
    articleStructure_->clear();
    articleId_ = id;
    // LoadArticle sets the id back to -1 if the shown article was among those deleted.
    if (id != -1)
        LoadArticle();
}

// Only the article node can be dragged. Null is returned for any other node, or when the viewer
// has no table to name as the source.
TZylTableObjectsDragObject* TLeksMetaArticleViewer::StartArticleDrag()
{
    auto* article = qobject_cast<TZylTreeNodeArticleObject*>(ZylNodeObject(articleStructure_->focusedNode()));
    if (!article || !Table())
        return nullptr;
    // Owned as the program's current drag object: the next one made frees it.
    auto* drag = new TZylTableObjectsDragObject(articleStructure_, Table());
    drag->GetObjectIDs()->add(QString::number(article->ArticleId()));
    return drag;
}

// The dragged objects must come from a table that has a connection definition; IndexOfTableId
// gives a negative number for other tables. Drag objects of another type fail the cast and are
// refused.
bool TLeksMetaArticleViewer::AcceptsDrop(platform::DragControlObject* drag)
{
    auto* objects = qobject_cast<TZylTableObjectsDragObject*>(drag);
    return objects && objects->control() != this && objects->GetSourceTable()
           && connections_->IndexOfTableId(objects->GetSourceTable()->TableID()) >= 0;
}

void TLeksMetaArticleViewer::DropObjects(platform::DragControlObject* drag)
{
    if (!AcceptsDrop(drag))
        return;
    // AcceptsDrop has already confirmed the type, so the cast needs no test of its own.
    auto* objects = static_cast<TZylTableObjectsDragObject*>(drag);
    QStringList ids;
    for (int i = 0; i < objects->GetObjectIDs()->count(); ++i)
        ids << objects->GetObjectIDs()->strings(i);
    AddConnections(objects->GetSourceTable()->TableID(), ids);
}

// Connects the objects to the shown article and returns how many rows were inserted. The result is
// 0 when the table has no connection definition or no article is shown, and objects that were
// connected before are not counted.
int TLeksMetaArticleViewer::AddConnections(int tableId, const QStringList& objectIds)
{
    const int index = connections_->IndexOfTableId(tableId);
    if (index < 0 || articleId_ == -1)
        return 0;
    TLeksMetaArticleConnection* connection = connections_->Item(index);
    const QList<zylleksmetaordbok::KeyField>& keys = connection->KeyFields();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    services->PostEdits(this);
    platform::Query insert;
    services->AssignConnectionTo(&insert);
    insert.setSql(zylleksmetaordbok::ConnectionInsert(connection->ConnectionTable(), keys));
    bind(insert, "artikkel", articleId_, platform::otInteger);
    bind(insert, "status", QStringLiteral("ok"), platform::otString);
    // The key variables are declared once, and only their values change for each object. A key
    // with bind type 0 is given no variable here and is skipped below as well.
    for (const zylleksmetaordbok::KeyField& key : keys) {
        const char type = zylleksmetaordbok::KeyBindType(key.dataType);
        if (type)
            insert.declareVariable(key.name, type == 's' ? platform::otString : platform::otInteger);
    }
    const QString savepoint = QStringLiteral("AddConnections");
    services->Savepoint(savepoint);
    int inserted = 0;
    for (qsizetype i = objectIds.size() - 1; i >= 0; --i) {
        // An object id holds its key values separated by commas, in the order of KeyFields. With
        // two keys, "12,7" gives 12 to the first and 7 to the second, while "12" alone has too few
        // parts and throws.
        const QStringList parts = objectIds.at(i).split(u',');
        if (parts.size() != keys.size())
            throw platform::Exception(QStringLiteral("Feil antal datakolonner"));
        for (int k = 0; k < keys.size(); ++k)
            if (zylleksmetaordbok::KeyBindType(keys.at(k).dataType))
                insert.setVariable(keys.at(k).name, zylleksmetaordbok::KeyValue(keys.at(k), parts.at(k)));
        try {
            insert.execute();
            ++inserted;
        } catch (const platform::DatabaseError& e) {
            // Connected already: nothing to add.
            if (e.errorCode() == 1)
                continue;
            // Any other database error takes back the rows this call has inserted and is passed on
            // to the caller.
            services->RollbackToSavepoint(savepoint);
            throw;
        }
    }
    TreeListNode* articleNode = articleStructure_->topLevelCount() > 0 ? articleStructure_->topLevelNode(0) : nullptr;
    if (!articleNode)
        return inserted;
    // A node already there for this connection is refreshed. If it has the focus its object is
    // shown again too, as no change of focus will do that.
    bool found = false;
    for (int i = 0; i < articleNode->childCount(); ++i) {
        auto* object = qobject_cast<TZylTreeNodeArticleConnectObject*>(ZylNodeObject(articleNode->child(i)));
        if (!object || object->Connection() != connection)
            continue;
        found = true;
        object->UpdateNode();
        if (articleStructure_->focusedNode() == articleNode->child(i))
            object->Show();
    }
    // The first connection to a table has no node yet, since LoadConnections leaves out tables
    // without rows. The count is asked for so that an empty node is never added.
    if (!found && connection->CountFor(articleId_) > 0)
        ZylNodeObject(AddNode(new TZylTreeNodeArticleConnectObject(frameConnect_, this, articleId_, connection), articleNode))
            ->UpdateNode();
    return inserted;
}

// Called whenever the program is idle, so an error while asking for pending changes must not
// escape; it counts as nothing pending.
void TLeksMetaArticleViewer::UpdateActions()
{
    const bool loaded = articleId_ != -1;
    bool pending = false;
    try {
        // Without an article the database services are not asked at all.
        pending = loaded && HasPendingChanges();
    } catch (const std::exception&) {
        // A lost connection: nothing can be saved now anyway.
    }
    actionCommit_->setEnabled(pending);
    actionRollback_->setEnabled(pending);
    actionNewWord_->setEnabled(loaded);
    actionNormalize_->setEnabled(GetDBServices() && Table());
    const TZylBasicTreeNodeObject* focused = ZylNodeObject(articleStructure_->focusedNode());
    // The cast gives null for a null object, so an empty tree turns the action off. The two types
    // match the condition that NewWordElement asserts.
    actionNewWordElement_->setEnabled(qobject_cast<const TZylTreeNodeWordObject*>(focused)
                                      || qobject_cast<const TZylTreeNodeWordElementsObject*>(focused));
}

// Needs a table and does not test for one: UpdateActions keeps the action disabled until both
// services and table are there. The connection list is passed as a shared pointer, so its owner
// need not be this viewer alone.
TFormLeksMetaordbokNormaliser* TLeksMetaArticleViewer::OpenNormaliser()
{
    return OpenNormaliserWindow(GetDBServices(), Table()->TableID(), connections_);
}

void TLeksMetaArticleViewer::Idle(QObject*, bool&) { UpdateActions(); }

void RegisterLeksMetaArticleViewer()
{
    zylleksmetaordbok::PackageInit().RegisterViewer(ZylViewerClass<TLeksMetaArticleViewer>());
}
