#include "platform/FetchedRows.h"

#include "platform/PgResult.h"

#include <QStringDecoder>
#include <algorithm>
#include <libpq-fe.h>

namespace platform {

namespace {

// A block holds at most this many values (64 KiB of them), so that its array comes from
// the heap the next read reuses rather than from fresh pages of its own.
constexpr qsizetype kValuesPerBlock = 2048;
// Characters of a text buffer: many short texts share one.
constexpr qsizetype kCharsPerBuffer = 32 * 1024;

} // namespace

// The values of consecutive rows, constructed in place and destroyed with the block.
struct FetchedRows::Block {
    explicit Block(qsizetype capacity) { values.reserve(size_t(capacity)); }
    std::vector<QVariant> values;   // never grows past its reserve: rows point into it
};

FetchedRows::FetchedRows() = default;
FetchedRows::~FetchedRows() = default;

// The text as a QString cut from the current character buffer: the string takes a
// reference to the buffer instead of an allocation of its own. A string changed later
// while others still share the buffer copies itself first, as any shared QString does.
QString FetchedRows::text(QByteArrayView utf8) {
    const qsizetype needed = utf8.size() + 1;   // UTF-16 never needs more units than UTF-8 bytes
    if (needed > textsLeft_) {
        const qsizetype capacity = std::max(kCharsPerBuffer, needed);
        texts_ = QString::DataPointer(QTypedArrayData<char16_t>::allocate(capacity));
        if (!texts_.data()) qBadAlloc();
        textsLeft_ = capacity;
    }
    char16_t* begin = texts_.data() + texts_.size;
    static thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    char16_t* end = reinterpret_cast<char16_t*>(decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), utf8));
    *end = u'\0';   // a QString's characters end in a NUL
    const qsizetype length = end - begin;
    texts_.size += length + 1;
    textsLeft_ -= length + 1;
    texts_.d_ptr()->ref();
    return QString(QString::DataPointer(texts_.d_ptr(), begin, length));
}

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
                if (isText[size_t(c)]) values.emplace_back(text(value));
                else values.emplace_back(PgResult::convertText(type[size_t(c)], value));
            }
            add(RowValues(QArrayDataPointer<QVariant>::fromRawData(values.data() + start, columns)));
        }
    }
}

} // namespace platform
