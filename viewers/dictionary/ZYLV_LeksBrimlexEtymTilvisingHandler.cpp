/*
 * Connects a grid of cross references to the shared copy and paste commands. The action handler
 * asks HandlesAction whether a command is meant for this grid, then uses CopyAllowed or
 * PasteAllowed to enable it and once more before running it. SetDBServices must come before a
 * paste, which needs both the services and the list of pasteable tables.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>

TZylLeksBrimlexEtymTilvisingHandler::TZylLeksBrimlexEtymTilvisingHandler(TZylGrid* grid, platform::DataSet* dataSet,
                                                                         QObject* parent)
    : QObject(parent), grid_(grid), dataSet_(dataSet), handler_(new TZylActionHandler(this)) {
    ZYL_ASSERT(grid_ && dataSet_);
    handler_->setObjectName(QStringLiteral("ZylActionHandlerEtymTilvising"));
    handler_->SetComponent(grid_);
    handler_->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        handles = HandlesAction(action, sender);
    };
    handler_->OnUpdate = [this](QAction* action, QObject*) {
        // Whatever is not copy counts as paste here; HandlesAction lets only these two through.
        action->setEnabled(qobject_cast<TZylActionCopy*>(action) ? CopyAllowed() : PasteAllowed());
    };
    handler_->OnExecute = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action)) {
            // Tested again because selection, clipboard or data set may have changed since the
            // last update.
            if (CopyAllowed())
                CopySelectedReferencesToClipboard(grid_);
        } else if (PasteAllowed()) {
            if (PasteScope)
                PasteScope([this] { Paste(); });
            else
                Paste();
        }
    };
}

void TZylLeksBrimlexEtymTilvisingHandler::SetDBServices(const zyl::Ref<IZylDBServices>& services,
                                                       const QString& pasteableTables) {
    services_ = services;
    pasteableTables_ = pasteableTables;
}

bool TZylLeksBrimlexEtymTilvisingHandler::HandlesAction(QAction* action, QObject* sender) const {
    const bool copy = qobject_cast<TZylActionCopy*>(action);
    if (!(copy || qobject_cast<TZylActionPaste*>(action)) || !GridActionTargetReady(grid_, sender))
        return false;
    // With no cell editor open the command is claimed even when it is not allowed; the update then
    // shows it disabled.
    if (grid_->cellEditorColumn() < 0)
        return true;
    // The cell's own text commands, unless references are what the user copies or pastes.
    return !copy && PasteAllowed();
}

bool TZylLeksBrimlexEtymTilvisingHandler::CopyAllowed() const { return grid_->selectedRowCount() > 0; }

bool TZylLeksBrimlexEtymTilvisingHandler::PasteAllowed() const {
    return !dataSet_->readOnly() && ClipboardHoldsPasteListTable(pasteableTables_);
}

// A highest number of 4 gives 5. An article without references gives 0 from the coalesce, not the
// default 1, because max() returns a row even over no rows.
int TZylLeksBrimlexEtymTilvisingHandler::FirstOrder() const {
    ZYL_ASSERT(dataSet_->master());
    return BoundSelectInteger(
        services_,
        QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_hp_etymologi_tilvising where artikkel_id = $1::bigint"),
        {dataSet_->master()->fieldByName(QStringLiteral("ARTIKKEL_ID"))->value()}, 1);
}

void TZylLeksBrimlexEtymTilvisingHandler::Paste() {
    ZYL_ASSERT_MSG(services_, QStringLiteral("The cross references are pasted through the frame's services"));
    // Comes before the post, so a refused clipboard leaves a pending edit untouched.
    const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetCheckedReferenceObjectsFromClipboard();
    // Posts the row being edited first, so that FirstOrder can count its order number.
    if (IsEditing(dataSet_))
        dataSet_->post();
    InsertReferenceObjects(dataSet_, objects.get(), {}, QStringLiteral("REKKEFOLGE"), FirstOrder(), true);
}
