// The cross references of a text record: their dataset and grid, and the three ways they
// come in (typed, dropped, pasted; a paste into the text grid also writes inline markers
// into the definition text).
#include "viewers/dictionary/ZYLV_FrameZYLLeksTydingDoeme.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTableObjectsDrop.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeFollow.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>

namespace {

// Suspends a grid's updates for a scope, also when it is left by an exception.
class GridUpdate {
public:
    // Copying is deleted because a copied guard would run its destructor too and end the same
    // update twice.
    explicit GridUpdate(TZylGrid* grid) : grid_(grid) { grid_->beginUpdate(); }
    ~GridUpdate() { grid_->endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    TZylGrid* grid_;
};

} // namespace

void TZylFrameTydingDoeme::buildCrossReferenceDataSet() {
    DataSetTydingKrysstilvising->setObjectName(QStringLiteral("DataSetTydingKrysstilvising"));
    // Inline rows all sort as -1 and so come before the separate references, which follow by their
    // own rekkefolge: separate rows 0 and 1 and an inline row 5 are listed as 5, 0, 1. The column
    // itself gives the stored number, since the case expression in the select list is commented
    // out.
    DataSetTydingKrysstilvising->setSql(QStringLiteral(
        "select ref_id, tyding_id, /*case when inline=0 then rekkefolge else -1 end*/ rekkefolge, tilvisingtekst, "
        "innleiing, avslutting, samansettingsord, ref_tabell_id, ref_tittel, ref_objekt, inline, rowid "
        "from v_def_tyding_kryssref where tyding_id = :TYDING_ID "
        "order by case when inline=0 then rekkefolge else -1 end"));
    // The current text record supplies TYDING_ID, so the rows shown change with it, and a new
    // reference needs a text record to exist first.
    DataSetTydingKrysstilvising->setMaster(DataSetTyding);
    DataSetTydingKrysstilvising->setDetailFields(QStringLiteral("TYDING_ID"));
    DataSetTydingKrysstilvising->setSequenceField(QStringLiteral("REF_ID"), QStringLiteral("SEQ_TYDING_KRYSSREF_REFID"));
    // DropReferences fills in only the order, the table and the object. Columns such as REF_TITTEL
    // reach the grid through the re-read of all fields after the insert.
    DataSetTydingKrysstilvising->setRefreshOptions(platform::RefreshBeforeEdit | platform::RefreshAfterInsert |
                                                   platform::RefreshAfterUpdate | platform::RefreshAllFields);
    DataSetTydingKrysstilvising->events().onNewRecord = [this](platform::DataSet* d) {
        DataSetTydingKrysstilvisingNewRecord(d);
    };
}

void TZylFrameTydingDoeme::buildCrossReferenceGrid() {
    DBGridDefTydingKrysstilvising = new TZylGrid(this);
    DBGridDefTydingKrysstilvising->setObjectName(QStringLiteral("DBGridDefTydingKrysstilvising"));
    DBGridDefTydingKrysstilvising->setDataSource(DataSourceTydingKrysstilvising);
    AddGridColumn(DBGridDefTydingKrysstilvising, "REF_ID", QStringLiteral("Id"), 38)->setReadOnly(true);
    AddGridColumn(DBGridDefTydingKrysstilvising, "INNLEIING", QStringLiteral("Innleiing"), 99);
    AddGridColumn(DBGridDefTydingKrysstilvising, "REF_TITTEL", QStringLiteral("Tilvisingstekst"), 255, true,
              TZylGridColumnClass::Button)
        ->setOnEditButtonClick([this](TZylGridColumn& column, int button, QString&) {
            ZYL_ASSERT(column.columnClass() == TZylGridColumnClass::Button);
            DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(button);
        });
    AddGridColumn(DBGridDefTydingKrysstilvising, "AVSLUTTING", QStringLiteral("Avslutting"), 102);
    AddGridColumn(DBGridDefTydingKrysstilvising, "SAMANSETTINGSORD", QStringLiteral("Mellomord"), 76);
    AddGridColumn(DBGridDefTydingKrysstilvising, "TILVISINGTEKST", QStringLiteral("Fritekst"), 135);
    AddGridColumn(DBGridDefTydingKrysstilvising, "INLINE", QStringLiteral("I tekst"), 40, true, TZylGridColumnClass::Check)
        ->setReadOnly(true);
    // These fields have no caption and no width; the code fills them, the user does not.
    for (const char* field : {"TYDING_ID", "REKKEFOLGE", "REF_TABELL_ID", "REF_OBJEKT"})
        AddGridColumn(DBGridDefTydingKrysstilvising, field, QString(), 0, false);
    DBGridDefTydingKrysstilvising->setEditing(true);
    DBGridDefTydingKrysstilvising->setAllowDelete(true);
    DBGridDefTydingKrysstilvising->setUserMovesColumns(true);
}

void TZylFrameTydingDoeme::buildPasteHandlers() {
    const struct {
        TZylActionHandler* handler;
        const char* name;
        TZylGrid* grid;
    } handlers[] = {{ZylActionHandlerKrysstilvising, "ZylActionHandlerKrysstilvising", DBGridDefTydingKrysstilvising},
                    {ZylActionHandlerTyding, "ZylActionHandlerTyding", DBGridTyding}};
    for (const auto& h : handlers) {
        // The pointer is copied out of the table because the lambdas below are called long after
        // this local array is gone.
        TZylGrid* grid = h.grid;
        h.handler->setObjectName(QString::fromLatin1(h.name));
        h.handler->SetComponent(grid);
        h.handler->OnHandlesAction = [this, grid](QAction* action, QObject* sender, bool& handles) {
            // The tests stop at the first that fails, so the clipboard is looked at only for a
            // paste action aimed at this grid.
            handles = qobject_cast<TZylActionPaste*>(action) && GridActionTargetReady(grid, sender) && CanPaste();
        };
        h.handler->OnUpdate = [](QAction* action, QObject*) { action->setEnabled(true); };
        h.handler->OnExecute = [this, grid](QAction*, QObject*) { PasteReferences(grid); };
    }
}

// Needs the owner's editor and services_ to be in place. Until it has run pasteList_ is empty, and
// both CanPaste and AcceptsDrag decide by that list.
void TZylFrameTydingDoeme::InitConnections() {
    ZYL_ASSERT_MSG(owner_->Editor(), QStringLiteral("Viewer må settast før kall til TZylFrameTydingDoeme.InitConnections"));
    pasteList_ = services_->SelectString(
        QStringLiteral("select referanse.tabell_stotter('def_tyding_kryssref') stotter from dual"), QString());
}

bool TZylFrameTydingDoeme::InCrossReferencePasteList(int tableId) const {
    return PasteListHoldsTable(pasteList_, tableId);
}

bool TZylFrameTydingDoeme::CanPaste() const {
    return !readOnly_ && ClipboardHoldsPasteListTable(pasteList_);
}

// DropReferences makes none of these tests itself, so whoever calls it must have asked here first,
// as the drop targets do.
bool TZylFrameTydingDoeme::AcceptsDrag(int tableId) const {
    // A read-only article takes no dropped references either.
    return !readOnly_ && DataSetTydingKrysstilvising->isActive() && InCrossReferencePasteList(tableId);
}

void TZylFrameTydingDoeme::buildDropTargets() {
    // A drop on the literature grid adds cross references too.
    for (TZylGrid* grid : {DBGridDefTydingKrysstilvising, DBGridLitteratur})
        ConnectTableObjectsDrop(
            grid, [this](int tableId, int) { return AcceptsDrag(tableId); },
            [this](int tableId, const QStringList& objectKeys) { DropReferences(tableId, objectKeys); });
}

void TZylFrameTydingDoeme::DataSetTydingKrysstilvisingNewRecord(platform::DataSet* dataSet) {
    ZYL_ASSERT(dataSet == DataSetTydingKrysstilvising);
    // A paste or drop numbers its rows itself, from one read for them all.
    if (!numberingRows_)
        dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(NextCrossReferenceOrder());
    // A new row starts as a separate reference. Only a paste into the text grid asks for 1,
    // through the extra field it hands to InsertReferenceObjects.
    dataSet->fieldByName(QStringLiteral("INLINE"))->setValue(0);
}

// One past the highest number, counting inline rows and leaving gaps alone: 0, 1 and 4 give 5.
// With no rows max is null and coalesce gives 0, so the default 1 is not the number of a first
// row. The select sees only what is stored, so a row still being edited is not counted.
int TZylFrameTydingDoeme::NextCrossReferenceOrder() {
    return BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_def_tyding_kryssref where tyding_id = $1::bigint"),
        {DataSetTyding->fieldByName(QStringLiteral("TYDING_ID"))->value()}, 1);
}

