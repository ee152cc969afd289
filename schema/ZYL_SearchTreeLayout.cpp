/*
 * Turns a tree of search groups and field rows into layout XML and back, or builds one straight
 * from table metadata. Saving collects the nodes the fields use, numbers them, then writes the
 * node tree followed by the groups. Loading runs the same path backwards: the saved node tree is
 * matched to the caller's live nodes first, and each field row is then resolved through that
 * mapping. The root node ties both directions together, so it must be set before a save, while a
 * load sets it itself.
 */
#include "schema/ZYL_SearchTreeLayout.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "foundation/ZylXDom.h"
#include "platform/XmlDocument.h"
#include "schema/ZYL_InternalIDMapping.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystemXml.h"
#include "schema/ZYL_SearchTreeLayoutEntries.h"
#include "schema/ZYL_TableNodes.h"

#include <libxml/tree.h>

namespace {

// Used by both the group reader and readFieldElement, so their errors name the same place.
const QString kReadSearchTreePlace = QStringLiteral("TZylSearchTreeLayout.ReadSearchTreeLayoutGroupElement_Recursive");

// The type test is needed because libxml2 gives text and comment nodes names too. The name
// comparison is case-sensitive.
bool isElementNamed(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && qstrcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match in document order, or null when there
// is none.
xmlNode* firstChildElementNamed(xmlNode* element, const char* name)
{
    for (xmlNode* child = element->children; child; child = child->next)
        if (isElementNamed(child, name))
            return child;
    return nullptr;
}

// Goes depth first: a group's own fields come before those of its subgroups. The Contains test
// keeps a node from being entered twice when several fields share it.
void addFieldsOfGroup(IZylSearchTreeLayout_FieldGroup* group, IZylTableNodes* used)
{
    for (const zyl::Ref<IZylSearchTreeLayout_Field>& field : group->GetFieldList()) {
        const zyl::Ref<IZylNodeField> nodeField = field->GetNodeField();
        // Each row must have its node and field by now, because a Field element is read back
        // through its node number.
        ZYL_ASSERT(nodeField && nodeField->GetTableNode());
        if (!used->Contains(nodeField->GetTableNode().get()))
            used->Add(nodeField->GetTableNode());
    }
    for (const zyl::Ref<IZylSearchTreeLayout_FieldGroup>& subGroup : group->GetGroupList())
        addFieldsOfGroup(subGroup.get(), used);
}

} // namespace

// The ID mapping is created once here and set up again by each load that has text to read.
TZylSearchTreeLayout::TZylSearchTreeLayout(const zyl::Ref<IZYLMetaData>& metaData)
    : metaData_(metaData), rootGroup_(new TZylSearchTreeLayout_FieldGroup),
      idMapping_(new TZylInternalIDMapping(metaData))
{
    ZYL_ASSERT(metaData_);
}

zyl::Ref<IZylSearchTreeLayout> TZylSearchTreeLayout::CreateFromTableNode(const zyl::Ref<IZylTableNode>& node)
{
    ZYL_ASSERT(node);
    const zyl::Ref<IZylSearchTreeLayout> layout(new TZylSearchTreeLayout(node->GetMetaData()));
    layout->SetRootNode(node);
    // Walks only the children the node already has, so the caller must have expanded the tree
    // before this call.
    BuildDefaultGroup(node, layout->GetRootGroup().get());
    return layout;
}

bool TZylSearchTreeLayout::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylSearchTreeLayout>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

// Fills the group with the node's own fields, then recurses once per child. A node with two
// children, for example, gives its field rows followed by two subgroups titled with the children's
// display names. A node without children ends the recursion.
void TZylSearchTreeLayout::BuildDefaultGroup(const zyl::Ref<IZylTableNode>& node,
                                             IZylSearchTreeLayout_FieldGroup* group)
{
    TZylMetaData_Table* table = node->GetTable();
    const zyl::Ref<IZYLMetaData> metaData = node->GetMetaData();
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        TZylMetaData_Field* field = table->GetField(i);
        if (field->GetIgnore())
            continue;
        // A key field is searched through its child node, unless it offers a pick list.
        if (metaData->FindSingularForeignKeyForField(field) && field->GetPopupType() == 0)
            continue;
        zyl::Ref<IZylSearchTreeLayout_Field> entry;
        group->AddField(&entry);
        entry->SetNodeField(zyl::Ref<IZylNodeField>(new TZylNodeField(node, field)));
    }
    const zyl::Ref<IZylTableNodes> children = node->GetChildren();
    for (int i = 0; i < children->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> child = children->GetItem(i);
        zyl::Ref<IZylSearchTreeLayout_FieldGroup> subGroup;
        // The subgroup is added before it is filled, so a child whose fields are all skipped still
        // leaves an empty group.
        group->AddGroup(&subGroup);
        subGroup->SetTitle(child->GetDisplayName());
        BuildDefaultGroup(child, subGroup.get());
    }
}

