#pragma once
// The cell editor of a grid's button columns: a line edit with an ellipsis button beside
// it, shown while the cell is edited. The button reports to the column's
// OnEditButtonClick, which may change the text; Enter commits it. When the grid shows
// its edit buttons always, every editable cell draws the button at its right, and a
// click on it opens the cell's editor and presses the editor's button.

#include <QStyledItemDelegate>

class TZylGrid;

class TZylGridButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TZylGridButtonDelegate(TZylGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the always-shown button of a cell with this rectangle stands.
    static QRect buttonRect(const QRect& cell);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool showsButton(const QModelIndex& index) const;

    TZylGrid* grid_;
};
