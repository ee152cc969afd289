/*
 * Carries out a viewer's requests on the window's result dataset, grid and viewer page. Each
 * request fetches the window through window(), which fails once the window is gone. Next and
 * Previous share step(), while rows to insert are first gathered by BeginInserts and AddInsert and
 * then written to the dataset by EndInserts. Apart from the window pointer, that gathered list is
 * the only state kept between calls.
 */
#include "shell/Units/ZYL_ObjectViewerBrowser.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include <QScopeGuard>

using platform::Exception;

TZylObjectViewerBrowser::TZylObjectViewerBrowser(TfrmObjektRedigering* window) : window_(window)
{
    ZYL_ASSERT(window);
}

// Only logs, and leaves window_ alone, as the window may be gone before the last reference to this
// object.
TZylObjectViewerBrowser::~TZylObjectViewerBrowser()
{
    L1DebugWindow().Print(QStringLiteral("TZylObjectViewerBrowser.Destroy"));
    L1DebugWindow().Print(QStringLiteral("Class is: TZylObjectViewerBrowser"));
}

// The base class is asked only when none of the interfaces listed here matches.
bool TZylObjectViewerBrowser::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLObjectViewerBrowser, IZYLObjectViewerBrowser_WithViewObjectMethod,
                                 IZYLObjectViewerBrowser_WithViewerControl, IZYLObjectViewerBrowser_WithRemoveMethod,
                                 IZYLObjectViewerBrowser_WithInsertMethods, IZylTableObjectIteratorProvider>(
               this, iid, out)
           || InterfacedObject::queryInterface(iid, out);
}

// The pointer turns null when the window is destroyed or ForgetWindow() is called, so a late call
// from a viewer stops here and does not reach a dead window.
TfrmObjektRedigering* TZylObjectViewerBrowser::window() const
{
    ZYL_ASSERT(window_);
    return window_;
}

// Returns whether a row was reached. With skipSameObject it goes on past rows with the id it
// started from: from the first of rows 5, 5, 5, 8 it stops at 8, without it at the second 5. When
// the rows run out it returns false and does not go back to the starting row.
bool TZylObjectViewerBrowser::step(bool forward, bool skipSameObject, const QString& notSearchedMessage)
{
    TfrmObjektRedigering* form = window();
    platform::DataSet* dataSet = form->ResultDataSet();
    if (!dataSet->isActive())
        throw Exception(notSearchedMessage);
    // Must be read before the first move, since GetCurrentID() follows the current row.
    const QString startId = form->GetCurrentID();
    TZylGrid* grid = form->Grid();
    if (grid->loadAllRecords()) {
        // The grid holds every row in its own order: step through that, passing group rows.
        bool found = false;
        do
            found = L1ExpressGrid_FocusNextDataRow(grid, forward);
        while (found && skipSameObject && form->GetCurrentID() == startId);
        return found;
    }
    // The dataset's own order counts here. Whether the move succeeded shows only afterwards:
    // stepping past the last row sets eof, stepping before the first sets bof.
    bool moved = false;
    do {
        forward ? dataSet->next() : dataSet->prior();
        moved = forward ? !dataSet->eof() : !dataSet->bof();
    } while (moved && skipSameObject && form->GetCurrentID() == startId);
    // The grid's focus follows the dataset, so the window's timer shows the row.
    return moved;
}

bool TZylObjectViewerBrowser::Next(bool skipSameObject)
{
    return step(true, skipSameObject, QStringLiteral("Ikke mulig å bla til neste fordi søk ikke er utført."));
}

bool TZylObjectViewerBrowser::Previous(bool skipSameObject)
{
    return step(false, skipSameObject,
                QStringLiteral("Ikke mulig å bla tilbake til forrige fordi søk ikke er utført."));
}

void TZylObjectViewerBrowser::BrowseObjects(const QStringList& ids)
{
    L1DebugWindow().xBegin(QStringLiteral("TZylObjectViewerBrowser.BrowseObjects"));
    // Writes the closing log entry also when the search throws, so the log's begin and end stay
    // paired.
    const auto end = qScopeGuard([] { L1DebugWindow().xEnd(QStringLiteral("TZylObjectViewerBrowser.BrowseObjects")); });
    window()->SearchForObjects(ids, 1);
}

zyl::Ref<IZylDBServices> TZylObjectViewerBrowser::GetDBServices()
{
    return window()->DBServices();
}

void TZylObjectViewerBrowser::ViewObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument)
{
    TfrmObjektRedigering* form = window();
    // Checked before the page is switched, so a window without a viewer is left showing what it
    // showed.
    const zyl::Ref<IZYLObjectViewer> viewer = form->Viewer();
    if (!viewer)
        throw Exception(QStringLiteral("Søkeskjemaet har ingen objektviser."));
    SetViewerVisible(true);
    viewer->ShowObject(objectId, argument);
}

bool TZylObjectViewerBrowser::IsViewerVisible()
{
    TfrmObjektRedigering* form = window();
    // On the search page the viewer counts as visible only in mode 1; on another page it counts as
    // visible whatever the mode.
    return !(form->IsSearchPageActive() && form->Visningsmodus() != 1);
}

