#include "platform/PgResult.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>
#include <QTime>
#include <libpq-fe.h>

namespace platform {

namespace {

enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
    kTimestamp = 1114, kNumeric = 1700,
};

QDateTime parseTimestamp(const QByteArray& text) {
    // ISO output: "2024-01-31 13:45:10[.123456]".
    const qsizetype space = text.indexOf(' ');
    if (space < 0) return {};
    const QDate date = QDate::fromString(QString::fromLatin1(text.left(space)), Qt::ISODate);
    QByteArray clock = text.mid(space + 1);
    const qsizetype dot = clock.indexOf('.');
    int ms = 0;
    if (dot >= 0) {
        ms = clock.mid(dot + 1).leftJustified(3, '0').left(3).toInt();
        clock.truncate(dot);
    }
    QTime time = QTime::fromString(QString::fromLatin1(clock), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time.addMSecs(ms));
}

} // namespace

void PgResult::Clear::operator()(PGresult* r) const { PQclear(r); }

PgResult::PgResult(PGresult* result) : result_(result) {
    if (!result) return;
    const int n = PQnfields(result);
    for (int c = 0; c < n; ++c) {
        const bool rowidCopy = QString::fromUtf8(PQfname(result, c)).compare(u"rowid", Qt::CaseInsensitive) == 0
            && PQftable(result, c) != 0
            && std::any_of(columns_.cbegin(), columns_.cend(), [&](int kept) {
                   return PQftable(result, kept) == PQftable(result, c)
                          && PQftablecol(result, kept) == PQftablecol(result, c);
               });
        if (!rowidCopy) columns_.append(c);
    }
}

PgResult::~PgResult() = default;

int PgResult::rowCount() const { return result_ ? PQntuples(result_.get()) : 0; }

QString PgResult::serverColumnName(int column) const {
    return QString::fromUtf8(PQfname(result_.get(), columns_.at(column)));
}

QString PgResult::columnName(int column) const {
    const QString name = serverColumnName(column);
    return name == name.toLower() ? name.toUpper() : name;
}

int PgResult::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (serverColumnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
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
    return QString::fromUtf8(PQgetvalue(result_.get(), row, columns_.at(column)));
}

QVariant PgResult::value(int row, int column) const {
    const int c = columns_.at(column);
    if (PQgetisnull(result_.get(), row, c)) return {};
    const QByteArray text(PQgetvalue(result_.get(), row, c), PQgetlength(result_.get(), row, c));
    return convertText(PQftype(result_.get(), c), text);
}

int PgResult::affectedRows() const {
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
    default: return ftString;
    }
}

QVariant PgResult::convertText(Oid type, const QByteArray& text) {
    switch (type) {
    case kInt2: case kInt4: return text.toInt();
    case kInt8: return text.toLongLong();
    case kFloat4: case kFloat8: case kNumeric: return text.toDouble();
    case kBool: return text == "t" || text == "true";
    case kDate: {
        const QDate d = QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(text));
    }
    case kTimestamp: {
        const QDateTime t = parseTimestamp(text);
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(text));
    }
    case kBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.constData()), &length);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default: return QString::fromUtf8(text);
    }
}

} // namespace platform
