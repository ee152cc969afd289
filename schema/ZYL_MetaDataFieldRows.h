#pragma once
// The attribute rows of many tables' fields, read together: the first table that needs
// its field attributes reads those of every table not read yet with one statement, and
// each table takes its own rows only when it first needs them, so a bad row still fails
// only the getters of its own table. The rows stay as the server sent them until a
// table takes them: a value is converted once, into the field that keeps it.

#include "schema/ZYL_MetaDataResultRow.h"

#include <QHash>

#include <functional>
#include <memory>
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

    // Hands each row of the table to readRow. The rows are read first when no earlier
    // read covered the table, and handed out once.
    void TakeRowsOfTable(const TZylMetaData_Table* table,
                         const std::function<void(const TZylMetaDataResultRow&)>& readRow);

private:
    void ReadRowsOfTablesNotLoaded(const TZylMetaData_Table* asking);

    // A table's rows lie together in one read (it is ordered by table).
    struct RowRange {
        const TZylMetaDataResult* read = nullptr;
        int first = 0;
        int count = 0;
    };

    IZYLMetaData* metaData_;
    std::vector<std::unique_ptr<TZylMetaDataResult>> reads_;
    // Per table id read and not yet taken: its rows (none for a table without fields).
    QHash<int, RowRange> rows_;
};
