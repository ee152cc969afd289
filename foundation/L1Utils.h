#pragma once
// The small routines everything else leans on: confirmation boxes, temporary files,
// command-line switches, key and button state, and Variant and string conversions.
// The string list with object slots is in L1StringList.h.

#include "foundation/L1CharSet.h"
#include "foundation/L1ShiftState.h"

#include <QString>
#include <QStringList>

class QVariant;
class TStringList;

// Confirmation with "&Ja", "&Nei", "Avbryt": Yes gives true, No false, and Cancel
// raises the silent "Operasjon avbrutt." abort.
bool ZylConfirmYesNoCancel(const QString& message);
// The same box; Cancel raises the silent abort with the general abort text.
bool L1ConfirmYesNoCancel(const QString& message);
void L1ShowInfo(const QString& message);

// The system's temporary directory, ending with a path delimiter.
QString ZylGetTempDir();
// A new, empty file of a unique name starting with "~" in the temporary directory.
QString ZylGetTempFileName();

// The value following the switch `name` (written after one of the switch characters)
// among the command-line parameters; empty when absent or followed by another switch.
QString GetCommandLineValue(const QString& name, const TCharSet& switchChars, bool ignoreCase);
// The same among the given parameters (index 0 is the program).
QString GetCommandLineValue(const QStringList& parameters, const QString& name, const TCharSet& switchChars,
                            bool ignoreCase);
// The parameters GetCommandLineValue reads (index 0 is the program); by default the
// application's arguments. Tests set their own and reset with an empty list.
void SetCommandLineParameters(const QStringList& parameters);
QStringList CommandLineParameters();

QString BoolToZeroOne(bool value);
QString IfThenStr(bool condition, const QString& whenTrue, const QString& whenFalse);
// False for Null and unassigned, true otherwise.
bool VarHasValue(const QVariant& value);
// True when the value equals "1" (the number 1 too): reads "0"/"1" flag columns.
bool VarIsOne(const QVariant& value);
// "YES", "TRUE", "1" and "NO", "FALSE", "0" in any case; anything else raises.
bool StrToBoolean(const QString& text);
// The same test without raising: false for any other text (value then false).
bool TryStrToBoolean(const QString& text, bool& value);

bool TextMatches(const QString& a, const QString& b);
bool EndsWithText(const QString& text, const QString& suffix);
// The rest of the text from a 1-based position.
QString StringFromPosition(const QString& text, int position);
// Head before the first delimiter and the rest after it; false (head = text, rest
// empty) when no delimiter occurs.
bool SplitAtFirstDelimiter(const QString& text, const TCharSet& delimiters, QString& head, QString& rest);
// Clears the list and fills it with the pieces between delimiters; empty pieces stay,
// except a blank last one. Returns the line count.
int SplitIntoStrings(TStringList& list, const QString& text, const TCharSet& delimiters);
