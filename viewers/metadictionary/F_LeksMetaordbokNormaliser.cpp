/*
 * Runs the window where dictionary articles are searched, listed, edited and given a status.
 * Search builds SQL from the inspectors and runs it in a thread; SearchFinished keeps the article
 * ids, LoadNextSlice fills them in batches from the event loop, and PublishArticles turns them
 * into sorted tree nodes. Tree nodes hold raw pointers into articles_ or to connection rows, so
 * the tree must be emptied before those lists. IsBusy guards the actions that would collide with a
 * running read, and Stop ends such a read. Changes are committed as they are made, which is why a
 * rollback after a failed read loses nothing.
 */
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/KeyboardState.h"
#include "platform/Query.h"
#include "platform/StatusBar.h"
#include "platform/TreeList.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_Application.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliserReplace.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/NormaliserEdits.h"
#include "viewers/metadictionary/NormaliserMoves.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

using platform::TreeListNode;
using zylleksmetaordbok::NormaliserArticle;

namespace {

// The viewers on the right browse the window's list.
class NormaliserBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    explicit NormaliserBrowser(TFormLeksMetaordbokNormaliser* window) : window_(window) {}
    bool Next(bool) override { return window_ && window_->Next(); }
    bool Previous(bool) override { return window_ && window_->Previous(); }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return window_ ? window_->DBServices() : nullptr; }
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out) ||
               zyl::InterfacedObject::queryInterface(iid, out);
    }

private:
    QPointer<TFormLeksMetaordbokNormaliser> window_;
};

// These two texts are the stored form of a yes/no setting: makeCheckRow offers them and IsTrue
// compares with kTrue, so a row holding other text counts as off.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

TZylInspectorRow* makeRow(TZylInspector* inspector, TZylInspectorRow* category, const QString& caption,
                          const QString& hint = {}, const QString& value = {})
{
    auto* row = new TZylInspectorRow;
    row->setCaption(caption);
    row->setHint(hint);
    inspector->addRow(row, category);
    // The value cell exists once the row is in.
    row->setValue(value);
    return row;
}

TZylInspectorPickRow* makePickRow(TZylInspector* inspector, TZylInspectorRow* category, const QString& caption,
                                  bool dropDownList, const QString& hint = {})
{
    auto* row = new TZylInspectorPickRow;
    row->setCaption(caption);
    row->setHint(hint);
    row->setDropDownList(dropDownList);
    inspector->addRow(row, category);
    return row;
}

// A check row: a drop-down list of "True" and "False".
void makeCheckRow(TZylInspector* inspector, const QString& caption, bool on)
{
    TZylInspectorPickRow* row = makePickRow(inspector, nullptr, caption, true);
    row->addItem(kTrue);
    row->addItem(kFalse);
    row->setValue(on ? kTrue : kFalse);
}

// Captions serve as keys here, so renaming a row means renaming it in every lookup too. The first
// match wins and an unknown caption gives null, which IsTrue takes as off but which callers that
// read value() directly do not check.
TZylInspectorRow* rowByCaption(TZylInspector* inspector, const QString& caption)
{
    for (TZylInspectorRow* row : inspector->rows())
        if (row->caption() == caption)
            return row;
    return nullptr;
}

} // namespace

