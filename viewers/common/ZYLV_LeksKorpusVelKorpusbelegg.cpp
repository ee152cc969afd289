/*
 * Runs a corpus search and turns its hits into saved citations. Picking a corpus loads its HTML
 * search form; submitting the form posts its encoded fields, and the XML reply goes through
 * concordance_ into results_, a dataset held in the client that the grid shows and sorts. Moving
 * to a row or changing the level queries the database for that line's context and reference.
 * Copying selected rows saves those that have no id yet, commits, and then puts their table and
 * object ids on the clipboard. The services have to be set before the metadata, since loading the
 * corpora uses them.
 */
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "foundation/Zyl_Misc.h"
#include "platform/BindVariable.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/HtmlFormView.h"
#include "platform/PopupMenu.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "platform/TextBuffers.h"
#include "schema/ZYL_ExportGrid.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/common/ZYLV_LeksKorpusFormBody.h"
#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"
#include "viewers/common/ZylTextViewActions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The result fields: name, label, visible. Strings have room for 500 characters.
struct ResultField {
    const char* name;
    const char* label;
    bool visible;
};
// The order is shared with kResultsShape and with the values FillResults streams into each row; a
// field added or moved here has to be moved in both, as the row values carry no names.
const ResultField kFields[] = {
    {"TEXTID", "TextId", false},
    {"REFID", "Litteratur-id", true},
    {"LEFTCONTEXT", "Venstrekontekst", true},
    {"SEARCHED", "Tilslag", true},
    {"RIGHTCONTEXT", "Høgrekontekst", true},
    {"LEFTCONTEXT_SMARTSORT", "Smartsortering", false},
    {"REF_TABELL_ID", "", false},
    {"REF_OBJEKT", "", false},
};

// The rows of a search live only in the client: this gives the dataset its fields, and
// its posts are taken as applied without a write.
const char* const kResultsShape =
    "select null::integer textid, null::varchar(500) refid, null::varchar(500) leftcontext,"
    " null::varchar(500) searched, null::varchar(500) rightcontext,"
    " null::varchar(500) leftcontext_smartsort, null::varchar(500) ref_tabell_id,"
    " null::varchar(500) ref_objekt where false";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Builds the widgets and wires them; nothing is fetched or queried until SetDBServices and
