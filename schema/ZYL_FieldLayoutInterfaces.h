#pragma once
// The interfaces of field layouts: which fields of which table nodes a result grid
// shows, in the layout XML that stores them, and the mapping that connects the node
// numbers of such XML to the nodes of an expanded tree. The store of layouts is
// IZylMetaData_FieldLayoutManager, declared with the metadata.

#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_TableNodeInterfaces.h"

#include <QString>

typedef struct _xmlNode xmlNode;

class IZylManualXMLWriter;
class IZylMetaData_FieldInLayout;
class IZylMetaData_FieldsInLayout;
class TZylMetaData_Field;

class IZylMetaData_FieldLayout : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C994-7CCA-11D4-87DE-00500440EA8A}")
    virtual zyl::Ref<IZYLMetaData> GetMetaData() = 0;
    // The node of the searched table, set by the user of the layout.
    virtual zyl::Ref<IZylTableNode> GetRootNode() = 0;
    virtual void SetRootNode(const zyl::Ref<IZylTableNode>& node) = 0;
    virtual void SetName(const QString& name) = 0;
    virtual QString GetName() = 0;
    // Spare numbers nothing reads; the first always stays 0.
    virtual int GetIntegerA() = 0;
    virtual int GetIntegerB() = 0;
    virtual void SetIntegerB(int value) = 0;
    virtual zyl::Ref<IZylMetaData_FieldsInLayout> GetFields() = 0;
    virtual QString SaveToXML() = 0;
    // Empty or ".NONE." for none, ".PK." for the primary key, else a column.
    virtual QString GetSortOrder() = 0;
    virtual bool GetShowAll() = 0;
    virtual void SetSortOrder(const QString& sortOrder) = 0;
    virtual void SetShowAll(bool showAll) = 0;
    // 0 none, 1 primary key, 2 the column of the sort order.
    virtual int GetSortKind() = 0;
    // Reads the fields onto the nodes below the root node, which must be expanded.
    virtual void LoadFromXML(const QString& text) = 0;
};

class IZylMetaData_FieldsInLayout : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C997-7CCA-11D4-87DE-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylMetaData_FieldInLayout> GetItem(int index) = 0;
    // Appends an entry without field and node; the entry is given out when asked.
    virtual int AddNew(zyl::Ref<IZylMetaData_FieldInLayout>* entry) = 0;
    virtual void Clear() = 0;
    // Nothing sets an owner: always empty.
    virtual zyl::Ref<zyl::IUnknown> GetOwner() = 0;
    // One entry per field of the node's table, in the table's field order.
    virtual void AddAllFieldsOfNode(const zyl::Ref<IZylTableNode>& node) = 0;
    virtual bool Contains(IZylTableNode* node, int fieldId) = 0;
    virtual void WriteXML(IZylManualXMLWriter* writer) = 0;
    // -1 when no entry has that node and field.
    virtual int IndexOf(IZylTableNode* node, TZylMetaData_Field* field) = 0;
    virtual zyl::Ref<IZylMetaData_FieldInLayout> Find(IZylTableNode* node, int fieldId) = 0;
    // By display order, equal orders by field name.
    virtual void SortByDisplayOrder() = 0;
    virtual zyl::Ref<IZylMetaData_FieldsInLayout> Clone() = 0;
};

class IZylMetaData_FieldInLayout : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A624C998-7CCA-11D4-87DE-00500440EA8A}")
    // The display order of an entry that has none.
    static constexpr int kNoDisplayOrder = 1000000000;

    virtual TZylMetaData_Field* GetField() = 0;
    virtual void SetField(TZylMetaData_Field* field) = 0;
    // 0: the grid's default width.
    virtual int GetWidth() = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetDisplayOrder() = 0;
    virtual void SetDisplayOrder(int displayOrder) = 0;
    virtual zyl::Ref<IZylTableNode> GetTableNode() = 0;
    virtual void SetTableNode(const zyl::Ref<IZylTableNode>& node) = 0;
    // Copies field, node, width and display order.
    virtual void Assign(IZylMetaData_FieldInLayout* other) = 0;
    virtual void WriteXML(IZylManualXMLWriter* writer) = 0;
};

// One stored layout row.
class IZylMetaData_FieldLayoutInfo : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{282F3DB3-7E9E-11D4-87E0-00500440EA8A}")
    virtual QString GetSortOrder() = 0;
    virtual bool GetShowAll() = 0;
    virtual void SetSortOrder(const QString& sortOrder) = 0;
    virtual void SetShowAll(bool showAll) = 0;
    virtual void SetName(const QString& name) = 0;
    virtual QString GetName() = 0;
    virtual int GetTableID() = 0;
    virtual void SetTableID(int tableId) = 0;
    virtual int GetID() = 0;
    virtual void SetID(int id) = 0;
    virtual QString GetXML() = 0;
    virtual void SetXML(const QString& xml) = 0;
};

// XML node number to table node.
class IZylInternalIDMapping : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{0A442584-7D94-11D4-87DF-00500440EA8A}")
    // Maps the element (the outermost Node element) to the root node and its child
    // elements, by table, to the children of the nodes already mapped.
    virtual void Setup(xmlNode* element, const zyl::Ref<IZylTableNode>& rootNode) = 0;
    // Empty for a number that maps to no node.
    virtual zyl::Ref<IZylTableNode> FindNode(int nodeId) = 0;
};
