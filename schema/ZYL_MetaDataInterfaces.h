#pragma once
// The interfaces of the metadata model and the few interfaces of other units that
// are declared beside it. The classes of the model are in ZYL_MetaData.h.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

class IZylDBServices;
class IZYLDatabaseConnection;
class IZylGraphicSymbolProvider;
class IZylMetaData_FieldLayoutInfo;
class IZylOperationSystem;
class IZylReports;
class IZylTableObjectIterator;
class TStringList;
class TZYL_MetaController;
class TZylMetaData_Field;
class TZylMetaData_ForeignKey;
class TZylMetaData_Table;
class TZylMetaData_TableCategory;

// The metadata of one application: its tables, their fields and keys, the foreign
// keys between them and the table categories. Tables, fields, keys and categories
// are owned by the metadata and handed out as plain pointers.
class IZYLMetaData : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{5675D543-AEF0-11D3-873F-00500440EA8A}")

    virtual zyl::Ref<IZylReports> GetReports() = 0;
    virtual zyl::Ref<IZylGraphicSymbolProvider> GetGraphicSymbolProvider() = 0;
    virtual int GetApplicationID() = 0;
    // A table holding only its name, added to the (sorted) table list.
    virtual TZylMetaData_Table* AddTable(const QString& name) = 0;
    virtual void BuildFromDatabaseConnection(const zyl::Ref<IZYLDatabaseConnection>& connection,
                                             int applicationId) = 0;
    virtual TZylMetaData_Table* FindTableByID(int tableId) = 0;
    // Raises when there is none.
    virtual TZylMetaData_Table* TableByName(const QString& name, const QString& schema) = 0;
    // None when absent; raises when the name is not unique.
    virtual TZylMetaData_Table* FindTableByName(const QString& name, const QString& schema) = 0;
    virtual TZylMetaData_Table* FindFirstTableByName(const QString& name, const QString& schema) = 0;
    virtual int GetTableCount() = 0;
    // In name order.
    virtual TZylMetaData_Table* GetTable(int index) = 0;
    // In name order.
    virtual TZylMetaData_ForeignKey* GetForeignKey(int index) = 0;
    virtual int GetForeignKeyCount() = 0;
    virtual TZylMetaData_Table* FindTableOfField(int fieldId) = 0;
    // The one key with a single field pair leaving the field's table from this field.
    virtual TZylMetaData_ForeignKey* FindSingularForeignKeyForField(TZylMetaData_Field* field) = 0;
    virtual TZylMetaData_TableCategory* FindCategoryByID(int categoryId) = 0;
    virtual TZylMetaData_TableCategory* CategoryByID(int categoryId, const QString& place) = 0;
    // Appends (name, table) for every table in name order; returns the table count.
    virtual int GetTables(TStringList* strings) = 0;
    // Appends the keys to the table (only those used inversely, when asked); returns
    // how many were appended.
    virtual int GetForeignKeysToTable(int tableId, QList<TZylMetaData_ForeignKey*>* list,
                                      bool onlyInverse) = 0;
    virtual TZylMetaData_ForeignKey* MustFindSingleForeignKeyRelatingTables(int fromTableId, int toTableId,
                                                                            const QString& place) = 0;
    virtual TZylMetaData_Field* FindFieldByID(int fieldId) = 0;
    virtual TZylMetaData_Field* FieldByID(int fieldId, const QString& place) = 0;
    virtual zyl::Ref<IZYLDatabaseConnection> GetConnection() = 0;
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
    virtual TZylMetaData_TableCategory* GetRootCategory() = 0;
    virtual int GetCategoryCount() = 0;
    // In load order.
    virtual TZylMetaData_TableCategory* GetCategory(int index) = 0;
    virtual zyl::Ref<IZylOperationSystem> GetOperationSystem() = 0;
    // Callers ask it for IZylTreeViewSystem.
    virtual zyl::Ref<zyl::IUnknown> GetTreeViewSystem() = 0;
};

