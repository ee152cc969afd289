#pragma once
// The article header sub-editor: the article's type, status, editor and comments. For now
// it keeps the services and the article id the editor hands it.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"

class TZylLeksBrimlexArtikkelViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexArtikkelViewer(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    void SetArtikkelId(const QString& id);
    QString GetArtikkelId() const { return artikkelId_; }

private:
    zyl::Ref<IZylDBServices> services_;
    QString artikkelId_;
};
