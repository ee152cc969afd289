/*
 * Wraps a libpq result and turns its text values into Qt values. The constructor builds columns_,
 * which maps the column numbers callers use to libpq's own, and the accessors go through that map.
 * value() picks the conversion by the column's type and hands the text to convertText(), which
 * uses the date parsers above it and keeps the server's text when they find no valid date.
 */
#include "platform/PgResult.h"

#include "platform/PgTypeOids.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>
#include <QTime>
#include <libpq-fe.h>

namespace platform {

namespace {

using namespace pgtype;

// The number the `count` characters at `at` spell; -1 unless they are all digits.
int digits(QByteArrayView text, qsizetype at, qsizetype count) {
    int n = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// Dates and timestamps come in the server's ISO style, "2024-01-31" and
// "2024-01-31 13:45:10[.123456]", with " BC" after years before Christ (negative
// years to QDate). Anything else (such as "infinity") is no date: invalid.
bool dropBeforeChrist(QByteArrayView& text) {
    // Shortens the caller's view, so the length checks that follow see the date without its
    // suffix.
    if (!text.endsWith(" BC")) return false;
    text.chop(3);
    return true;
}

QDate parseDate(QByteArrayView text, bool beforeChrist) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    // Tested before the sign is turned: a year that failed as -1 would otherwise become year 1
    // with BC.
    if (year < 0 || month < 0 || day < 0) return {};
    // "0044-03-15 BC" arrives here as year 44 and becomes -44. A day the calendar lacks, such as
    // 2024-02-30, gives an invalid QDate.
    return QDate(beforeChrist ? -year : year, month, day);
}

QDate parseDate(QByteArrayView text) {
    const bool beforeChrist = dropBeforeChrist(text);
    return parseDate(text, beforeChrist);
}

QDateTime parseTimestamp(QByteArrayView text) {
    const bool beforeChrist = dropBeforeChrist(text);
    // The suffix is already gone, so 19 characters are exactly "2024-01-31 13:45:10"; more than
    // that must be a fraction.
    if (text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return {};
    const QDate date = parseDate(text.first(10), beforeChrist);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    int ms = 0;   // the first three digits of the fraction
    if (text.size() > 19) {
        const QByteArrayView fraction = text.sliced(20);
        if (text[19] != '.' || fraction.isEmpty() || digits(fraction, 0, fraction.size()) < 0) return {};
        // Missing digits count as 0 and digits after the third are cut, not rounded: ".5" runs 5,
        // 50, 500 and ".123456" gives 123.
        for (qsizetype i = 0; i < 3; ++i) ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    if (hour < 0 || minute < 0 || second < 0) return {};
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

} // namespace

void PgResult::Clear::operator()(PGresult* r) const { PQclear(r); }

// A null result leaves columns_ and names_ empty, so there are no columns, and rowCount() and
// affectedRows() answer 0.
PgResult::PgResult(PGresult* result) : result_(result) {
    if (!result) return;
    const int n = PQnfields(result);
    columns_.reserve(n);
    names_.reserve(n);
    for (int c = 0; c < n; ++c) {
        QString name = QString::fromUtf8(PQfname(result, c));
        // A rowid column is left out when the same table column was already kept, whatever name
        // that one bears: rowid, name, rowid from one table gives columns_ {0, 1}. Table 0 marks a
        // computed column, which has no origin to compare and so stays.
        const bool rowidCopy = name.compare(u"rowid", Qt::CaseInsensitive) == 0
            && PQftable(result, c) != 0
            && std::any_of(columns_.cbegin(), columns_.cend(), [&](int kept) {
                   return PQftable(result, kept) == PQftable(result, c)
                          && PQftablecol(result, kept) == PQftablecol(result, c);
               });
        if (!rowidCopy) {
            // From here on libpq's number c and the caller's number may differ, so every libpq
            // call must take the value stored here.
            columns_.append(c);
            names_.append(std::move(name));
        }
    }
}

PgResult::~PgResult() = default;

int PgResult::rowCount() const { return result_ ? PQntuples(result_.get()) : 0; }

QString PgResult::serverColumnName(int column) const { return names_.at(column); }

QString PgResult::columnName(int column) const {
    const QString& name = names_.at(column);
    // Names wholly in lower case are shown in upper case, "order_id" as "ORDER_ID"; one with a
    // capital, such as "OrderId", stays as the server gave it.
    return name.isLower() ? name.toUpper() : name;
}

int PgResult::columnIndex(const QString& name) const {
    // With duplicate names the first column wins.
    for (int c = 0; c < columnCount(); ++c)
        if (names_.at(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

Oid PgResult::columnTypeOid(int column) const { return PQftype(result_.get(), columns_.at(column)); }

TFieldType PgResult::columnType(int column) const { return fieldTypeOf(columnTypeOid(column)); }

Oid PgResult::tableOid(int column) const { return PQftable(result_.get(), columns_.at(column)); }

int PgResult::tableColumn(int column) const { return PQftablecol(result_.get(), columns_.at(column)); }

bool PgResult::valueIsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, columns_.at(column));
}

QString PgResult::text(int row, int column) const {
    // NULL reads as an empty string here, since libpq returns one for it; valueIsNull() tells the
    // two apart.
    return QString::fromUtf8(PQgetvalue(result_.get(), row, columns_.at(column)));
}

QVariant PgResult::value(int row, int column) const {
    const int c = columns_.at(column);
    // Asked first, because the empty text libpq gives for NULL would convert to 0, false or an
    // empty string.
    if (PQgetisnull(result_.get(), row, c)) return {};
    return convertText(PQftype(result_.get(), c),
                       QByteArrayView(PQgetvalue(result_.get(), row, c), PQgetlength(result_.get(), row, c)));
}

int PgResult::affectedRows() const {
    // libpq gives an empty string for a command that has no row count, and toInt() makes that 0.
    return result_ ? QByteArray(PQcmdTuples(result_.get())).toInt() : 0;
}

TFieldType PgResult::fieldTypeOf(Oid type) {
    switch (type) {
    case kInt2: return ftSmallint;
    case kInt4: return ftInteger;
    case kInt8: return ftLargeint;
    case kFloat4: case kFloat8: case kNumeric: return ftFloat;
    case kBool: return ftBoolean;
    case kDate: return ftDate;
    case kTimestamp: return ftDateTime;
    case kBytea: return ftBlob;
    // Types not listed are handled as text, matching the default in convertText(); a type added to
    // one switch needs its counterpart in the other.
    default: return ftString;
    }
}

QVariant PgResult::convertText(Oid type, QByteArrayView text) {
    switch (type) {
    case kInt2: case kInt4: return text.toInt();
    case kInt8: return text.toLongLong();
    case kFloat4: case kFloat8: case kNumeric: return text.toDouble();
    case kBool: return text == "t" || text == "true";
    case kDate: {
        const QDate d = parseDate(text);
        // A date QDate cannot hold, such as "infinity", comes back as its text, so callers may
        // meet a string in a date column.
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(text));
    }
    case kTimestamp: {
        const QDateTime t = parseTimestamp(text);
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(text));
    }
    case kBytea: {
        size_t length = 0;
        // Reads up to a terminating zero and not to the view's size, so the text must be
        // zero-terminated, as PQgetvalue's is.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.data()), &length);
        // Copies the bytes, which libpq allocated and which are freed on the next line.
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default: return QString::fromUtf8(text);
    }
}

} // namespace platform
