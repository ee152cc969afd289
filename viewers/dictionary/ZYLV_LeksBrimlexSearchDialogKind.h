#pragma once
// One way to describe the search dialogs behind the sub-editors' lookup columns: a
// constant row per dialog (name, caption, key, result columns, statement), from which the
// dialog is made and the chosen row written into the column's dataset.

#include "viewers/dictionary/ZYLV_LeksBrimlexSearchColumn.h"

#include <QString>

#include <array>

class QObject;
class TZylSearchDialog;
namespace platform {
class DataSet;
}

// How the dialog uses the key column of its result.
enum class TZylSearchDialogKeyUse {
    ResultOnly,   // an ordinary result column, read when a row is chosen
    GridKey,      // also the result grid's key (grouping)
    HiddenGridKey,   // the result grid's key, its column hidden
};

struct TZylLeksBrimlexSearchDialogColumn {
    const char* field = nullptr;
    const char* header = nullptr;   // UTF-8
};

struct TZylLeksBrimlexSearchDialogKind {
    const char* name;      // the dialog's object name
    const char* caption;   // UTF-8
    const char* keyField;    // the result's key; the dataset field of the same name takes it
    TZylSearchDialogKeyUse keyUse;
    const char* codeField;   // the result column the lookup cell shows
    std::array<TZylLeksBrimlexSearchDialogColumn, 3> headers;   // unused entries left empty
    bool autoReturn;
    bool fieldAutoWidth;
    // The statement for a search text given as a quoted LIKE pattern.
    QString (*statement)(const QString& quotedPattern);
};

// Statements more than one sub-editor searches with, for a quoted LIKE pattern.
// Every literature item whose search text matches, by its code; the literature package
// is named without its owner, since three parts would name a database.
QString LiteratureSearchStatement(const QString& quotedPattern);
// As above, only the older word collections (subfield "x" of field 91).
QString OlderSourceSearchStatement(const QString& quotedPattern);
// Places whose code matches, or whose full name matches when they have a code.
QString PlaceSearchStatement(const QString& quotedPattern);

// A dialog of the kind as a child of parent: 380 x 280, "Søkje&tekst", one row chosen,
// searching at once, buttons at the bottom, centred on the owner form and reopened where
// it was left. The search text reaches the statement only through ZylQuotedLikePattern.
TZylSearchDialog* CreateSearchDialog(const TZylLeksBrimlexSearchDialogKind& kind, QObject* parent);

// The chosen-row handler of a lookup column over dataSet: an empty list in browse gets a
// new row first, an unedited row is put into edit; the key field takes the chosen key as
// a number and the cell's text becomes the chosen code.
TZylLeksBrimlexSearchColumn::Chosen ChooseKeyAndCode(platform::DataSet* dataSet, const TZylLeksBrimlexSearchDialogKind& kind);
