#pragma once
// Connects the node numbers of a stored query or layout to the nodes of an expanded
// tree: the outermost Node element is the root, and each nested Node element picks,
// by its table, the first child of the node its parent element was mapped to. It
// builds no nodes.

#include "schema/ZYL_FieldLayoutInterfaces.h"

#include <QMap>

class TZylInternalIDMapping : public zyl::InterfacedObject, public IZylInternalIDMapping {
public:
    explicit TZylInternalIDMapping(const zyl::Ref<IZYLMetaData>& metaData);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    void Setup(xmlNode* element, const zyl::Ref<IZylTableNode>& rootNode) override;
    zyl::Ref<IZylTableNode> FindNode(int nodeId) override;

private:
    void connectNodes(xmlNode* element, const zyl::Ref<IZylTableNode>& node);
    void connectNodeInParent(xmlNode* element, IZylTableNode* parent);

    zyl::Ref<IZYLMetaData> metaData_;
    // By number: a stored text can name any number without making the map large.
    QMap<int, zyl::Ref<IZylTableNode>> nodes_;
};
