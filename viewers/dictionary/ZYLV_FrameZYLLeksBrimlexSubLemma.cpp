#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"

TZylLeksBrimlexLemmaViewer::TZylLeksBrimlexLemmaViewer(QWidget* owner) : TZylLeksBrimlexSubViewer(owner) {
    setObjectName(QStringLiteral("ZylLeksBrimlexLemmaViewer"));
    SetCaption(QStringLiteral("Oppslag"));
    SetAllowedDockPlaces(DockTabs);
}

void TZylLeksBrimlexLemmaViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) { services_ = services; }

void TZylLeksBrimlexLemmaViewer::SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node) { artikkelNode_ = node; }
