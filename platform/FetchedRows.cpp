#include "platform/FetchedRows.h"

#include "platform/PgResult.h"

#include <algorithm>
#include <libpq-fe.h>

namespace platform {

namespace {

// A block holds at most this many values (64 KiB of them), so that its array comes from
// the heap the next read reuses rather than from fresh pages of its own.
constexpr qsizetype kValuesPerBlock = 2048;

} // namespace

// The values of consecutive rows, constructed in place and destroyed with the block.
struct FetchedRows::Block {
    explicit Block(qsizetype capacity) { values.reserve(size_t(capacity)); }
    std::vector<QVariant> values;   // never grows past its reserve: rows point into it
};

FetchedRows::FetchedRows() = default;
FetchedRows::~FetchedRows() = default;

void FetchedRows::read(const PgResult& result, const std::function<void(RowValues)>& add) {
    const int rows = result.rowCount();
    const int columns = result.columnCount();
    if (rows == 0) return;
    if (columns == 0) {
        for (int r = 0; r < rows; ++r) add(RowValues());
        return;
    }
    const PGresult* raw = result.raw();
    const auto width = size_t(columns);
    std::vector<int> serverColumn(width);
    std::vector<Oid> type(width);
    std::vector<bool> isText(width);
    // The result leaves out only a repeated ROWID and keeps the order, so a kept column
    // is the next of the server's columns with its name and origin.
    for (int c = 0, sc = 0; c < columns; ++c, ++sc) {
        const QByteArray name = result.serverColumnName(c).toUtf8();
        while (name != PQfname(raw, sc) || PQftable(raw, sc) != result.tableOid(c)
               || PQftablecol(raw, sc) != result.tableColumn(c))
            ++sc;
        serverColumn[size_t(c)] = sc;
        type[size_t(c)] = result.columnTypeOid(c);
        isText[size_t(c)] = PgResult::fieldTypeOf(type[size_t(c)]) == ftString;
    }
    const int rowsPerBlock = int(std::max<qsizetype>(1, kValuesPerBlock / columns));
    for (int first = 0; first < rows; first += rowsPerBlock) {
        const int count = std::min(rowsPerBlock, rows - first);
        auto& block = blocks_.emplace_back(std::make_unique<Block>(qsizetype(count) * columns));
        std::vector<QVariant>& values = block->values;
        for (int r = first; r < first + count; ++r) {
            const qsizetype start = qsizetype(values.size());
            for (int c = 0; c < columns; ++c) {
                const int sc = serverColumn[size_t(c)];
                if (PQgetisnull(raw, r, sc)) {
                    values.emplace_back();
                    continue;
                }
                const QByteArrayView value(PQgetvalue(raw, r, sc), PQgetlength(raw, r, sc));
                if (isText[size_t(c)]) values.emplace_back(texts_.text(value));
                else values.emplace_back(PgResult::convertText(type[size_t(c)], value));
            }
            add(RowValues(QArrayDataPointer<QVariant>::fromRawData(values.data() + start, columns)));
        }
    }
}

} // namespace platform
