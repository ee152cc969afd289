#pragma once
// The field-layout editor over a tree list: a row per child table and per field of
// the searched table's node tree; the include column ("1", "0", or empty for a
// table whose fields differ) and the display-order column say what a layout holds.

#include "schema/ZYL_FieldLayoutEditorInterfaces.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>

class IZylMetaData_FieldsInLayout;
class TTreeNodeToNodeFieldMapping;

class TZylFieldLayoutEditor_DxTreeList : public zyl::InterfacedObject, public IZylFieldLayoutEditor {
public:
    // The three columns are column indexes of the tree list.
    TZylFieldLayoutEditor_DxTreeList(QTreeWidget* treeList, int displayOrderColumn, int includeColumn,
                                     int columnNameColumn);
    ~TZylFieldLayoutEditor_DxTreeList() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QTreeWidget* GetTreeList() override { return treeList_.data(); }
    void SetTreeList(QWidget* control) override;
    void BuildTree(const zyl::Ref<IZylTableNode>& rootNode) override;
    void LoadFromLayout(IZylMetaData_FieldLayout* layout) override;
    void SaveToLayout(IZylMetaData_FieldLayout* layout) override;

    ITreeNodeToNodeFieldMapping* Mapping() const;
    // The row's "Vise" value ("1", "0", or empty for rows below it that differ).
    void SetInclude(QTreeWidgetItem* row, const QString& value);
    QString GetInclude(QTreeWidgetItem* row) const;
    // Called after a click on a row's "Vise" box has set its new value.
    void SetIncludeToggled(std::function<void(QTreeWidgetItem* row, const QString& value)> handler)
    {
        includeToggled_ = std::move(handler);
    }

private:
    void ConnectTreeList();
    void AddTableNodeRows(IZylTableNode* node, QTreeWidgetItem* parentRow, bool asChild);
    QTreeWidgetItem* NewRow(QTreeWidgetItem* parentRow, const QString& name);
    void LoadNode(QTreeWidgetItem* row, IZylMetaData_FieldsInLayout* fields);
    void SaveRow(QTreeWidgetItem* row, IZylMetaData_FieldsInLayout* fields);
    bool GetIncludeInResult(QTreeWidgetItem* row) const;
    int DisplayOrderOf(QTreeWidgetItem* row) const;

    QPointer<QTreeWidget> treeList_;
    QList<QMetaObject::Connection> connections_;
    bool syncing_ = false;
    int displayOrderColumn_;
    int includeColumn_;
    int columnNameColumn_;
    zyl::Ref<TTreeNodeToNodeFieldMapping> mapping_;
    std::function<void(QTreeWidgetItem*, const QString&)> includeToggled_;
};