// SetMetaData have been called. The handlers that can raise catch and pass the error to Report,
// because an exception must not travel through Qt's event loop.
TZYLFormCorpus::TZYLFormCorpus(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Søk i korpus"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* tools = new QToolBar(this);
    corpusBox_ = new QComboBox(tools);
    corpusBox_->setObjectName(QStringLiteral("ComboBoxKorpus"));
    corpusBox_->setMinimumWidth(160);
    tools->addWidget(corpusBox_);
    smartSort_ = new QCheckBox(QStringLiteral("Smart venstresortering"), tools);
    smartSort_->setChecked(true);
    tools->addWidget(smartSort_);
    layout->addWidget(tools);

    auto* vertical = new QSplitter(Qt::Vertical, this);
    formView_ = new platform::HtmlFormView(vertical);
    formView_->setResourceHook([this](const QString& url) { return FetchResource(url); });

    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    auto* gridHolder = new QWidget(horizontal);
    auto* gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new TZylGrid(gridHolder);
    grid_->setObjectName(QStringLiteral("GridKorpus"));
    source_ = new TZylDataSource(this);
    results_ = new platform::DataSet(this);
    results_->setObjectName(QStringLiteral("DataSetKorpus"));
    // No row of results_ exists on the server, so there is nothing to lock and a post must not
    // commit. The posts CopyAsCitations makes therefore leave its transaction open until it
    // commits itself.
    results_->setLockingMode(platform::LockingMode::None);
    results_->setCommitOnPost(false);
    results_->setApplyRecordHandler([](platform::DataSet*, char, bool& applied) { applied = true; });
    source_->setDataSet(results_);
    grid_->setDataSource(source_);
    grid_->setMultiSelect(true);
    grid_->setCompareHook([this](const QList<QVariant>& a, const QList<QVariant>& b, int column) {
        return CompareLines(a, b, column);
    });
    // A group of 12 rows with the hit "hus" reads "Tilslag : hus [12]".
    grid_->setGroupTextHook([](const QString& caption, const QString& value, int count) {
        return caption + QStringLiteral(" : ") + value + QStringLiteral(" [%1]").arg(count);
    });
    grid_->groupPanel()->setEmptyText(QStringLiteral("Dra kolonner hit for å gruppere resultatet"), Qt::black);
    gridLayout->addWidget(grid_->groupPanel());
    gridLayout->addWidget(grid_);

    auto* panel = new QWidget(horizontal);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* levelBar = new QToolBar(panel);
    levelBar->addWidget(new QLabel(QStringLiteral("Nivå:"), levelBar));
    level_ = new QSpinBox(levelBar);
    level_->setRange(0, 5);
    levelBar->addWidget(level_);
    panelLayout->addWidget(levelBar);
    auto* views = new QSplitter(Qt::Vertical, panel);
    lineText_ = new QTextBrowser(views);
    lineText_->setObjectName(QStringLiteral("HTMLLinjetekst"));
    lineInfo_ = new QTextBrowser(views);
    lineInfo_->setObjectName(QStringLiteral("HTMLLinjeinfo"));
    panelLayout->addWidget(views);
    panel->resize(266, panel->height());
    horizontal->setStretchFactor(0, 1);
    vertical->setSizes({108, 400});
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical, 1);
    layout->addWidget(new QStatusBar(this));

    detailQuery_ = new platform::Query(this);

    // The application's copy reaches the grid as "copy as citations", and its copy and
    // select all reach the detail views as copy of the selection and select all.
    gridHandler_ = new TZylActionHandler(this);
    gridHandler_->SetComponent(grid_);
    // Only the copy action aimed at the grid is claimed; for other actions or targets handles
    // becomes false.
    gridHandler_->OnHandlesAction = [this](QAction* action, QObject* target, bool& handles) {
        handles = target == grid_ && qobject_cast<TZylActionCopy*>(action);
    };
    gridHandler_->OnUpdate = [this](QAction* action, QObject*) { action->setEnabled(CanCopyAsCitations()); };
    gridHandler_->OnExecute = [this](QAction*, QObject*) {
        try {
            CopyAsCitations();
        } catch (const std::exception& e) {
            Report(e);
        }
    };
    for (QTextBrowser* view : {lineText_, lineInfo_})
        ZylServeCopyAndSelectAll(this, view);

    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(grid_);
        // Wraps each menu command in the same catch, so a failed copy or export ends in the error
        // box. The command is moved into the action, which lives as long as the menu.
        const auto item = [this, &menu](const QString& caption, std::function<void()> run) {
            menu.addAction(caption, this, [run = std::move(run)] {
                try {
                    run();
                } catch (const std::exception& e) {
                    Report(e);
                }
            });
        };
        item(QStringLiteral("Kopier utvalgte som tekst"),
             [this] { QApplication::clipboard()->setText(L1ExpressGrid_SelectedRowsAsText(grid_)); });
        item(QStringLiteral("Kopier alle som tekst"), [this] {
            // Every row through the selection, which the user gets back afterwards.
            QList<int> kept;
            for (int i = 0; i < grid_->selectedRowCount(); ++i)
                kept.append(grid_->selectedRow(i));
            grid_->selectAll();
            const QString all = L1ExpressGrid_SelectedRowsAsText(grid_);
            grid_->clearSelection();
            for (int row : kept)
                grid_->selectionModel()->select(grid_->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QApplication::clipboard()->setText(all);
        });
        menu.addSeparator();
        item(QStringLiteral("Eksporter data..."), [this] { ExportGrid(grid_); });
        platform::popupMenu(&menu, grid_->viewport()->mapToGlobal(at));
    });

    connect(corpusBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means the box has no current corpus, so there is no form to load.
        if (index < 0)
            return;
        try {
            LoadSearchForm();
        } catch (const std::exception& e) {
            Report(e);
        }
    });
    connect(formView_, &platform::HtmlFormView::linkClicked, this, [](const QUrl& url) { ShellOpen(url); });
    // The form is not sent by the view: its action, method and fields come here and Submit does
    // the posting.
    connect(formView_, &platform::HtmlFormView::formSubmit, this,
            [this](const QString& action, const QString&, const QString&, const QString& method,
                   const QStringList& results) {
                try {
                    Submit(action, method, results);
                } catch (const std::exception& e) {
                    Report(e);
                }
            });
    connect(level_, &QSpinBox::valueChanged, this, [this] {
        try {
            ShowLineDetails();
        } catch (const std::exception& e) {
            Report(e);
        }
    });
    connect(results_, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        // filling_ is set while CopyAsCitations walks the selected rows; without the test each
        // step of that walk would run both detail queries.
        if (!filling_ && change == platform::DataSetChange::Scrolled) {
            try {
                ShowLineDetails();
            } catch (const std::exception& e) {
                Report(e);
            }
        }
    });
}

