/*
 * Declares the registries, the readers and handlers they hold, and the functions that install and
 * fill them. A new constraint type normally brings a reader, which restores it from a stored
 * query, and a handler, which recognises it in typed text. The reader base does the parsing and
 * leaves subclasses a name and a creation step, while handlers supply both their score and their
 * creation step. Readers are told apart by unique names, handlers by score, so adding a handler
 * can change which constraint existing search texts produce.
 */
#pragma once
// The two registries that keep the set of constraint types open: readers make a
// constraint of a Constraint element of the query XML, chosen by its type name;
// handlers score a user's search text for a field, and the best makes the constraint.
// The registries exist from ZylInitializeQuerySystem (ZYL_QuerySystem_Imp.h) on.

#include "schema/ZYL_QueryInterfaces.h"

#include <QList>

class TZylMetaData_Field;

// Looks readers up one after another by type name, ignoring case. Register asserts that the name
// is new, so a registered reader cannot be replaced by a second one of the same name.
class TZYLQueryConstraintReaders : public zyl::InterfacedObject, public IZylQueryConstraintReaders {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    void Register(const zyl::Ref<IZylQueryConstraintReader>& reader) override;
    zyl::Ref<IZylQueryConstraintReader> Find(const QString& typeName) override;

private:
    // Entries are only appended; there is no way to remove a single reader.
    QList<zyl::Ref<IZylQueryConstraintReader>> readers_;
};

// Chooses by competition: each search asks all handlers again, and nothing is remembered between
// calls.
class TZYLQueryConstraintHandlers : public zyl::InterfacedObject, public IZylQueryConstraintHandlers {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylQueryConstraintHandler> FindBest(IZylNodeField* nodeField, const QString& text) override;
    void Register(const zyl::Ref<IZylQueryConstraintHandler>& handler) override;

private:
    // Kept in registration order, which FindBest uses to settle equal scores.
    QList<zyl::Ref<IZylQueryConstraintHandler>> handlers_;
};

// The common reading of a Constraint element; subclasses name their type and make
// their constraint.
class TZylSimpleQueryConstraintReader : public zyl::InterfacedObject, public IZylQueryConstraintReader {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // Used in error messages to show which reader failed. It plays no part in choosing the reader;
    // GetTypeName does that.
    virtual QString ClassName() const = 0;
    zyl::Ref<IZylSimpleQueryConstraint> CreateFromDOMConstraint(xmlNode* element,
                                                                IZylInternalIDMapping* mapping) override;
    // The creation step, called last by CreateFromDOMConstraint. The node and field are already
    // resolved, and valueText is the content of the Value element, passed on without being
    // interpreted.
    virtual zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node,
                                                                 TZylMetaData_Field* field,
                                                                 const QString& valueText) = 0;

private:
    // The one element of that name below the constraint element.
    xmlNode* singleElement(xmlNode* element, const QString& name, const QString& place);
};

class TZylSimpleRangeConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylSimpleRangeConstraintReader"); }
    // The name is matched against the Type attribute of stored queries, so changing it makes
    // queries saved under the old name unreadable.
    QString GetTypeName() override { return QStringLiteral("Range"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// Restores a context constraint from its stored text; whether the field is a context field is
// tested by the handler, not here.
class TZylSimpleContextConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylSimpleContextConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("Context"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// Also the base of the advanced string reader, which overrides the type name and the creation step
// and inherits the parsing. The names "String" and "AdvancedString" differ, so both can be
// registered together.
class TZylSimpleStringConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylSimpleStringConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("String"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// The only built-in reader that checks the stored value itself before making the constraint, and
// the only one without a matching built-in handler.
class TZylInSubQueryConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylInSubQueryConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("InSubQuery"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// Counterpart of the fallback handler; here the type must be named "Normal" in the element, as
// readers have no fallback of their own.
class TZylSimpleNormalConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylSimpleNormalConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("Normal"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// The element still needs exactly one Value child, since the shared parsing demands it for every
// type.
class TZylNullConstraintReader : public TZylSimpleQueryConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TZylNullConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("NULL"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// Every handler makes its constraint on the node field's node and field with the text.
class TZylQueryConstraintHandler : public zyl::InterfacedObject, public IZylQueryConstraintHandler {
public:
    // Answers for the handler interface and passes other ids to the base, so concrete handlers
    // need only a score and a creation step.
    bool queryInterface(const zyl::Guid& iid, void** out) override;
};

// Recognises the typed text #NULL on any kind of field and outranks the other built-ins with 45.
class TZylQueryConstraintHandler_NullConstraint : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

// Claims context fields by the field alone, with 40 whatever the text is; only #NULL beats it
// among the built-ins.
class TZylQueryConstraintHandler_ContextConstraint : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

// Takes text fields with 30, whatever the text is.
class TZylQueryConstraintHandler_SimpleStringConstraint : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

// Takes fields that are not text when the typed text contains two dots, also with 30.
class TZylQueryConstraintHandler_SimpleRangeConstraint : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

// Accepts everything with 10 and so catches what the specialised handlers leave.
class TZylQueryConstraintHandler_SimpleNormalConstraint : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

// The built-ins in their registration order: readers Range, Context, String,
// InSubQuery, Normal, NULL; handlers Context, String, Range, Normal, Null.
void ZylRegisterBuiltInConstraintReaders(IZylQueryConstraintReaders* readers);
// Unlike the reader version, a second run is not stopped by a name check; it would only add
// handlers that lose every tie to the first set.
void ZylRegisterBuiltInConstraintHandlers(IZylQueryConstraintHandlers* handlers);

// The process-wide registries; empty before the query system is initialised.
zyl::Ref<IZylQueryConstraintReaders> ZylConstraintReaders();
// Test the result before use, as the reference can be empty.
zyl::Ref<IZylQueryConstraintHandlers> ZylConstraintHandlers();
// Installs (or, with empty references, removes) the process-wide registries.
void ZylSetConstraintRegistries(const zyl::Ref<IZylQueryConstraintReaders>& readers,
                                const zyl::Ref<IZylQueryConstraintHandlers>& handlers);

// Register into the process-wide registries, which must exist.
void ZylRegisterConstraintReader(const zyl::Ref<IZylQueryConstraintReader>& reader);
// A handler counts from the next search on; constraints already made are not revisited.
void ZylRegisterConstraintHandler(const zyl::Ref<IZylQueryConstraintHandler>& handler);
