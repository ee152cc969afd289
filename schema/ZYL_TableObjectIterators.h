#pragma once
// The iterators over table objects: a list built by hand, the rows of a dataset, and
// the ids a drag object carries. The stored-list iterator comes with the lists.

#include "schema/ZYL_TableObjects.h"

#include <QList>
#include <QPointer>

namespace platform {
class DataSet;
class Field;
}

class TZylDataSource;
class TZylTableObjectsDragObject;

// Entries added one by one. The single table is the first entry's table until an
// entry of another table comes; it stays empty from then on.
class TZylSimpleTableObjectIterator final : public zyl::InterfacedObject,
                                            public IZylTableObjectIterator,
                                            public IZylSimpleTableObjectIterator {
public:
    TZylSimpleTableObjectIterator() = default;
    // A copy of the source's entries that also takes its single table, so that a copy
    // of an empty source still knows the source's table.
    static zyl::Ref<TZylSimpleTableObjectIterator> CreateFromIterator(IZylTableObjectIterator* source);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Table* GetTable() override;
    TZylMetaData_Table* GetSingleTable() override { return singleTable_; }
    QString GetObjectID() override;
    bool First() override;
    bool Next() override;
    bool Eof() override { return position_ >= entries_.size(); }

    int Add(TZylMetaData_Table* table, const QString& objectId) override;

private:
    struct Entry {
        TZylMetaData_Table* table;
        QString objectId;
    };
    QList<Entry> entries_;
    qsizetype position_ = 0;
    TZylMetaData_Table* singleTable_ = nullptr;
};

// The rows of an open dataset of one table; the id is the key field named by the
// table's single-field primary key.
class TZylDatasetTableObjectIterator final : public zyl::InterfacedObject, public IZylTableObjectIterator {
public:
    // Raises the table's primary-key error for a table without a one-field key. With a
    // data source its controls are disabled from First() until the walk passes the last
    // row or the iterator is released, and the row that was current then comes back, so
    // a walk over every row neither repaints nor moves the grid; the rows not read yet
    // are then read in one go.
    TZylDatasetTableObjectIterator(platform::DataSet* dataSet, TZylMetaData_Table* table,
                                   TZylDataSource* controls = nullptr);
    ~TZylDatasetTableObjectIterator() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Table* GetTable() override { return table_; }
    TZylMetaData_Table* GetSingleTable() override { return table_; }
    QString GetObjectID() override;
    bool First() override;
    bool Next() override;
    bool Eof() override;

private:
    platform::DataSet* liveDataSet() const;
    void beginWalk();
    void endWalk();

    // The dataset belongs to its window; a freed one is an assertion, not a crash.
    QPointer<platform::DataSet> dataSet_;
    TZylMetaData_Table* table_;
    QString keyFieldName_;
    QPointer<TZylDataSource> controls_;
    bool walking_ = false;
    // Past the last row of a walk that has put the current row back.
    bool walked_ = false;
    unsigned long long currentRow_ = 0;
};

// The ids of a table-objects drag object, for an operation run on a drop.
class TZylTableObjectIterator_DragObjectWrapper final : public zyl::InterfacedObject,
                                                        public IZylTableObjectIterator {
public:
    explicit TZylTableObjectIterator_DragObjectWrapper(TZylTableObjectsDragObject* dragObject);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Table* GetTable() override;
    // Asked of the drag object once and kept.
    TZylMetaData_Table* GetSingleTable() override;
    QString GetObjectID() override;
    bool First() override;
    bool Next() override;
    bool Eof() override;

private:
    TZylTableObjectsDragObject* liveDragObject() const;

    // The next drag frees this one; reading it afterwards is an assertion.
    QPointer<TZylTableObjectsDragObject> dragObject_;
    int position_ = 0;
    bool singleTableRead_ = false;
    TZylMetaData_Table* singleTable_ = nullptr;
};
