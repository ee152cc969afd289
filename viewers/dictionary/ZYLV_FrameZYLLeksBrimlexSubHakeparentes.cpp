#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"

TZylLeksBrimlexHakeparentesViewer::TZylLeksBrimlexHakeparentesViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexHakeparentesViewer"));
    SetCaption(QStringLiteral("Hakeparentes"));
    SetAllowedDockPlaces(DockTabs);
}

void TZylLeksBrimlexHakeparentesViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
}

void TZylLeksBrimlexHakeparentesViewer::SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node) { artikkelNode_ = node; }
