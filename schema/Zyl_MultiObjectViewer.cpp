/*
 * Keeps one wrapper per table id and shows an object through the wrapper of its table. The wrapper
 * stands between a viewer and the outer browser: the viewer gets the wrapper as its browser, so
 * stepping is passed outward, while a request for database services is answered with the session
 * chosen for that table. ShowObject looks the wrapper up, builds it with its panel when missing,
 * and then hands the object on. The meta controller must be set before ShowObject, the meta data
 * before ShowObjectOfTableId. An entry is empty once its control has died, so the loops test for
 * that.
 */
#include "schema/Zyl_MultiObjectViewer.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylSharedSessionDBServices.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Null object that fills the browser's place until a real one is set, so the wrapper's
// constructor, which asserts a browser, can run without one. Its empty services leave such a
// wrapper without a session.
class TZylMultiObjectViewerDummyBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
    bool Next(bool) override { return refuse(); }
    bool Previous(bool) override { return refuse(); }
    void BrowseObjects(const QStringList&) override { refuse(); }
    zyl::Ref<IZylDBServices> GetDBServices() override { return {}; }

private:
    static bool refuse() {
        ZylShowMessage(QStringLiteral("Ingen \"Browser\" definert"));
        return false;
    }
};

// One table's viewer with the browser it steps through and the session it reads on: a
// clone of the browser's, or under a shared session the browser's own session when the
// table's schema is the current one there. Viewers are components: the wrapper never
// frees one and stops answering for it once its control is gone.
class TZylMultiObjectViewerBrowserAndViewer final : public zyl::InterfacedObject,
                                                    public IZylMultiObjectViewerEntry,
                                                    public IZYLObjectViewerBrowser {
public:
    // The order matters: SetBrowser reads the table and the sharing flag, so both are initialised
    // first, and the viewer is given this wrapper last, when GetDBServices already answers with
    // the finished session.
    TZylMultiObjectViewerBrowserAndViewer(const zyl::Ref<IZYLObjectViewer>& viewer, TZylMetaData_Table* table,
                                          const zyl::Ref<IZYLObjectViewerBrowser>& browser, bool shareSession)
        : table_(table), shareSession_(shareSession) {
        ZYL_ASSERT(viewer);
        ZYL_ASSERT(browser);
        SetViewer(viewer);
        SetBrowser(browser);
        // Only the cloning mode needs this here. Under a shared session SetBrowser has entered the
        // schema itself for a clone, and the browser's own session must not be switched to another
        // schema.
        if (services_ && !shareSession_)
            enterTableSchema();
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
    }

    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylMultiObjectViewerEntry, IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

    void ClearObject(bool newObject) override {
        if (auto viewer = GetViewer())
            viewer->ClearObject(newObject);
    }
    void CloseQuery(TCloseAction& action) override {
        if (auto viewer = GetViewer())
            viewer->CloseQuery(action);
    }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser_; }
    // viewer_ is a plain pointer, so the weak pointer to the control decides whether it may still
    // be used.
    zyl::Ref<IZYLObjectViewer> GetViewer() override {
        return control_ ? zyl::Ref<IZYLObjectViewer>(viewer_) : zyl::Ref<IZYLObjectViewer>();
    }
    void SetViewer(const zyl::Ref<IZYLObjectViewer>& viewer) override {
        viewer_ = viewer.get();
        control_ = viewer ? viewer->GetControl() : nullptr;
    }
    // Chooses the session in this order: no services give none, a shared session in the table's
    // schema is wrapped around the browser's own services, and the rest get a clone. Clones alone
    // have their lock waits limited here.
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) override {
        const zyl::Ref<IZylDBServices> outer = browser ? browser->GetDBServices() : zyl::Ref<IZylDBServices>();
        // Under a shared session the viewer's session stays as long as the browser's
        // services do: a new clone would drop what the viewer has not saved.
        const bool keep = shareSession_ && outer && outer.get() == outer_.get();
        // The new browser is taken even when the session is kept, so stepping follows it while
        // unsaved work stays where it is.
        browser_ = browser;
        if (keep)
            return;
        // Remembered for the comparison above, which matters only under a shared session. Holding
        // the reference also keeps the address from being reused by other services.
        outer_ = shareSession_ ? outer : zyl::Ref<IZylDBServices>();
        if (!outer) {
            services_.reset();
        } else if (shareSession_ && inCurrentSchema(outer)) {
            services_ = zyl::Ref<IZylDBServices>(new TZylSharedSessionDBServices(outer));
        } else {
            services_ = outer->CloneConnection();
            LimitLockWaits(services_.get());
            if (shareSession_)
                enterTableSchema();
        }
    }

    bool Next(bool skipSameObject) override { return browser_ && browser_->Next(skipSameObject); }
    bool Previous(bool skipSameObject) override { return browser_ && browser_->Previous(skipSameObject); }
    void BrowseObjects(const QStringList& ids) override {
        if (browser_)
            browser_->BrowseObjects(ids);
    }
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }

    QWidget* control() const { return control_; }

