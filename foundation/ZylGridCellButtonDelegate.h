#pragma once
// Draws a button column's button at the left of every cell, outside editing, and reports
// a click on it to the column's OnEditButtonClick (button 0, the cell's text). The click
// opens no editor and writes nothing; the press still makes the row current, so the
// handler reads the clicked row.

#include <QStyledItemDelegate>

class TZylGrid;

// Draws the "..." button of a cell in rect, as every button column draws it outside editing.
void ZylDrawGridCellButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect);

class TZylGridCellButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TZylGridCellButtonDelegate(TZylGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the button of a cell with this rectangle stands.
    static QRect buttonRect(const QRect& cell);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TZylGrid* grid_;
};
