#pragma once
// The bracket-part sub-editor: pronunciation, older sources, deviant spellings, dialect
// forms and etymology. For now it keeps the services and the article node the editor
// hands it.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

class TZylLeksBrimlexHakeparentesViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexHakeparentesViewer(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    void SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node);
    zyl::Ref<IZylTreeNode> GetArtikkelNode() const { return artikkelNode_; }

private:
    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylTreeNode> artikkelNode_;
};
