/*
 * Keeps constraints in the order they were added and uses that order for both the combined SQL
 * condition and the XML. Typed text becomes a constraint through the handler that FindBest picks,
 * but it joins the list only when the caller passes it to Add. The list can also be searched for
 * the constraint that edits a given field of a given node.
 */
#include "schema/ZYL_QueryConstraints.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "schema/ZYL_ConstraintHandlers.h"

#include <QStringList>

bool TZylNodeField::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylNodeField>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylQueryConstraints::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylQueryConstraints>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraints::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < constraints_.size());
    return constraints_.at(index);
}

QString TZylQueryConstraints::GetSQL()
{
    // A range without bounds or an empty id list restricts nothing: no empty AND term.
    QStringList conditions;
    for (const zyl::Ref<IZylSimpleQueryConstraint>& constraint : constraints_) {
        const QString condition = constraint->GetSQLConstraint();
        if (!condition.isEmpty())
            conditions << condition;
    }
    // Conditions a and b give "a AND b", and none gives an empty text, which a WHERE clause must
    // allow for. No parentheses are added here, so a condition containing OR has to bring its own.
    return conditions.join(QStringLiteral(" AND "));
}

int TZylQueryConstraints::Add(const zyl::Ref<IZylSimpleQueryConstraint>& constraint)
{
    ZYL_ASSERT(constraint);
    constraints_.append(constraint);
    return int(constraints_.size()) - 1;
}

zyl::Ref<IZylSimpleQueryConstraint> TZylQueryConstraints::CreateFromText(IZylNodeField* nodeField,
                                                                         const QString& text)
{
    ZYL_ASSERT(nodeField && nodeField->GetTableNode() && nodeField->GetField());
    ZYL_ASSERT(!text.isEmpty());
    const zyl::Ref<IZylQueryConstraintHandlers> handlers = ZylConstraintHandlers();
    ZYL_ASSERT(handlers);
    const zyl::Ref<IZylQueryConstraintHandler> handler = handlers->FindBest(nodeField, text);
    if (!handler)
        throw Exception(QStringLiteral("Komponent for å håndtere søk av type: '") + text + QStringLiteral("' mangler."));
    // The new constraint is only returned, so one that is never added affects neither the SQL nor
    // the XML.
    return handler->CreateConstraint(nodeField, text);
}

void TZylQueryConstraints::WriteXML(IZylManualXMLWriter* writer)
{
    writer->StartElement("Constraints", true, false);
    for (const zyl::Ref<IZylSimpleQueryConstraint>& constraint : constraints_)
        constraint->WriteXML(writer);
    writer->EndElement("Constraints", true, false);
}

zyl::Ref<IZylInspectorEditableConstraint> TZylQueryConstraints::FindEditable(IZylTableNode* node,
                                                                              TZylMetaData_Field* field)
{
    for (const zyl::Ref<IZylSimpleQueryConstraint>& constraint : constraints_) {
        // Constraints without this interface, such as TZylInSubQueryConstraint, give an empty
        // reference and are passed over.
        const zyl::Ref<IZylInspectorEditableConstraint> editable =
            zyl::queryInterface<IZylInspectorEditableConstraint>(constraint);
        // Nodes are compared by identity, which keeps two nodes of the same table apart. If
        // several constraints fit, the one added first wins.
        if (editable && editable->GetTableNode().get() == node && editable->GetField() == field)
            return editable;
    }
    return {};
}