private:
    // Whether the table's viewer runs its unqualified SQL where the services are.
    bool inCurrentSchema(const zyl::Ref<IZylDBServices>& services) const {
        // Services without the Oracle interface have no schema to compare and count as current, as
        // does a table without schema. Case is ignored, so "abc" and "ABC" are the same schema.
        const auto oracle = zyl::queryInterface<IZylOracleDBServices>(services);
        return table_->Schema().isEmpty() || !oracle
               || oracle->GetCurrentSchema().compare(table_->Schema(), Qt::CaseInsensitive) == 0;
    }
    void enterTableSchema() {
        // A table without schema keeps the clone's own schema rather than failing.
        if (!table_->Schema().isEmpty())
            if (auto oracle = zyl::queryInterface<IZylOracleDBServices>(services_))
                oracle->SetCurrentSchema(table_->Schema());
        EnableRolesForMetaTable(services_.get(), table_);
    }

    TZylMetaData_Table* table_;
    const bool shareSession_;
    zyl::Ref<IZylDBServices> outer_;
    IZYLObjectViewer* viewer_ = nullptr;
    QPointer<QWidget> control_;
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    zyl::Ref<IZylDBServices> services_;
};

// Null when the wrapper's control is gone as well as for an entry of another class; the destructor
// may delete that null.
QObject* controlOf(const zyl::Ref<IZylMultiObjectViewerEntry>& entry) {
    auto* wrapper = dynamic_cast<TZylMultiObjectViewerBrowserAndViewer*>(entry.get());
    return wrapper ? wrapper->control() : nullptr;
}

} // namespace

zyl::Ref<IZYLObjectViewerBrowser> ZylMultiObjectViewerDummyBrowser() {
    static const zyl::Ref<IZYLObjectViewerBrowser> browser(new TZylMultiObjectViewerDummyBrowser);
    return browser;
}

TZylMultiObjectViewer::TZylMultiObjectViewer(QWidget* parent)
    : TZylStackedPanelControl(parent), browser_(ZylMultiObjectViewerDummyBrowser()) {
    setFocusPolicy(Qt::NoFocus);
}

TZylMultiObjectViewer::~TZylMultiObjectViewer() {
    L1DebugWindow().Print(QStringLiteral("TZylMultiObjectViewer.Destroy"));
    const TL1TraceBlock trace(QStringLiteral("DestroyViewers"));
    // Set before the first delete: a deleted control signals controlDestroyed, which would
    // otherwise reset entries while this loop walks over them.
    destroying_ = true;
    for (zyl::Ref<IZylMultiObjectViewerEntry>& entry : entries_) {
        // The control goes while the wrapper still holds the session, so a viewer that needs its
        // database services on the way out can still find them; the entry is released afterwards.
        if (entry)
            delete controlOf(entry);
        entry.reset();
    }
    entries_.clear();
}

void TZylMultiObjectViewer::SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) {
    browser_ = browser;
    for (const zyl::Ref<IZylMultiObjectViewerEntry>& entry : entries_)
        if (entry)
            entry->SetBrowser(browser);
}

