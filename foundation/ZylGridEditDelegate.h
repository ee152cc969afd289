#pragma once
// The cell editors of an editable TZylGrid: a spin box for a column with a spin range, a
// drop-down of the look-up items for a look-up column, an editable drop-down of a pick
// list, several lines for a memo column, else the view's own editor.

#include <QStyledItemDelegate>

class TZylGrid;

class TZylGridEditDelegate : public QStyledItemDelegate {
public:
    explicit TZylGridEditDelegate(TZylGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // With the grid's edit buttons always shown, a look-up cell that can be edited draws
    // its drop-down arrow at the right.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TZylGrid* grid_;
};
