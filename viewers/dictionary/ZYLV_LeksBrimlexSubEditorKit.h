#pragma once
// Small pieces every sub-editor of the article editor builds its datasets and grids with.

#include "foundation/ZylGridColumn.h"

#include "foundation/ZylInterface.h"

#include <QString>
#include <QVariantList>

class QObject;
class QTextBrowser;

class IZylDBServices;
class IZylLeksOrdbokViewer;

class TZylGrid;
namespace platform {
class DataSet;
}

// A field's value as text.
QString FieldText(platform::DataSet* dataSet, const char* field);
// Whether the dataset stands on a row.
bool HasCurrentRecord(platform::DataSet* dataSet);
// Whether the dataset holds a row in edit or insert.
bool IsEditing(platform::DataSet* dataSet);
// Whether an action handler bound to a grid is asked for that grid (the grid itself or,
// routed, its open cell editor) while the focus lies in it, its list is open and the
// list's master, when it has one, stands on a row.
bool GridActionTargetReady(TZylGrid* grid, const QObject* sender);
// A column over a field; a width of 0 keeps the grid's default.
TZylGridColumn* AddGridColumn(TZylGrid* grid, const char* field, const QString& caption, int width, bool visible = true,
                              TZylGridColumnClass columnClass = TZylGridColumnClass::Mask);
// Posts the editor's pending edits as the focus leaves a grid or an edit. Called from a
// focus notice: a refused post is shown, never thrown into Qt's event loop.
void PostEditsOnLeaving(IZylLeksOrdbokViewer* editor);
// Wraps the selection of the grid's open cell editor in the tag, in the editor and in its
// field (the row put in edit first), and selects the tagged text.
void WrapCellEditorSelectionInTag(TZylGrid* grid, const QString& tag);
// Shows in the view the preview XML the select reads (its values bound), with the
// character map's entities replaced and the editor's stylesheet applied to a fragment.
void ShowPreviewXml(QTextBrowser* view, IZylLeksOrdbokViewer* editor, const zyl::Ref<IZylDBServices>& services,
                    const QString& sql, const QVariantList& values);
// Takes the offered services unless they are held already, and gives new ones to every
// dataset and query the owner holds. True when there are new services to set up with.
bool TakeNewServices(zyl::Ref<IZylDBServices>& held, const zyl::Ref<IZylDBServices>& offered, QObject* owner);
