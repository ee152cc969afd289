/*
 * Shows an article's rows of one connection table in a grid, with the connected object in a viewer
 * below. ShowNodeObject rebuilds the grid for the table of the tree row: the data set reads the
 * connection rows, and computed columns get their text from DisplayValues, which asks the display
 * query and caches the answers by row id. Moving in the grid, or by Next and Previous, leads to
 * ShowCurrentRowObject. Slow fetches bring up a progress dialog that can pause them. Services must
 * be set before a row is shown, because both queries need a session.
 */
#include "viewers/metadictionary/Fra_MetaArticleConnectFrame.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"

#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int kRowsPerRead = 40;

// The steady clock does not jump when the system time is changed, and only differences between its
// readings are used.
qint64 monotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Null both when there is no object and when it is a row of another kind, so callers need only one
// test.
TLeksMetaArticleConnection* connectionOf(TZylBasicTreeNodeObject* object)
{
    auto* node = qobject_cast<TZylTreeNodeArticleConnectObject*>(object);
    return node ? node->Connection() : nullptr;
}

} // namespace

TFrameMetaArticleConnect::TFrameMetaArticleConnect(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      displayQuery_(new platform::Query(this)),
      grid_(new TZylGrid(this)),
      multiViewer_(new TZylMultiObjectViewer(this)),
      activityTimer_(new QTimer(this)),
      progress_(new TZylProgressDialog(this)),
      clock_(monotonicMilliseconds)
{
    setObjectName(QStringLiteral("FrameMetaArticleConnect"));
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    // Posting a row must not end the transaction, which the viewer commits or rolls back as a
    // whole.
    dataSet_->setCommitOnPost(false);
    // Each row read asks its display query at once: a block is about a screenful, so
    // an article with thousands of connections asks only for what is shown.
    dataSet_->setReadBuffer(kRowsPerRead);
    source_->setDataSet(dataSet_);
    displayQuery_->setObjectName(QStringLiteral("OracleQuery"));
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setDataSource(source_);
    grid_->setAllowDelete(true);
    grid_->groupPanel()->setEmptyText(QStringLiteral("Dra ei eller fleire kolonneoverskritfter hit for å gruppere"),
                                      QColor(192, 192, 192));
    grid_->groupPanel()->setBackgroundColour(QColor(128, 128, 128));
    multiViewer_->setObjectName(QStringLiteral("MultiViewer"));
    const zyl::Ref<IZylApplication> application = GetZylApplication();
    multiViewer_->SetMetaController(application->GetMetaController());
    multiViewer_->SetMetaData(application->GetMetaData());
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grid_);
    splitter->addWidget(multiViewer_);
    // Extra height goes to the object viewer, not to the grid.
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    progress_->SetCaption(QStringLiteral("Henter data"));
    progress_->SetMessage(QStringLiteral("Henter alle rader"));
    progress_->SetWidth(400);
    progress_->SetMin(0);
    progress_->SetMax(100);
    progress_->SetSmooth(true);
    progress_->SetStep(10);
    progress_->SetCancelCaption(QStringLiteral("&Avbryt"));
    // Cancelling only clears the flag; the fetch stops when AfterFetchRecord next reads it and
    // answers Pause. The rows already read stay.
    progress_->OnCancel = [this](TZylProgressDialog*) { fetching_ = false; };
    dataSet_->events().afterFetchRecord = [this](platform::DataSet*) { return AfterFetchRecord(); };
    activityTimer_->setObjectName(QStringLiteral("ActivityCheckTimer"));
    activityTimer_->setInterval(5000);
    connect(activityTimer_, &QTimer::timeout, this, [this] { ActivityTick(); });
    activityTimer_->start();
    lastActivity_ = clock_();

    connect(source_, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
        if (change == platform::DataSetChange::Scrolled)
            ShowCurrentRowObject();
        // A row deleted in the grid: the tree's count follows.
        if (change == platform::DataSetChange::Deleted && CurrentObject())
            CurrentObject()->UpdateNode();
    });
}

// The multi viewer is a child widget and is destroyed only after this class's own part is gone, so
// it must let go of the frame as its browser here.
TFrameMetaArticleConnect::~TFrameMetaArticleConnect()
{
    multiViewer_->SetBrowser({});
}

bool TFrameMetaArticleConnect::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

