#pragma once
// A data grid: a table view over the rows of the dataset behind its data source,
// with columns of its own (TZylGridColumn), grouping by columns, and the selected
// rows remembered in the order the user selected them.

#include <QList>
#include <QPointer>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TZylDataSource;
class TZylGridColumn;
class TZylGridGroupPanel;
class TZylGridModel;
enum class TZylGridColumnClass;
namespace platform {
enum class DataSetChange;
}

// The order of two rows in a sorted or grouping column: -1, 0 or 1 (each row's values by
// grid column).
using TZylGridCompare = std::function<int(const QList<QVariant>& a, const QList<QVariant>& b, int column)>;
// The text of a group row after its indent and fold mark.
using TZylGridGroupText = std::function<QString(const QString& caption, const QString& value, int count)>;

class TZylGrid : public QTableView {
    Q_OBJECT
    // Data-aware controls tell their data source under this name (as a QObject).
    Q_PROPERTY(QObject* DataSource READ dataSourceObject)
public:
    using Bookmark = unsigned long long;

    explicit TZylGrid(QWidget* parent = nullptr);
    ~TZylGrid() override;

    QString name() const { return objectName(); }

    TZylDataSource* dataSource() const;
    QObject* dataSourceObject() const;
    void setDataSource(TZylDataSource* dataSource);

    int columnCount() const { return int(columns_.size()); }
    TZylGridColumn* column(int index) const;
    TZylGridColumn* columnByFieldName(const QString& fieldName) const;   // nullptr: none
    TZylGridColumn* createColumn(TZylGridColumnClass columnClass);
    void destroyColumns();

    // Column and option changes between these are shown once, at the last endUpdate().
    void beginUpdate();
    void endUpdate();
    // Rereads the rows from the dataset (after it was opened, closed or changed).
    void refresh();
    void columnsChanged();

    // Off: the grid shows the rows the dataset has read so far and reads the next block
    // when the view scrolls to its end; on: it reads them all.
    bool loadAllRecords() const { return loadAllRecords_; }
    void setLoadAllRecords(bool on);
    bool groupPanelVisible() const { return groupPanelVisible_; }
    void setGroupPanelVisible(bool on);
    // The owner places the panel (above the grid); a panel without a parent is never shown.
    TZylGridGroupPanel* groupPanel() const;
    bool multiSelect() const;
    void setMultiSelect(bool on);

    // Rows are grouped by the grouping columns, the first one outermost: a group row
    // heads the rows of each value and expands or collapses (a double-click toggles).
    int groupColumnCount() const { return int(groupColumns_.size()); }
    TZylGridColumn* groupColumn(int index) const { return groupColumns_.at(index); }
    void groupBy(TZylGridColumn* column);
    void ungroup(TZylGridColumn* column);
    bool isGroupRow(int row) const;
    bool groupExpanded(int row) const;
    void setGroupExpanded(int row, bool expanded);
    void expandAll();
    void collapseAll();

    // A header click sorts by that column, a second click on it the other way; sorting
    // reads every row. -1: unsorted.
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }
    void sortBy(int column);

    // Replaces the comparison of values when sorting and grouping (empty: values compare
    // as they are).
    void setCompareHook(TZylGridCompare hook) { compare_ = std::move(hook); }
    const TZylGridCompare& compareHook() const { return compare_; }
    // Replaces "caption : value (count)" on group rows (empty: that text).
    void setGroupTextHook(TZylGridGroupText hook) { groupText_ = std::move(hook); }
    const TZylGridGroupText& groupTextHook() const { return groupText_; }

    // The rows shown, group rows included; group rows have no bookmark (0) and no values.
    int rowCount() const;
    // The data rows the grid holds, in collapsed groups too.
    int dataRowCount() const;
    int firstVisibleColumn() const;
    // Reads the rest of the result into the grid, block by block.
    void fetchAllRows();
    Bookmark rowBookmark(int row) const;
    QVariant cellValue(int row, int column) const;
    int selectedRowCount() const { return int(selectedRows_.size()); }
    int selectedRow(int index) const { return selectedRows_.at(index); }   // in selection order
    int focusedRow() const;                                               // -1: none
    void setFocusedRow(int row);

    // In-place editing (off at first): a cell edit goes to the dataset, whose row is
    // then in edit state until it is posted (moving to another row posts it). Only
    // ungrouped and unsorted, in columns bound to a writable field of a writable dataset.
    bool editing() const { return editing_; }
    void setEditing(bool on);
    // Each cell edit is posted at once (for datasets that commit on post), not when the
    // row is left; a refused post is cancelled and shown.
    bool postEachEdit() const { return postEachEdit_; }
    void setPostEachEdit(bool on) { postEachEdit_ = on; }
    // Opens the cell's editor (the view's own, kept beside the protected override).
    using QTableView::edit;
    // Whether a cell's editor is open.
    bool editingCell() const { return state() == QAbstractItemView::EditingState; }
    // The open cell editor's text, when it is a text editor (line, memo, button or pick
    // list); positions and lengths count QString characters.
    bool cellEditorIsText() const;
    int cellEditorColumn() const;   // -1: no editor open
    QString cellEditorText() const;
    int cellEditorSelStart() const;
    int cellEditorSelLength() const;
    void setCellEditorText(const QString& text);
    void setCellEditorSelection(int start, int length);
    // Replaces the editor's selection (at the caret when none) and leaves the caret after it.
    void insertIntoCellEditor(const QString& text);
    // Whether the user may drag the columns to another place, and size them (sizing on by
    // default); a width the user gives is kept in the column.
    void setUserMovesColumns(bool on);
    void setUserSizesColumns(bool on);
    // The field that identifies a row (empty: none); rowKey is its value on the row.
    QString keyField() const { return keyField_; }
    void setKeyField(const QString& fieldName);
    QVariant rowKey(int row) const;
    int rowOfKey(const QVariant& key) const;   // -1: not shown

    // Every column as wide as its caption and contents need.
    void applyBestFit();

    // The footer's one count summary, " Antall: " and the number of rows the grid holds
    // (read so far outside group mode, all in it); bound to a field name or to none.
    QString summaryField() const { return summaryField_; }
    void setSummaryField(const QString& fieldName) { summaryField_ = fieldName; }
    QString summaryText() const;

    // In editing mode: Down on the last row appends, Insert inserts, Ctrl+Delete deletes
    // the row after "Slette posten?"; each only when allowed (off by default).
    void setAllowAppend(bool on) { allowAppend_ = on; }
    void setAllowInsert(bool on) { allowInsert_ = on; }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    // A look-up column's drop-down button and a button column's ellipsis button shown on
    // every editable cell, not only in its editor (off by default).
    void setEditButtonsAlwaysShown(bool on);
    bool editButtonsAlwaysShown() const { return editButtonsAlwaysShown_; }

