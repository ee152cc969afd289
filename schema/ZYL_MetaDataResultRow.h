#pragma once
// A row of a metadata read kept as the server sent it: a value is converted only when
// it is asked for, so a read of thousands of rows keeps no values of its own. The
// metadata's rules for NULL hold as in ZYL_MetaDataColumns.h (empty text or 0).

#include "platform/PgResult.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The result of one read and where its columns were found, by the callers' literals.
class TZylMetaDataResult {
public:
    explicit TZylMetaDataResult(platform::PgResult result) : result_(std::move(result)) {}

    const platform::PgResult& Result() const { return result_; }
    // The column's index; raises naming an unknown column.
    int Column(const char* column) const;

private:
    platform::PgResult result_;
    mutable std::vector<std::pair<const char*, int>> places_;
};

class TZylMetaDataResultRow {
public:
    TZylMetaDataResultRow(const TZylMetaDataResult& read, int row) : read_(read), row_(row) {}

    QVariant Value(const char* column) const;
    QString Text(const char* column) const;
    // 0 (or the default) for NULL.
    int Integer(const char* column, int defaultValue = 0) const;
    // "0" or "1"; NULL gives the default.
    bool Boolean(const char* column, bool defaultValue) const;

private:
    const TZylMetaDataResult& read_;
    int row_;
};
