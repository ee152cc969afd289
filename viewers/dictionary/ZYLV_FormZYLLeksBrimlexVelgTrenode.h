#pragma once
// "Velg node": the user picks one of the offered tree nodes, or asks for a new node of
// one of the offered node types with a text. The editor owns one instance and fills it
// afresh (after Reset) for every paste that needs a concrete node.

#include "foundation/ZylInterface.h"

#include <QDialog>
#include <QList>

class IZylTreeNode;
class IZylTreeNodeType;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

class TZYLLeksBrimlexVelgTrenode : public QDialog {
    Q_OBJECT
public:
    explicit TZYLLeksBrimlexVelgTrenode(QWidget* owner);
    ~TZYLLeksBrimlexVelgTrenode() override;

    // No nodes, no node types, "Velg eksisterande node" checked, the text "Nodetekst".
    void Reset();
    void AddExistingNode(const zyl::Ref<IZylTreeNode>& node);
    // The first type added stays preselected.
    void AddNodeType(const zyl::Ref<IZylTreeNodeType>& nodeType);

    bool IsCreateNew() const;
    QString GetNewNodeText() const;
    // Empty when no type is selected.
    zyl::Ref<IZylTreeNodeType> GetSelectedNodeType() const;
    // The node of the current row; empty when there is none.
    zyl::Ref<IZylTreeNode> GetSelectedNode() const;

    int exec() override;

    QRadioButton* RadioButtonSelectExisting = nullptr;
    QTableView* GridExistingNodes = nullptr;
    QRadioButton* RadioButtonCreateNew = nullptr;
    QLineEdit* EditNewNodeText = nullptr;
    QGroupBox* RadioGroupNodeType = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    void ApplyRadioState();
    void UpdateOK();

    QStandardItemModel* memData_ = nullptr;
    QButtonGroup* nodeTypeButtons_ = nullptr;
    QGridLayout* nodeTypeLayout_ = nullptr;
    QList<zyl::Ref<IZylTreeNode>> nodes_;
    // Parallel to the buttons of the node-type group.
    QList<zyl::Ref<IZylTreeNodeType>> nodeTypes_;
};
