/*
 * Pairs metadata fields with the table nodes they are reached through and keeps the pairs in a
 * list. The node is part of an entry's identity: lookups take it together with the field or the
 * field id, so one field reached through two nodes can be told apart. An entry starts without
 * field or node and is filled through its setters. The list holds its entries by reference, so an
 * entry handed out by the list is shared with it.
 */
#pragma once
// The fields of a field layout: each a metadata field as reached through a table
// node, with a column width and a display order.

#include "schema/ZYL_FieldLayoutInterfaces.h"

#include <QList>

class TZylMetaData_FieldInLayout : public zyl::InterfacedObject, public IZylMetaData_FieldInLayout {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Field* GetField() override { return field_; }
    void SetField(TZylMetaData_Field* field) override { field_ = field; }
    int GetWidth() override { return width_; }
    void SetWidth(int width) override { width_ = width; }
    int GetDisplayOrder() override { return displayOrder_; }
    void SetDisplayOrder(int displayOrder) override { displayOrder_ = displayOrder; }
    zyl::Ref<IZylTableNode> GetTableNode() override { return tableNode_; }
    void SetTableNode(const zyl::Ref<IZylTableNode>& node) override { tableNode_ = node; }
    void Assign(IZylMetaData_FieldInLayout* other) override;
    void WriteXML(IZylManualXMLWriter* writer) override;

private:
    // A plain pointer that the entry neither owns nor deletes; the field must outlive the entry.
    // Null until SetField is called.
    TZylMetaData_Field* field_ = nullptr;
    zyl::Ref<IZylTableNode> tableNode_;
    int width_ = 0;
    // A new entry reports kNoDisplayOrder rather than a position until it is given one.
    int displayOrder_ = kNoDisplayOrder;
};

class TZylMetaData_FieldsInLayout : public zyl::InterfacedObject, public IZylMetaData_FieldsInLayout {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    int GetCount() override { return int(entries_.size()); }
    zyl::Ref<IZylMetaData_FieldInLayout> GetItem(int index) override;
    int AddNew(zyl::Ref<IZylMetaData_FieldInLayout>* entry) override;
    void Clear() override { entries_.clear(); }
    // This list has no owner to report, so callers get an empty reference.
    zyl::Ref<zyl::IUnknown> GetOwner() override { return {}; }
    void AddAllFieldsOfNode(const zyl::Ref<IZylTableNode>& node) override;
    // Goes through Find, so both agree on what counts as a match.
    bool Contains(IZylTableNode* node, int fieldId) override { return bool(Find(node, fieldId)); }
    void WriteXML(IZylManualXMLWriter* writer) override;
    int IndexOf(IZylTableNode* node, TZylMetaData_Field* field) override;
    zyl::Ref<IZylMetaData_FieldInLayout> Find(IZylTableNode* node, int fieldId) override;
    void SortByDisplayOrder() override;
    zyl::Ref<IZylMetaData_FieldsInLayout> Clone() override;

private:
    QList<zyl::Ref<IZylMetaData_FieldInLayout>> entries_;
};