TFormLeksMetaordbokNormaliser::TFormLeksMetaordbokNormaliser(QWidget* parent)
    : QWidget(parent),
      tree_(new platform::TreeList(this)),
      multiViewer_(new TZylMultiObjectViewer(this)),
      statusBar_(new platform::StatusBar(this)),
      groupBar_(new QToolBox(this)),
      inspectorSearch_(new TZylInspector(this)),
      inspectorShow_(new TZylInspector(this)),
      inspectorPreferences_(new TZylInspector(this)),
      searchQuery_(new platform::Query(this)),
      countQuery_(new platform::Query(this)),
      childrenQuery_(new platform::Query(this)),
      actionSearch_(new QAction(this)),
      actionCount_(new QAction(QStringLiteral("Tell"), this)),
      actionStop_(new QAction(this)),
      actionSearchReplace_(new QAction(QStringLiteral("Søk/erstatt"), this))
{
    setObjectName(QStringLiteral("FormLeksMetaordbokNormaliser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Normalisering"));
    resize(827, 613);
    // The collator orders text by Norwegian rules, where æ, ø and å follow z, and treats upper and
    // lower case alike. SortTopLevel hands it to each comparison.
    collator_.setLocale(QLocale(QLocale::NorwegianBokmal));
    collator_.setCaseSensitivity(Qt::CaseInsensitive);

    actionSearch_->setObjectName(QStringLiteral("ActionSearch"));
    actionSearch_->setToolTip(QStringLiteral("Søk"));
    actionSearch_->setText(QStringLiteral("Søk"));
    actionSearch_->setShortcut(QKeySequence(Qt::Key_F5));
    actionCount_->setObjectName(QStringLiteral("ActionCount"));
    actionCount_->setToolTip(QStringLiteral("Tell artiklar"));
    actionStop_->setObjectName(QStringLiteral("ActionStop"));
    actionStop_->setText(QStringLiteral("Stopp"));
    actionStop_->setToolTip(QStringLiteral("Avbryt søk"));
    // SetRunning keeps this action disabled outside a run, and a disabled action does not take its
    // shortcut, so Ctrl+C means stop only while there is something to stop.
    actionStop_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    for (QAction* a : {actionSearch_, actionCount_, actionStop_}) {
        // The shortcuts work while the focus is anywhere inside this window. A wider context would
        // let two open windows of this kind claim the same key, which Qt treats as ambiguous. The
        // action must also be added to the widget for this context to apply.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    actionStop_->setEnabled(false);
    connect(actionSearch_, &QAction::triggered, this, [this] { Search(); });
    connect(actionCount_, &QAction::triggered, this, [this] { Count(); });
    connect(actionStop_, &QAction::triggered, this, [this] { Stop(); });
    actionSearchReplace_->setObjectName(QStringLiteral("ActionSearchReplace"));
    actionSearchReplace_->setEnabled(false);
    connect(actionSearchReplace_, &QAction::triggered, this, [this] { OpenSearchReplace(); });
    // With this policy the tree's own action list is its context menu, so the status actions that
    // BuildSearchInspector adds to the tree later show up below the separator.
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    tree_->addAction(actionSearchReplace_);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    tree_->addAction(separator);

    auto* header = new QLabel(QStringLiteral("Søk/Vis/Preferanser"), this);
    header->setObjectName(QStringLiteral("DCOutHeader"));
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->addAction(actionSearch_);
    toolBar->addAction(actionCount_);
    toolBar->addSeparator();
    toolBar->addAction(actionStop_);
    inspectorSearch_->setObjectName(QStringLiteral("InspectorSearch"));
    inspectorShow_->setObjectName(QStringLiteral("InspectorShow"));
    inspectorPreferences_->setObjectName(QStringLiteral("InspectorPreferences"));
    groupBar_->setObjectName(QStringLiteral("DCGroupBar"));
    groupBar_->addItem(inspectorSearch_, QStringLiteral("Søkeverdier"));
    groupBar_->addItem(inspectorShow_, QStringLiteral("Vis"));
    groupBar_->addItem(inspectorPreferences_, QStringLiteral("Preferanser"));
    auto* headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("DCHeaderPanel"));
    auto* headerLayout = new QVBoxLayout(headerPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(header);
    headerLayout->addWidget(toolBar);
    headerLayout->addWidget(groupBar_, 1);

    tree_->setObjectName(QStringLiteral("TreeList"));
    tree_->setColumnCount(ColumnCount);
    tree_->setColumnCaption(ColumnOppslag, QStringLiteral("Oppslag"));
    tree_->setColumnCaption(ColumnGrammatikk, QStringLiteral("Grammatikk"));
    tree_->setColumnCaption(ColumnConnectionStatus, QStringLiteral("K-status"));
    tree_->setColumnCaption(ColumnNormalizeLevel, QStringLiteral("Normering"));
    tree_->setColumnCaption(ColumnAntal, QStringLiteral("Antal"));
    tree_->setMultiSelect(true);
    tree_->header()->resizeSection(ColumnOppslag, 201);
    tree_->header()->resizeSection(ColumnConnectionStatus, 109);
    tree_->header()->setSectionsClickable(true);
    // Sorting is refused during a run because the list is then being replaced or a node's children
    // are being read, and reordering would move nodes under that work.
    connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Shift adds the column to those the list sorts by.
        if (!IsBusy())
            SortBy(column, platform::currentKeyboardModifiers() & Qt::ShiftModifier);
    });
    // Children are read the first time an article is opened. A node that already has children is
    // left alone, so closing and reopening it costs no query; deleting the children makes the next
    // expansion read them again.
    tree_->OnExpanding = [this](TreeListNode* node, bool&) {
        if (ArticleOf(node) && node->childCount() == 0)
            ExpandArticle(node);
    };
    tree_->OnChangeNode = [this](TreeListNode*, TreeListNode*) {
        if (!IsTrue(PreferenceRow(QStringLiteral("Vis ved navigering"))))
            return;
        // Moving on must not fail because an object cannot be shown: that is told below.
        try {
            DisplayFocused();
        } catch (const platform::Exception& e) {
            statusBar_->panel(2)->setText(e.message());
        }
    };
    connect(tree_, &QAbstractItemView::doubleClicked, this, [this] { DisplayFocused(); });
    tree_->setEditable(true);
    // A refused headword or grammar stays in its cell with the reason; Esc leaves it.
    tree_->setKeepEditorOnRefusal(true);
    // EditCell relies on this test: it is reached for top-level articles that are not complex, and
    // in two columns, so it can treat any column other than the headword as grammar and use the
    // article without a null check.
    tree_->OnCanEdit = [this](TreeListNode* node, int column) {
        const NormaliserArticle* article = ArticleOf(node);
        return article && !article->complex && (column == ColumnOppslag || column == ColumnGrammatikk);
    };
    tree_->OnEdited = [this](TreeListNode* node, int column, const QString& text) { EditCell(node, column, text); };
    tree_->OnError = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const platform::Exception& e) {
            ShowError(e.message());
        }
    };

    multiViewer_->setObjectName(QStringLiteral("MultiViewer"));
    // Without an application object the viewer simply gets no controller and no metadata; the rest
    // of the window is still built.
    if (const zyl::Ref<IZylApplication> application = GetZylApplication()) {
        multiViewer_->SetMetaController(application->GetMetaController());
        multiViewer_->SetMetaData(application->GetMetaData());
    }
    multiViewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new NormaliserBrowser(this)));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(headerPanel);
    splitter->addWidget(tree_);
    splitter->addWidget(multiViewer_);
    splitter->setSizes({218, 233, 376});
    splitter->setStretchFactor(2, 1);
    statusBar_->addPanel(150);
    statusBar_->addPanel(150);
    statusBar_->addPanel(100, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusBar_);

    connect(searchQuery_, &platform::Query::threadFinished, this, [this] { SearchFinished(); });
    connect(searchQuery_, &platform::Query::threadError, this,
            [this](const platform::DatabaseError& e) { SearchFailed(e); });
    // The count arrives as the first field of the first row. The query is closed before EndReading
    // commits, and the buttons are enabled again before the result is shown.
    connect(countQuery_, &platform::Query::threadFinished, this, [this] {
        SetRunning(false);
        statusBar_->panel(0)->clear();
        if (!countQuery_->eof())
            statusBar_->panel(2)->setText(zylleksmetaordbok::CountText(countQuery_->fieldAsInteger(0)));
        countQuery_->close();
        EndReading();
    });
    // The rollback gives the connection a usable transaction again after a failed or cancelled
    // statement. If the user asked for the stop, the text Stop already wrote in the third panel
    // stays instead of the error.
    connect(countQuery_, &platform::Query::threadError, this, [this](const platform::DatabaseError& e) {
        countQuery_->close();
        services_->Rollback();
        SetRunning(false);
        statusBar_->panel(0)->clear();
        if (!stopAsked_)
            statusBar_->panel(2)->setText(e.message());
    });
    // The preference rows must exist before Initialize can run, since BuildSearchInspector adds
    // the statuses and levels it reads from the database to prefStandardStatus_ and
    // prefStandardLevel_ as well.
    BuildShowInspector();
    BuildPreferenceInspector();
    BuildEditActions();
    connect(childrenQuery_, &platform::Query::threadFinished, this, [this] { ChildrenFinished(); });
    connect(childrenQuery_, &platform::Query::threadError, this,
            [this](const platform::DatabaseError& e) { ChildrenFailed(e); });
}

TFormLeksMetaordbokNormaliser::~TFormLeksMetaordbokNormaliser()
{
    // The list's handlers reach back into this window; the queries wait for their runs.
    tree_->clearHandlers();
    tree_->removeEventFilter(this);
    // All three runs are asked to break before any query is deleted, so the waits overlap instead
    // of following one another. The queries are deleted here rather than left to the parent,
    // because Qt deletes children after this class's own members, which their handlers use, are
    // gone.
    searchQuery_->breakThread();
    countQuery_->breakThread();
    childrenQuery_->breakThread();
    delete searchQuery_;
    delete countQuery_;
    delete childrenQuery_;
}

void TFormLeksMetaordbokNormaliser::closeEvent(QCloseEvent* event)
{
    // Stopping first cancels a running statement and ends slice loading, so closing the window
    // does not have to wait for a long search to finish by itself.
    Stop();
    QWidget::closeEvent(event);
}

