/*
 * Lets the user pick a listed tree node, or a type and text for a new one. A caller resets the
 * dialog, adds nodes and node types, runs exec() and reads the choice through the getters. The
 * lists nodes_ and nodeTypes_ run beside the widgets and are tied to grid rows and type buttons by
 * stored indexes. The two main radio buttons decide which half is enabled and what OK requires. No
 * node is created here; the caller gets only the choice.
 */
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexVelgTrenode.h"

#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 310;
constexpr int kTreeColumns = 3;
// Under this role the text column stores the row's index in nodes_.
constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

TZYLLeksBrimlexVelgTrenode::TZYLLeksBrimlexVelgTrenode(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ZYLLeksBrimlexVelgTrenode"));
    setWindowTitle(QStringLiteral("Velg node"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    RadioButtonSelectExisting = new QRadioButton(QStringLiteral("Velg eksisterande node"), this);
    RadioButtonSelectExisting->setObjectName(QStringLiteral("RadioButtonSelectExisting"));
    layout->addWidget(RadioButtonSelectExisting);

    memData_ = new QStandardItemModel(0, 2, this);
    memData_->setHorizontalHeaderLabels({QStringLiteral("Ikon"), QStringLiteral("Tekst")});
    GridExistingNodes = new QTableView(this);
    GridExistingNodes->setObjectName(QStringLiteral("GridExistingNodes"));
    GridExistingNodes->setModel(memData_);
    GridExistingNodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridExistingNodes->setSelectionMode(QAbstractItemView::SingleSelection);
    GridExistingNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridExistingNodes->verticalHeader()->hide();
    GridExistingNodes->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(GridExistingNodes, 1);

    RadioButtonCreateNew = new QRadioButton(QStringLiteral("Lag ny node"), this);
    RadioButtonCreateNew->setObjectName(QStringLiteral("RadioButtonCreateNew"));
    layout->addWidget(RadioButtonCreateNew);
    EditNewNodeText = new QLineEdit(this);
    EditNewNodeText->setObjectName(QStringLiteral("EditNewNodeText"));
    layout->addWidget(EditNewNodeText);

    RadioGroupNodeType = new QGroupBox(QStringLiteral("Velg nodetype"), this);
    RadioGroupNodeType->setObjectName(QStringLiteral("RadioGroupNodeType"));
    nodeTypeLayout_ = new QGridLayout(RadioGroupNodeType);
    // The type buttons have their own group and parent, so choosing a type does not disturb the
    // two main radio buttons, which exclude each other as children of the dialog.
    nodeTypeButtons_ = new QButtonGroup(this);
    nodeTypeButtons_->setExclusive(true);
    layout->addWidget(RadioGroupNodeType);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioButtonSelectExisting, &QRadioButton::toggled, this, [this] { ApplyRadioState(); });
    connect(RadioButtonCreateNew, &QRadioButton::toggled, this, [this] { ApplyRadioState(); });
    connect(EditNewNodeText, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    // setModel() gives the view a new selection model, so this connection must come after it.
    connect(GridExistingNodes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateOK(); });
    Reset();
}

TZYLLeksBrimlexVelgTrenode::~TZYLLeksBrimlexVelgTrenode() = default;

void TZYLLeksBrimlexVelgTrenode::Reset() {
    nodes_.clear();
    // buttons() returns a copy of the list, so buttons can be removed and deleted during the loop.
    for (QAbstractButton* button : nodeTypeButtons_->buttons()) {
        nodeTypeButtons_->removeButton(button);
        delete button;
    }
    nodeTypes_.clear();
    memData_->removeRows(0, memData_->rowCount());
    // exec() may have disabled either button in an earlier run, so both are enabled again.
    RadioButtonSelectExisting->setEnabled(true);
    RadioButtonCreateNew->setEnabled(true);
    RadioButtonSelectExisting->setChecked(true);
    EditNewNodeText->setText(QStringLiteral("Nodetekst"));
    ApplyRadioState();
}

void TZYLLeksBrimlexVelgTrenode::AddExistingNode(const zyl::Ref<IZylTreeNode>& node) {
    nodes_.append(node);
    auto* icon = new QStandardItem;
    auto* text = new QStandardItem(node->GetCaption());
    // Taken after the append, so the first node gets 0.
    text->setData(int(nodes_.size() - 1), kIdRole);
    memData_->appendRow({icon, text});
}

void TZYLLeksBrimlexVelgTrenode::AddNodeType(const zyl::Ref<IZylTreeNodeType>& nodeType) {
    // Taken before the append, so it serves as both the button's id and its position in
    // nodeTypes_. With three columns, index 4 lands in row 1, column 1.
    const int index = int(nodeTypes_.size());
    auto* button = new QRadioButton(nodeType->GetDisplayName(), RadioGroupNodeType);
    nodeTypes_.append(nodeType);
    nodeTypeButtons_->addButton(button, index);
    nodeTypeLayout_->addWidget(button, index / kTreeColumns, index % kTreeColumns);
    // Id 0 is the first type added, so that one is preselected however many follow.
    nodeTypeButtons_->button(0)->setChecked(true);
}

int TZYLLeksBrimlexVelgTrenode::exec() {
    if (memData_->rowCount() > 0)
        GridExistingNodes->setCurrentIndex(memData_->index(0, 1));
    // Each choice is offered only if its list has entries, so nodes and types must be added before
    // this call. With no nodes the dialog switches to creating; if there are no types either,
    // UpdateOK() keeps OK disabled.
    RadioButtonCreateNew->setEnabled(!nodeTypes_.isEmpty());
    RadioButtonSelectExisting->setEnabled(!nodes_.isEmpty());
    if (!RadioButtonSelectExisting->isEnabled())
        RadioButtonCreateNew->setChecked(true);
    // Adding a node type fires no signal that reaches UpdateOK(), so the state is worked out again
    // now that the lists are filled.
    ApplyRadioState();
    return QDialog::exec();
}

void TZYLLeksBrimlexVelgTrenode::ApplyRadioState() {
    const bool existing = RadioButtonSelectExisting->isChecked();
    GridExistingNodes->setEnabled(existing);
    EditNewNodeText->setEnabled(!existing);
    RadioGroupNodeType->setEnabled(!existing);
    UpdateOK();
}

// An existing node needs a current row in the grid; a new one needs at least one type on offer and
// a text that is not empty.
void TZYLLeksBrimlexVelgTrenode::UpdateOK() {
    const bool enabled = RadioButtonSelectExisting->isChecked()
                             ? GridExistingNodes->currentIndex().isValid()
                             : !nodeTypes_.isEmpty() && !EditNewNodeText->text().isEmpty();
    ButtonOK->setEnabled(enabled);
}

bool TZYLLeksBrimlexVelgTrenode::IsCreateNew() const { return RadioButtonCreateNew->isChecked(); }

QString TZYLLeksBrimlexVelgTrenode::GetNewNodeText() const { return EditNewNodeText->text(); }

// checkedId() is -1 when no type is checked, which yields an empty reference. A type stays checked
// while an existing node is being chosen, so ask IsCreateNew() first.
zyl::Ref<IZylTreeNodeType> TZYLLeksBrimlexVelgTrenode::GetSelectedNodeType() const {
    const int index = nodeTypeButtons_->checkedId();
    return index >= 0 && index < nodeTypes_.size() ? nodeTypes_[index] : zyl::Ref<IZylTreeNodeType>();
}

zyl::Ref<IZylTreeNode> TZYLLeksBrimlexVelgTrenode::GetSelectedNode() const {
    const QModelIndex current = GridExistingNodes->currentIndex();
    if (!current.isValid())
        return {};
    // The current cell may be in either column, so the index is read from column 1, where
    // AddExistingNode() stored it.
    const int index = memData_->index(current.row(), 1).data(kIdRole).toInt();
    return index >= 0 && index < nodes_.size() ? nodes_[index] : zyl::Ref<IZylTreeNode>();
}
