#pragma once
// The sense-block sub-editor: a sense block with its definitions, examples and compound
// series. For now it keeps the services the editor hands it; the tree node comes through
// the base.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"

class TZylLeksBrimlexDefinisjonViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexDefinisjonViewer(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }

private:
    zyl::Ref<IZylDBServices> services_;
};
