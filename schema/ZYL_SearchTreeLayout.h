#pragma once
// A search-tree layout: the groups and field rows of a table's search inspector over a
// node tree the caller expands, written to and read from the layout XML stored in
// SKJEMA__SOEKE_OPPSETT. Without a stored layout the default one holds every field of
// every node, one group per child node.

#include "schema/ZYL_SearchTreeLayoutInterfaces.h"

typedef struct _xmlNode xmlNode;

class IZYLMetaData;
class IZylInternalIDMapping;
class IZylTableNodes;

class TZylSearchTreeLayout : public zyl::InterfacedObject, public IZylSearchTreeLayout {
public:
    // An empty root group and no root node.
    explicit TZylSearchTreeLayout(const zyl::Ref<IZYLMetaData>& metaData);
    // The default layout of the node's tree, with the node as root.
    static zyl::Ref<IZylSearchTreeLayout> CreateFromTableNode(const zyl::Ref<IZylTableNode>& node);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QString SaveToXML() override;
    zyl::Ref<IZylTableNode> GetRootNode() override { return rootNode_; }
    void SetRootNode(const zyl::Ref<IZylTableNode>& node) override { rootNode_ = node; }
    zyl::Ref<IZylSearchTreeLayout_FieldGroup> GetRootGroup() override { return rootGroup_; }
    void LoadFromXML(const zyl::Ref<IZylTableNode>& rootNode, const QString& text) override;
    void LoadFromDB(const zyl::Ref<IZylTableNode>& rootNode, int layoutId) override;

private:
    static void BuildDefaultGroup(const zyl::Ref<IZylTableNode>& node, IZylSearchTreeLayout_FieldGroup* group);
    // The root node first, then the nodes of the fields group by group, then their
    // missing ancestors.
    zyl::Ref<IZylTableNodes> CollectUsedNodes();
    void SetupInternalIDMapping(xmlNode* documentElement);
    void ReadSearchTreeLayoutGroupElement_Recursive(xmlNode* element, IZylSearchTreeLayout_FieldGroup* group);
    void readFieldElement(xmlNode* element, IZylSearchTreeLayout_FieldGroup* group);

    zyl::Ref<IZYLMetaData> metaData_;
    zyl::Ref<IZylTableNode> rootNode_;
    zyl::Ref<IZylSearchTreeLayout_FieldGroup> rootGroup_;
    zyl::Ref<IZylInternalIDMapping> idMapping_;
};