void TFormLeksMetaordbokNormaliser::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    services_ = services;
    Initialize();
}

void TFormLeksMetaordbokNormaliser::SetTableId(int tableId)
{
    tableId_ = tableId;
    Initialize();
}

void TFormLeksMetaordbokNormaliser::SetConnections(const std::shared_ptr<TLeksMetaArticleConnectionList>& connections)
{
    connections_ = connections;
}

// Both SetDBServices and SetTableId call this, in either order, and the work is done once, by the
// call that finds both values in place. A negative table id counts as not set. Until it has
// succeeded, Search and Count return at once. The connection list is not waited for, so it can be
// set afterwards but must be there before statuses are changed.
void TFormLeksMetaordbokNormaliser::Initialize()
{
    if (initialized_ || !services_ || tableId_ < 0)
        return;
    const auto oracle = zyl::queryInterface<IZylOracleDBServices>(services_);
    if (!oracle)
        return;
    initialized_ = true;
    // The schema is set before BuildSearchInspector runs its queries, because the SQL in this
    // window names its views without a schema and depends on the session's current one.
    if (const zyl::Ref<IZylApplication> application = GetZylApplication())
        if (TZylMetaData_Table* table = application->GetMetaData()->FindTableByID(tableId_))
            if (!table->Schema().isEmpty())
                oracle->SetCurrentSchema(table->Schema());
    services_->AssignConnectionTo(searchQuery_);
    services_->AssignConnectionTo(countQuery_);
    services_->AssignConnectionTo(childrenQuery_);
    BuildSearchInspector();
}

void TFormLeksMetaordbokNormaliser::BuildSearchInspector()
{
    inspectorSearch_->clearRows();
    TZylInspectorRow* keyword = makeRow(inspectorSearch_, nullptr, QStringLiteral("Oppslag"));
    keyword->setCategory(true);
    makeRow(inspectorSearch_, keyword, QStringLiteral("Oppslag (%)"),
            QStringLiteral("Søkeord. Bruk hakeparantesar ([]) rundt ordet dersom du vil ta bort spesialteikn ved søk"));
    makeRow(inspectorSearch_, keyword, QStringLiteral("Grammatikk (%)"));
    searchLevel_ = makePickRow(inspectorSearch_, keyword, QStringLiteral("Normeringsstatus"), false);
    TZylInspectorRow* statusCategory = makeRow(inspectorSearch_, nullptr, QStringLiteral("Koblingsstatus"));
    statusCategory->setCategory(true);
    searchComparison_ = makePickRow(inspectorSearch_, statusCategory, QStringLiteral("Sammenligning"), true);
    // The position in this list is cast to StatusComparison in SearchSQL, so the texts must stay
    // in the order of that enumeration. For example "noen lik" is at index 2 and becomes the
    // comparison with value 2.
    const QStringList comparisons{QStringLiteral("*ingen*"), QStringLiteral("alle lik"), QStringLiteral("noen lik"),
                                  QStringLiteral("noen forskjellig")};
    for (int i = 0; i < comparisons.size(); ++i)
        searchComparison_->addItem(comparisons.at(i), i);
    searchStatus_ = makePickRow(inspectorSearch_, statusCategory, QStringLiteral("Status"), true);

    // Deleting an action also takes it out of the tree's action list, so a rebuild does not leave
    // a second set of menu entries and competing shortcuts.
    for (QAction* a : std::as_const(statusActions_))
        delete a;
    statusActions_.clear();
    platform::Query q;
    services_->AssignConnectionTo(&q);
    q.setSql(QStringLiteral("select status, hurtigtast from v_kopling_status order by status"));
    q.execute();
    for (; !q.eof(); q.next()) {
        const QString status = q.fieldAsString(0);
        searchStatus_->addItem(status);
        prefStandardStatus_->addItem(status);
        // A status called "ok" becomes the preselected standard status; if the view has no such
        // row, nothing is preselected here. The level "Hovudform" is treated the same way below.
        if (status == QLatin1String("ok"))
            prefStandardStatus_->setValue(status);
        auto* action = new QAction(status, tree_);
        action->setObjectName(QStringLiteral("ActionStatus_") + status);
        // The shortcut comes from the view's second column, and a null there gives a menu entry
        // without a key.
        if (!q.fieldIsNull(1))
            action->setShortcut(QKeySequence::fromString(q.fieldAsString(1)));
        // Only while the list has the focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        tree_->addAction(action);
        // The status text is captured by value, since the loop's variable is gone by the time the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, status] { SetStatusOfSelection(status); });
        statusActions_ << action;
    }
    q.close();
    q.setSql(QStringLiteral("select normalniva from v_normalniva order by rekkefolge"));
    q.execute();
    for (; !q.eof(); q.next()) {
        const QString level = q.fieldAsString(0);
        prefStandardLevel_->addItem(level);
        searchLevel_->addItem(level);
        if (level == QLatin1String("Hovudform"))
            prefStandardLevel_->setValue(level);
    }
    q.close();
    // Its captions whole, the bold categories' too.
    inspectorSearch_->fitCaptionColumn();
}

void TFormLeksMetaordbokNormaliser::BuildShowInspector()
{
    makeCheckRow(inspectorShow_, QStringLiteral("Grammatikk"), true);
    makeCheckRow(inspectorShow_, QStringLiteral("Antal"), true);
    makeCheckRow(inspectorShow_, QStringLiteral("Koblingsstatus"), true);
    // The headword row is read-only and fixed at "True" because ApplyColumnVisibility has no
    // switch for that column: it is always part of the list.
    makeRow(inspectorShow_, nullptr, QStringLiteral("Oppslag"), {}, kTrue)->setReadOnly(true);
    makeCheckRow(inspectorShow_, QStringLiteral("Vis kortform"), true);
    makeCheckRow(inspectorShow_, QStringLiteral("Normeringsnivå"), false);
    inspectorShow_->fitCaptionColumn();
}

void TFormLeksMetaordbokNormaliser::BuildPreferenceInspector()
{
    prefStandardStatus_ = makePickRow(inspectorPreferences_, nullptr, QStringLiteral("Standard status"), true,
                                      QStringLiteral("Standard status ved flytting og innliming"));
    makeCheckRow(inspectorPreferences_, QStringLiteral("Vis ved navigering"), true);
    PreferenceRow(QStringLiteral("Vis ved navigering"))->setHint(QStringLiteral("Vis artikkel ved navigering"));
    makeRow(inspectorPreferences_, nullptr, QStringLiteral("Orddeleteikn"), {}, QStringLiteral("*"));
    makeCheckRow(inspectorPreferences_, QStringLiteral("Naviger etter statusendring"), true);
    PreferenceRow(QStringLiteral("Naviger etter statusendring"))
        ->setHint(QStringLiteral("Naviger til neste objekt etter ei statusendring"));
    prefStandardLevel_ = makePickRow(inspectorPreferences_, nullptr, QStringLiteral("Normalnivå ved standardstatus"), true,
                                     QStringLiteral("Sett dette normeringsnivået ved endring til standardstatus"));
    makeCheckRow(inspectorPreferences_, QStringLiteral("Sorter uten spesialtegn"), true);
    PreferenceRow(QStringLiteral("Sorter uten spesialtegn"))
        ->setHint(QStringLiteral("Sorter bare basert på bokstaver og tall"));
    makeCheckRow(inspectorPreferences_, QStringLiteral("Sorter uten doble bokstaver"), true);
    PreferenceRow(QStringLiteral("Sorter uten doble bokstaver"))
        ->setHint(QStringLiteral("Sorter uten doble, f.eks sorter \"gamal\" og \"gammal\" likt"));
}