signals:
    // Group mode (all rows loaded, group panel shown) went on or off.
    void groupModeChanged();
    // The focus moved from the grid or its cell editor to another widget of the same
    // window; a dialog, menu or other window taking it is not leaving. A row appended
    // or inserted that nobody typed in is cancelled first.
    void gridExited();
    // The focus moved into the grid or its cell editor from another widget of the same
    // window: the reverse of gridExited.
    void gridEntered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Qt lays out the texts of up to 1,000 rows to find a column's widest; of a column of
    // texts only its longest are laid out, the widest being among them.
    int sizeHintForColumn(int column) const override;
    // A header dragged away carries its column to the group panel; a grouping column
    // dropped on the header is ungrouped.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An editor made of parts (a line edit beside a button) has its focus on an inner part,
    // which sees the keys first: the ones that part would take for itself (Tab moves the
    // focus on) and its losing the focus to another widget of the window go to the cell
    // delegate as the editor's, so the cell commits and closes as a one-widget editor does.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // A cell whose validation refused the typed text stays open in edit with that text.
    // A commit made while another runs (the focus taken by a validation's dialog) is
    // left to the running one, and so is the closing that comes with it.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followApplicationFocus(QWidget* old, QWidget* now);
    void rebuild();
    void applyColumnLooks();
    void trackSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void followFocus(const QModelIndex& current);
    void followChange(platform::DataSetChange change);
    // The focus follows the dataset's current row, reading on until the grid holds it.
    void followDataSet();
    void updateFooter();
    void spanGroupRows();
    QWidget* cellEditorWidget() const;
    bool editorPartEvent(QObject* watched, QEvent* event);
    // Runs a change of the lines shown and puts the focus back on its data row.
    void keepingFocus(const std::function<void()>& change);

    std::unique_ptr<TZylGridModel> model_;
    QPointer<TZylDataSource> dataSource_;
    std::vector<std::unique_ptr<TZylGridColumn>> columns_;
    QList<TZylGridColumn*> groupColumns_;
    QList<int> selectedRows_;
    int updating_ = 0;
    bool pendingRebuild_ = false;
    bool loadAllRecords_ = false;
    bool groupPanelVisible_ = false;
    QString summaryField_;
    QString keyField_;
    bool editing_ = false;
    bool postEachEdit_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    bool followingDataSet_ = false;
    bool adjustingRows_ = false;   // the copy follows the dataset: the focus must not move it
    bool applyingLooks_ = false;   // the grid sizes its columns itself
    class QLabel* footer_ = nullptr;
    QPointer<TZylGridGroupPanel> groupPanel_;
    QPoint headerPress_{-1, -1};
    bool allowAppend_ = false;
    bool allowInsert_ = false;
    bool allowDelete_ = false;
    bool editButtonsAlwaysShown_ = false;
    QWidget* committing_ = nullptr;
    QPointer<QWidget> refusedEditor_;
    TZylGridCompare compare_;
    TZylGridGroupText groupText_;
};
