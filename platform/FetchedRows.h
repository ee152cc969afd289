#pragma once
// The values of the rows a dataset read from the server, kept in few allocations: the
// values of many rows share one array, and texts share character buffers, so reading
// allocates per block of rows, not per row or per value.
//
// A row is handed out as a RowValues that refers into its block without owning it:
// reading it copies nothing, and changing it (an edit, a post) first makes it a list
// of its own. Such a row is valid while this store lives. A value copied out of a row
// owns what it needs: a text keeps its buffer alive after the store is gone.

#include "platform/DataSetRecord.h"
#include "platform/TextBuffers.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class PgResult;

class FetchedRows {
public:
    FetchedRows();
    ~FetchedRows();
    FetchedRows(const FetchedRows&) = delete;
    FetchedRows& operator=(const FetchedRows&) = delete;

    // Converts every value of the result once and hands each row, in order, to `add`.
    void read(const PgResult& result, const std::function<void(RowValues)>& add);

private:
    struct Block;

    std::vector<std::unique_ptr<Block>> blocks_;
    TextBuffers texts_;
};

} // namespace platform