TZYLFormCorpus::~TZYLFormCorpus() { ReleaseActionHandlers(this); }

void TZYLFormCorpus::Report(const std::exception& e)
{
    // EAbort is a silent cancel, so it shows nothing.
    if (dynamic_cast<const platform::EAbort*>(&e))
        return;
    // The platform's exceptions carry their message as a QString; others have only what(), read as
    // UTF-8.
    const auto* own = dynamic_cast<const platform::Exception*>(&e);
    ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
}

// Has to run before SetMetaData: LoadCorpora opens its dataset through services_ without testing
// it.
void TZYLFormCorpus::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    services_ = services;
    services_->AssignConnectionToAll(this);
    LimitLockWaits(services_.get());
}

void TZYLFormCorpus::SetMetaData(const zyl::Ref<IZYLMetaData>& metaData)
{
    metaData_ = metaData;
    LoadCorpora();
}

// The box's index is also the index into corpora_, so both are filled in the same order. The range
// test gives null while the box is empty or the two differ in length. corpora_ owns the object, so
// the pointer ends with the next LoadCorpora.
TZylCorpusObject* TZYLFormCorpus::CurrentCorpus() const
{
    const int index = corpusBox_->currentIndex();
    return index < 0 || index >= int(corpora_.size()) ? nullptr : corpora_.at(size_t(index)).get();
}

// Reads the corpora and shows the first one's form. The rows are collected in a local list, and
// box and corpora_ are filled only when all have been read, so an error halfway, such as in a
// table lookup, leaves both empty rather than out of step.
void TZYLFormCorpus::LoadCorpora()
{
    if (!metaData_)
        return;
    {
        // Without the blocker, emptying the box would emit an index change in the middle of the
        // reload.
        const QSignalBlocker quiet(corpusBox_);
        corpusBox_->clear();
    }
    corpora_.clear();
    std::unique_ptr<platform::DataSet> rows = services_->OpenDataSet(QStringLiteral(
        "select name, search_form_url, database_schema, excerpt_table from zyl_leks_korpus.corpora order by name"));
    std::vector<std::unique_ptr<TZylCorpusObject>> loaded;
    for (rows->first(); !rows->eof(); rows->next()) {
        auto corpus = std::make_unique<TZylCorpusObject>();
        corpus->Name = rows->fieldByName(QStringLiteral("NAME"))->asString();
        corpus->SearchFormUrl = rows->fieldByName(QStringLiteral("SEARCH_FORM_URL"))->asString();
        corpus->DatabaseSchema = rows->fieldByName(QStringLiteral("DATABASE_SCHEMA"))->asString();
        // The metadata's id of the excerpt table is kept, as each result row carries it and the
        // clipboard objects are made from it.
        corpus->ExcerptTableId =
            metaData_->TableByName(rows->fieldByName(QStringLiteral("EXCERPT_TABLE"))->asString(),
                                   corpus->DatabaseSchema)
                ->TableID();
        loaded.push_back(std::move(corpus));
    }
    {
        // Adding the first item to an empty box makes it current; blocked, that does not load a
        // form before corpora_ is in place.
        const QSignalBlocker quiet(corpusBox_);
        for (const auto& corpus : loaded)
            corpusBox_->addItem(corpus->Name);
        corpora_ = std::move(loaded);
    }
    if (!corpora_.empty()) {
        corpusBox_->setCurrentIndex(0);
        // Called directly because the index is already 0 after the first addItem, so
        // setCurrentIndex(0) changes nothing and emits no signal.
        LoadSearchForm();
    }
}