TZylInspectorRow* TFormLeksMetaordbokNormaliser::SearchRow(const QString& caption) const
{
    return rowByCaption(inspectorSearch_, caption);
}

TZylInspectorRow* TFormLeksMetaordbokNormaliser::ShowRow(const QString& caption) const
{
    return rowByCaption(inspectorShow_, caption);
}

TZylInspectorRow* TFormLeksMetaordbokNormaliser::PreferenceRow(const QString& caption) const
{
    return rowByCaption(inspectorPreferences_, caption);
}

bool TFormLeksMetaordbokNormaliser::IsTrue(TZylInspectorRow* row) const
{
    return row && row->value() == kTrue;
}

// A value still being typed is not yet in its row. Starting a search with F5 does not move the
// focus, so without this step the search would use the previous value.
void TFormLeksMetaordbokNormaliser::PostInspectors()
{
    for (TZylInspector* inspector : {inspectorSearch_, inspectorShow_, inspectorPreferences_})
        inspector->commitPendingEdit();
}

void TFormLeksMetaordbokNormaliser::ApplyColumnVisibility()
{
    tree_->setColumnHidden(ColumnAntal, !IsTrue(ShowRow(QStringLiteral("Antal"))));
    tree_->setColumnHidden(ColumnGrammatikk, !IsTrue(ShowRow(QStringLiteral("Grammatikk"))));
    tree_->setColumnHidden(ColumnConnectionStatus, !IsTrue(ShowRow(QStringLiteral("Koblingsstatus"))));
    tree_->setColumnHidden(ColumnNormalizeLevel, !IsTrue(ShowRow(QStringLiteral("Normeringsnivå"))));
}

// With no connection list set the result is empty, and the search and the article loading are then
// given no connection tables.
QStringList TFormLeksMetaordbokNormaliser::ConnectionTables() const
{
    QStringList tables;
    if (connections_)
        for (int i = 0; i < connections_->Count(); ++i)
            tables << connections_->Item(i)->ConnectionTable();
    return tables;
}

zylleksmetaordbok::NormaliserShow TFormLeksMetaordbokNormaliser::ShowOptions() const
{
    zylleksmetaordbok::NormaliserShow show;
    show.grammar = IsTrue(ShowRow(QStringLiteral("Grammatikk")));
    show.count = IsTrue(ShowRow(QStringLiteral("Antal")));
    show.connectionStatus = IsTrue(ShowRow(QStringLiteral("Koblingsstatus")));
    show.grammarShort = IsTrue(ShowRow(QStringLiteral("Vis kortform")));
    show.level = IsTrue(ShowRow(QStringLiteral("Normeringsnivå")));
    show.splitChar = PreferenceRow(QStringLiteral("Orddeleteikn"))->value();
    return show;
}

zylleksmetaordbok::SortOptions TFormLeksMetaordbokNormaliser::SortOptions() const
{
    zylleksmetaordbok::SortOptions options;
    options.ignoreSpecialChars = IsTrue(PreferenceRow(QStringLiteral("Sorter uten spesialtegn")));
    options.ignoreDoubleLetters = IsTrue(PreferenceRow(QStringLiteral("Sorter uten doble bokstaver")));
    options.splitChar = PreferenceRow(QStringLiteral("Orddeleteikn"))->value();
    return options;
}

// Besides building the SQL this commits pending inspector edits and applies the column choices, in
// that order, so a "Vis" setting just typed counts at once. Count goes through here too and
// therefore also updates the visible columns.
QString TFormLeksMetaordbokNormaliser::SearchSQL()
{
    PostInspectors();
    ApplyColumnVisibility();
    zylleksmetaordbok::NormaliserSearch search;
    search.headword = SearchRow(QStringLiteral("Oppslag (%)"))->value();
    search.grammar = SearchRow(QStringLiteral("Grammatikk (%)"))->value();
    search.level = searchLevel_->value();
    // A value not found in the list gives a negative index, which is raised to 0, the "*ingen*"
    // choice.
    const int comparison = searchComparison_->indexOfItem(searchComparison_->value());
    search.comparison = static_cast<zylleksmetaordbok::StatusComparison>(std::max(comparison, 0));
    search.status = searchStatus_->value();
    return zylleksmetaordbok::BuildSearchSQL(search, ConnectionTables());
}

// A search is busy in two stages: first while its statement runs in the thread, then while
// loading_ is set and slices are read on the window's own thread. Opening an article counts as
// well, through expandingNode_. Callers test this before changing the list, and Stop uses it to
// see whether there is anything to end.
bool TFormLeksMetaordbokNormaliser::IsBusy() const
{
    return searchQuery_->threadRunning() || countQuery_->threadRunning() || loading_ || expandingNode_;
}

void TFormLeksMetaordbokNormaliser::SetRunning(bool running)
{
    actionSearch_->setEnabled(!running);
    actionCount_->setEnabled(!running);
    actionStop_->setEnabled(running);
}

// Everything that can throw for want of a database answer or a setting, SearchSQL and GrammarList,
// comes before the old list is cleared, so a failure there leaves the previous result on screen.
// SearchSQL must also precede GrammarList, as it commits the "Vis kortform" choice that
// GrammarList reads.
void TFormLeksMetaordbokNormaliser::Search()
{
    if (IsBusy() || !initialized_)
        return;
    const QString sql = SearchSQL();
    // The grammar cells offer the grammar as "Vis kortform" says now.
    tree_->setColumnEditor(ColumnGrammatikk, platform::TreeList::EditorKind::DropDown, GrammarList(), 15);
    // The tree goes first because its nodes point into articles_ and connectionRows_.
    // currentArticleNode_ points at one of the deleted nodes and has to be reset along with them.
    tree_->clear();
    currentArticleNode_ = nullptr;
    actionSearchReplace_->setEnabled(false);
    articles_.clear();
    connectionRows_.clear();
    loaded_ = 0;
    stopAsked_ = false;
    multiViewer_->ClearViewers();
    searchQuery_->setSql(sql);
    L1DebugWindow().Print(sql);
    statusBar_->panel(1)->clear();
    statusBar_->panel(2)->clear();
    statusBar_->panel(0)->setText(QStringLiteral("Utfører søk"));
    // The tree stays disabled until PublishArticles enables it, so each way a search can end,
    // whether by success, error or stop, has to pass through there.
    tree_->setEnabled(false);
    SetRunning(true);
    searchQuery_->executeInThread();
}

