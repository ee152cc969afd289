#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"

TZylLeksBrimlexTilvisingViewer::TZylLeksBrimlexTilvisingViewer(QWidget* owner) : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexTilvisingViewer"));
    SetCaption(QStringLiteral("Tilvising"));
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
}

void TZylLeksBrimlexTilvisingViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) { services_ = services; }

void TZylLeksBrimlexTilvisingViewer::ShowObjectOfTableId(int tableId, const QString& objectKey,
                                                         const zyl::Ref<IZYLObjectViewerArgument>&) {
    shownTableId_ = tableId;
    shownTable_ = nullptr;
    shownObjectKey_ = objectKey;
}

void TZylLeksBrimlexTilvisingViewer::ShowObject(TZylMetaData_Table* table, const QString& objectKey,
                                                const zyl::Ref<IZYLObjectViewerArgument>&) {
    shownTableId_ = -1;
    shownTable_ = table;
    shownObjectKey_ = objectKey;
}