void TZYLFormCorpus::LoadSearchForm()
{
    TZylCorpusObject* corpus = CurrentCorpus();
    if (!corpus)
        return;
    // The panes are emptied before the request, so if it fails the former corpus's form is not
    // left standing.
    formView_->clear();
    lineText_->clear();
    lineInfo_->clear();
    formView_->setHtml(http_.get(QUrl(corpus->SearchFormUrl)));
}

QByteArray TZYLFormCorpus::FetchResource(const QString& url)
{
    // A picture that fails stays empty; the failure is shown.
    try {
        return http_.get(QUrl(url));
    } catch (const std::exception& e) {
        Report(e);
        return {};
    }
}

int TZYLFormCorpus::CompareLines(const QList<QVariant>& a, const QList<QVariant>& b, int column)
{
    // Called for every pair a sort compares: the columns were found when they were made.
    const int c = column == leftColumn_ && smartSort_->isChecked() ? smartColumn_ : column;
    return TZylCorpusCollation::Compare(SortKey(a.at(c)), SortKey(b.at(c)));
}

const QCollatorSortKey& TZYLFormCorpus::SortKey(const QVariant& value)
{
    // A sort asks twice per comparison. Nearly every value is a text the grid shares with
    // the dataset: found by its characters' address, without hashing or copying the text;
    // the entry holds the text, so no other text can take that address while it is kept.
    if (value.typeId() != QMetaType::QString)
        return SortKey(value.toString());
    const QString& text = *static_cast<const QString*>(value.constData());
    const auto shared = keysOfShared_.find(text.constData());
    // The address alone does not settle it: the length has to match as well. Otherwise the key is
    // found by content below and the entry for this address is replaced.
    if (shared != keysOfShared_.end() && shared->second.text.size() == text.size())
        return *shared->second.key;
    const QCollatorSortKey& key = SortKey(text);
    // The entry stores a pointer to the key inside sortKeys_, which therefore must keep its
    // elements in place when others are added. Equal texts at different addresses share one key
    // this way.
    keysOfShared_.insert_or_assign(text.constData(), SharedTextKey{text, &key});
    return key;
}

// The second level of the cache, by content: the collation key of a text is made the first time it
// is met and reused until ClearResults.
const QCollatorSortKey& TZYLFormCorpus::SortKey(const QString& text)
{
    auto found = sortKeys_.find(text);
    if (found == sortKeys_.end())
        found = sortKeys_.emplace(text, collation_.Key(text)).first;
    return found->second;
}

void TZYLFormCorpus::ClearResults()
{
    // The rows go first and the grid rebuilds once, empty: ungrouping a grid that still
    // held them would read and sort them all again.
    results_->close();
    grid_->beginUpdate();
    L1ExpressGrid_UngroupAll(grid_);
    L1ExpressGrid_SetGroupMode(grid_, false);
    grid_->destroyColumns();
    grid_->endUpdate();
    // No column has index -1, so CompareLines cannot take a column for the left context until
    // FillResults has set both again.
    leftColumn_ = smartColumn_ = -1;
    concordance_.Clear();
    // These entries point into sortKeys_, so the two maps are always emptied together.
    keysOfShared_.clear();
    sortKeys_.clear();
}

