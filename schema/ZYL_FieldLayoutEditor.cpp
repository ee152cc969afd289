/*
 * Shows a table node tree as rows in a QTreeWidget and carries the user's choice of fields and
 * their order to and from a layout. BuildTree must run first: it creates the rows and maps each
 * field row to its node field, and loading and saving find their fields through that mapping.
 * LoadFromLayout then fills the include and display-order columns, and SaveToLayout rebuilds the
 * layout's entries from them. The include column's text is the state that gets read back; the
 * check box is derived from it, and syncing_ keeps the editor's own writes from being taken for
 * the user's.
 */
#include "schema/ZYL_FieldLayoutEditor.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_TableNodeInterfaces.h"
#include "schema/ZYL_TreeNodeToNodeFieldMapping.h"

namespace {

// Compared as text throughout. Empty text is the third state, for a row whose child rows differ.
const QString kIncluded = QStringLiteral("1");
const QString kExcluded = QStringLiteral("0");
// The check state the "Vise" box was last given, to tell a click from a new text.
constexpr int kShownStateRole = Qt::UserRole + 1;

// Shows a tree's rows once, at the end, however the work ends.
class TreeUpdate {
public:
    // Not made for nesting: the destructor turns updates on without looking at the earlier state,
    // so an inner guard would end the outer one early. BuildTree and LoadFromLayout therefore hold
    // one each, outside their recursive helpers.
    explicit TreeUpdate(QTreeWidget* tree) : tree_(tree) { tree_->setUpdatesEnabled(false); }
    ~TreeUpdate() { tree_->setUpdatesEnabled(true); }
    // A copy would switch updates back on when it died, while the first guard was still meant to
    // hold them off.
    TreeUpdate(const TreeUpdate&) = delete;
    TreeUpdate& operator=(const TreeUpdate&) = delete;

private:
    QTreeWidget* tree_;
};

} // namespace

TZylFieldLayoutEditor_DxTreeList::TZylFieldLayoutEditor_DxTreeList(QTreeWidget* treeList, int displayOrderColumn,
                                                                   int includeColumn, int columnNameColumn)
    : treeList_(treeList), displayOrderColumn_(displayOrderColumn), includeColumn_(includeColumn),
      columnNameColumn_(columnNameColumn), mapping_(new TTreeNodeToNodeFieldMapping) {
    ZYL_ASSERT(treeList);
    // The indexes are used unchecked in all later row access, so they are tested once here against
    // the tree's column count.
    for (int column : {displayOrderColumn, includeColumn, columnNameColumn})
        ZYL_ASSERT(column >= 0 && column < treeList->columnCount());
    ConnectTreeList();
}

