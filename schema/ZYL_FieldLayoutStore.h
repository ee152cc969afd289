#pragma once
// Stored field layouts: the row of a layout, and the store that reads and writes the
// rows of SKJEMA__FELT_OPPSETT for a meta controller. The store's writes run on a clone
// of the controller's session and are committed there, so the user's open work on the
// main session is neither committed nor disturbed.

#include "schema/ZYL_FieldLayoutInterfaces.h"

class TZYL_MetaController;

class TZylMetaData_FieldLayoutInfo : public zyl::InterfacedObject, public IZylMetaData_FieldLayoutInfo {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QString GetSortOrder() override { return sortOrder_; }
    bool GetShowAll() override { return showAll_; }
    void SetSortOrder(const QString& sortOrder) override { sortOrder_ = sortOrder; }
    void SetShowAll(bool showAll) override { showAll_ = showAll; }
    void SetName(const QString& name) override { name_ = name; }
    QString GetName() override { return name_; }
    int GetTableID() override { return tableId_; }
    void SetTableID(int tableId) override { tableId_ = tableId; }
    int GetID() override { return id_; }
    void SetID(int id) override { id_ = id; }
    QString GetXML() override { return xml_; }
    void SetXML(const QString& xml) override { xml_ = xml; }

private:
    int id_ = 0;
    int tableId_ = 0;
    QString name_;
    QString xml_;
    bool showAll_ = true;
    QString sortOrder_ = QStringLiteral(".PK.");
};

// The name is the store's own; it runs on PostgreSQL.
class TZylMetaData_OracleFieldLayoutManager : public zyl::InterfacedObject, public IZylMetaData_FieldLayoutManager {
public:
    // The controller is not owned and must outlive the store (it owns the store).
    explicit TZylMetaData_OracleFieldLayoutManager(TZYL_MetaController* metaController);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylMetaData_FieldLayoutInfo> Load(int layoutId) override;
    void Save(IZylMetaData_FieldLayoutInfo* info) override;
    int ListForTable(int tableId, TStringList* strings) override;
    void Delete(int layoutId) override;

private:
    bool exists(int layoutId);
    // Runs the statement on a session of its own and commits it.
    void executeCommitted(const QString& sql);

    TZYL_MetaController* metaController_;
};
