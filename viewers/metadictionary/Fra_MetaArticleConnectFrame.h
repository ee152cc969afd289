#pragma once
// The frame of one connection table of an article: a grid of the article's rows there,
// whose visible columns are the display query's, computed once per row and kept by
// ROWID, and below it the connected object of the current row in its collection's own
// viewer. The frame is that viewer's browser: "Forrige" and "Neste" step through the rows.

#include "viewers/common/Frm_TreeNodeObjects.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewer.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QTimer;
class TZylDataSource;
class TZylGrid;
class TZylMultiObjectViewer;
class TZylProgressDialog;
namespace platform {
class DataSet;
class Query;
enum class FetchAction;
} // namespace platform

class TFrameMetaArticleConnect : public TZylBasicTreeNodeObjectViewerFrame,
                                 public zyl::OwnedInterfacedObject,
                                 public IZYLObjectViewerBrowser {
    Q_OBJECT
public:
    explicit TFrameMetaArticleConnect(QObject* owner);
    ~TFrameMetaArticleConnect() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void SetDBServices(const zyl::Ref<IZylDBServices>& services) override;
    void ShowNodeObject(TZylBasicTreeNodeObject* obj) override;

    // Closes the rows and the connected object's viewer.
    void Clear();
    void CloseQuery(TCloseAction& action);
    // On: every row read and the group panel shown; off: no groups, rows read as needed.
    void SetGrouping(bool on);
    bool Grouping() const { return grouping_; }
    // The connected object of the current row; with a key of several fields, or no row,
    // the viewer is hidden.
    void ShowCurrentRowObject();

    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList& ids) override;
    zyl::Ref<IZylDBServices> GetDBServices() override;
    using TZylBasicTreeNodeObjectViewerFrame::GetDBServices;

    platform::DataSet* DataSet() const { return dataSet_; }
    TZylGrid* Grid() const { return grid_; }
    TZylMultiObjectViewer* MultiViewer() const { return multiViewer_; }
    // The display query's column names, upper-cased.
    QStringList DisplayColumns() const { return displayColumns_; }
    // How often the display query ran: once per row read.
    int DisplayQueries() const { return displayQueries_; }

    // A read that holds the main thread silences the activity timer; after two of its
    // intervals without a tick the rows' progress shows ("&Avbryt" pauses the read, the
    // grid's next read goes on). The silence is measured on a monotonic clock in
    // milliseconds, from the frame's making on; tests give their own.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock);
    TZylProgressDialog* ProgressDialog() const { return progress_; }
    QTimer* ActivityTimer() const { return activityTimer_; }

private:
    // The display values of the current row, asked once per ROWID that gave rows: for
    // each column the rows' values joined by "/", cut to the field's 20 characters.
    const QStringList& DisplayValues(const platform::DataSet& row);
    void ReadDisplayColumns();
    bool Step(bool forward);
    void ActivityTick();
    platform::FetchAction AfterFetchRecord();

    platform::DataSet* dataSet_;
    TZylDataSource* source_;
    platform::Query* displayQuery_;
    TZylGrid* grid_;
    TZylMultiObjectViewer* multiViewer_;
    QStringList displayColumns_;
    QHash<QString, QStringList> rowCache_;
    const QStringList noDisplayValues_;
    bool grouping_ = false;
    int displayQueries_ = 0;
    QTimer* activityTimer_;
    TZylProgressDialog* progress_;
    Clock clock_;
    qint64 lastActivity_ = 0;
    bool fetching_ = false;
};
