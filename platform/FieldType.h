#pragma once
// Field types of datasets and queries, and the type codes with which bind variables
// are declared. The codes are the ones the rest of the program stores and passes
// around (metadata keeps Oracle type names and maps them to these).

namespace platform {

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

// Bind-variable types. 0 means "take the type from the value".
enum OracleVariableType {
    otUnspecified = 0,
    otInteger = 3,
    otFloat = 4,
    otString = 5,
    otLong = 8,
    otDate = 12,
    otChar = 97,
    otObject = 108,        // a composite type's value: a QVariantMap of its attributes
    otCLOB = 112,
    otBLOB = 113,
    otBFile = 114,
    otCollection = 122,    // an array type's value: a QStringList
    otPLSQLBoolean = 252,
};

} // namespace platform