void TZylFrameTydingDoeme::DropReferences(int tableId, const QStringList& objectKeys) {
    // Any program can start a drag: every key must be a whole number before a row is made.
    QList<int> keys;
    for (const QString& key : objectKeys)
        keys.append(ZylStrToInt(key));
    const TZylPreviewBatch preview(owner_);
    // Must come before the order number is read, because that select takes TYDING_ID from the
    // current text record.
    EnsureTextRecord();
    const GridUpdate suspended(DBGridDefTydingKrysstilvising);
    // While the flag is set, the new-record handler that append sets off leaves REKKEFOLGE alone;
    // otherwise it would run a select for each row. With 3 as the first free number, three keys
    // get 3, 4 and 5.
    const TZylFlagGuard numbering(numberingRows_);
    int order = NextCrossReferenceOrder();
    for (int key : keys) {
        DataSetTydingKrysstilvising->append();
        DataSetTydingKrysstilvising->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(order++);
        DataSetTydingKrysstilvising->fieldByName(QStringLiteral("REF_TABELL_ID"))->setValue(tableId);
        DataSetTydingKrysstilvising->fieldByName(QStringLiteral("REF_OBJEKT"))->setValue(key);
        DataSetTydingKrysstilvising->post();
    }
}

// The target grid decides the kind of reference: the text grid gets inline rows plus markers in
// the definition, any other grid gets separate rows only.
void TZylFrameTydingDoeme::PasteReferences(TZylGrid* target) {
    // The clipboard is read before anything is changed, so an exception raised here leaves no new
    // text record behind.
    const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetCheckedReferenceObjectsFromClipboard();
    const TZylPreviewBatch preview(owner_);
    EnsureTextRecord();
    // A row still open in the grid is posted first. Its number would otherwise be missing from the
    // select below, and the first pasted row could be given the same one.
    if (DataSetTydingKrysstilvising->state() == platform::dsEdit || DataSetTydingKrysstilvising->state() == platform::dsInsert)
        DataSetTydingKrysstilvising->post();
    const int first = NextCrossReferenceOrder();
    const TZylFlagGuard numbering(numberingRows_);
    if (target != DBGridTyding) {
        InsertReferenceObjects(DataSetTydingKrysstilvising, objects.get(), {}, QStringLiteral("REKKEFOLGE"), first, true);
        // An empty dataset has no row to read again, hence the test.
        if (HasCurrentRecord(DataSetTydingKrysstilvising))
            DataSetTydingKrysstilvising->refreshRecord();
        return;
    }
    // The rows have to go in before the markers are built, since a marker carries the reference's
    // id.
    InsertReferenceObjects(DataSetTydingKrysstilvising, objects.get(), {QStringLiteral("INLINE"), 1},
                           QStringLiteral("REKKEFOLGE"), first, true);
    if (HasCurrentRecord(DataSetTydingKrysstilvising))
        DataSetTydingKrysstilvising->refreshRecord();
    // Objects without a positive reference id get no marker: ids 41, 0 and 42 give two markers,
    // for 41 and 42, with a comma and a space between them.
    QStringList markers;
    for (int i = 0; i < objects->GetCount(); ++i)
        if (objects->Get(i)->GetRefId() > 0)
            markers << QStringLiteral("<iref id='%1'/>").arg(objects->Get(i)->GetRefId());
    if (markers.isEmpty())
        return;
    const QString inserted = markers.join(QStringLiteral(", "));
    // A record already in edit or insert state is used as it is, so the user's unposted changes
    // are kept. Nothing below posts it: the markers stay part of the open edit, while the
    // reference rows are already inserted.
    if (DataSetTyding->state() == platform::dsBrowse)
        DataSetTyding->edit();
    platform::Field* definition = DataSetTyding->fieldByName(QStringLiteral("TYDINGSTEKST"));
    // The markers belong in the definition text: into its open editor, else after its
    // stored text (an editor open on another column keeps its own text).
    const int column = DBGridTyding->cellEditorColumn();
    // The column is negative when no cell editor is open, so that test must come before the column
    // is looked up.
    if (column >= 0 && DBGridTyding->column(column)->fieldName() == QLatin1String("TYDINGSTEKST") &&
        DBGridTyding->cellEditorIsText()) {
        DBGridTyding->insertIntoCellEditor(inserted);
        // The field takes the editor's whole text, not just the markers, so that what was typed
        // before the paste is kept and field and editor agree.
        definition->setValue(DBGridTyding->cellEditorText());
    } else {
        definition->setValue(definition->asString() + inserted);
    }
}

void TZylFrameTydingDoeme::DBGridDefTydingKrysstilvisingREF_TITTELButtonClick(int button) {
    ShowReferencedObjectOfRow(owner_->Editor(), DataSetTydingKrysstilvising, button);
}