void TZYLFormCorpus::Submit(const QString& action, const QString& method, const QStringList& results)
{
    // Held in a local so that it lasts through the request and the filling of the grid, and ends
    // also when either raises.
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    // Emptied before the method is checked and the request sent, so a refused or failed search
    // does not leave the former hits looking like its answer.
    ClearResults();
    if (method != QLatin1String("POST"))
        throw platform::Exception(QStringLiteral("Støtter førebels ikkje GET-metoden"));
    ShowReply(http_.post(QUrl(action), EncodeCorpusFormBody(results)));
}

// Replaces the shown result with the lines of a reply. Submit has already cleared, but clearing
// here too lets the method be called with a reply from elsewhere. A parse error needs no further
// cleaning, as Load then holds nothing and the grid is already empty.
void TZYLFormCorpus::ShowReply(const QByteArray& reply)
{
    ClearResults();
    concordance_.Load(reply);
    try {
        FillResults();
    } catch (...) {
        // Half a reply in the grid would pass for the whole of it.
        ClearResults();
        throw;
    }
}

// Opens the empty dataset, makes the grid's columns, then adds a row per concordance line. It
// expects ClearResults and Load to have run, and may raise with columns already made; ShowReply
// clears up after that.
void TZYLFormCorpus::FillResults()
{
    TZylCorpusObject* corpus = CurrentCorpus();
    // Without a corpus the table id is "0".
    const QString tableId = QString::number(corpus ? corpus->ExcerptTableId : 0);
    // The query returns no rows; it is opened only for its field names and types.
    results_->setSql(QString::fromUtf8(kResultsShape));
    results_->open();
    for (const ResultField& f : kFields)
        results_->fieldByName(text(f.name))->setDisplayLabel(text(f.label));

    grid_->beginUpdate();
    grid_->destroyColumns();
    for (const ResultField& f : kFields) {
        TZylGridColumn* column = grid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(text(f.name));
        column->setCaption(text(f.label));
        column->setVisible(f.visible);
        if (QByteArray(f.name) == "LEFTCONTEXT") {
            column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The column just created is the last one, so its index is the count less one.
            // CompareLines needs this index and smartColumn_ to swap one for the other.
            leftColumn_ = grid_->columnCount() - 1;
        } else if (QByteArray(f.name) == "SEARCHED") {
            column->setAlignment(Qt::AlignCenter);
        } else if (QByteArray(f.name) == "LEFTCONTEXT_SMARTSORT") {
            smartColumn_ = grid_->columnCount() - 1;
        }
    }
    grid_->endUpdate();

    // Built apart and added at once, so a line that fails to convert adds none of them;
    // group mode goes on first, so the grid reads the rows once.
    // The smart keys share buffers, as the lines' texts do.
    QList<platform::RowValues> rows;
    rows.reserve(concordance_.LineCount());
    platform::TextBuffers smartKeys;
    for (int i = 0; i < concordance_.LineCount(); ++i) {
        const TZylLeksConcordanceLine& line = concordance_.Line(i);
        // Kept in a local because it is used twice, as the shown text and as the source of the
        // smart key; each call to LeftContext reads the node anew.
        const QString leftContext = line.LeftContext();
        platform::RowValues& row = rows.emplace_back();
        row.reserve(std::size(kFields));
        // The values follow the order of kFields. A line with text id 42, "den gamle" on the left
        // and "hus" as its hit gives 42, its reference, "den gamle", "hus", the right context,
        // "gamle den ", the table id and "0". That last "0" in REF_OBJEKT marks a line not yet
        // saved as an excerpt. TextId may raise, which drops the whole list before anything is
        // appended.
        row << line.TextId() << line.Ref() << leftContext << line.Searched() << line.RightContext()
            << smartKeys.text(SmartSortKey(leftContext)) << tableId << QStringLiteral("0");
    }
    // A search without hits keeps its columns but gets no group mode, details or fitted widths.
    if (rows.isEmpty())
        return;
    L1ExpressGrid_SetGroupMode(grid_, true);
    results_->appendRows(std::move(rows));
    // Called directly so that the first line's details show without the user having to move or
    // change the level.
    ShowLineDetails();
    L1ExpressGrid_ApplyBestFitAll(grid_);
}

