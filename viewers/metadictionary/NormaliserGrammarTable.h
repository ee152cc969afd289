#pragma once
// A grammar table of the normaliser's search and replace: rows edited in place, one
// column chosen from a drop-down of grammar texts, and a navigator under the table that
// inserts a row and deletes the current row.

#include <QStringList>
#include <QWidget>

class QTableWidget;
class QToolButton;

class TNormaliserGrammarTable : public QWidget {
    Q_OBJECT
public:
    TNormaliserGrammarTable(const QStringList& captions, int pickColumn, QWidget* parent);

    QTableWidget* Table() const { return table_; }
    // The drop-down's items, read each time a cell editor opens.
    void SetPickList(const QStringList& items) { pickList_ = items; }
    const QStringList& PickList() const { return pickList_; }

    QToolButton* InsertButton() const { return insert_; }
    QToolButton* DeleteButton() const { return delete_; }
    // An empty row after the current one (the first of an empty table), made current: rows
    // typed one after another stand in the order typed.
    void InsertRow();
    void DeleteRow();

signals:
    // A row was inserted or deleted.
    void rowsChanged();

private:
    void UpdateButtons();

    QTableWidget* table_;
    QToolButton* insert_;
    QToolButton* delete_;
    QStringList pickList_;
};
