/*
 * Passes each request for a referenced object on to one embedded multi-object viewer and records
 * it, so the frame can report what was last asked for. The frame hands itself to that viewer as
 * its browser, which is how the viewers reach the database services. Those are null until
 * SetDBServices has run, so it belongs before the first request that needs data.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"

#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/Units/ZYL_Application.h"

#include <QVBoxLayout>

TZylLeksBrimlexTilvisingViewer::TZylLeksBrimlexTilvisingViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner), ZylMultiObjectViewer(new TZylMultiObjectViewer(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexTilvisingViewer"));
    resize(506, 386);
    SetCaption(QStringLiteral("Tilvising"));
    // The bits add up to 7 (1 + 2 + 4); bit 8 is missing, so the floating action is hidden in the
    // pop-up menu.
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
    ZylMultiObjectViewer->setObjectName(QStringLiteral("ZylMultiObjectViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ZylMultiObjectViewer);
    const zyl::Ref<IZylApplication> application = GetZylApplication();
    ZylMultiObjectViewer->SetMetaController(application->GetMetaController());
    ZylMultiObjectViewer->SetMetaData(application->GetMetaData());
    ZylMultiObjectViewer->SetShareBrowserSession(true);
    ZylMultiObjectViewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
}

bool TZylLeksBrimlexTilvisingViewer::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

void TZylLeksBrimlexTilvisingViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    ZylMultiObjectViewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
}

void TZylLeksBrimlexTilvisingViewer::ShowObjectOfTableId(int tableId, const QString& objectKey,
                                                         const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    // A request by id clears the table pointer, and ShowObject sets the id to -1, so a value left
    // from an earlier request of the other kind never mixes with this one.
    shownTableId_ = tableId;
    shownTable_ = nullptr;
    shownObjectKey_ = objectKey;
    ZylMultiObjectViewer->ShowObjectOfTableId(tableId, objectKey, argument);
}

void TZylLeksBrimlexTilvisingViewer::ShowObject(TZylMetaData_Table* table, const QString& objectKey,
                                                const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    shownTableId_ = -1;
    shownTable_ = table;
    shownObjectKey_ = objectKey;
    // A null table is recorded above, but the embedded viewer is not called.
    if (table)
        ZylMultiObjectViewer->ShowObject(table, objectKey, argument);
}

bool TZylLeksBrimlexTilvisingViewer::Next(bool) { return false; }

bool TZylLeksBrimlexTilvisingViewer::Previous(bool) { return false; }

void TZylLeksBrimlexTilvisingViewer::BrowseObjects(const QStringList&) {}