// Gives the current corpus's schema, quoted for use in a statement's text, where a bound variable
// cannot stand. Raises when no corpus is chosen or detailQuery_ has no session yet.
QString TZYLFormCorpus::QuotedSchema() const
{
    TZylCorpusObject* corpus = CurrentCorpus();
    platform::Session* session = detailQuery_->session();
    if (!corpus || !session)
        throw platform::Exception(QStringLiteral("Ingen korpus er valt"));
    // The schema is a name, never SQL text.
    return session->quoteIdentifier(corpus->DatabaseSchema.toLower());
}

// Fills the two detail panes for the dataset's current row: the text around the hit, fetched by
// text id and level, and the bibliographic entry, fetched by reference. Does nothing without an
// open, filled dataset and a chosen corpus, so the level box can be changed before any search.
void TZYLFormCorpus::ShowLineDetails()
{
    if (!results_->isActive() || results_->isEmpty() || !CurrentCorpus())
        return;
    // Plain selects with bound values: the line changes at every move through the grid.
    detailQuery_->deleteVariables();
    detailQuery_->setSql(QStringLiteral("select %1.corpus_getcontextfromtextid(:textid, :levels)").arg(QuotedSchema()));
    detailQuery_->declareVariable(QStringLiteral("textid"), platform::otInteger);
    detailQuery_->declareVariable(QStringLiteral("levels"), platform::otInteger);
    detailQuery_->setVariable(QStringLiteral("textid"), results_->fieldByName(QStringLiteral("TEXTID"))->value());
    detailQuery_->setVariable(QStringLiteral("levels"), level_->value());
    detailQuery_->execute();
    lineText_->setHtml(detailQuery_->fieldAsString(0));

    // The same query object serves both statements, so the first one's variables are removed
    // before the next are declared.
    detailQuery_->deleteVariables();
    detailQuery_->setSql(QStringLiteral("select bibliografi.litt_html_from_ref(:refid)"));
    detailQuery_->declareVariable(QStringLiteral("refid"), platform::otString);
    detailQuery_->setVariable(QStringLiteral("refid"), results_->fieldByName(QStringLiteral("REFID"))->value());
    detailQuery_->execute();
    lineInfo_->setHtml(detailQuery_->fieldAsString(0));
}

// Saves the dataset's current row as an excerpt and returns the id the database function gives, or
// 0 when no result is open. The caller has to place the dataset on the wanted row first and to
// commit afterwards, as nothing is committed here.
int TZYLFormCorpus::SaveExcerpt()
{
    if (!results_->isActive())
        return 0;
    detailQuery_->deleteVariables();
    detailQuery_->setSql(
        QStringLiteral("select %1.corpus_saveexcerpt(:textid, :corpus, :refabbr, :searchstring, :hit)").arg(QuotedSchema()));
    detailQuery_->declareVariable(QStringLiteral("textid"), platform::otInteger);
    detailQuery_->declareVariable(QStringLiteral("corpus"), platform::otString);
    detailQuery_->declareVariable(QStringLiteral("refabbr"), platform::otString);
    detailQuery_->declareVariable(QStringLiteral("searchstring"), platform::otString);
    detailQuery_->declareVariable(QStringLiteral("hit"), platform::otString);
    detailQuery_->setVariable(QStringLiteral("textid"), results_->fieldByName(QStringLiteral("TEXTID"))->value());
    // The search system and search string come from the reply's header, not from the row, so
    // concordance_ has to stay loaded as long as its lines can be copied.
    detailQuery_->setVariable(QStringLiteral("corpus"), concordance_.Header().SearchSystem());
    detailQuery_->setVariable(QStringLiteral("refabbr"), results_->fieldByName(QStringLiteral("REFID"))->value());
    detailQuery_->setVariable(QStringLiteral("searchstring"), concordance_.Header().SearchStr());
    detailQuery_->setVariable(QStringLiteral("hit"), results_->fieldByName(QStringLiteral("SEARCHED"))->value());
    detailQuery_->execute();
    return int(detailQuery_->fieldAsInteger(0));
}

