#pragma once
// The cell editor of a grid's button columns: a line edit with an ellipsis button beside
// it, shown while the cell is edited. The button reports to the column's
// OnEditButtonClick, which may change the text; Enter commits it.

#include <QStyledItemDelegate>

class TZylGrid;

class TZylGridButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TZylGridButtonDelegate(TZylGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TZylGrid* grid_;
};
