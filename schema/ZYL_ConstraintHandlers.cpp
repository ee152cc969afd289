/*
 * Turns search conditions into constraint objects along two paths that end in the same constraint
 * classes. For typed text, the handler registry asks its handlers for a score on the field and
 * text, and the winner builds the constraint. For stored queries, a reader found by type name
 * checks the Constraint element, maps its node and field ids to the current query and then calls
 * its own CreateConstraint. Both registries sit in process-wide references that start empty, so
 * they must be installed before anything is registered through the global functions.
 */
#include "schema/ZYL_ConstraintHandlers.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylXDom.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_InSubQueryValue.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystemXml.h"
#include "schema/ZYL_TableNodeInterfaces.h"

namespace {

// A function-local static is created on first use, so the order in which source files are
// initialised does not matter. It is returned by reference because ZylSetConstraintRegistries
// assigns to it.
zyl::Ref<IZylQueryConstraintReaders>& readerRegistry()
{
    static zyl::Ref<IZylQueryConstraintReaders> registry;
    return registry;
}

zyl::Ref<IZylQueryConstraintHandlers>& handlerRegistry()
{
    static zyl::Ref<IZylQueryConstraintHandlers> registry;
    return registry;
}

// Shared by both global registration functions; the routine name tells which of them was called
// too early.
[[noreturn]] void raiseNotInitialised(const QString& routine)
{
    ZylInternalError(QStringLiteral("Prosjektet må ha med (use) ZYl_QuerySystem_Imp på et tidligere tidspunkt"),
                     routine);
}

// Serves the constraint classes whose constructor takes node, text and field in that order. Range
// constraints do not go through it, since they are made by CreateFromText.
template <class Constraint>
zyl::Ref<IZylSimpleQueryConstraint> constraintOn(IZylNodeField* nodeField, const QString& text)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(new Constraint(nodeField->GetTableNode(), text, nodeField->GetField()));
}

} // namespace

bool TZYLQueryConstraintReaders::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryConstraintReaders>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

void TZYLQueryConstraintReaders::Register(const zyl::Ref<IZylQueryConstraintReader>& reader)
{
    ZYL_ASSERT(reader);
    // Find ignores case, so a second reader named "range" is refused once "Range" is there. Unique
    // names also mean that the order of the readers never affects which one is found.
    ZYL_ASSERT_MSG(!Find(reader->GetTypeName()),
                   QStringLiteral("Readerens type har samme navn som en annen readers type."));
    readers_.append(reader);
}

zyl::Ref<IZylQueryConstraintReader> TZYLQueryConstraintReaders::Find(const QString& typeName)
{
    for (const zyl::Ref<IZylQueryConstraintReader>& reader : readers_)
        if (reader->GetTypeName().compare(typeName, Qt::CaseInsensitive) == 0)
            return reader;
    // An unknown type name gives an empty reference, not an error, so the caller must test the
    // result.
    return {};
}

bool TZYLQueryConstraintHandlers::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryConstraintHandlers>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// Asks every handler and keeps the highest score. For "1..5" on a field that is neither text nor
// context, the built-ins give Range 30, Normal 10 and the others 0, so Range is chosen.
zyl::Ref<IZylQueryConstraintHandler> TZYLQueryConstraintHandlers::FindBest(IZylNodeField* nodeField,
                                                                          const QString& text)
{
    // The start lies far below the scores used here, so even a handler scoring 0 can be returned
    // when nothing scores higher; 0 is a low rank, not a refusal. With no handlers registered the
    // result is empty.
    int bestScore = -1000;
    zyl::Ref<IZylQueryConstraintHandler> best;
    for (const zyl::Ref<IZylQueryConstraintHandler>& handler : handlers_) {
        const int score = handler->Score(nodeField, text);
        // Strictly greater: of equal scores the handler registered first stays.
        if (score > bestScore) {
            bestScore = score;
            best = handler;
        }
    }
    return best;
}

void TZYLQueryConstraintHandlers::Register(const zyl::Ref<IZylQueryConstraintHandler>& handler)
{
    // FindBest calls each entry without testing it, so an empty reference must not get into the
    // list.
    ZYL_ASSERT(handler);
    handlers_.append(handler);
}

bool TZylSimpleQueryConstraintReader::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryConstraintReader>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// No match and several matches raise the same error. The first() below relies on that, as it needs
// a list that is not empty.
xmlNode* TZylSimpleQueryConstraintReader::singleElement(xmlNode* element, const QString& name, const QString& place)
{
    const QList<xmlNode*> found = ZylXmlElementsNamed(element, name);
    if (found.size() != 1)
        ZylInternalError(QStringLiteral("Ikke entyding <%1> element i <Constraint>").arg(name), place);
    return found.first();
}