// A pair and a pair list share one identifier: they are told apart only by where
// they were obtained, never by asking an object.
class IZylMetaData_FieldPair : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE5-3AC8-11D4-87B2-00500440EA8A}")
    virtual TZylMetaData_Field* GetFromField() = 0;
    virtual TZylMetaData_Field* GetToField() = 0;
};

class IZylMetaData_FieldPairs : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE5-3AC8-11D4-87B2-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylMetaData_FieldPair> GetItem(int index) = 0;
    virtual int Add(const zyl::Ref<IZylMetaData_FieldPair>& pair) = 0;
    virtual int AddPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField,
                        zyl::Ref<IZylMetaData_FieldPair>* pair) = 0;
};

// An ordered list of foreign keys that does not own them.
class IZylMetaData_ForeignKeys : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{1510C7E2-45C8-11D4-87BA-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual TZylMetaData_ForeignKey* GetItem(int index) = 0;
    virtual int Add(TZylMetaData_ForeignKey* key) = 0;
};

// A stored list of objects; implemented by the explorer's list rows and the list store.
// Object ids travel as decimal texts.
class IZylDBList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EDADB144-69ED-11D4-87CA-00500440EA8A}")
    virtual QString GetComment() = 0;
    virtual int GetListID() = 0;
    virtual QString GetName() = 0;
    virtual QString GetQuery() = 0;
    // 0 for a list of several tables.
    virtual int GetTableID() = 0;
    virtual int GetQueryKind() = 0;
    virtual bool IsWritable() = 0;
    virtual zyl::Ref<IZylTableObjectIterator> GetObjectIterator() = 0;
    virtual QString GetObjectIDsSQLQuery() = 0;
    virtual void SetQuery(const QString& text) = 0;
    virtual void RemoveObjects(int tableId, const QStringList& ids) = 0;
    // The ids really added are appended to added when it is given.
    virtual void AddObjects(int tableId, const QStringList& ids, QStringList* added) = 0;
};

// The report service of the search-and-list window and the explorer. The program
// registers none of its own. Ids are object ids joined by "," or a select of them.
class IZylReportService : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{3C0D7A52-6B1E-4F0A-9E37-2A5D81C4B6F0}")
    virtual void EditReportTemplates(int applicationId, TZylMetaData_Table* table, const QString& ids,
                                     TZYL_MetaController* metaController) = 0;
    virtual void ExecuteReport(int applicationId, TZylMetaData_Table* table, const QString& ids,
                               TZYL_MetaController* metaController) = 0;
    // A stored report of the explorer, by its name and list directory.
    virtual void OpenReport(const QString& name, int directoryId, TZylMetaData_Table* table, const QString& ids,
                            TZYL_MetaController* metaController) = 0;
    // ids: object ids joined by commas, or a select whose first column gives them.
    virtual void RunReport(const QString& name, int directoryId, TZylMetaData_Table* table, const QString& ids,
                           TZYL_MetaController* metaController) = 0;
};

// The store of the field layouts of the result grids (ZYL_FieldLayoutInterfaces.h has
// the layouts themselves). Writes are committed at once on a session of their own.
class IZylMetaData_FieldLayoutManager : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C993-7CCA-11D4-87DE-00500440EA8A}")
    // A missing layout gives an empty info with that id, show-all on and sort ".PK.".
    virtual zyl::Ref<IZylMetaData_FieldLayoutInfo> Load(int layoutId) = 0;
    // Updates the stored row, or inserts one; an info with id 0 gets a new id.
    virtual void Save(IZylMetaData_FieldLayoutInfo* info) = 0;
    // Appends each layout's name with its id as the line's object; answers how many.
    virtual int ListForTable(int tableId, TStringList* strings) = 0;
    // A layout that is not stored is an error.
    virtual void Delete(int layoutId) = 0;
};

// Declared for viewers that pick objects; nothing implements it.
class IZYLObjectSelector : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{60F394D2-05EF-11D7-895B-00500440EA8A}")
};
