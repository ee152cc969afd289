#pragma once
// The search dialogs of the bracket part's lookup columns: literature for the older
// sources, the deviant forms' sources and the etymology, places for the dialect forms and
// languages for the etymology. Each is a row of one constant table, named as the frame
// names its dialog.

#include "viewers/dictionary/ZYLV_LeksBrimlexSearchDialogKind.h"

#include <QList>
#include <QString>

class QObject;
class TZylGridColumn;
class TZylSearchDialog;
namespace platform {
class DataSet;
}

// The rows of the table, in the order of the pages.
const QList<TZylLeksBrimlexSearchDialogKind>& HakeparentesSearchDialogKinds();
// The row of the name ("ZylSearchDialogEldreKjeldeLitteratur", ...); an unknown name is
// an internal error.
const TZylLeksBrimlexSearchDialogKind& HakeparentesSearchDialogKind(const QString& name);

// The named dialog as a child of parent; it searches once its services are set.
TZylSearchDialog* CreateHakeparentesSearchDialog(const QString& name, QObject* parent);

// Ties a button column of a list to a dialog made above: the button and a typed text
// search through it, and a chosen row sets the list's key field and the cell's code.
TZylLeksBrimlexSearchColumn* ConnectHakeparentesSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog,
                                                             platform::DataSet* dataSet, QObject* parent);