// The browser is set last, when the base class has already been handed the services that
// GetDBServices asks it for.
void TFrameMetaArticleConnect::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (!services)
        return;
    services->AssignConnectionTo(dataSet_);
    services->AssignConnectionTo(displayQuery_);
    multiViewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
}

zyl::Ref<IZylDBServices> TFrameMetaArticleConnect::GetDBServices()
{
    return TZylBasicTreeNodeObjectViewerFrame::GetDBServices();
}

// The order matters. Everything of the previous table is closed and emptied first, as its columns
// and cached texts do not fit the new one. The display query then gets its text and variables and
// is described to name the columns, and the data set opens last, when the columns and the query
// behind them are ready for the first row.
void TFrameMetaArticleConnect::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* node = qobject_cast<TZylTreeNodeArticleConnectObject*>(obj);
    ZYL_ASSERT(node);
    TLeksMetaArticleConnection* connection = node->Connection();
    try {
        dataSet_->close();
        displayQuery_->close();
        grid_->destroyColumns();
        rowCache_.clear();
        dataSet_->deleteVariables();
        dataSet_->setSql(connection->SelectStatement());
        dataSet_->declareVariable(QStringLiteral("artikkel"), platform::otInteger);
        dataSet_->setVariable(QStringLiteral("artikkel"), node->ArticleId());
        displayQuery_->deleteVariables();
        displayQuery_->setSql(connection->DisplayQuery());
        L1DebugWindow().Print(connection->DisplayQuery());
        // One variable per key field, under the field's own name, so DisplayValues can fill it
        // from the row's field of that name. Types that are not integers are bound as strings.
        for (const zylleksmetaordbok::KeyField& key : connection->KeyFields())
            displayQuery_->declareVariable(key.name, zylleksmetaordbok::KeyBindType(key.dataType) == 'i'
                                                         ? platform::otInteger
                                                         : platform::otString);
        ReadDisplayColumns();
        for (const QString& name : displayColumns_) {
            const int index = int(displayColumns_.indexOf(name));
            TZylGridColumn* column = grid_->createColumn(TZylGridColumnClass::Mask);
            column->setCaption(name);
            column->setReadOnly(true);
            // The column remembers its position, not a value, and looks up the texts whenever the
            // grid asks. A row without display values gives an empty cell.
            column->setComputedValue([this, index](const platform::DataSet& row) {
                const QStringList& values = DisplayValues(row);
                return index < values.size() ? QVariant(values.at(index)) : QVariant();
            });
        }
        grid_->setKeyField(QStringLiteral("ROWNUM"));
        dataSet_->open();
        L1ExpressGrid_SetGroupMode(grid_, grouping_);
        ShowCurrentRowObject();
    } catch (...) {
        // A grid that cannot be built is mostly a role the session lacks.
        if (const zyl::Ref<IZylDBServices> services = GetDBServices())
            L1DebugWindow().Print(QStringLiteral("Enabled Roles: ") + services->GetEnabledRoles());
        // The roles are only logged; the caller still gets the error.
        throw;
    }
}

void TFrameMetaArticleConnect::ReadDisplayColumns()
{
    // The query's columns without running it.
    displayColumns_.clear();
    displayQuery_->describe();
    for (int i = 0; i < displayQuery_->fieldCount(); ++i)
        displayColumns_ << displayQuery_->fieldName(i).toUpper();
    displayQuery_->close();
}

// The first request for a row runs the display query, and the other columns of that row are then
// served from the cache. The reference may point into the cache, so use it before the cache
// changes again.
const QStringList& TFrameMetaArticleConnect::DisplayValues(const platform::DataSet& row)
{
    const QString rowId = row.fieldByName(QStringLiteral("ROWID"))->asString();
    const auto cached = rowCache_.constFind(rowId);
    if (cached != rowCache_.constEnd())
        return *cached;
    TLeksMetaArticleConnection* connection = connectionOf(CurrentObject());
    if (!connection)
        return noDisplayValues_;
    for (const zylleksmetaordbok::KeyField& key : connection->KeyFields())
        displayQuery_->setVariable(key.name, row.fieldByName(key.name)->value());
    displayQuery_->execute();
    ++displayQueries_;
    // A row whose query gave nothing is kept out of the cache and asked again next time.
    if (displayQuery_->eof()) {
        displayQuery_->close();
        return noDisplayValues_;
    }
    // One text per display column however many rows come back: with 2 columns and 3 rows the
    // result has 2 texts, each built from 3 fields.
    QStringList values(displayColumns_.size());
    for (; !displayQuery_->eof(); displayQuery_->next())
        for (int i = 0; i < values.size() && i < displayQuery_->fieldCount(); ++i)
            zylleksmetaordbok::AddDisplayValue(values[i], displayQuery_->field(i));
    displayQuery_->close();
    // The final text is made only after all rows have been added to the value.
    for (QString& value : values)
        value = zylleksmetaordbok::DisplayFieldText(value);
    return *rowCache_.insert(rowId, values);
}

