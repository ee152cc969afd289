#pragma once
// Object ids grouped by table, as a multi-type list and, while it holds exactly one
// table, as a single-type list. The tables stay owned by the metadata.

#include "schema/ZYL_TableObjects.h"

#include <memory>
#include <vector>

class TZylCombinedSingleAndMultiTypeObjectList final : public zyl::InterfacedObject,
                                                       public IZylSingleTypeObjectList,
                                                       public IZylMultiTypeObjectList {
public:
    TZylCombinedSingleAndMultiTypeObjectList();

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // As a single-type list; another number of tables than one is an internal error.
    TStringList* GetObjectIDs() override;
    TZylMetaData_Table* GetTable() override;

    int GetTableCount() override { return int(tables_.size()); }
    TZylMetaData_Table* GetTable(int index) override;
    int Add(TZylMetaData_Table* table, const QString& objectId) override;
    TStringList* FindObjectIDsFor(TZylMetaData_Table* table, bool mustExist) override;

protected:
    ~TZylCombinedSingleAndMultiTypeObjectList() override;

private:
    void requireOneTable(const QString& operation) const;
    int indexOfTable(const TZylMetaData_Table* table) const;

    std::vector<TZylMetaData_Table*> tables_;
    // Parallel to tables_.
    std::vector<std::unique_ptr<TStringList>> objectIds_;
};