zyl::Ref<IZYLObjectViewer> TZylMultiObjectViewer::ViewerOfTableId(int tableId) const {
    const zyl::Ref<IZylMultiObjectViewerEntry> entry = entries_.value(tableId);
    return entry ? entry->GetViewer() : zyl::Ref<IZYLObjectViewer>();
}

void TZylMultiObjectViewer::ShowObject(TZylMetaData_Table* table, const QString& objectId,
                                       const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    ZYL_ASSERT(metaController_);
    // Runs before the viewer is looked up, so the other viewers are cleared even when no viewer
    // can be made for this table.
    ClearViewers();
    const int tableId = table->TableID();
    zyl::Ref<IZYLObjectViewer> viewer = ViewerOfTableId(tableId);
    if (!viewer) {
        viewer = metaController_->GetGUIController()->CreateViewer(table, ovsFirst);
        if (!viewer) {
            ZylShowMessage(QStringLiteral("Unknown viewer"));
            return;
        }
        auto* panel = new TZylStackedPanel(this);
        QWidget* control = viewer->GetControl();
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the panel the control's parent; finding the panel again at the end
        // relies on that.
        layout->addWidget(control);
        connect(control, &QObject::destroyed, this, &TZylMultiObjectViewer::controlDestroyed);
        try {
            entries_[tableId] = zyl::Ref<IZylMultiObjectViewerEntry>(
                new TZylMultiObjectViewerBrowserAndViewer(viewer, table, browser_, shareBrowserSession_));
        } catch (...) {
            // No orphan viewer or panel stays behind a wrapper that could not be made.
            disconnect(control, nullptr, this, nullptr);
            // Released before the control is deleted, because the viewer goes with its control and
            // a later release would touch a dead object.
            viewer.reset();
            delete control;
            delete panel;
            throw;
        }
    }
    viewer->ShowObject(objectId, argument);
    if (auto* panel = qobject_cast<TZylStackedPanel*>(viewer->GetControl()->parentWidget()))
        SetActivePanel(panel);
}

void TZylMultiObjectViewer::ShowObjectOfTableId(int tableId, const QString& objectId,
                                                const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    ZYL_ASSERT(metaData_);
    // An unknown id never gets as far as ClearViewers, so what is shown stays.
    if (TZylMetaData_Table* table = metaData_->FindTableByID(tableId))
        ShowObject(table, objectId, argument);
}

void TZylMultiObjectViewer::CloseQuery(TCloseAction& action) {
    TCloseAction result = action;
    for (const zyl::Ref<IZylMultiObjectViewerEntry>& entry : entries_) {
        if (!entry)
            continue;
        // Each viewer starts from the result so far. Coming in with caFree, the answers caHide,
        // caMinimize, caHide give caHide, then caMinimize, and the last caHide no longer changes
        // it. After a caNone the remaining viewers are not asked.
        TCloseAction answer = result;
        entry->CloseQuery(answer);
        if (answer == caNone) {
            result = caNone;
            break;
        }
        if (answer == caMinimize || (answer == caHide && result != caMinimize))
            result = answer;
    }
    action = result;
}

void TZylMultiObjectViewer::ClearViewers() {
    for (const zyl::Ref<IZylMultiObjectViewerEntry>& entry : entries_)
        if (entry)
            entry->ClearObject(false);
}

// The entry is emptied, not removed, so the next ShowObject for that table id finds no viewer and
// builds a new one.
void TZylMultiObjectViewer::controlDestroyed(QObject* control) {
    if (destroying_)
        return;
    L1DebugWindow().Print(QStringLiteral("TZylMultiObjectViewer.Notification"));
    // The control may already have left its weak pointers: compare addresses, and never
    // call the viewer, which is half destroyed.
    for (zyl::Ref<IZylMultiObjectViewerEntry>& entry : entries_)
        if (entry && (controlOf(entry) == control || controlOf(entry) == nullptr))
            entry.reset();
}