TZylFieldLayoutEditor_DxTreeList::~TZylFieldLayoutEditor_DxTreeList() {
    // The handlers capture this, while the tree may live longer than the editor; left connected, a
    // later click would call into a destroyed object.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

// "Vise" is a check box per row, a click changing that row alone; only "Sortering" is
// edited as text.
void TZylFieldLayoutEditor_DxTreeList::ConnectTreeList() {
    // Dropping the old connections first keeps a repeated call from handling each change twice,
    // and frees a tree that has been replaced.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    if (!treeList_)
        return;
    // With no triggers, a text editor opens only through the editItem call in the double-click
    // handler, which keeps the name and include columns from being typed in.
    treeList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connections_ << QObject::connect(treeList_, &QTreeWidget::itemChanged, treeList_,
                                     [this](QTreeWidgetItem* row, int column) {
                                         // SetInclude changes this same column several times and
                                         // each change raises itemChanged again; without the
                                         // syncing_ test the handler would call itself.
                                         if (column != includeColumn_ || syncing_)
                                             return;
                                         // A click changed the box; otherwise the text changed.
                                         const bool clicked = row->checkState(column)
                                                              != row->data(column, kShownStateRole).toInt();
                                         // SetInclude stores the state it gave the box, so a box
                                         // that differs from it was clicked. If they agree, other
                                         // code set the text, and the box is brought into line
                                         // with it without calling includeToggled_.
                                         if (clicked) {
                                             const QString value =
                                                 row->checkState(column) == Qt::Checked ? kIncluded : kExcluded;
                                             SetInclude(row, value);
                                             if (includeToggled_)
                                                 includeToggled_(row, value);
                                         } else
                                             SetInclude(row, row->text(column));
                                     });
    connections_ << QObject::connect(treeList_, &QTreeWidget::itemDoubleClicked, treeList_,
                                     [this](QTreeWidgetItem* row, int column) {
                                         if (column == displayOrderColumn_)
                                             treeList_->editItem(row, column);
                                     });
}

void TZylFieldLayoutEditor_DxTreeList::SetInclude(QTreeWidgetItem* row, const QString& value) {
    // The earlier value is restored rather than set to false, so a call made while the guard is
    // already up does not lower it for the caller.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    row->setText(includeColumn_, value);
    // Text other than "1" and "0", the empty text included, shows as a partly checked box.
    const Qt::CheckState state = value == kIncluded   ? Qt::Checked
                                 : value == kExcluded ? Qt::Unchecked
                                                      : Qt::PartiallyChecked;
    row->setCheckState(includeColumn_, state);
    // Must follow every change of the check state, or the next itemChanged would look like a
    // click.
    row->setData(includeColumn_, kShownStateRole, int(state));
    // The box shows the value; its text stays the stored form.
    row->setForeground(includeColumn_, Qt::transparent);
    syncing_ = wasSyncing;
}

QString TZylFieldLayoutEditor_DxTreeList::GetInclude(QTreeWidgetItem* row) const {
    return row->text(includeColumn_);
}

bool TZylFieldLayoutEditor_DxTreeList::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylFieldLayoutEditor>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

ITreeNodeToNodeFieldMapping* TZylFieldLayoutEditor_DxTreeList::Mapping() const { return mapping_.get(); }

void TZylFieldLayoutEditor_DxTreeList::SetTreeList(QWidget* control) {
    auto* tree = qobject_cast<QTreeWidget*>(control);
    // The cast gives null both for no control and for one of the wrong type; only the second is an
    // error. Without a tree, building, loading and saving stop at their assertions.
    ZYL_ASSERT_MSG(!control || tree, QStringLiteral("the control must be a tree list"));
    treeList_ = tree;
    ConnectTreeList();
}

void TZylFieldLayoutEditor_DxTreeList::BuildTree(const zyl::Ref<IZylTableNode>& rootNode) {
    ZYL_ASSERT(rootNode);
    ZYL_ASSERT(treeList_);
    mapping_->Clear();
    const TreeUpdate update(treeList_);
    // The root table gets no row of its own, so its fields and child tables become top-level rows.
    AddTableNodeRows(rootNode.get(), nullptr, false);
}

QTreeWidgetItem* TZylFieldLayoutEditor_DxTreeList::NewRow(QTreeWidgetItem* parentRow, const QString& name) {
    auto* row = parentRow ? new QTreeWidgetItem(parentRow) : new QTreeWidgetItem(treeList_.data());
    row->setText(columnNameColumn_, name);
    // editItem opens an editor only on an editable item, so the flag is needed although the edit
    // triggers are off.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    SetInclude(row, kExcluded);
    return row;
}

// Adds the node's own fields first and then, depth first, its child tables. With asChild set, a
// row for the table itself is made and becomes the parent of everything below it. Table rows get
// no node field, which is how LoadNode tells them from field rows.
void TZylFieldLayoutEditor_DxTreeList::AddTableNodeRows(IZylTableNode* node, QTreeWidgetItem* parentRow,
                                                        bool asChild) {
    TZylMetaData_Table* table = node->GetTable();
    ZYL_ASSERT(table);
    if (asChild)
        parentRow = NewRow(parentRow, node->GetDisplayName());
    const zyl::Ref<IZYLMetaData> metaData = node->GetMetaData();
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        TZylMetaData_Field* field = table->GetField(i);
        // Ignored fields and fields with a singular foreign key get no row, so they cannot be
        // picked here. Without metadata the foreign key test is skipped.
        if (field->GetIgnore() || (metaData && metaData->FindSingularForeignKeyForField(field)))
            continue;
        QTreeWidgetItem* row = NewRow(parentRow, field->GetDisplayName());
        mapping_->SetNodeField(row, zyl::Ref<IZylNodeField>(new TZylNodeField(zyl::Ref<IZylTableNode>(node), field)));
    }
    const zyl::Ref<IZylTableNodes> children = node->GetChildren();
    for (int i = 0; children && i < children->GetCount(); ++i)
        AddTableNodeRows(children->GetItem(i).get(), parentRow, true);
}

