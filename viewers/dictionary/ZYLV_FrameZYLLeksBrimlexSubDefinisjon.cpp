#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"

TZylLeksBrimlexDefinisjonViewer::TZylLeksBrimlexDefinisjonViewer(QWidget* owner) : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexDefinisjonViewer"));
    SetCaption(QStringLiteral("Tydingsbolk"));
    SetAllowedDockPlaces(DockTabs);
}

void TZylLeksBrimlexDefinisjonViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
}