zyl::Ref<IZylTableNodes> TZylSearchTreeLayout::CollectUsedNodes()
{
    const zyl::Ref<IZylTableNodes> used(new TZylTableNodes);
    // The root goes in even when no field uses it, since the node tree is written from there.
    used->Add(rootNode_);
    addFieldsOfGroup(rootGroup_.get(), used.get());
    // Has to follow the fields: a row on a grandchild needs the child in between, even if that
    // child has no row of its own.
    used->AddMissingParents();
    // A node of another tree would be numbered but never written, so the saved text
    // could not be read again.
    for (int i = 0; i < used->GetCount(); ++i) {
        // Climbs to the topmost parent and compares by identity, so a similar node from another
        // tree does not pass. The root is in the list as well, which means the root node itself
        // must have no parent.
        zyl::Ref<IZylTableNode> top = used->GetItem(i);
        while (top->GetParent())
            top = top->GetParent();
        ZYL_ASSERT_MSG(top.get() == rootNode_.get(), QStringLiteral("search layout field outside the root node's tree"));
    }
    return used;
}

QString TZylSearchTreeLayout::SaveToXML()
{
    ZYL_ASSERT(rootNode_);
    const zyl::Ref<IZylTableNodes> used = CollectUsedNodes();
    // Numbering comes before any writing, because the field rows refer to nodes by these numbers.
    used->NumberNodes(1);
    const zyl::Ref<IZylManualXMLWriter> writer(new TZylManualXMLWriter);
    writer->StartElement("SearchTreeLayout", true, false);
    writer->StartElement("DataModel", true, false);
    ZylWriteNodeTree(writer.get(), rootNode_.get(), used.get());
    writer->EndElement("DataModel", true, false);
    writer->StartElement("CustomSearchLayout", true, false);
    rootGroup_->WriteXML(writer.get());
    writer->EndElement("CustomSearchLayout", true, false);
    writer->EndElement("SearchTreeLayout", true, false);
    return QString::fromUtf8(writer->AsString());
}

// Replaces the root node and all groups before parsing, so an error on the way leaves only what
// was read so far. Blank text gives an empty root group, not the default layout.
void TZylSearchTreeLayout::LoadFromXML(const zyl::Ref<IZylTableNode>& rootNode, const QString& text)
{
    ZYL_ASSERT(rootNode);
    rootNode_.reset();
    rootGroup_ = zyl::Ref<IZylSearchTreeLayout_FieldGroup>(new TZylSearchTreeLayout_FieldGroup);
    SetRootNode(rootNode);
    if (text.trimmed().isEmpty())
        return;
    const auto document = ZylParseStoredXml(text, QStringLiteral("XML SearchTreeLayout mangler hovedelement."),
                                            QStringLiteral("TZylSearchTreeLayout.LoadFromXML"));
    xmlNode* documentElement = document->documentElement();
    // Must run before any group is read, as readFieldElement looks up every NodeID in this
    // mapping.
    SetupInternalIDMapping(documentElement);
    xmlNode* customLayout = firstChildElementNamed(documentElement, "CustomSearchLayout");
    xmlNode* rootGroupElement = customLayout ? firstChildElementNamed(customLayout, "Group") : nullptr;
    // Without a CustomSearchLayout or a Group inside it the root group stays empty and no error is
    // raised. Only the first Group is read.
    if (rootGroupElement)
        ReadSearchTreeLayoutGroupElement_Recursive(rootGroupElement, rootGroup_.get());
}

