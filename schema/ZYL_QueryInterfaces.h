#pragma once
// The interfaces of queries: constraints on fields of table nodes, the registries of
// the readers and handlers that make constraints from query XML and from a user's
// search text, and the query builder that turns a search into one SELECT.

#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_TableNodeInterfaces.h"

#include <QString>

typedef struct _xmlNode xmlNode;

class IZylManualXMLWriter;
class TZylMetaData_Field;
class TZylMetaData_Table;

// A field as reached through a table node.
class IZylNodeField : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{FB8C2534-5714-11D4-87C6-00500440EA8A}")
    virtual zyl::Ref<IZylTableNode> GetTableNode() = 0;
    virtual TZylMetaData_Field* GetField() = 0;
};

class IZylSimpleQueryConstraint : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{0719C027-53ED-11D4-87C3-00500440EA8A}")
    // Exactly the constraint's node.
    virtual zyl::Ref<IZylTableNodes> GetUsedNodes() = 0;
    // The condition; empty when there is nothing to restrict.
    virtual QString GetSQLConstraint() = 0;
    virtual void WriteXML(IZylManualXMLWriter* writer) = 0;
};

// A constraint the search inspector can show and edit.
class IZylInspectorEditableConstraint : public virtual IZylSimpleQueryConstraint {
public:
    ZYL_INTERFACE_ID("{720A0F34-824B-11D4-87E5-00500440EA8A}")
    virtual zyl::Ref<IZylTableNode> GetTableNode() = 0;
    virtual TZylMetaData_Field* GetField() = 0;
    virtual QString GetValueText() = 0;
};

class IZylQueryConstraints : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{0719C026-53ED-11D4-87C3-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZylSimpleQueryConstraint> GetItem(int index) = 0;
    // The conditions joined by " AND "; empty conditions are left out.
    virtual QString GetSQL() = 0;
    virtual int Add(const zyl::Ref<IZylSimpleQueryConstraint>& constraint) = 0;
    // The constraint the best-scoring handler makes of a user's text; not added.
    virtual zyl::Ref<IZylSimpleQueryConstraint> CreateFromText(IZylNodeField* nodeField, const QString& text) = 0;
    virtual void Clear() = 0;
    virtual void WriteXML(IZylManualXMLWriter* writer) = 0;
    // The first editable constraint on that node (the same object) and field.
    virtual zyl::Ref<IZylInspectorEditableConstraint> FindEditable(IZylTableNode* node,
                                                                   TZylMetaData_Field* field) = 0;
};

// Reads the Constraint elements of one type name.
class IZylQueryConstraintReader : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{720A0F33-824B-11D4-87E5-00500440EA8A}")
    virtual QString GetTypeName() = 0;
    virtual zyl::Ref<IZylSimpleQueryConstraint> CreateFromDOMConstraint(xmlNode* element,
                                                                        IZylInternalIDMapping* mapping) = 0;
};

class IZylQueryConstraintReaders : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A69AADD3-BFA0-11D4-880B-00500440EA8A}")
    // A second reader of a type name (in any letter case) is a programming error.
    virtual void Register(const zyl::Ref<IZylQueryConstraintReader>& reader) = 0;
    // Without regard to letter case; empty when none.
    virtual zyl::Ref<IZylQueryConstraintReader> Find(const QString& typeName) = 0;
};

// Scores how well it fits a field and a search text, and makes the constraint.
class IZylQueryConstraintHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A69AADD2-BFA0-11D4-880B-00500440EA8A}")
    virtual int Score(IZylNodeField* nodeField, const QString& text) = 0;
    virtual zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) = 0;
};

class IZylQueryConstraintHandlers : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A69AADD4-BFA0-11D4-880B-00500440EA8A}")
    // The handler with the highest score; of equal scores the one registered first.
    virtual zyl::Ref<IZylQueryConstraintHandler> FindBest(IZylNodeField* nodeField, const QString& text) = 0;
    virtual void Register(const zyl::Ref<IZylQueryConstraintHandler>& handler) = 0;
};

class IZylQueryBuilder : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE6-3AC8-11D4-87B2-00500440EA8A}")
    // States of the builder: nothing resolved, constraints being defined, built.
    static constexpr int kStateNone = 0;
    static constexpr int kStateDefining = 1;
    static constexpr int kStateBuilt = 2;
    // Order-by modes: none, the root's primary key, the column of GetOrderBy.
    static constexpr int kOrderByNone = 0;
    static constexpr int kOrderByPrimaryKey = 1;
    static constexpr int kOrderByCustom = 2;

    virtual zyl::Ref<IZylTableNode> GetRootNode() = 0;
    virtual QString SaveToXML() = 0;
    // The list itself: callers add to it directly.
    virtual zyl::Ref<IZylQueryConstraints> GetConstraints() = 0;
    virtual bool GetIncludeRowID() = 0;
    virtual void SetIncludeRowID(bool include) = 0;
    virtual void SetRootNode(const zyl::Ref<IZylTableNode>& node) = 0;
    virtual TZylMetaData_Table* GetRootTable() = 0;
    virtual void SetRootTable(TZylMetaData_Table* table) = 0;
    virtual void Clear() = 0;
    virtual QString GetSQL() = 0;
    virtual zyl::Ref<IZylTableNodes> GetTableNodes() = 0;
    virtual int GetOrderByMode() = 0;
    virtual void SetOrderByMode(int mode) = 0;
    virtual QString GetOrderBy() = 0;
    virtual void SetOrderBy(const QString& column) = 0;
    // Whether rows without a row in a node needed only by the layout are kept ("Vis alle").
    virtual bool GetOuterJoinLayoutNodes() = 0;
    virtual void SetOuterJoinLayoutNodes(bool outerJoin) = 0;
    virtual zyl::Ref<IZylMetaData_FieldLayout> GetFieldLayout() = 0;
    // Takes effect at the next entry into state 1.
    virtual void SetFieldLayout(const zyl::Ref<IZylMetaData_FieldLayout>& layout) = 0;
    virtual int GetState() = 0;
    virtual void EnsureState(int state) = 0;
    virtual zyl::Ref<IZylMetaData_FieldsInLayout> GetFieldsInLayout() = 0;
    // Replaces the constraints by those of a query XML.
    virtual void LoadFromXML(const QString& text) = 0;
};