// Validates in steps: type, value, field reference, node, field. CreateConstraint runs only after
// all of them have passed, so subclasses get a node and a field that were found.
zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleQueryConstraintReader::CreateFromDOMConstraint(
    xmlNode* element, IZylInternalIDMapping* mapping)
{
    ZYL_ASSERT(element && mapping);
    const QString place = ClassName() + QStringLiteral(".CreateFromDOMConstraint");
    // A missing Type attribute reads as an empty string and therefore fails the comparison below
    // like a wrong type.
    const QString typeName = XDomGetAttributeDefault(element, QStringLiteral("Type"), QString());
    if (typeName.compare(GetTypeName(), Qt::CaseInsensitive) != 0)
        ZylInternalError(QStringLiteral("Uoverenstemmelse med typename. Var: ") + typeName
                             + QStringLiteral(", skulle ha vært: ") + GetTypeName(),
                         place);
    const QString valueText = XDomGetTextContent(singleElement(element, QStringLiteral("Value"), place));
    xmlNode* fieldRef = singleElement(element, QStringLiteral("FieldRef"), place);
    // -1 stands for a missing attribute, so an id written as -1 is reported as missing too.
    const int nodeId = ZylXmlIntegerAttribute(fieldRef, QStringLiteral("NodeID"), -1);
    const int fieldId = ZylXmlIntegerAttribute(fieldRef, QStringLiteral("FieldID"), -1);
    if (nodeId == -1)
        ZylInternalError(QStringLiteral("Manglende NodeID i <FieldRef> element"), place);
    if (fieldId == -1)
        ZylInternalError(QStringLiteral("Manglende FieldID i <FieldRef> element"), place);

    // The stored id is translated through the mapping to a node of the current query. Other
    // negative ids, such as -5, are not looked up and end in the same exception as an unmapped id.
    const zyl::Ref<IZylTableNode> node = nodeId < 0 ? nullptr : mapping->FindNode(nodeId);
    if (!node)
        throw Exception(QStringLiteral("Klarte ikke avbilde nodeID=%1 til gjeldende node").arg(nodeId));
    // The field is looked up in the table of the mapped node, so a FieldID has meaning only
    // together with its NodeID.
    TZylMetaData_Field* field = node->GetTable()->FindFieldByID(fieldId);
    if (!field)
        ZylInternalError(QStringLiteral("Klarte ikke finne felt med ID=%1 i tabellnoden: ").arg(fieldId)
                         + node->GetTable()->Name());
    return CreateConstraint(node, field, valueText);
}

zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleRangeConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    ZYL_ASSERT(node && field);
    // The factory shared with the range handler, so stored and typed ranges are interpreted by the
    // same code.
    return TZylSimpleRangeConstraint::CreateFromText(node, valueText, field);
}

zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleContextConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    ZYL_ASSERT(node && field);
    return zyl::Ref<IZylSimpleQueryConstraint>(new TZylContextConstraint(node, valueText, field));
}

zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleStringConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(new TZylSimpleStringConstraint(node, valueText, field));
}

zyl::Ref<IZylSimpleQueryConstraint> TZylInSubQueryConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    // The stored text is checked before a constraint is built on it. None of the built-in handlers
    // makes this type, so among the built-ins it comes only from stored queries.
    ZylCheckStoredInSubQueryValue(valueText);
    return zyl::Ref<IZylSimpleQueryConstraint>(new TZylInSubQueryConstraint(node, valueText, field));
}

zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleNormalConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(new TZylSimpleNormalConstraint(node, valueText, field));
}

zyl::Ref<IZylSimpleQueryConstraint> TZylNullConstraintReader::CreateConstraint(const zyl::Ref<IZylTableNode>& node,
                                                                              TZylMetaData_Field* field,
                                                                              const QString& valueText)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(new TZylNullConstraint(node, valueText, field));
}

