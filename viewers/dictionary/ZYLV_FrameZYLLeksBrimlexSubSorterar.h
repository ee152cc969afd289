#pragma once
// The sorter sub-editor: the article's slips sorted into columns. For now it keeps the
// services and the article id the editor hands it.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"

class TZylLeksBrimlexSubSorterar : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexSubSorterar(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    void SetArtikkelId(int id);
    int GetArtikkelId() const { return artikkelId_; }

private:
    zyl::Ref<IZylDBServices> services_;
    int artikkelId_ = 0;
};
