/*
 * Builds a tree of titled groups and field rows, works out their captions and writes the tree as
 * nested XML. A group creates its own entries and keeps fields and subgroups in two lists; writing
 * recurses through both. A field row can be written only after it was given a node field, since
 * its ids in the XML come from there.
 */
#include "schema/ZYL_SearchTreeLayoutEntries.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_TableNodeInterfaces.h"

bool TZylSearchTreeLayout_InspectorNode::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylSearchTreeLayout_InspectorNode>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

QString TZylSearchTreeLayout_InspectorNode::GetCaption()
{
    return title_.isEmpty() ? GetDefaultCaption() : title_;
}

bool TZylSearchTreeLayout_Field::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylSearchTreeLayout_Field>(this, iid, out)
        || TZylSearchTreeLayout_InspectorNode::queryInterface(iid, out);
}

QString TZylSearchTreeLayout_Field::GetCaption()
{
    const QString caption = TZylSearchTreeLayout_InspectorNode::GetCaption();
    // A node field that is set must have a field, for only nodeField_ itself is tested. The
    // caption "Price" with the suffix "from" gives "Price from"; without a suffix no trailing
    // blank is added.
    const QString suffix = nodeField_ ? nodeField_->GetField()->GetFieldKindSuffix() : QString();
    return suffix.isEmpty() ? caption : caption + u' ' + suffix;
}

QString TZylSearchTreeLayout_Field::GetDefaultCaption()
{
    return nodeField_ ? nodeField_->GetField()->GetDisplayName() : QString();
}

void TZylSearchTreeLayout_Field::WriteXML(IZylManualXMLWriter* writer)
{
    // An entry without field would be written as a row no load can read back.
    ZYL_ASSERT(nodeField_ && nodeField_->GetField() && nodeField_->GetTableNode());
    // The list alternates attribute names and values. Title is the raw title, not the caption, so
    // the default name and the suffix stay out of the text. NodeID is the number the node bears
    // now, so nodes must be numbered before writing.
    writer->EmptyElementWithAttributes(
        "Field",
        {"ID", QByteArray::number(nodeField_->GetField()->FieldID()), "NodeID",
         QByteArray::number(nodeField_->GetTableNode()->GetNodeID()), "Title", GetTitle().toUtf8()},
        true, false);
}

zyl::Ref<IZylNodeField> TZylSearchTreeLayout_Field::GetNodeField()
{
    return nodeField_;
}

void TZylSearchTreeLayout_Field::SetNodeField(const zyl::Ref<IZylNodeField>& nodeField)
{
    nodeField_ = nodeField;
}

bool TZylSearchTreeLayout_FieldGroup::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylSearchTreeLayout_FieldGroup>(this, iid, out)
        || TZylSearchTreeLayout_InspectorNode::queryInterface(iid, out);
}

void TZylSearchTreeLayout_FieldGroup::WriteXML(IZylManualXMLWriter* writer)
{
    writer->StartElementWithAttributes("Group", {"Title", GetCaption().toUtf8()}, true, false);
    // Fields go before subgroups whatever order they were added in; only the order within each
    // list is kept.
    for (const zyl::Ref<IZylSearchTreeLayout_Field>& field : fields_)
        field->WriteXML(writer);
    for (const zyl::Ref<IZylSearchTreeLayout_FieldGroup>& group : groups_)
        group->WriteXML(writer);
    writer->EndElement("Group", true, false);
}

zyl::Ref<IZylSearchTreeLayout_Field> TZylSearchTreeLayout_FieldGroup::GetField(int index)
{
    ZYL_ASSERT(index >= 0 && index < fields_.size());
    return fields_.at(index);
}

zyl::Ref<IZylSearchTreeLayout_FieldGroup> TZylSearchTreeLayout_FieldGroup::GetGroup(int index)
{
    ZYL_ASSERT(index >= 0 && index < groups_.size());
    return groups_.at(index);
}

// The list and the caller share the new entry, so the caller can fill it after the call.
int TZylSearchTreeLayout_FieldGroup::AddGroup(zyl::Ref<IZylSearchTreeLayout_FieldGroup>* group)
{
    *group = zyl::Ref<IZylSearchTreeLayout_FieldGroup>(new TZylSearchTreeLayout_FieldGroup);
    groups_ << *group;
    return int(groups_.size()) - 1;
}

int TZylSearchTreeLayout_FieldGroup::AddField(zyl::Ref<IZylSearchTreeLayout_Field>* field)
{
    *field = zyl::Ref<IZylSearchTreeLayout_Field>(new TZylSearchTreeLayout_Field);
    fields_ << *field;
    return int(fields_.size()) - 1;
}

// The group's title stays, and entries still referenced elsewhere live on.
void TZylSearchTreeLayout_FieldGroup::Clear()
{
    fields_.clear();
    groups_.clear();
}
