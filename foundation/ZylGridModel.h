#pragma once
// The rows a TZylGrid shows: the bound fields' values of the dataset's rows with each
// row's bookmark (and key field value), read when the grid rebuilds. Where the columns
// show the dataset's fields as they are and in order, a row shares the record's values
// (and keeps the dataset's blocks they lie in alive) instead of copying them. A row is
// its bookmark and its values alone, so all rows of a large result stay small: the key
// is read from the values, and only a grouped grid keeps what each row was placed by.
// Grouped, the model's lines are group rows (one per value of a grouping column,
// nested in the order of the grouping columns, each expandable) and the data rows of
// expanded groups.
//
// Edits of data rows (with the grid's editing on; group rows never) go to the dataset:
// the row's record is made current by its bookmark and edited, and the dataset's
// notices bring the copy up to date without moving the dataset; a row being inserted
// shows, ungrouped and unsorted, as a row without a bookmark where the dataset inserts
// it. Grouped, a posted row stays in its line unless its grouping values changed.

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {
class DataSet;
class Field;
enum class DataSetChange;
}
class TZylGrid;
class TZylGridColumn;

class TZylGridModel : public QAbstractTableModel {
public:
    struct Row {
        unsigned long long bookmark = 0;
        // One per grid column (shared, more may follow; null for unbound columns), the key
        // field's value among them at keyPosition_.
        QList<QVariant> values;
    };

    explicit TZylGridModel(TZylGrid* grid);

    // Reads the rows (all of them when readAll) and orders them by the grouping columns,
    // then by the sort column (none: -1).
    void reload(bool readAll, const QList<TZylGridColumn*>& groupColumns, int sortColumn, bool ascending);
    // The data row a line shows; -1 for a group row.
    int dataRowOf(int line) const;
    const Row& dataRow(int index) const { return rows_.at(size_t(index)); }
    // A data row's value of the grid's key field; null without one.
    QVariant dataRowKey(int index) const {
        return keyPosition_ < 0 ? QVariant() : rows_.at(size_t(index)).values.value(keyPosition_);
    }
    int dataRowCount() const { return int(rows_.size()); }
    int rowOfBookmark(unsigned long long bookmark) const;   // -1: not shown
    bool isGroupRow(int line) const { return dataRowOf(line) < 0; }
    bool groupExpanded(int line) const;
    void setGroupExpanded(int line, bool expanded);
    void setAllGroupsExpanded(bool expanded);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // In flat mode the rows come block by block as the view needs them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Whether the last setData was refused by its column's validation (read once).
    bool takeValidationRefusal() { return std::exchange(validationRefused_, false); }

    // Follows an edit, insert, post, cancel or delete of the dataset; false when the
    // copy cannot follow it in place and the grid must rebuild (the dataset opened or
    // closed, a delete in a grouped grid, a post that moved a row to another group, a new
    // row in a sorted or grouped one).
    bool followChange(platform::DataSetChange change);
    // The row of the record being inserted; -1: none.
    int insertingRow() const { return inserting_; }
    // The dataset's rows are not the ones copied: it was read again (a detail following
    // its master) or emptied or filled without the copy being told.
    bool outdated() const;

private:
    bool validationRefused_ = false;
    platform::DataSet* activeDataSet() const;
    // Neither grouped nor sorted: the rows stand in the dataset's order.
    bool inDataSetOrder() const { return !grouped() && !sorted_; }
    platform::Field* columnField(int column) const;
    QList<platform::Field*> columnFields() const;
    const platform::Field* keyField(const platform::DataSet& dataSet) const;
    // Whether rows share the records' values, and where a row keeps its key.
    void chooseRowLayout();
    // Per column, the text its look-up list gives a null key (invalid when it has none), once
    // asked: rows read together ask the list once, not once per empty cell.
    using NullKeyTexts = std::vector<std::optional<QVariant>>;
    // A column's value on the row the dataset's fields stand on: computed or its field's.
    QVariant cellValue(int column, const platform::Field* field, const platform::DataSet& dataSet,
                       NullKeyTexts& nullKeyTexts) const;
    // A writable check column in editing mode: click or Space stores "1" or "0".
    bool checkable(const QModelIndex& index) const;
    // A data row's cell with the grid's editing on.
    bool editableCell(const QModelIndex& index) const;
    bool editable(const QModelIndex& index) const;
    // The field an edit of the column writes: a look-up column's key field, else its own.
    platform::Field* editedField(int column) const;
    // The current record's values as the dataset shows them now, without moving it.
    Row currentRow(platform::DataSet* dataSet) const;
    // Shows the current record in its line; false when its grouping values are no longer
    // the ones it was placed by.
    bool showCurrentRow(int line, platform::DataSet* dataSet);
    QList<QVariant> groupValues(const Row& row) const;
    void readRows(bool readAll);
    // Copies the dataset's rows after the ones the model holds, up to those read so far.
    void appendReadRows(platform::DataSet* dataSet);
    bool showsFieldsInOrder(const QList<platform::Field*>& fields) const;
    QVariant groupData(const QModelIndex& index, int role) const;
    void order(int sortColumn, bool ascending);
    bool grouped() const { return !groupPositions_.isEmpty(); }
    // The lines of groups and rows, leaving out the rows of collapsed groups.
    void buildLines(bool withCollapsed);
    void addLines(int level, int begin, int end, bool withCollapsed);

    // A group row: its level (0 outermost) and its rows [first, end); a data row: level -1.
    struct Line {
        int level = -1;
        int first = 0;
        int end = 0;
    };

    TZylGrid* grid_;
    std::vector<Row> rows_;
    std::vector<std::shared_ptr<const void>> rowStorage_;   // what shared rows lie in
    bool sharedRows_ = false;
    // The key field's place in a row's values: its field index in a shared row, after the
    // columns in a copied one; -1: no key field.
    int keyPosition_ = -1;
    // Grouped only: each row's grouping values when the rows were ordered, by which an
    // edited row stays in its line or is placed anew.
    std::vector<QList<QVariant>> placedBy_;
    QList<int> groupPositions_;
    std::vector<Line> lines_;
    std::set<std::pair<int, int>> collapsed_;   // (level, first row) of collapsed groups
    bool flat_ = true;
    bool sorted_ = false;
    int inserting_ = -1;   // the row of the record being inserted, -1: none
};