void TFormLeksMetaordbokNormaliser::Count()
{
    if (IsBusy() || !initialized_)
        return;
    // The count wraps the same SQL a search would run, so the number answers the current search
    // values and not the list on screen, which is left as it is.
    const QString sql = zylleksmetaordbok::CountSQL(SearchSQL());
    countQuery_->setSql(sql);
    L1DebugWindow().Print(sql);
    stopAsked_ = false;
    statusBar_->panel(0)->setText(QStringLiteral("Teller"));
    statusBar_->panel(2)->clear();
    SetRunning(true);
    countQuery_->executeInThread();
}

void TFormLeksMetaordbokNormaliser::Stop()
{
    if (!IsBusy())
        return;
    // The flag is set before any query is broken, because the finish and error handlers read it to
    // tell a stop from a real failure.
    stopAsked_ = true;
    statusBar_->panel(2)->setText(QStringLiteral("Spørring avbrutt"));
    if (searchQuery_->threadRunning())
        searchQuery_->breakThread();
    if (countQuery_->threadRunning())
        countQuery_->breakThread();
    if (childrenQuery_->threadRunning())
        childrenQuery_->breakThread();
    // During slice loading no search thread is running that would report back, so the list is
    // published from here. What has been loaded so far is kept: a stop after 200 of 1000 articles
    // shows those 200.
    if (loading_)
        PublishArticles();
}

void TFormLeksMetaordbokNormaliser::SearchFinished()
{
    // The statement delivers ids alone; headwords, grammar and status come later, slice by slice.
    // Each article is allocated separately so its address stays the same when the vector grows,
    // which the raw pointers in the slices and tree nodes need.
    for (; !searchQuery_->eof(); searchQuery_->next()) {
        auto article = std::make_unique<NormaliserArticle>();
        article->id = searchQuery_->fieldAsInteger(0);
        articles_.push_back(std::move(article));
    }
    searchQuery_->close();
    if (stopAsked_) {
        // The statement ended before the stop reached it: nothing is loaded.
        articles_.clear();
        PublishArticles();
        return;
    }
    loading_ = true;
    statusBar_->panel(0)->setText(QStringLiteral("Henter data"));
    LoadNextSlice();
}

void TFormLeksMetaordbokNormaliser::SearchFailed(const platform::DatabaseError& error)
{
    searchQuery_->close();
    // A failed or cancelled statement leaves the transaction unusable; every change of
    // this window is committed already, so nothing is lost.
    services_->Rollback();
    statusBar_->panel(0)->clear();
    // A stop asked for shows as such, not as the cancel error it causes.
    if (!stopAsked_)
        statusBar_->panel(2)->setText(error.message());
    articles_.clear();
    PublishArticles();
}

// Reads one batch and queues the next. With 250 articles and a slice size of 100, loaded_ goes
// 100, 200, 250 and the list is then published. A slice size below 1 is raised to 1 so the loading
// always moves forward, and an empty result is published after the first pass.
void TFormLeksMetaordbokNormaliser::LoadNextSlice()
{
    // A call queued by the timer can still arrive after a stop has published the list; loading_ is
    // false by then and the call does nothing.
    if (!loading_)
        return;
    std::vector<NormaliserArticle*> slice;
    const size_t end = std::min(articles_.size(), loaded_ + size_t(std::max(sliceSize_, 1)));
    for (size_t i = loaded_; i < end; ++i)
        slice.push_back(articles_[i].get());
    try {
        zylleksmetaordbok::LoadNormaliserArticles(zyl::queryInterface<IZylOracleDOADBServices>(services_)->GetSession(),
                                                  ConnectionTables(), ShowOptions(), slice);
    } catch (const platform::Exception& e) {
        statusBar_->panel(2)->setText(e.message());
        // loaded_ has not been advanced for the failing slice, so cutting the vector to it drops
        // that slice and all after it. If the third batch of 100 fails, the first 200 articles are
        // shown together with the error.
        articles_.resize(loaded_);
        PublishArticles();
        return;
    }
    loaded_ = end;
    statusBar_->panel(1)->setText(QStringLiteral("%1 artiklar").arg(loaded_));
    if (OnSliceLoaded)
        OnSliceLoaded();
    // The callback may have stopped the loading, in which case the list is already published;
    // going on would add every article to the tree a second time.
    if (!loading_)
        return;
    if (loaded_ >= articles_.size()) {
        PublishArticles();
        return;
    }
    // Back to the event loop between slices: the window answers and a stop gets through.
    QTimer::singleShot(0, this, [this] { LoadNextSlice(); });
}

// The common end of a search. It clears loading_ first, so that a queued slice does nothing, then
// drops articles that have an id but no data yet, builds and sorts the nodes, and gives the window
// back to the user. With no articles left it still enables the tree and the buttons.
void TFormLeksMetaordbokNormaliser::PublishArticles()
{
    loading_ = false;
    articles_.resize(std::min(articles_.size(), loaded_));
    tree_->beginUpdate();
    for (const auto& article : articles_) {
        TreeListNode* node = tree_->addChild(nullptr);
        // The node borrows the article that articles_ owns. FillArticleNode reads it back through
        // this pointer, so the data must be set before the call.
        node->setData(article.get());
        FillArticleNode(node);
    }
    SortTopLevel();
    tree_->endUpdate();
    if (tree_->topLevelCount() > 0)
        tree_->scrollToTop();
    tree_->setEnabled(true);
    SetRunning(false);
    EndReading();
    actionSearchReplace_->setEnabled(tree_->topLevelCount() > 0);
    statusBar_->panel(0)->clear();
    statusBar_->panel(1)->setText(QStringLiteral("%1 artiklar").arg(articles_.size()));
}

void TFormLeksMetaordbokNormaliser::EndReading()
{
    // Every change of this window is committed at once, so this ends a read only: its
    // share locks would otherwise keep others from changing the tables it read.
    services_->Commit();
}

