#pragma once
// The lemma sub-editor: the article's headwords with their grammar and inflections. For
// now it keeps the services and the article node the editor hands it.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Basis.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

class TZylLeksBrimlexLemmaViewer : public TZylLeksBrimlexSubViewer {
    Q_OBJECT
public:
    explicit TZylLeksBrimlexLemmaViewer(QWidget* owner);

    void SetDBServices(const zyl::Ref<IZylDBServices>& services);
    zyl::Ref<IZylDBServices> GetDBServices() const { return services_; }
    // An empty node unbinds.
    void SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node);
    zyl::Ref<IZylTreeNode> GetArtikkelNode() const { return artikkelNode_; }

private:
    zyl::Ref<IZylDBServices> services_;
    zyl::Ref<IZylTreeNode> artikkelNode_;
};