bool TZYLFormCorpus::CanCopyAsCitations() const
{
    // The focus test keeps the grid from offering its copy while the user is in another pane.
    return grid_->hasFocus() && grid_->selectedRowCount() > 0 && results_->isActive();
}

// Puts the selected lines on the clipboard as table objects and as text. Lines with REF_OBJEKT "0"
// are saved first and get their new id; with the values "0", "17" and "0", the first and third are
// saved and the second reuses 17, so copying a line again makes no second excerpt. All saves of
// one copy share a transaction, and on failure the ids are taken back.
void TZYLFormCorpus::CopyAsCitations()
{
    TZylTableObjectsClipboardObject objects;
    QList<platform::DataSet::Bookmark> savedNow;   // rows given an id by this copy
    const platform::DataSet::Bookmark current = results_->bookmark();
    try {
        // Keeps the scroll handler from querying details for each row visited.
        filling_ = true;
        L1ExpressGrid_ForEachSelectedRecord(grid_, [&] {
            platform::Field* ref = results_->fieldByName(QStringLiteral("REF_OBJEKT"));
            if (ref->asString() == QLatin1String("0")) {
                const int id = SaveExcerpt();
                results_->edit();
                // Written back into the row so that a later copy finds the id and skips the save.
                ref->setValue(QString::number(id));
                results_->post();
                // Remembered because these rows have to be set back to "0" if a later row or the
                // commit fails.
                savedNow.append(results_->bookmark());
            }
            // The pair of table id and object id identifies the excerpt; REF_OBJEKT is read after
            // the save, so it holds the new id.
            objects.AddObject(results_->fieldByName(QStringLiteral("REF_TABELL_ID"))->asString().toInt(), ref->asString());
        });
        // The user's row is restored while filling_ is still set, so the return to it does not
        // query the details it already shows.
        results_->gotoBookmark(current);
        filling_ = false;
        // Inside the try, so a commit that fails also resets the rows. The clipboard is touched
        // only after it, so ids on it belong to committed excerpts.
        services_->Commit();
    } catch (...) {
        filling_ = false;
        // The excerpts of this copy were never committed: their lines are unsaved again,
        // so a later copy saves them instead of handing out ids of nothing.
        services_->Rollback();
        source_->disableControls();
        for (platform::DataSet::Bookmark b : savedNow) {
            results_->gotoBookmark(b);
            results_->edit();
            results_->fieldByName(QStringLiteral("REF_OBJEKT"))->setValue(QStringLiteral("0"));
            results_->post();
        }
        // The user's row is sought again only if its bookmark still holds.
        if (results_->bookmarkValid(current))
            results_->gotoBookmark(current);
        source_->enableControls();
        throw;
    }
    auto* data = new QMimeData;
    objects.SaveToMimeData(*data);
    data->setText(L1ExpressGrid_SelectedRowsAsText(grid_));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Opens the window on a connection cloned from the opener's, so the commits and rollbacks of
// CopyAsCitations stay apart from the opener's own work. The window deletes itself when closed, so
// the returned pointer must not be used after that.
TZYLFormCorpus* OpenCorpusWindow(const zyl::Ref<IZylDBServices>& openerServices,
                                 const zyl::Ref<IZYLMetaData>& metaData)
{
    auto* window = new TZYLFormCorpus;
    try {
        window->SetDBServices(openerServices->CloneConnection());
        // Shown before the corpora are loaded, so the window is already up while the database and
        // the form's server are asked.
        ZylShowMdiChild(window);
        window->SetMetaData(metaData);
    } catch (...) {
        // Closing is enough to free the half-made window, as the constructor sets
        // WA_DeleteOnClose; the caller gets the error and no window.
        window->close();
        throw;
    }
    return window;
}