void TZylObjectViewerBrowser::SetViewerVisible(bool visible)
{
    TfrmObjektRedigering* form = window();
    if (visible) {
        form->ShowViewerPage();
        return;
    }
    // Both the mode and the page are set, because IsViewerVisible() looks at both.
    form->SetVisningsmodus(0);
    form->PageControl2->setCurrentIndex(0);
}

void TZylObjectViewerBrowser::RemoveCurrentObject()
{
    platform::DataSet* dataSet = window()->ResultDataSet();
    if (!dataSet->isActive())
        throw Exception(QStringLiteral("Ikke mulig å fjrene objekt fordi søk ikke er utført."));
    dataSet->deleteRecord();
    // The grid shows the result without the row, as it shows inserted ones.
    window()->Grid()->refresh();
}

void TZylObjectViewerBrowser::BeginInserts()
{
    // Drops rows from a batch that was begun but never ended.
    pendingInserts_.clear();
}

void TZylObjectViewerBrowser::AddInsert(const QString& objectId, const QString& rowId)
{
    pendingInserts_.append({objectId, rowId});
}

// Position 1 puts the rows after the current one, 2 deletes the current object first, and other
// values insert at the current row. The dataset must have a key field, which takes each object id.
void TZylObjectViewerBrowser::EndInserts(bool inGivenOrder, int position, const TZylDeleteObjectHandler& deleteHandler)
{
    // Runs on each way out, also on an exception, so a failed batch is not inserted again by the
    // next call.
    const auto clearPending = qScopeGuard([this] { pendingInserts_.clear(); });
    TfrmObjektRedigering* form = window();
    platform::Field* key = form->KeyField();
    if (!key)
        throw Exception(QStringLiteral(
            "Denne operasjonen kan ikke utføres nå, sannsynligvis fordi det ikke er blitt utført noe søk"));
    platform::DataSet* dataSet = form->ResultDataSet();
    const QString place = QStringLiteral("TZylObjectViewerBrowser.EndInserts");
    if (position == 2) {
        if (!deleteHandler)
            ZylInternalError(QStringLiteral("Manglende Delete Event Handler"), place);
        if (dataSet->isEmpty())
            throw Exception(QStringLiteral("Skal slette et objekt, men datasettet er allerede tomt."));
        // The id is taken and checked before the delete, which needs it to name the object.
        const QString id = form->GetCurrentID();
        if (id.isEmpty())
            ZylInternalError(QStringLiteral("Skal slette et objekt, men finner ikke noen ID for dette objektet."), place);
        form->DeleteObjectWith(id, deleteHandler);
    }

    // Read after the delete above, which can move the cursor, and before the step to the next row
    // below. A bookmark of 0 stands for an empty dataset, with no row to go back to.
    const bool readOnly = dataSet->readOnly();
    const bool wasAtEnd = dataSet->eof();
    const auto position0 = dataSet->isEmpty() ? 0 : dataSet->bookmark();
    // Runs also when an insert fails: the read-only setting comes back, and the cursor returns to
    // its old row if that still exists.
    const auto restore = qScopeGuard([&] {
        dataSet->setReadOnly(readOnly);
        if (position0 && dataSet->bookmarkValid(position0))
            dataSet->gotoBookmark(position0);
        form->Grid()->refresh();
    });
    dataSet->setReadOnly(false);
    if (position == 1 && !dataSet->eof())
        dataSet->next();
    // At the end there is no row to insert in front of, so the rows are appended, and then in the
    // given order. Otherwise, without inGivenOrder, A, B, C are posted as C, B, A: as each lands
    // in front of the one before, they end up as A, B, C.
    const bool append = wasAtEnd || dataSet->eof();
    const bool forward = inGivenOrder || append;
    for (int i = 0; i < pendingInserts_.size(); ++i) {
        const auto& pending = pendingInserts_.at(forward ? i : pendingInserts_.size() - 1 - i);
        // Set before the record is opened, so the window knows the row id by the time the row is
        // posted.
        form->SetPendingRowId(pending.second);
        append ? dataSet->append() : dataSet->insert();
        try {
            key->setAsString(pending.first);
            dataSet->post();
        } catch (...) {
            // Gives up the half-filled record before the error goes on; rows posted earlier in the
            // batch stay.
            dataSet->cancel();
            throw;
        }
        form->RefreshCurrentRecord();
    }
}

zyl::Ref<IZylTableObjectIterator> TZylObjectViewerBrowser::GetTableObjectIterator(bool allRows)
{
    return window()->GetTableObjectIterator(allRows);
}

// The grid must exist when the drag starts but may be destroyed during it; SourceGrid() then
// returns null.
TZylTableObjectsDragObject_FromBrowser::TZylTableObjectsDragObject_FromBrowser(QWidget* control, TZylGrid* sourceGrid,
                                                                               TZylMetaData_Table* table)
    : TZylTableObjectsDragObject(control, table), sourceGrid_(sourceGrid)
{
    ZYL_ASSERT(sourceGrid);
}
