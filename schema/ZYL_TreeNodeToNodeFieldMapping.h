#pragma once
// Node fields attached to tree rows. A row's data slot holds the number under which
// the mapping holds its node field, so the field lives as long as the mapping and a
// row left over from before a Clear finds none (numbers are never given twice).

#include "schema/ZYL_FieldLayoutEditorInterfaces.h"

#include <QHash>

class TTreeNodeToNodeFieldMapping : public zyl::InterfacedObject, public ITreeNodeToNodeFieldMapping {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void Clear() override { held_.clear(); }
    void SetNodeField(QTreeWidgetItem* row, const zyl::Ref<IZylNodeField>& nodeField) override;
    void GetNodeField(QTreeWidgetItem* row, zyl::Ref<IZylNodeField>* nodeField) override;

private:
    QHash<quint64, zyl::Ref<IZylNodeField>> held_;
};