void TZylFieldLayoutEditor_DxTreeList::LoadFromLayout(IZylMetaData_FieldLayout* layout) {
    ZYL_ASSERT(layout);
    ZYL_ASSERT(treeList_);
    const zyl::Ref<IZylMetaData_FieldsInLayout> fields = layout->GetFields();
    const TreeUpdate update(treeList_);
    for (int i = 0; i < treeList_->topLevelItemCount(); ++i)
        LoadNode(treeList_->topLevelItem(i), fields.get());
}

// Works bottom up: the rows below are loaded before the row's own state is worked out from them.
// The value set before the recursion stands only for rows without children.
void TZylFieldLayoutEditor_DxTreeList::LoadNode(QTreeWidgetItem* row, IZylMetaData_FieldsInLayout* fields) {
    zyl::Ref<IZylNodeField> nodeField;
    mapping_->GetNodeField(row, &nodeField);
    zyl::Ref<IZylMetaData_FieldInLayout> entry;
    if (nodeField)
        entry = fields->Find(nodeField->GetTableNode().get(), nodeField->GetField()->FieldID());
    row->setText(displayOrderColumn_, entry ? QString::number(entry->GetDisplayOrder()) : QString());
    SetInclude(row, entry ? kIncluded : kExcluded);
    for (int i = 0; i < row->childCount(); ++i)
        LoadNode(row->child(i), fields);
    if (row->childCount() == 0)
        return;
    // Comparing neighbours is enough to find a difference, and once cleared the state stays empty.
    // Children "1", "1", "0" start as "1", differ at the last pair and give the mixed state; "1",
    // "1" gives "1".
    QString state = row->child(0)->text(includeColumn_);
    for (int i = 1; i < row->childCount(); ++i)
        if (row->child(i)->text(includeColumn_) != row->child(i - 1)->text(includeColumn_))
            state.clear();
    SetInclude(row, state);
}

void TZylFieldLayoutEditor_DxTreeList::SaveToLayout(IZylMetaData_FieldLayout* layout) {
    ZYL_ASSERT(layout);
    ZYL_ASSERT(treeList_);
    const zyl::Ref<IZylMetaData_FieldsInLayout> fields = layout->GetFields();
    // Entries are added anew below, so fields no longer ticked drop out. They are added in tree
    // order, not by display order.
    fields->Clear();
    for (int i = 0; i < treeList_->topLevelItemCount(); ++i)
        SaveRow(treeList_->topLevelItem(i), fields.get());
}

void TZylFieldLayoutEditor_DxTreeList::SaveRow(QTreeWidgetItem* row, IZylMetaData_FieldsInLayout* fields) {
    const bool included = GetIncludeInResult(row);
    // Only rows without children make entries. A table row's value merely sums up its children, so
    // the recursion below goes on whatever that value is.
    if (row->childCount() == 0 && included) {
        zyl::Ref<IZylNodeField> nodeField;
        mapping_->GetNodeField(row, &nodeField);
        ZYL_ASSERT_MSG(nodeField, QStringLiteral("an included row without rows below it must carry a node field"));
        zyl::Ref<IZylMetaData_FieldInLayout> entry;
        fields->AddNew(&entry);
        entry->SetTableNode(nodeField->GetTableNode());
        entry->SetField(nodeField->GetField());
        entry->SetDisplayOrder(DisplayOrderOf(row));
    }
    for (int i = 0; i < row->childCount(); ++i)
        SaveRow(row->child(i), fields);
}

// Empty counts as not included, which suits a mixed table row because its children are asked one
// by one. Other text, which SetInclude stores as it is given, ends in the internal error; no
// return follows, so that call must not come back.
bool TZylFieldLayoutEditor_DxTreeList::GetIncludeInResult(QTreeWidgetItem* row) const {
    const QString text = row->text(includeColumn_);
    if (text == kIncluded)
        return true;
    if (text == kExcluded || text.isEmpty())
        return false;
    ZylInternalError(QStringLiteral("Ukjent boolsk verdi i \"Include\"-kolonnen i oppsett-treeview"),
                     QStringLiteral("TZylFieldLayoutEditor_DxTreeList.GetIncludeInResult"));
}

// Text that is no whole number is no order either; it never becomes order 0.
int TZylFieldLayoutEditor_DxTreeList::DisplayOrderOf(QTreeWidgetItem* row) const {
    bool ok = false;
    // " 12 " gives 12, while an empty cell, "3a" or a number too large for int gives
    // kNoDisplayOrder.
    const int order = row->text(displayOrderColumn_).trimmed().toInt(&ok);
    return ok ? order : IZylMetaData_FieldInLayout::kNoDisplayOrder;
}
