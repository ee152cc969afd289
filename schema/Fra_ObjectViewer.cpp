/*
 * Supplies the base behaviour of an object viewer: a widget bound to one metadata table and,
 * later, to a browser that gives it database services and moves to the next or previous object.
 * The constructor requires the table. SetBrowser stores the browser before it calls
 * BrowserChanged, so a derived viewer can already ask for services there. Without a browser those
 * services are null.
 */
#include "schema/Fra_ObjectViewer.h"

#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"

#include <QPointer>

// Raised for each frame constructed and not lowered in the destructor, which keeps the numbers in
// object names distinct: the third frame, if named ZylObjectViewerFrame, becomes
// ZylObjectViewerFrame3.
int ViewerFrameCounter = 0;

TZylObjectViewerFrame::TZylObjectViewerFrame(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylObjectViewerFrame(owner, metaController, tableId, QStringLiteral("ZylObjectViewerFrame")) {}

TZylObjectViewerFrame::TZylObjectViewerFrame(QObject* owner, TZYL_MetaController* metaController, int tableId,
                                             const QString& formName)
    : QWidget(qobject_cast<QWidget*>(owner)) {
    ZYL_ASSERT(metaController);
    // An owner that is not a widget cannot be the parent widget, so its destroyed signal deletes
    // the frame instead. The QPointer is null if the frame went first, and deleting null does
    // nothing.
    if (owner && !parentWidget()) {
        QPointer<TZylObjectViewerFrame> self(this);
        connect(owner, &QObject::destroyed, [self] { delete self.data(); });
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resize(443, 277);
    ++ViewerFrameCounter;
    setObjectName(formName + QString::number(ViewerFrameCounter));

    const zyl::Ref<IZYLMetaData> metaData = metaController->MetaData();
    // Missing metadata gives a null table, so it fails the same assertion as a table that was not
    // found.
    table_ = metaData ? metaData->FindTableByID(tableId) : nullptr;
    ZYL_ASSERT(table_);
}

TZylObjectViewerFrame::~TZylObjectViewerFrame() {
    const TL1TraceBlock trace(QStringLiteral("TZylObjectViewerFrame.Destroy [") + metaObject()->className()
                              + QStringLiteral("]"));
    browser_.reset();
}

void TZylObjectViewerFrame::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) {
    ZylShowMessage(QStringLiteral("Skal vise objekt: ") + objectId + QStringLiteral(", men vieweren er ikke ferdig ennå."));
}

void TZylObjectViewerFrame::ClearObject(bool) {
    throw Exception(QStringLiteral("ClearObject er ikke implemntert for denne fremviser"));
}

void TZylObjectViewerFrame::CloseQuery(TCloseAction&) {}

QWidget* TZylObjectViewerFrame::GetControl() { return this; }

zyl::Ref<IZYLObjectViewerBrowser> TZylObjectViewerFrame::GetBrowser() { return browser_; }

void TZylObjectViewerFrame::SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& browser) {
    browser_ = browser;
    // Taking the browser away does not call BrowserChanged, so an override can count on having a
    // browser.
    if (browser_)
        BrowserChanged();
}

bool TZylObjectViewerFrame::BrowseNext() {
    ZYL_ASSERT(browser_);
    return browser_->Next(false);
}

bool TZylObjectViewerFrame::BrowsePrevious() {
    ZYL_ASSERT(browser_);
    return browser_->Previous(false);
}

void TZylObjectViewerFrame::CanActivate(bool&) {}

void TZylObjectViewerFrame::CanDeactivate(bool&) {}

zyl::Ref<IZylDBServices> TZylObjectViewerFrame::GetBrowserDBServices() {
    return browser_ ? browser_->GetDBServices() : zyl::Ref<IZylDBServices>();
}

zyl::Ref<IZylDBServices> TZylObjectViewerFrame::GetDBServices() { return GetBrowserDBServices(); }

// True only when the count came back as 0, meaning no row has the id as its key. False also covers
// what could not be settled: an empty id, no single key field, no services or a failed query.
bool TZylObjectViewerFrame::ReportObjectGone(const QString& objectId) {
    if (objectId.isEmpty() || !table_)
        return false;
    TZylMetaData_Field* key = table_->GetSinglePrimaryKeyField();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!key || !services)
        return false;
    try {
        const QString sql = QStringLiteral("select count(*) from ") + ZylSQLTableName(table_)
                            + QStringLiteral(" where ") + ZylSQLName(key->Name()) + QStringLiteral(" = ")
                            + ZylKeyValueLiteral(key, objectId);
        if (services->SelectInteger(sql, 1) != 0)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    TellObjectGone();
    return true;
}

void TZylObjectViewerFrame::TellObjectGone() { ZylShowInfo(QStringLiteral("Objektet finst ikkje lenger.")); }

bool TZylObjectViewerFrame::queryInterface(const zyl::Guid& iid, void** out) {
    // The viewer's own two interfaces are tried first, then those of the base class.
    return zyl::answerInterfaces<IZYLObjectViewer, IZYLObjectViewerActivation>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}
