/*
 * Ties a node field to a tree row by number: SetNodeField stores the field under a fresh number
 * and writes that number into the row, and GetNodeField reads it back to look the field up.
 */
#include "schema/ZYL_TreeNodeToNodeFieldMapping.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_QueryInterfaces.h"

#include <QTreeWidgetItem>

namespace {
// The slot of a row: its first column's user data.
constexpr int kSlotColumn = 0;
constexpr int kSlotRole = Qt::UserRole + 1;
} // namespace

bool TTreeNodeToNodeFieldMapping::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<ITreeNodeToNodeFieldMapping>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TTreeNodeToNodeFieldMapping::SetNodeField(QTreeWidgetItem* row, const zyl::Ref<IZylNodeField>& nodeField) {
    ZYL_ASSERT(row);
    // Shared by all mappings, so a row numbered by one finds nothing in another.
    static quint64 lastNumber = 0;
    // Zero marks a row without a field; given numbers start at 1.
    quint64 number = 0;
    if (nodeField) {
        number = ++lastNumber;
        held_.insert(number, nodeField);
    }
    row->setData(kSlotColumn, kSlotRole, QVariant::fromValue(number));
}

void TTreeNodeToNodeFieldMapping::GetNodeField(QTreeWidgetItem* row, zyl::Ref<IZylNodeField>* nodeField) {
    ZYL_ASSERT(row);
    ZYL_ASSERT(nodeField);
    *nodeField = held_.value(row->data(kSlotColumn, kSlotRole).value<quint64>());
}