void TZylSearchTreeLayout::LoadFromDB(const zyl::Ref<IZylTableNode>& rootNode, int layoutId)
{
    const QString text = metaData_->GetDBServices()->SelectString(
        QStringLiteral("SELECT SOEKE_OPPSETT_INNHOLD FROM SKJEMA__SOEKE_OPPSETT WHERE SOEKE_OPPSETT_ID=")
            + QString::number(layoutId),
        QString());
    // A missing row and an empty content column both end here, before the present layout is
    // touched. Text of blanks alone passes and loads as an empty layout.
    if (text.isEmpty())
        throw Exception(QStringLiteral("Fant ikke søkeoppsett med ID=") + QString::number(layoutId));
    LoadFromXML(rootNode, text);
}

void TZylSearchTreeLayout::SetupInternalIDMapping(xmlNode* documentElement)
{
    const QList<xmlNode*> nodeElements = ZylXmlElementsNamed(documentElement, QStringLiteral("Node"));
    if (nodeElements.isEmpty())
        ZylInternalError(QStringLiteral("Manglet Rotnode element"),
                         QStringLiteral("TZylSearchTreeLayout.SetupInternalIDMapping"));
    // The first Node element is taken as the saved root and paired with rootNode_, which
    // LoadFromXML has already set.
    idMapping_->Setup(nodeElements.first(), rootNode_);
}

// Adds groups and fields in document order, calling itself for nested groups. An unknown element
// is an error, so a row is not dropped silently.
void TZylSearchTreeLayout::ReadSearchTreeLayoutGroupElement_Recursive(xmlNode* element,
                                                                     IZylSearchTreeLayout_FieldGroup* group)
{
    // A Title on the root group's element is not read; only subgroups take one.
    if (group != rootGroup_.get())
        group->SetTitle(XDomGetAttributeDefault(element, QStringLiteral("Title"), QString()));
    for (xmlNode* child = element->children; child; child = child->next) {
        // Passes over whitespace text and comments between the elements.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElementNamed(child, "Group")) {
            zyl::Ref<IZylSearchTreeLayout_FieldGroup> subGroup;
            group->AddGroup(&subGroup);
            ReadSearchTreeLayoutGroupElement_Recursive(child, subGroup.get());
        } else if (isElementNamed(child, "Field")) {
            readFieldElement(child, group);
        } else {
            ZylInternalError(QStringLiteral("Ukjent element-type under innlesing av SøketreLayout (Group): ")
                                 + QString::fromUtf8(reinterpret_cast<const char*>(child->name)),
                             kReadSearchTreePlace);
        }
    }
}

// Resolves a row in two steps. With NodeID="2" and ID="15", the mapping gives the live node saved
// as 2, and field 15 is then looked up in that node's table.
void TZylSearchTreeLayout::readFieldElement(xmlNode* element, IZylSearchTreeLayout_FieldGroup* group)
{
    const QString nodeIdText = XDomGetAttributeDefault(element, QStringLiteral("NodeID"), QString());
    // The text is tested first so that a missing attribute gets its own message instead of being
    // looked up as the default 0.
    if (nodeIdText.isEmpty())
        ZylInternalError(QStringLiteral("Field elementer i søketreLayouts må ha NodeID"), kReadSearchTreePlace);
    const zyl::Ref<IZylTableNode> node = idMapping_->FindNode(ZylXmlIntegerAttribute(element, QStringLiteral("NodeID"), 0));
    if (!node)
        ZylInternalError(QStringLiteral("NodeID = ") + nodeIdText
                             + QStringLiteral(" ble ikke funnet i mappingen til TabellNode-objekter."),
                         kReadSearchTreePlace);

    const QString fieldIdText = XDomGetAttributeDefault(element, QStringLiteral("ID"), QString());
    if (fieldIdText.isEmpty())
        ZylInternalError(QStringLiteral("Field elementer i søketreLayouts må ha ID verdi"), kReadSearchTreePlace);
    TZylMetaData_Field* field = node->GetTable()->FindFieldByID(ZylXmlIntegerAttribute(element, QStringLiteral("ID"), 0));
    if (!field)
        ZylInternalError(QStringLiteral("Fant ikke field objekt for FieldID=") + fieldIdText, kReadSearchTreePlace);
    // Added only when complete: a failed row leaves no entry without field behind.
    zyl::Ref<IZylSearchTreeLayout_Field> entry;
    group->AddField(&entry);
    // Title is optional; a row without one gets an empty title.
    entry->SetTitle(XDomGetAttributeDefault(element, QStringLiteral("Title"), QString()));
    entry->SetNodeField(zyl::Ref<IZylNodeField>(new TZylNodeField(node, field)));
}