bool TZylQueryConstraintHandler::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryConstraintHandler>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// 45 is the top built-in score, so #NULL wins on context and text fields too. Case is ignored but
// spaces are not: "#null" matches, " #NULL" does not.
int TZylQueryConstraintHandler_NullConstraint::Score(IZylNodeField*, const QString& text)
{
    return text.toUpper() == QStringLiteral("#NULL") ? 45 : 0;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraintHandler_NullConstraint::CreateConstraint(
    IZylNodeField* nodeField, const QString& text)
{
    return constraintOn<TZylNullConstraint>(nodeField, text);
}

// The text plays no part. At 40 a context field that is also a text field goes here and not to the
// string search at 30 or the advanced one at 35.
int TZylQueryConstraintHandler_ContextConstraint::Score(IZylNodeField* nodeField, const QString&)
{
    return nodeField->GetField()->IsContextField() ? 40 : 0;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraintHandler_ContextConstraint::CreateConstraint(
    IZylNodeField* nodeField, const QString& text)
{
    return constraintOn<TZylContextConstraint>(nodeField, text);
}

// Below the advanced string handler's 35, so that one takes over when registered. It scores 0 for
// text that both starts and ends with %, and such a search comes back here.
int TZylQueryConstraintHandler_SimpleStringConstraint::Score(IZylNodeField* nodeField, const QString&)
{
    return nodeField->GetField()->IsTextType() ? 30 : 0;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraintHandler_SimpleStringConstraint::CreateConstraint(
    IZylNodeField* nodeField, const QString& text)
{
    return constraintOn<TZylSimpleStringConstraint>(nodeField, text);
}

// Two dots anywhere in the text are enough: "10..20" scores 30, while "3.5" scores 0 and is left
// to the normal constraint. Text fields are excluded, so "a..b" there stays a string search.
int TZylQueryConstraintHandler_SimpleRangeConstraint::Score(IZylNodeField* nodeField, const QString& text)
{
    return !nodeField->GetField()->IsTextType() && text.contains(QStringLiteral("..")) ? 30 : 0;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraintHandler_SimpleRangeConstraint::CreateConstraint(
    IZylNodeField* nodeField, const QString& text)
{
    return TZylSimpleRangeConstraint::CreateFromText(nodeField->GetTableNode(), text, nodeField->GetField());
}

// The fallback: 10 for any field and text beats the 0 of handlers that do not apply, so once this
// one is registered FindBest has an answer for every search.
int TZylQueryConstraintHandler_SimpleNormalConstraint::Score(IZylNodeField*, const QString&)
{
    return 10;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraintHandler_SimpleNormalConstraint::CreateConstraint(
    IZylNodeField* nodeField, const QString& text)
{
    return constraintOn<TZylSimpleNormalConstraint>(nodeField, text);
}

// Run this once per registry, because a second run would meet its own type names in Register.
void ZylRegisterBuiltInConstraintReaders(IZylQueryConstraintReaders* readers)
{
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylSimpleRangeConstraintReader));
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylSimpleContextConstraintReader));
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylSimpleStringConstraintReader));
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylInSubQueryConstraintReader));
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylSimpleNormalConstraintReader));
    readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TZylNullConstraintReader));
}

// The order does not decide between these five: String and Range share 30 but exclude each other
// by field type. It matters for handlers added later, which lose a tie against a built-in.
void ZylRegisterBuiltInConstraintHandlers(IZylQueryConstraintHandlers* handlers)
{
    handlers->Register(zyl::Ref<IZylQueryConstraintHandler>(new TZylQueryConstraintHandler_ContextConstraint));
    handlers->Register(zyl::Ref<IZylQueryConstraintHandler>(new TZylQueryConstraintHandler_SimpleStringConstraint));
    handlers->Register(zyl::Ref<IZylQueryConstraintHandler>(new TZylQueryConstraintHandler_SimpleRangeConstraint));
    handlers->Register(zyl::Ref<IZylQueryConstraintHandler>(new TZylQueryConstraintHandler_SimpleNormalConstraint));
    handlers->Register(zyl::Ref<IZylQueryConstraintHandler>(new TZylQueryConstraintHandler_NullConstraint));
}

// Returns a copy of the reference, so a caller that keeps it stays with the old registry after a
// new one is installed.
zyl::Ref<IZylQueryConstraintReaders> ZylConstraintReaders()
{
    return readerRegistry();
}

zyl::Ref<IZylQueryConstraintHandlers> ZylConstraintHandlers()
{
    return handlerRegistry();
}

// New registries replace the old ones whole; nothing is carried over, so searches registered
// separately, such as the advanced string search, must be registered again.
void ZylSetConstraintRegistries(const zyl::Ref<IZylQueryConstraintReaders>& readers,
                                const zyl::Ref<IZylQueryConstraintHandlers>& handlers)
{
    readerRegistry() = readers;
    handlerRegistry() = handlers;
}

void ZylRegisterConstraintReader(const zyl::Ref<IZylQueryConstraintReader>& reader)
{
    ZYL_ASSERT(reader);
    // The registry is not created on demand: registering before initialisation raises an error, so
    // the mistake shows at start-up and not as a constraint type that is absent later.
    if (!readerRegistry())
        raiseNotInitialised(QStringLiteral("ZylRegisterConstraintReader"));
    readerRegistry()->Register(reader);
}

void ZylRegisterConstraintHandler(const zyl::Ref<IZylQueryConstraintHandler>& handler)
{
    ZYL_ASSERT(handler);
    if (!handlerRegistry())
        raiseNotInitialised(QStringLiteral("ZylRegisterConstraintHandler"));
    handlerRegistry()->Register(handler);
}
