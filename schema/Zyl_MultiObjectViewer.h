#pragma once
// A stacked-panel control that shows objects of any table: one object viewer per table,
// each on its own panel and with a database session of its own (or its browser's, see
// SetShareBrowserSession), made the first time an object of its table is shown. The panel
// of the table shown last is the active one.

#include "foundation/ZylObjectViewer.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_StackedPanelControl.h"

#include <QMap>

class TZylMetaData_Table;

// What the control asks of each table's viewer wrapper.
class IZylMultiObjectViewerEntry : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{4B60869E-B0F6-4BC2-88FF-E96E039150EF}")
    virtual void ClearObject(bool newObject) = 0;
    virtual void CloseQuery(TCloseAction& action) = 0;
    virtual zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() = 0;
    // Empty once the viewer's control is gone.
    virtual zyl::Ref<IZYLObjectViewer> GetViewer() = 0;
    virtual void SetViewer(const zyl::Ref<IZYLObjectViewer>& viewer) = 0;
    // Clones the browser's services for the viewer (without schema and roles); under a
    // shared session see TZylMultiObjectViewer::SetShareBrowserSession.
    virtual void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) = 0;
};

// The browser of viewers shown where nobody browses: navigating shows
// "Ingen "Browser" definert" and fails; it has no services.
zyl::Ref<IZYLObjectViewerBrowser> ZylMultiObjectViewerDummyBrowser();

class TZylMultiObjectViewer : public TZylStackedPanelControl {
    Q_OBJECT
public:
    explicit TZylMultiObjectViewer(QWidget* parent = nullptr);
    // Frees every viewer's control before its wrapper lets the viewer's session go.
    ~TZylMultiObjectViewer() override;

    zyl::Ref<IZYLMetaControllerEx> GetMetaController() const { return metaController_; }
    void SetMetaController(const zyl::Ref<IZYLMetaControllerEx>& controller) { metaController_ = controller; }
    zyl::Ref<IZYLMetaData> GetMetaData() const { return metaData_; }
    void SetMetaData(const zyl::Ref<IZYLMetaData>& metaData) { metaData_ = metaData; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() const { return browser_; }
    // Hands the browser to every existing viewer as well.
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser);

    // Off by default: every viewer gets a clone of the browser's session. On (set before
    // the first object is shown), a viewer of a table in the browser services' current
    // schema works on those services' own session, so it sees their uncommitted rows, and
    // its open transaction is not its change; a viewer of another schema still gets a
    // clone in its table's schema, with its roles; and a viewer keeps its session while
    // the browser's services stay the same.
    void SetShareBrowserSession(bool share) { shareBrowserSession_ = share; }
    bool ShareBrowserSession() const { return shareBrowserSession_; }

    // Clears every viewer, then shows the object in its table's viewer (made when
    // missing; "Unknown viewer" when the GUI controller has none) and brings its panel up.
    void ShowObject(TZylMetaData_Table* table, const QString& objectId,
                    const zyl::Ref<IZYLObjectViewerArgument>& argument = {});
    // Nothing happens for an unknown table.
    void ShowObjectOfTableId(int tableId, const QString& objectId,
                             const zyl::Ref<IZYLObjectViewerArgument>& argument = {});
    // Asks every viewer in table order: caNone stops and wins, caMinimize beats caHide,
    // caFree changes nothing.
    void CloseQuery(TCloseAction& action);
    void ClearViewers();

    // The viewer of a table, or none yet.
    zyl::Ref<IZYLObjectViewer> ViewerOfTableId(int tableId) const;

private:
    void controlDestroyed(QObject* control);

    zyl::Ref<IZYLMetaControllerEx> metaController_;
    zyl::Ref<IZYLMetaData> metaData_;
    zyl::Ref<IZYLObjectViewerBrowser> browser_;
    // By table id, in the order of the ids.
    QMap<int, zyl::Ref<IZylMultiObjectViewerEntry>> entries_;
    bool destroying_ = false;
    bool shareBrowserSession_ = false;
};
