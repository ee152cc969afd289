#pragma once
// The attribute rows of many tables' fields, read together: the first table that needs
// its field attributes reads those of every table not read yet with one statement, and
// each table takes its own rows only when it first needs them, so a bad row still fails
// only the getters of its own table.

#include "platform/DataSet.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IZYLMetaData;
class TZylMetaData_Table;

class TZylMetaDataFieldRows {
public:
    // The metadata whose tables and database services are used; not kept alive.
    explicit TZylMetaDataFieldRows(IZYLMetaData* metaData);
    ~TZylMetaDataFieldRows();
    TZylMetaDataFieldRows(const TZylMetaDataFieldRows&) = delete;
    TZylMetaDataFieldRows& operator=(const TZylMetaDataFieldRows&) = delete;

    // Hands each row of the table to readRow, the dataset standing on it. The rows are
    // read first when no earlier read covered the table, and handed out once.
    void TakeRowsOfTable(const TZylMetaData_Table* table, const std::function<void(platform::DataSet*)>& readRow);

private:
    void ReadRowsOfTablesNotLoaded(const TZylMetaData_Table* asking);

    using RowPlace = std::pair<platform::DataSet*, platform::DataSet::Bookmark>;

    IZYLMetaData* metaData_;
    std::vector<std::unique_ptr<platform::DataSet>> reads_;
    // Per table id read and not yet taken: its rows (none for a table without fields).
    QHash<int, QList<RowPlace>> rows_;
};
