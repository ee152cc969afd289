#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"

TZylLeksBrimlexArtikkelViewer::TZylLeksBrimlexArtikkelViewer(QWidget* owner) : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexArtikkelViewer"));
    SetCaption(QStringLiteral("Artikkel"));
    SetAllowedDockPlaces(DockTabs);
}

void TZylLeksBrimlexArtikkelViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) { services_ = services; }

void TZylLeksBrimlexArtikkelViewer::SetArtikkelId(const QString& id) { artikkelId_ = id; }