// The last activity is read again because another clock may count from another origin, and the old
// reading could not be compared with it.
void TFrameMetaArticleConnect::SetClock(Clock clock)
{
    clock_ = std::move(clock);
    lastActivity_ = clock_();
}

// The timer fires only while the event loop runs. A long fetch holds the loop up, so lastActivity_
// grows old; a tick means the loop is free again, and the dialog can go.
void TFrameMetaArticleConnect::ActivityTick()
{
    lastActivity_ = clock_();
    if (progress_->Visible())
        progress_->SetVisible(false);
}

// Called after each record read. The dialog appears once more than two timer intervals have passed
// without a tick: with 5000 ms and a last tick at 20000, a record at 30000 does not show it, one
// at 30001 does.
platform::FetchAction TFrameMetaArticleConnect::AfterFetchRecord()
{
    // The dialog's accesses below may see a press of "&Avbryt", which clears the flag.
    fetching_ = true;
    if (!progress_->Visible() && clock_() > lastActivity_ + 2 * activityTimer_->interval()) {
        auto* node = qobject_cast<TZylTreeNodeArticleConnectObject*>(CurrentObject());
        progress_->SetMin(0);
        // The count costs a query, so it runs only when the dialog is about to appear and not for
        // each record.
        progress_->SetMax(node ? node->Connection()->CountFor(node->ArticleId()) : 0);
        progress_->SetVisible(true);
    }
    if (progress_->Visible())
        progress_->SetPosition(dataSet_->recordCount());
    return fetching_ ? platform::FetchAction::Continue : platform::FetchAction::Pause;
}

void TFrameMetaArticleConnect::Clear()
{
    multiViewer_->ClearViewers();
    dataSet_->close();
    rowCache_.clear();
}

void TFrameMetaArticleConnect::CloseQuery(TCloseAction& action)
{
    multiViewer_->CloseQuery(action);
}

// The choice is kept, so that ShowNodeObject applies it to the next table as well.
void TFrameMetaArticleConnect::SetGrouping(bool on)
{
    grouping_ = on;
    grid_->setKeyField(QStringLiteral("ROWNUM"));
    L1ExpressGrid_SetGroupMode(grid_, on);
}

// The object viewer takes a single key value as the id, so it is hidden for tables with a
// composite key, and also when the data set is closed or empty.
void TFrameMetaArticleConnect::ShowCurrentRowObject()
{
    TLeksMetaArticleConnection* connection = connectionOf(CurrentObject());
    const bool one = connection && connection->KeyFields().size() == 1 && dataSet_->isActive() && !dataSet_->isEmpty();
    multiViewer_->setVisible(one);
    if (!one)
        return;
    const QString key = dataSet_->fieldByName(connection->KeyFields().first().name)->asString();
    multiViewer_->ShowObjectOfTableId(connection->TableId(), key, {});
}

// False means there was no further row in that direction, or no open data set; the object viewer
// is then not asked to show anything.
bool TFrameMetaArticleConnect::Step(bool forward)
{
    if (!dataSet_->isActive())
        return false;
    // Grouped, the rows go in the grid's order, group by group.
    if (grid_->loadAllRecords()) {
        if (!L1ExpressGrid_FocusNextDataRow(grid_, forward))
            return false;
    } else {
        forward ? dataSet_->next() : dataSet_->prior();
        if (forward ? dataSet_->eof() : dataSet_->bof())
            return false;
    }
    ShowCurrentRowObject();
    return true;
}

bool TFrameMetaArticleConnect::Next(bool) { return Step(true); }

bool TFrameMetaArticleConnect::Previous(bool) { return Step(false); }

// Does nothing: the rows to step through come from the connection table, not from a list handed
// in.
void TFrameMetaArticleConnect::BrowseObjects(const QStringList&) {}
