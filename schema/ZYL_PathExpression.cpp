/*
 * Turns a text such as ORD.BOK_ID->FORFATTER into a list of atoms, each holding the table reached
 * so far and, after the first, the key that led there. Compile splits the text with Tokenize, then
 * walks the tokens with a small state machine and resolves each name against the metadata before
 * it appends the atom. Each step starts from the table of the last atom, so the order of the names
 * decides which fields and keys are valid. A name that cannot be resolved throws, and the caller
 * then gets no path at all.
 */
#include "schema/ZYL_PathExpression.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_TableNodes.h"

namespace {

const QString kFieldStep = QStringLiteral(".");
const QString kTableStep = QStringLiteral("->");

// What the compiler expects next.
enum TState { sFirstTable, sAfterName, sField, sTable };

} // namespace

TZylMetaData_Table* TZYLPathExpressionAtom::GetTable() const
{
    ZYL_ASSERT(kind_ == akTable || field_);
    // A new atom already has the kind akTable but no table, so this is the check that catches one
    // read before SetTable or SetField.
    ZYL_ASSERT(table_);
    return table_;
}

void TZYLPathExpressionAtom::SetTable(TZylMetaData_Table* table)
{
    ZYL_ASSERT(table);
    kind_ = akTable;
    table_ = table;
}

// The table passed here is the one the field's key leads to, not the one that owns the field,
// because the next step starts from it.
void TZYLPathExpressionAtom::SetField(TZylMetaData_Field* field, TZylMetaData_Table* table)
{
    ZYL_ASSERT(field && table);
    kind_ = akField;
    field_ = field;
    table_ = table;
}

bool TZYLPathExpression::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLPathExpression>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

TZYLPathExpressionAtom* TZYLPathExpression::GetAtom(int index)
{
    ZYL_ASSERT(index >= 0 && index < GetCount());
    // The path keeps ownership. Adding atoms moves only the owning pointers, so an atom fetched
    // earlier stays valid while the path lives.
    return atoms_[size_t(index)].get();
}

int TZYLPathExpression::AddAtom(std::unique_ptr<TZYLPathExpressionAtom> atom)
{
    ZYL_ASSERT(atom);
    atoms_.push_back(std::move(atom));
    return GetCount() - 1;
}

TZYLPathExpressionCompiler::TZYLPathExpressionCompiler(const zyl::Ref<IZYLMetaData>& metaData) : metaData_(metaData)
{
    ZYL_ASSERT(metaData_);
}

bool TZYLPathExpressionCompiler::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylPathExpressionCompiler>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// "ORD.BOK_ID->FORFATTER" gives ORD, ".", BOK_ID, "->" and FORFATTER. Blanks are not removed, so
// they become part of a name.
QStringList TZYLPathExpressionCompiler::Tokenize(const QString& text)
{
    QStringList tokens;
    QString name;
    auto endName = [&]() {
        // Two separators in a row leave no empty name between them: "A..B" gives two "." tokens
        // side by side, which Compile rejects.
        if (!name.isEmpty())
            tokens << name;
        name.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.') {
            endName();
            tokens << kFieldStep;
        } else if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'>') {
            // A "-" separates only with ">" right behind it; in "A-B" it stays part of the name.
            endName();
            tokens << kTableStep;
            // Steps over the ">" just used, which would otherwise add a second table step.
            ++i;
        } else if (c == u'>') {
            endName();
            tokens << kTableStep;
        } else {
            name += c;
        }
    }
    // The last name has no separator behind it to end it.
    endName();
    return tokens;
}

TZylMetaData_Table* TZYLPathExpressionCompiler::tableNamed(const QString& name, const QString& text) const
{
    TZylMetaData_Table* table = metaData_->FindTableByName(name, QString());
    if (!table)
        throw Exception(QStringLiteral("Fant ikke tabellnavnet: ") + name
                        + QStringLiteral(" referrert i sti-uttrykket: ") + text);
    return table;
}

