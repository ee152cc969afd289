/*
 * Checks two lookups on field types: the one from a database type name to a TFieldType, and the
 * one that tells whether a type is treated as text. The tests walk local tables and print the name
 * or number of the failing row, so one wrong entry doesn't hide the others.
 */
#include "foundation/L1DBMisc.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(L1FieldTypeNameToFieldType, MapsEveryOracleNameInAnyCase) {
    // Letter case must not matter: VARCHAR2 and varchar2 both give ftString, and RowId is found as
    // written.
    const struct { const char* name; TFieldType type; } cases[] = {
        {"VARCHAR2", ftString}, {"varchar2", ftString}, {"CHAR", ftString}, {"RowId", ftString},
        {"NUMBER", ftFloat}, {"FLOAT", ftFloat}, {"INTEGER", ftInteger}, {"DATE", ftDate},
        {"BOOLEAN", ftBoolean}, {"PL/SQL BOOLEAN", ftBoolean}, {"LONG", ftMemo}, {"LONG RAW", ftMemo},
        {"CLOB", ftOraClob}, {"XMLType", ftOraClob}, {"BLOB", ftOraBlob}, {"BFILE", ftOraBlob},
        {"ORDIMAGE", ftBlob}, {"ORDAudio", ftBlob}, {"ORDVIDEO", ftBlob},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L1FieldTypeNameToFieldType(QString::fromUtf8(c.name)), c.type) << c.name;
}

TEST(L1FieldTypeNameToFieldType, UnknownNameRaisesTheExtensionMessage) {
    // Names are matched without trimming, so VARCHAR2 with a trailing blank is as unknown as an
    // empty name.
    for (const char* name : {"NVARCHAR2", "", "VARCHAR2 "}) {
        try {
            L1FieldTypeNameToFieldType(QString::fromUtf8(name));
            ADD_FAILURE() << "no exception for '" << name << "'";
        } catch (const Exception& e) {
            // The name goes into the message exactly as passed, trailing blank included.
            EXPECT_EQ(e.message(), QStringLiteral("The routine L1FieldTypeNameToFieldType in unit L1DBMisc doesn't "
                                                  "implement casting of the type '%1'.\r\n"
                                                  "This routine must be extended to handle this type.")
                                       .arg(QString::fromUtf8(name)));
        }
    }
}

TEST(IsTextFieldType, TextTypesAndSmallIntegersTakeTextSearch) {
    // The integer types don't go together: ftSmallint counts as text, ftInteger and ftLargeint
    // don't. The same holds for ftOraClob against ftOraBlob.
    const struct { TFieldType type; bool text; } cases[] = {
        {ftString, true}, {ftSmallint, true}, {ftMemo, true}, {ftFmtMemo, true}, {ftFixedChar, true},
        {ftWideString, true}, {ftOraClob, true}, {ftInteger, false}, {ftLargeint, false}, {ftFloat, false},
        {ftDate, false}, {ftBoolean, false}, {ftBlob, false}, {ftOraBlob, false}, {ftUnknown, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTextFieldType(c.type), c.text) << int(c.type);
}

} // namespace
