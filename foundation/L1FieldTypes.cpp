/*
 * Maps Oracle type names to dataset field types through a fixed table, and tells which field types
 * take text search. The two work in sequence: a name is turned into a type, and that type is then
 * tested.
 */
#include "foundation/L1DBMisc.h"

#include "foundation/ZYL_Errors.h"

#include <QHash>

using namespace platform;

TFieldType L1FieldTypeNameToFieldType(const QString& typeName) {
    // Built once, on the first call. Keys must be in upper case, because the name is converted to
    // upper case before the lookup; a key with small letters would never be found.
    static const QHash<QString, TFieldType> types{
        {QStringLiteral("VARCHAR2"), ftString},  {QStringLiteral("CHAR"), ftString},
        {QStringLiteral("ROWID"), ftString},     {QStringLiteral("NUMBER"), ftFloat},
        {QStringLiteral("FLOAT"), ftFloat},      {QStringLiteral("INTEGER"), ftInteger},
        {QStringLiteral("DATE"), ftDate},        {QStringLiteral("BOOLEAN"), ftBoolean},
        {QStringLiteral("PL/SQL BOOLEAN"), ftBoolean},
        {QStringLiteral("LONG"), ftMemo},        {QStringLiteral("LONG RAW"), ftMemo},
        {QStringLiteral("CLOB"), ftOraClob},     {QStringLiteral("XMLTYPE"), ftOraClob},
        {QStringLiteral("BLOB"), ftOraBlob},     {QStringLiteral("BFILE"), ftOraBlob},
        {QStringLiteral("ORDIMAGE"), ftBlob},    {QStringLiteral("ORDAUDIO"), ftBlob},
        {QStringLiteral("ORDVIDEO"), ftBlob},
    };
    // "varchar2" is found as VARCHAR2 and gives ftString. The whole name has to match, so
    // "NUMBER(10)" raises, and the message repeats the caller's own spelling.
    const auto found = types.constFind(typeName.toUpper());
    if (found == types.constEnd())
        throw Exception(QStringLiteral("The routine L1FieldTypeNameToFieldType in unit L1DBMisc doesn't implement "
                                       "casting of the type '")
                        + typeName + QStringLiteral("'.\r\nThis routine must be extended to handle this type."));
    return *found;
}

bool IsTextFieldType(TFieldType type) {
    // By the table above CLOB and VARCHAR2 columns are searchable, while NUMBER becomes ftFloat
    // and is not.
    switch (type) {
    case ftString:
    case ftSmallint:   // small integers are searched as text too
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}
