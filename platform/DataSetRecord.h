#pragma once
// One row of a dataset as the dataset keeps it: what the user sees, and what the
// database holds for it as far as the dataset knows. The difference is the row's
// pending change under cached updates.

#include <QList>
#include <QVariant>

namespace platform {

using RowValues = QList<QVariant>;

// The database state of a row before a cached write that is applied but not yet
// committed: a rollback restores it.
struct AppliedWrite {
    unsigned long long batch = 0;
    bool inDatabase = false;
    RowValues stored;
};

struct DataSetRecord {
    unsigned long long id = 0;     // the row's bookmark
    RowValues values;              // as shown and edited
    bool inDatabase = true;        // false for a new row not yet written
    RowValues stored;              // the row as written to or read from the database
    unsigned long long changeOrder = 0;   // when it was last changed (apply order)
    int position = 0;              // where a deleted row stood
    QList<AppliedWrite> applied;   // newest last
};

// Shows one row through the fields while it lives; the current row stays.
class ShownRecord {
public:
    ShownRecord(const DataSetRecord*& slot, const DataSetRecord& record) : slot_(slot) { slot_ = &record; }
    ~ShownRecord() { slot_ = nullptr; }
    ShownRecord(const ShownRecord&) = delete;
    ShownRecord& operator=(const ShownRecord&) = delete;

private:
    const DataSetRecord*& slot_;
};

} // namespace platform

// Lists and numbers only: the record lists may grow by moving memory.
Q_DECLARE_TYPEINFO(platform::AppliedWrite, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(platform::DataSetRecord, Q_RELOCATABLE_TYPE);
