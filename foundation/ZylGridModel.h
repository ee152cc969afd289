#pragma once
// The rows a TZylGrid shows: a copy of the bound fields' values of the dataset's
// rows with each row's bookmark, read when the grid rebuilds.

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include <vector>

namespace platform {
class DataSet;
}
class TZylGrid;
class TZylGridColumn;

class TZylGridModel : public QAbstractTableModel {
public:
    struct Row {
        unsigned long long bookmark = 0;
        QList<QVariant> values;   // one per grid column; null for unbound columns
    };

    explicit TZylGridModel(TZylGrid* grid);

    // Reads the rows (all of them when readAll) and orders them by the grouping columns.
    void reload(bool readAll, const QList<TZylGridColumn*>& groupColumns);
    const Row& row(int index) const { return rows_.at(index); }
    int rowOfBookmark(unsigned long long bookmark) const;   // -1: not shown

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // In flat mode the rows come block by block as the view needs them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    platform::DataSet* activeDataSet() const;
    void readRows(bool readAll);
    // Copies the dataset's rows after the ones the model holds, up to those read so far.
    void appendReadRows(platform::DataSet* dataSet);
    void orderByGroups(const QList<TZylGridColumn*>& groupColumns);

    TZylGrid* grid_;
    std::vector<Row> rows_;
    bool flat_ = true;
};