// Builds the keys from the cell texts, sorts a separate list and hands the finished order to the
// tree in one step. sortColumns_ must hold at least one column, since the header arrow is taken
// from the first; SortBy never leaves it empty.
void TFormLeksMetaordbokNormaliser::SortTopLevel()
{
    const zylleksmetaordbok::SortOptions options = SortOptions();
    // Each node's keys once per sort, one per sort column.
    std::vector<std::pair<QStringList, TreeListNode*>> keyed;
    keyed.reserve(size_t(tree_->topLevelCount()));
    for (int i = 0; i < tree_->topLevelCount(); ++i) {
        TreeListNode* node = tree_->topLevelNode(i);
        QStringList keys;
        for (const SortColumn& c : sortColumns_) {
            const QString text = node->text(c.column);
            // The count column keeps its plain text, as it is compared as a number; the other
            // columns are reduced to sort keys by the user's sort preferences.
            keys << (c.column == ColumnAntal ? text : zylleksmetaordbok::SortKey(text, options));
        }
        keyed.emplace_back(keys, node);
    }
    // The options are already worked into the keys, so the comparison gets neutral ones and does
    // not apply them again for each pair.
    const zylleksmetaordbok::SortOptions asIs{false, false, {}};
    // Columns are tried in order and the first difference decides. The sort is stable, so articles
    // equal in all sort columns keep the order they had, also when a column is descending.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        for (size_t i = 0; i < sortColumns_.size(); ++i) {
            const SortColumn& c = sortColumns_[i];
            const int order = zylleksmetaordbok::CompareTexts(x.first.at(qsizetype(i)), y.first.at(qsizetype(i)),
                                                              c.column == ColumnAntal, asIs, collator_);
            if (order != 0)
                return c.ascending ? order < 0 : order > 0;
        }
        return false;
    });
    std::vector<TreeListNode*> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed)
        order.push_back(k.second);
    if (!order.empty())
        tree_->setChildOrder(nullptr, order);
    tree_->header()->setSortIndicatorShown(true);
    tree_->header()->setSortIndicator(sortColumns_.front().column,
                                      sortColumns_.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// A plain click makes the column the only one, and reverses it if it was already the first. With
// Shift, a column in the list is reversed in place and a new one is added last, ascending.
// Clicking Oppslag and then Shift-clicking Antal sorts by headword, then count; another
// Shift-click on Antal reverses the count alone.
void TFormLeksMetaordbokNormaliser::SortBy(int column, bool add)
{
    const auto found = std::find_if(sortColumns_.begin(), sortColumns_.end(),
                                    [column](const SortColumn& c) { return c.column == column; });
    if (add) {
        if (found != sortColumns_.end())
            found->ascending = !found->ascending;
        else
            sortColumns_.push_back({column, true});
    } else {
        const bool ascending = found == sortColumns_.begin() ? !found->ascending : true;
        sortColumns_ = {{column, ascending}};
    }
    SortTopLevel();
}

// The level of a node tells what its untyped data pointer is: a top-level node carries an article,
// a child carries a connection row. This method and ConnectionRowOf test that before casting and
// give null for the other kind and for a null node, so callers can try one and then the other.
NormaliserArticle* TFormLeksMetaordbokNormaliser::ArticleOf(TreeListNode* node) const
{
    return node && !node->parent() ? static_cast<NormaliserArticle*>(node->data()) : nullptr;
}

TFormLeksMetaordbokNormaliser::ConnectionRow* TFormLeksMetaordbokNormaliser::ConnectionRowOf(TreeListNode* node) const
{
    return node && node->parent() ? static_cast<ConnectionRow*>(node->data()) : nullptr;
}

void TFormLeksMetaordbokNormaliser::FillArticleNode(TreeListNode* node)
{
    const NormaliserArticle* a = ArticleOf(node);
    node->setText(ColumnOppslag, a->headwords.join(QStringLiteral(", ")));
    node->setText(ColumnGrammatikk, a->grammar.join(QStringLiteral(", ")));
    node->setText(ColumnConnectionStatus, a->status);
    node->setText(ColumnNormalizeLevel, a->levels);
    node->setText(ColumnAntal, QString::number(a->connectionCount));
    // The expand sign must be there before any children have been read, since opening the node is
    // what fetches them.
    node->setHasChildren(true);
}

// Fetches the article's data again into the same object and repaints its row. Child nodes are not
// touched, so a caller that needs fresh connection rows deletes them itself.
void TFormLeksMetaordbokNormaliser::ReloadArticle(TreeListNode* node)
{
    zylleksmetaordbok::LoadNormaliserArticles(zyl::queryInterface<IZylOracleDOADBServices>(services_)->GetSession(),
                                              ConnectionTables(), ShowOptions(), {ArticleOf(node)});
    FillArticleNode(node);
}

// Runs the connection's own display query for one row. All headwords found are joined, while the
// grammar is the first one that is not empty: rows "ord"/"" and "orda"/"subst" give "ord, orda"
// and "subst". The connection list must be set and contain the row's table.
void TFormLeksMetaordbokNormaliser::FillConnectionNode(TreeListNode* node)
{
    const ConnectionRow* row = ConnectionRowOf(node);
    const int index = connections_->IndexOfTableId(row->tableId);
    TLeksMetaArticleConnection* c = connections_->Item(index);
    platform::Query q;
    services_->AssignConnectionTo(&q);
    q.setSql(c->DisplayQuery());
    const QList<zylleksmetaordbok::KeyField>& keys = c->KeyFields();
    // One variable per key field, typed as the insert types it.
    for (int k = 0; k < keys.size() && k < row->keyValues.size(); ++k) {
        const char type = zylleksmetaordbok::KeyBindType(keys.at(k).dataType);
        // The display query need not mention all the key fields, and a variable is declared just
        // for those whose name occurs in its text, whatever the case.
        if (!q.sql().contains(u':' + keys.at(k).name, Qt::CaseInsensitive))
            continue;
        q.declareVariable(keys.at(k).name, type == 'i' ? platform::otInteger : platform::otString);
        q.setVariable(keys.at(k).name, row->keyValues.at(k));
    }
    q.execute();
    const int oppslag = q.fieldIndex(QStringLiteral("OPPSLAG"));
    const int grammar = q.fieldIndex(QStringLiteral("GRAMMATIKK"));
    QStringList forms;
    QString grammarText;
    for (; !q.eof(); q.next()) {
        if (oppslag >= 0)
            forms << q.fieldAsString(oppslag);
        if (grammar >= 0 && grammarText.isEmpty())
            grammarText = q.fieldAsString(grammar);
    }
    q.close();
    node->setText(ColumnOppslag, forms.join(QStringLiteral(", ")));
    // A display query without an OPPSLAG or GRAMMATIKK column cannot fill those cells, which then
    // read "Ukjent". This concerns the cell text; row->status keeps its value.
    node->setText(ColumnConnectionStatus, oppslag >= 0 ? row->status : QStringLiteral("Ukjent"));
    node->setText(ColumnGrammatikk, grammar >= 0 ? grammarText : QStringLiteral("Ukjent"));
}

// Writes the edit and then reads the article back, so the cell shows what the database holds and
// not the raw input. Exceptions are passed on, because the tree needs them to keep the editor open
// and to report the reason through OnError.
void TFormLeksMetaordbokNormaliser::EditCell(TreeListNode* node, int column, const QString& text)
{
    NormaliserArticle* article = ArticleOf(node);
    // The buttons are numbered from 0 in the order given, so 0 means "&Slett" and any other answer
    // counts as a refusal.
    const auto confirm = [] {
        return ZylMessageDlgEx(QStringLiteral("Slett ordeling"), ZylMessageType::Warning,
                               QStringLiteral("Vil du slette all orddelingsinformasjon?"), {},
                               {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1,
                               QStringLiteral("\\Software\\ZYL\\HiddenMessages")) == 0;
    };
    try {
        if (column == ColumnOppslag)
            zylleksmetaordbok::EditHeadword(services_.get(), *article, text, SplitChar(), confirm);
        else
            zylleksmetaordbok::EditGrammar(services_.get(), *article, text, SplitChar());
    } catch (const zylleksmetaordbok::ChangedSinceRead&) {
        // The cell shows what the other user wrote.
        ReloadArticle(node);
        throw;
    }
    ReloadArticle(node);
}

void TFormLeksMetaordbokNormaliser::ShowError(const QString& message)
{
    statusBar_->panel(2)->setText(message);
    ZylShowError(message);
}

void TFormLeksMetaordbokNormaliser::SetStatusOfSelection(const QString& status)
{
    if (IsBusy())
        return;
    // The selection is copied up front, so repainting nodes in the loop does not disturb it. The
    // first failure ends the loop; nodes handled before it keep their new status, and the focus
    // does not move on.
    const std::vector<TreeListNode*> selected = tree_->selectedNodes();
    if (selected.empty())
        return;
    try {
        for (TreeListNode* node : selected) {
            if (ConnectionRowOf(node))
                SetConnectionStatus(node, status);
            else if (ArticleOf(node))
                SetArticleStatus(node, status);
        }
    } catch (const platform::Exception& e) {
        ShowError(e.message());
        return;
    }
    if (IsTrue(PreferenceRow(QStringLiteral("Naviger etter statusendring"))))
        if (TreeListNode* next = NodeAfter(tree_->focusedNode()))
            tree_->setFocusedNode(next);
}

void TFormLeksMetaordbokNormaliser::SetConnectionStatus(TreeListNode* node, const QString& status)
{
    ConnectionRow* row = ConnectionRowOf(node);
    TLeksMetaArticleConnection* c = connections_->Item(connections_->IndexOfTableId(row->tableId));
    try {
        // row->status goes along as the value last read, which lets a change made by someone else
        // in the meantime show up as ChangedSinceRead. It must therefore be kept in step with the
        // database, as is done after the call.
        zylleksmetaordbok::SetConnectionStatus(services_.get(), *c, row->articleId, row->keyValues, row->status, status);
    } catch (const zylleksmetaordbok::ChangedSinceRead&) {
        // The rows are read again on expanding, as they are now.
        TreeListNode* articleNode = node->parent();
        // This deletes the node passed in and its siblings, which may also be in the selection
        // being worked through. The exception has to be thrown on so that SetStatusOfSelection
        // leaves its loop and does not touch them.
        tree_->deleteChildren(articleNode);
        ReloadArticle(articleNode);
        throw;
    }
    row->status = status;
    node->setText(ColumnConnectionStatus, status);
}

// Sets the status in each connection table for the whole article, with a commit after each table.
// The article, its node and any children already read are updated when all tables are done. The
// children's row->status must follow, or a later change of one of them would be compared with an
// outdated value.
void TFormLeksMetaordbokNormaliser::SetArticleStatus(TreeListNode* node, const QString& status)
{
    NormaliserArticle* article = ArticleOf(node);
    platform::Query q;
    services_->AssignConnectionTo(&q);
    for (int i = 0; i < connections_->Count(); ++i) {
        q.setSql(QStringLiteral("update ") + connections_->Item(i)->ConnectionTable() +
                 QStringLiteral(" set status = :STATUS where artikkel = :ARTIKKEL"));
        // The same query object serves all tables, so the variables of the previous round are
        // removed before they are declared again.
        q.deleteVariables();
        q.declareVariable(QStringLiteral("STATUS"), platform::otString);
        q.setVariable(QStringLiteral("STATUS"), status);
        q.declareVariable(QStringLiteral("ARTIKKEL"), platform::otInteger);
        q.setVariable(QStringLiteral("ARTIKKEL"), article->id);
        try {
            q.execute();
            services_->Commit();
        } catch (...) {
            services_->Rollback();
            throw;
        }
    }
    article->status = status;
    node->setText(ColumnConnectionStatus, status);
    for (int i = 0; i < node->childCount(); ++i) {
        ConnectionRowOf(node->child(i))->status = status;
        node->child(i)->setText(ColumnConnectionStatus, status);
    }
    const QString level = prefStandardLevel_->value();
    if (!level.isEmpty())
        SetArticleLevel(article, level);
}

void TFormLeksMetaordbokNormaliser::SetArticleLevel(NormaliserArticle* article, const QString& level)
{
    platform::Query q;
    services_->AssignConnectionTo(&q);
    q.setSql(QStringLiteral("update v_oppslagsform set normalniva = :NORMALNIVA where artikkel = :ARTIKKEL"));
    q.declareVariable(QStringLiteral("NORMALNIVA"), platform::otString);
    q.setVariable(QStringLiteral("NORMALNIVA"), level);
    q.declareVariable(QStringLiteral("ARTIKKEL"), platform::otInteger);
    q.setVariable(QStringLiteral("ARTIKKEL"), article->id);
    try {
        q.execute();
        // The level is set for an article with exactly one headword form. With two forms the
        // update touches 2 rows, the exception is thrown and the rollback undoes both; an article
        // without forms gives 0 and is refused in the same way.
        if (q.rowsProcessed() != 1)
            throw platform::Exception(QStringLiteral("Kan ikkje normalisere fleire ord"));
        services_->Commit();
    } catch (...) {
        services_->Rollback();
        throw;
    }
    article->levels = level;
}

// A linear search over the top-level nodes by pointer, not by id, so it finds articles owned by
// this window's current list. An article that is not listed gives null.
TreeListNode* TFormLeksMetaordbokNormaliser::NodeOfArticle(const NormaliserArticle* article) const
{
    for (int i = 0; i < tree_->topLevelCount(); ++i)
        if (tree_->topLevelNode(i)->data() == article)
            return tree_->topLevelNode(i);
    return nullptr;
}

// Steps a cursor of its own, apart from the tree's focus, in the order the list is sorted now.
// After the last article it returns null and the cursor is unset, so the call after that begins
// again at the first. PreviousArticle mirrors this and begins at the last.
NormaliserArticle* TFormLeksMetaordbokNormaliser::NextArticle()
{
    if (!currentArticleNode_)
        currentArticleNode_ = tree_->topLevelCount() > 0 ? tree_->topLevelNode(0) : nullptr;
    else
        currentArticleNode_ = currentArticleNode_->index() + 1 < tree_->topLevelCount()
                                  ? tree_->topLevelNode(currentArticleNode_->index() + 1)
                                  : nullptr;
    return ArticleOf(currentArticleNode_);
}

NormaliserArticle* TFormLeksMetaordbokNormaliser::PreviousArticle()
{
    if (!currentArticleNode_)
        currentArticleNode_ = tree_->topLevelCount() > 0 ? tree_->topLevelNode(tree_->topLevelCount() - 1) : nullptr;
    else
        currentArticleNode_ =
            currentArticleNode_->index() > 0 ? tree_->topLevelNode(currentArticleNode_->index() - 1) : nullptr;
    return ArticleOf(currentArticleNode_);
}

void TFormLeksMetaordbokNormaliser::ShowArticle(NormaliserArticle* article)
{
    tree_->beginUpdate();
    for (TreeListNode* node : tree_->selectedNodes())
        tree_->setSelected(node, false);
    if (TreeListNode* node = NodeOfArticle(article)) {
        tree_->setSelected(node, true);
        tree_->scrollTo(tree_->indexOf(node));
    }
    tree_->endUpdate();
}

void TFormLeksMetaordbokNormaliser::ReloadArticle(NormaliserArticle* article)
{
    if (TreeListNode* node = NodeOfArticle(article))
        ReloadArticle(node);
}

QStringList TFormLeksMetaordbokNormaliser::GrammarList()
{
    // The short form falls back to the full one where it is missing, and "order by 1" sorts by the
    // text that is shown, whichever of the two it is.
    const QString sql = IsTrue(ShowRow(QStringLiteral("Vis kortform")))
                            ? QStringLiteral("select coalesce(kortform, grammatikk) grammatikk from v_grammatikk order by 1")
                            : QStringLiteral("select grammatikk from v_grammatikk order by grammatikk");
    QStringList list;
    platform::Query q;
    services_->AssignConnectionTo(&q);
    q.setSql(sql);
    q.execute();
    for (; !q.eof(); q.next())
        list << q.fieldAsString(0);
    return list;
}

QString TFormLeksMetaordbokNormaliser::SplitChar() const
{
    return PreferenceRow(QStringLiteral("Orddeleteikn"))->value();
}

bool TFormLeksMetaordbokNormaliser::GrammarShown() const
{
    return ShowOptions().grammar;
}

// The dialog is created at first use and then reused. It starts from the focused article, from the
// parent article if a connection is focused, or else from the first in the list. An empty list
// would trip the assertion, which is why the menu action is enabled only when there are articles.
TDlgSearchReplace* TFormLeksMetaordbokNormaliser::PrepareSearchReplace()
{
    multiViewer_->ClearViewers();
    if (!searchReplace_)
        searchReplace_ = new TDlgSearchReplace(this);
    TreeListNode* node = tree_->focusedNode();
    if (!node && tree_->topLevelCount() > 0)
        node = tree_->topLevelNode(0);
    if (node && node->parent())
        node = node->parent();
    ZYL_ASSERT_MSG(ArticleOf(node), "Søk/erstatt utan artikkel");
    // NextArticle and PreviousArticle continue from this node, so the cursor must match the
    // article the dialog is given.
    currentArticleNode_ = node;
    searchReplace_->SetCurrentArticle(ArticleOf(node));
    return searchReplace_;
}

void TFormLeksMetaordbokNormaliser::OpenSearchReplace()
{
    PrepareSearchReplace()->exec();
}

// Follows the rows as they are displayed, so the connections of an opened article come between it
// and the next article, while those of a closed one are skipped. Past the last row the result is
// null; with no starting node it is the first article.
TreeListNode* TFormLeksMetaordbokNormaliser::NodeAfter(TreeListNode* node) const
{
    if (!node)
        return tree_->topLevelCount() > 0 ? tree_->topLevelNode(0) : nullptr;
    const QModelIndex below = tree_->indexBelow(tree_->indexOf(node));
    return below.isValid() ? tree_->nodeOf(below) : nullptr;
}

TreeListNode* TFormLeksMetaordbokNormaliser::NodeBefore(TreeListNode* node) const
{
    if (!node)
        return tree_->topLevelCount() > 0 ? tree_->topLevelNode(0) : nullptr;
    const QModelIndex above = tree_->indexAbove(tree_->indexOf(node));
    return above.isValid() ? tree_->nodeOf(above) : nullptr;
}

bool TFormLeksMetaordbokNormaliser::Next()
{
    return FocusAndDisplay(NodeAfter(tree_->focusedNode()));
}

bool TFormLeksMetaordbokNormaliser::Previous()
{
    return FocusAndDisplay(NodeBefore(tree_->focusedNode()));
}

bool TFormLeksMetaordbokNormaliser::FocusAndDisplay(TreeListNode* node)
{
    if (!node)
        return false;
    tree_->setFocusedNode(node);
    // Shown directly, because the tree's change handler displays the object only when "Vis ved
    // navigering" is on, whereas browsing from a viewer must show it in any case. Errors are not
    // caught here and reach the caller.
    DisplayFocused();
    return true;
}

// An article is shown by its id in the window's table, a connection by its key values in its own
// table. Several key values are joined with commas, so "12" and "3" become "12,3". With nothing
// focused the viewer is left as it is.
void TFormLeksMetaordbokNormaliser::DisplayFocused()
{
    TreeListNode* node = tree_->focusedNode();
    if (const NormaliserArticle* article = ArticleOf(node))
        multiViewer_->ShowObjectOfTableId(tableId_, QString::number(article->id));
    else if (const ConnectionRow* row = ConnectionRowOf(node))
        multiViewer_->ShowObjectOfTableId(row->tableId, row->keyValues.join(u','));
}

TFormLeksMetaordbokNormaliser* OpenNormaliserWindow(const zyl::Ref<IZylDBServices>& openerServices, int tableId,
                                                    const std::shared_ptr<TLeksMetaArticleConnectionList>& connections)
{
    auto* window = new TFormLeksMetaordbokNormaliser;
    try {
        // The window gets its own connection, so its commits, rollbacks, schema change and
        // cancelled statements do not reach into the opener's transaction.
        const zyl::Ref<IZylDBServices> services = openerServices->CloneConnection();
        // A row another window holds gives the lock error, never a frozen window.
        LimitLockWaits(services.get());
        window->SetDBServices(services);
        window->SetTableId(tableId);
        window->SetConnections(connections);
        // If the window cannot be placed as a child of the main window, it is shown on its own.
        if (!ZylShowMdiChild(window))
            window->show();
    } catch (...) {
        // Closing is also the way to free the window, since it is set to delete itself on close.
        // The same holds after a normal return, so the caller must not delete the pointer or rely
        // on it once the user has closed the window.
        window->close();
        throw;
    }
    return window;
}
