/*
 * Keeps a list of fields, each reached through a node in a tree of tables, and turns it into XML
 * and back. The tree's root must be set before saving or loading. In the XML a field names its
 * node by number, so loading first lets idMapping_ match the stored nodes to the tree and then
 * resolves each field through it. A missing root node, node number or field id is an error,
 * whereas a number that no longer matches anything gives a warning and the field is skipped.
 */
#include "schema/ZYL_FieldLayout.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"
#include "schema/ZYL_FieldsInLayout.h"
#include "schema/ZYL_InternalIDMapping.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QuerySystemXml.h"
#include "schema/ZYL_TableNodes.h"

namespace {
const QString kReadFieldLayoutPlace = QStringLiteral("TZylMetaData_FieldLayout.ReadLayoutFromLayoutElement");
}

// The root node is not set here, and the XML writer is made at the first save.
TZylMetaData_FieldLayout::TZylMetaData_FieldLayout(const zyl::Ref<IZYLMetaData>& metaData)
    : metaData_(metaData), fields_(new TZylMetaData_FieldsInLayout),
      idMapping_(new TZylInternalIDMapping(metaData))
{
}

bool TZylMetaData_FieldLayout::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldLayout>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

int TZylMetaData_FieldLayout::GetSortKind()
{
    // An empty order and ".NONE." both give 0, ".PK." gives 1, and any other text, such as a
    // column name, gives 2.
    if (sortOrder_.isEmpty() || sortOrder_ == QStringLiteral(".NONE."))
        return 0;
    return sortOrder_ == QStringLiteral(".PK.") ? 1 : 2;
}

QString TZylMetaData_FieldLayout::SaveToXML()
{
    // The writer is reused between saves, so it must be emptied or the previous layout would come
    // out again in front of the new one.
    if (writer_)
        writer_->Clear();
    else {
        writer_ = zyl::Ref<IZylManualXMLWriter>(new TZylManualXMLWriter);
        writer_->SetIndentString("   ");
    }
    ZYL_ASSERT(rootNode_);
    writer_->StartElement("Layout", true, false);

    // A node is written when a field is reached through it or through a node below it.
    const zyl::Ref<IZylTableNodes> used(new TZylTableNodes);
    for (int i = 0; i < fields_->GetCount(); ++i) {
        zyl::Ref<IZylTableNode> node = fields_->GetItem(i)->GetTableNode();
        ZYL_ASSERT(node);
        // Climbs from the field's node and stops at the one without a parent. For a field on C,
        // below B, below the root, C and B are added but not the root, which is passed separately
        // to the writing. The Contains test keeps nodes shared by several fields from being added
        // twice.
        for (; node->GetParent(); node = node->GetParent())
            if (!used->Contains(node.get()))
                used->Add(node);
        // The climb must end at this layout's own root; a node from another tree would end
        // elsewhere.
        ZYL_ASSERT(node.get() == rootNode_.get());
    }
    ZylWriteNodeTree(writer_.get(), rootNode_.get(), used.get());
    fields_->WriteXML(writer_.get());
    writer_->EndElement("Layout", true, false);
    return QString::fromUtf8(writer_->AsString());
}

void TZylMetaData_FieldLayout::LoadFromXML(const QString& text)
{
    ZYL_ASSERT(rootNode_);
    // Loading replaces the fields. They go before the text is parsed, so the old ones are already
    // gone if parsing raises an error.
    fields_->Clear();
    // Kept in a local for the whole load, because the element pointers used below point into it.
    const auto document = ZylParseStoredXml(text, QStringLiteral("XML layout mangler hovedelement."),
                                            QStringLiteral("TZylMetaData_FieldLayout.LoadFromXML"));
    // Must come before the fields are read, since readField finds its nodes through this mapping.
    setupInternalIDMapping(document->documentElement());
    for (xmlNode* fieldElement : ZylXmlElementsNamed(document->documentElement(), QStringLiteral("Field")))
        readField(fieldElement);
}

void TZylMetaData_FieldLayout::setupInternalIDMapping(xmlNode* layoutElement)
{
    const QList<xmlNode*> nodeElements = ZylXmlElementsNamed(layoutElement, QStringLiteral("Node"));
    if (nodeElements.isEmpty())
        ZylInternalError(QStringLiteral("Manglet Rotnode element"),
                         QStringLiteral("TZylMetaData_FieldLayout.SetupInternalIDMapping"));
    // Only the first Node element is used, as the counterpart of rootNode_.
    idMapping_->Setup(nodeElements.first(), rootNode_);
}

void TZylMetaData_FieldLayout::readField(xmlNode* fieldElement)
{
    // The default -1 stands for a missing attribute, so a stored -1 is treated the same way and
    // raises the error. Another negative number, say -5, passes that test, gets no node and ends
    // in the warning.
    const int nodeId = ZylXmlIntegerAttribute(fieldElement, QStringLiteral("Node"), -1);
    if (nodeId == -1)
        ZylInternalError(QStringLiteral("Manglende Node for <Field> element"), kReadFieldLayoutPlace);
    const zyl::Ref<IZylTableNode> node = nodeId < 0 ? nullptr : idMapping_->FindNode(nodeId);
    if (!node) {
        L1DebugWindow().Warning(QStringLiteral("Ukjent tabellnode: ") + QString::number(nodeId));
        return;
    }
    // The text is tested first to tell a missing order from a real 0: absent or empty gives
    // kNoDisplayOrder, "0" gives 0.
    const int displayOrder = XDomGetAttributeDefault(fieldElement, QStringLiteral("DisplayOrder"), QString()).isEmpty()
                                 ? IZylMetaData_FieldInLayout::kNoDisplayOrder
                                 : ZylXmlIntegerAttribute(fieldElement, QStringLiteral("DisplayOrder"), 0);
    const int fieldId = ZylXmlIntegerAttribute(fieldElement, QStringLiteral("ID"), -1);
    if (fieldId == -1)
        ZylInternalError(QStringLiteral("Manglende ID for <Field> element"), kReadFieldLayoutPlace);
    // The id is looked up in the table of the node just found, so the node has to be resolved
    // first.
    TZylMetaData_Field* field = node->GetTable()->FindFieldByID(fieldId);
    if (!field) {
        L1DebugWindow().Warning(QStringLiteral("Ukjent felt-ID: ") + QString::number(fieldId)
                                + QStringLiteral(" i tabell: ") + node->GetTable()->Name());
        return;
    }
    // The width is not read back: the grid takes the fields' default widths.
    zyl::Ref<IZylMetaData_FieldInLayout> entry;
    // The entry is made only after node and field are both found, so a skipped field leaves no
    // half-filled entry in the list.
    fields_->AddNew(&entry);
    entry->SetTableNode(node);
    entry->SetField(field);
    entry->SetDisplayOrder(displayOrder);
}