zyl::Ref<IZYLPathExpression> TZYLPathExpressionCompiler::Compile(const QString& text)
{
    const zyl::Ref<IZYLPathExpression> path(new TZYLPathExpression);
    TState state = sFirstTable;
    for (const QString& token : Tokenize(text)) {
        if (token == kFieldStep || token == kTableStep) {
            // A leading separator passes this test, since the state is still sFirstTable; the name
            // that follows is then refused because the path is empty.
            if (state == sField || state == sTable)
                throw Exception(QStringLiteral("Syntax feil i Sti-uttrykk: ") + text);
            state = token == kFieldStep ? sField : sTable;
            continue;
        }

        const bool first = path->GetCount() == 0;
        TZYLPathExpressionAtom* previous = first ? nullptr : path->GetAtom(path->GetCount() - 1);
        auto atom = std::make_unique<TZYLPathExpressionAtom>(token);
        // Tokenize puts a separator between any two names, so a name never arrives in the state
        // sAfterName and the last branch handles sTable alone.
        if (state == sFirstTable) {
            atom->SetTable(tableNamed(token, text));
        } else if (state == sField) {
            if (first)
                throw Exception(QStringLiteral("Ugyldig sti-uttrykk, \".\" kan ikke være første tegn i sti-uttrykket. (")
                                + text + u')');
            TZylMetaData_Table* previousTable = previous->GetTable();
            TZylMetaData_Field* field = previousTable->FindFieldByName(token);
            if (!field)
                throw Exception(QStringLiteral("Ugyldig sti-uttrykk: Feltet \"") + token
                                + QStringLiteral("\" finnes ikke i tabellen: \"") + previousTable->Name()
                                + QStringLiteral(".\r\n\r\nSti-uttrykket var: ") + text);
            TZylMetaData_ForeignKey* key = metaData_->FindSingularForeignKeyForField(field);
            if (!key)
                throw Exception(QStringLiteral("Feltet ") + field->Name() + QStringLiteral(" i sti-uttrykket: ") + text
                                + QStringLiteral(" synes ikke å være et \"singulært\" fremmednøkkelfelt, som det må "
                                                 "være for å brukes i sti-uttrykk."));
            ZYL_ASSERT(key->FromTable() == previousTable);
            // The atom takes the table the key points to. In ORD.BOK_ID->FORFATTER the step to
            // FORFATTER therefore starts from the table behind BOK_ID, not from ORD.
            atom->SetField(field, key->ToTable());
            atom->SetForeignKey(key);
        } else {
            // A text that starts with "->" has no table to step from.
            if (first)
                throw Exception(QStringLiteral("Syntax feil i Sti-uttrykk: ") + text);
            TZylMetaData_Table* table = tableNamed(token, text);
            TZylMetaData_Table* previousTable = previous->GetTable();
            const zyl::Ref<IZylMetaData_ForeignKeys> related = previousTable->GetForeignKeysToRelatedTable(table);
            const QList<TZylMetaData_ForeignKey*> keys = ZylDistinctForeignKeys(related.get());
            const QString between = QStringLiteral("Det må finnes nøyaktig én fremmednøkkel mellom tabellene: ")
                                    + previousTable->Name() + QStringLiteral(" og ") + table->Name();
            if (keys.isEmpty())
                throw Exception(between + QStringLiteral(" , men ingen ble funnet. Sti-uttrykk: ") + text);
            // With several keys the text does not say which one is meant. Each candidate is
            // printed to the debug window before the throw, since the message gives only their
            // number.
            if (keys.size() > 1) {
                const QString message = between + QStringLiteral(" , men istedet ble: ") + QString::number(keys.size())
                                        + QStringLiteral(" funnet. Sti-uttrykk: ") + text;
                L1DebugWindow().Print(message);
                for (TZylMetaData_ForeignKey* key : keys)
                    L1DebugWindow().Print(key->Describe());
                throw Exception(message);
            }
            atom->SetTable(table);
            atom->SetForeignKey(keys.first());
        }
        path->AddAtom(std::move(atom));
        state = sAfterName;
    }
    return path;
}
