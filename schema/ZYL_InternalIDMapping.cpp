/*
 * Turns the node numbers in a stored XML layout into nodes of a tree that already exists. Setup
 * walks the XML and the tree together: connectNodes records an element's number and goes through
 * its children, and connectNodeInParent finds each child's tree node and calls connectNodes again.
 * FindNode answers from the map this fills, so Setup has to run first.
 */
#include "schema/ZYL_InternalIDMapping.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QuerySystemXml.h"
#include "schema/ZYL_TableNodeInterfaces.h"

#include <libxml/tree.h>


TZylInternalIDMapping::TZylInternalIDMapping(const zyl::Ref<IZYLMetaData>& metaData) : metaData_(metaData)
{
    ZYL_ASSERT(metaData_);
}

bool TZylInternalIDMapping::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylInternalIDMapping>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TZylInternalIDMapping::Setup(xmlNode* element, const zyl::Ref<IZylTableNode>& rootNode)
{
    ZYL_ASSERT(element && rootNode);
    nodes_.clear();
    connectNodes(element, rootNode);
}

// A number that was not in the XML gives an empty reference; a negative one fails the assertion.
zyl::Ref<IZylTableNode> TZylInternalIDMapping::FindNode(int nodeId)
{
    ZYL_ASSERT(nodeId >= 0);
    return nodes_.value(nodeId);
}

void TZylInternalIDMapping::connectNodes(xmlNode* element, const zyl::Ref<IZylTableNode>& node)
{
    const int id = ZylXmlIntegerAttribute(element, QStringLiteral("ID"), -1);
    if (id == -1)
        ZylInternalError(QStringLiteral("Node element må ha ID"),
                         QStringLiteral("TZylMetaData_FieldLayout.ConnectNodes_Recursive"));
    ZYL_ASSERT(id >= 0);
    nodes_.insert(id, node);
    for (xmlNode* child = element->children; child; child = child->next) {
        // libxml delivers the whitespace between elements as text nodes. They must be skipped
        // before the name check, or an indented document would be refused.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (qstrcmp(reinterpret_cast<const char*>(child->name), "Node") != 0)
            ZylInternalError(QStringLiteral("Forventet <Node> element."),
                             QStringLiteral("TZylInternalIDMapping.ConnectNodes_Recursive"));
        connectNodeInParent(child, node.get());
    }
}

// Example: inside the root element, a Node with ID 2 and TableID 7 makes the metadata look up
// table 7, then the root's children are searched for that table, and 2 is mapped to the child
// found.
void TZylInternalIDMapping::connectNodeInParent(xmlNode* element, IZylTableNode* parent)
{
    const int tableId = ZylXmlIntegerAttribute(element, QStringLiteral("TableID"), -1);
    if (tableId == -1)
        ZylInternalError(QStringLiteral("Manglende TableID attribute i <Node>"),
                         QStringLiteral("TZylInternalIDMapping.TryConnectNodeInParent_Recursive"));
    TZylMetaData_Table* table = metaData_->FindTableByID(tableId);
    if (!table)
        throw Exception(QStringLiteral("Tabell med ID: %1 finnes ikke lenger. (Innlesing av XML Layout)").arg(tableId));
    const zyl::Ref<IZylTableNode> child = parent->GetChildren()->FindByTable(table);
    if (!child)
        throw Exception(QStringLiteral("Problemer under XML Layout innlesing. Fant ikke metaTabell: ") + table->Name()
                        + QStringLiteral(" i NextNodes til gjeldende tabellnode"));
    connectNodes(element, child);
}
