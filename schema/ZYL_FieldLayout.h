#pragma once
// A field layout: the fields a result grid shows, reached from the root node of the
// searched table, with its sort order and show-all flag, written to and read from the
// layout XML. The store of layouts is in ZYL_FieldLayoutStore.h.

#include "foundation/ZylManualXMLWriter.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"

class TZylMetaData_FieldLayout : public zyl::InterfacedObject, public IZylMetaData_FieldLayout {
public:
    explicit TZylMetaData_FieldLayout(const zyl::Ref<IZYLMetaData>& metaData);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZYLMetaData> GetMetaData() override { return metaData_; }
    zyl::Ref<IZylTableNode> GetRootNode() override { return rootNode_; }
    void SetRootNode(const zyl::Ref<IZylTableNode>& node) override { rootNode_ = node; }
    void SetName(const QString& name) override { name_ = name; }
    QString GetName() override { return name_; }
    int GetIntegerA() override { return 0; }
    int GetIntegerB() override { return integerB_; }
    void SetIntegerB(int value) override { integerB_ = value; }
    zyl::Ref<IZylMetaData_FieldsInLayout> GetFields() override { return fields_; }
    QString SaveToXML() override;
    QString GetSortOrder() override { return sortOrder_; }
    bool GetShowAll() override { return showAll_; }
    void SetSortOrder(const QString& sortOrder) override { sortOrder_ = sortOrder; }
    void SetShowAll(bool showAll) override { showAll_ = showAll; }
    int GetSortKind() override;
    void LoadFromXML(const QString& text) override;

private:
    void setupInternalIDMapping(xmlNode* layoutElement);
    void readField(xmlNode* fieldElement);

    zyl::Ref<IZYLMetaData> metaData_;
    zyl::Ref<IZylTableNode> rootNode_;
    QString name_;
    zyl::Ref<IZylMetaData_FieldsInLayout> fields_;
    QString sortOrder_;
    bool showAll_ = false;
    int integerB_ = 0;
    zyl::Ref<IZylInternalIDMapping> idMapping_;
    zyl::Ref<IZylManualXMLWriter> writer_;
};
