/*
 * Holds a layout's entries in memory, each tying a field to the table node it is reached through,
 * with a width and a display order. AddNew puts an empty entry in the list and the caller fills it
 * in afterwards, so field and node must be set before the entry is written as XML. Lookups compare
 * nodes by object identity, since the same table can occur at several nodes. Nodes and fields are
 * shared between entries and copies, not duplicated.
 */
#include "schema/ZYL_FieldsInLayout.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableNodeInterfaces.h"

#include <algorithm>

bool TZylMetaData_FieldInLayout::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldInLayout>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

void TZylMetaData_FieldInLayout::Assign(IZylMetaData_FieldInLayout* other)
{
    // Reads through the interface, so the source may be another implementation. The field and node
    // themselves are shared with it.
    ZYL_ASSERT(other);
    field_ = other->GetField();
    tableNode_ = other->GetTableNode();
    width_ = other->GetWidth();
    displayOrder_ = other->GetDisplayOrder();
}

void TZylMetaData_FieldInLayout::WriteXML(IZylManualXMLWriter* writer)
{
    ZYL_ASSERT(field_ && tableNode_);
    // Names and values alternate in the list, so each name needs its value right after it. A width
    // of 0 or less and the order kNoDisplayOrder are passed as empty values: field 12 on node 3
    // with width 0 and order 2 gives "12", "3", empty, "2".
    writer->EmptyElementWithAttributes(
        "Field",
        {"ID", QByteArray::number(field_->FieldID()), "Node", QByteArray::number(tableNode_->GetNodeID()), "Width",
         width_ > 0 ? QByteArray::number(width_) : QByteArray(), "DisplayOrder",
         displayOrder_ != kNoDisplayOrder ? QByteArray::number(displayOrder_) : QByteArray()},
        true, false);
}

bool TZylMetaData_FieldsInLayout::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldsInLayout>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylMetaData_FieldInLayout> TZylMetaData_FieldsInLayout::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < entries_.size());
    return entries_.at(index);
}

int TZylMetaData_FieldsInLayout::AddNew(zyl::Ref<IZylMetaData_FieldInLayout>* entry)
{
    const zyl::Ref<IZylMetaData_FieldInLayout> added(new TZylMetaData_FieldInLayout);
    entries_.append(added);
    // The caller gets the same object that the list holds, so what it sets afterwards shows up in
    // the list.
    if (entry)
        *entry = added;
    return int(entries_.size()) - 1;
}

void TZylMetaData_FieldsInLayout::AddAllFieldsOfNode(const zyl::Ref<IZylTableNode>& node)
{
    ZYL_ASSERT(node);
    TZylMetaData_Table* table = node->GetTable();
    // Takes every field of the table, with none of the editor's filtering, and does not look for
    // entries already present; a second call for the same node adds them all again.
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        zyl::Ref<IZylMetaData_FieldInLayout> entry;
        AddNew(&entry);
        entry->SetField(table->GetField(i));
        entry->SetTableNode(node);
    }
}

void TZylMetaData_FieldsInLayout::WriteXML(IZylManualXMLWriter* writer)
{
    writer->StartElement("Fields", true, false);
    for (const zyl::Ref<IZylMetaData_FieldInLayout>& entry : entries_)
        entry->WriteXML(writer);
    writer->EndElement("Fields", true, false);
}

int TZylMetaData_FieldsInLayout::IndexOf(IZylTableNode* node, TZylMetaData_Field* field)
{
    ZYL_ASSERT(node && field);
    // Matches the field by pointer, where Find matches it by id. With duplicates the first entry
    // wins.
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_.at(i)->GetTableNode().get() == node && entries_.at(i)->GetField() == field)
            return i;
    return -1;
}

zyl::Ref<IZylMetaData_FieldInLayout> TZylMetaData_FieldsInLayout::Find(IZylTableNode* node, int fieldId)
{
    // An entry fresh from AddNew has no field yet, hence the test before its id is read.
    for (const zyl::Ref<IZylMetaData_FieldInLayout>& entry : entries_)
        if (entry->GetTableNode().get() == node && entry->GetField() && entry->GetField()->FieldID() == fieldId)
            return entry;
    return {};
}

void TZylMetaData_FieldsInLayout::SortByDisplayOrder()
{
    // Orders 2, 1, 2 with names B, C, A become C, A, B. Entries without an order carry 1000000000
    // and so come after those with smaller numbers. Equal orders lead to the names, so the entries
    // need their fields by then; entries equal in both keep their sequence.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const zyl::Ref<IZylMetaData_FieldInLayout>& a, const zyl::Ref<IZylMetaData_FieldInLayout>& b) {
                         if (a->GetDisplayOrder() != b->GetDisplayOrder())
                             return a->GetDisplayOrder() < b->GetDisplayOrder();
                         return a->GetField()->Name() < b->GetField()->Name();
                     });
}

zyl::Ref<IZylMetaData_FieldsInLayout> TZylMetaData_FieldsInLayout::Clone()
{
    const zyl::Ref<IZylMetaData_FieldsInLayout> copy(new TZylMetaData_FieldsInLayout);
    // Each entry is made anew, so changing a width or order in the copy leaves the source list as
    // it was.
    for (const zyl::Ref<IZylMetaData_FieldInLayout>& entry : entries_) {
        zyl::Ref<IZylMetaData_FieldInLayout> added;
        copy->AddNew(&added);
        added->Assign(entry.get());
    }
    return copy;
}
