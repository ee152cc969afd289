#pragma once
// The list tree nodes are handed out in, such as a selection in selection order.

#include "schema/ZYL_TreeNodeInterfaces.h"

#include <vector>

class TZylTreeNodeList : public zyl::InterfacedObject, public IZylTreeNodeList {
public:
    // Older callers ask for the same list under this interface id.
    static constexpr zyl::Guid kOlderIID = zyl::Guid::parse("{CE72D91B-1B9E-45A6-8CB0-903D433B19E6}");

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    int GetCount() override;
    zyl::Ref<IZylTreeNode> GetItem(int index) override;
    void Add(const zyl::Ref<IZylTreeNode>& node) override;

private:
    std::vector<zyl::Ref<IZylTreeNode>> nodes_;
};
