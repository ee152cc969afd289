#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"

TZylLeksBrimlexSubSorterar::TZylLeksBrimlexSubSorterar(QWidget* owner) : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexSubSorterar"));
    SetCaption(QStringLiteral("Sorterar"));
    SetAllowedDockPlaces(DockTabs | DockBottom | DockRight);
}

void TZylLeksBrimlexSubSorterar::SetDBServices(const zyl::Ref<IZylDBServices>& services) { services_ = services; }

void TZylLeksBrimlexSubSorterar::SetArtikkelId(int id) { artikkelId_ = id; }
