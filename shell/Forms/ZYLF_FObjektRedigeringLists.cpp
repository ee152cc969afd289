// The search window's open list: objects added to it (dropped or pasted) join the
// result when they match the search values; the selected rows go to the clipboard,
// into other lists, or out of the list.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_SQLText.h"
#include "schema/Zyl_ClipBrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>

namespace {

const QString kNoSingleKeyForClipboard =
    QStringLiteral("Tabellen må ha primærnøkkel bestående av nøyaktig ett felt for klipp og lim");

// The test is on the name, in any letter case and at any position: "rowid" and "T1_ROWID" both
// count. AddObjectsToList uses it on both the source and the target columns, which keeps the
// remaining ones in step.
bool isRowIdColumn(const platform::Field* field)
{
    return field->fieldName().toUpper().contains(QStringLiteral("ROWID"));
}

} // namespace

// Borrows the window's own query builder to get the SQL for just these objects, still limited by
// the search values, and puts the builder back before returning.
QString TfrmObjektRedigering::AddedRowsSQL(const QStringList& ids)
{
    TZylMetaData_Field* key = GetTable()->MustGetSinglePrimaryKeyField(QStringLiteral("TfrmObjektRedigering.AddObjectsToList"));
    const QStringList literals = ZylKeyValueLiterals(key, ids);
    const zyl::Ref<IZylQueryConstraints> constraints = builder_->GetConstraints();
    QList<zyl::Ref<IZylSimpleQueryConstraint>> kept;
    for (int i = 0; i < constraints->GetCount(); ++i)
        kept << constraints->GetItem(i);
    const bool outerJoins = builder_->GetOuterJoinLayoutNodes();
    // The guard runs on return and on an exception alike. The returned SQL is evaluated before it
    // runs, so the text is that of the temporary query. The saved constraints are added between
    // the defining and the built state.
    const auto restore = qScopeGuard([&] {
        builder_->SetOuterJoinLayoutNodes(outerJoins);
        builder_->EnsureState(IZylQueryBuilder::kStateNone);
        builder_->EnsureState(IZylQueryBuilder::kStateDefining);
        for (const auto& constraint : std::as_const(kept))
            builder_->GetConstraints()->Add(constraint);
        builder_->EnsureState(IZylQueryBuilder::kStateBuilt);
    });
    builder_->EnsureState(IZylQueryBuilder::kStateNone);
    // With outer joins, an added object is not dropped merely because a joined table has no row
    // for it.
    builder_->SetOuterJoinLayoutNodes(true);
    ApplySortOrder();
    inspector_->StoreSearchValues(builder_.get());
    // Literals 5 and 7 become the text (5,7), against which the key field of the root table is
    // tested.
    builder_->GetConstraints()->Add(zyl::Ref<IZylSimpleQueryConstraint>(
        new TZylInSubQueryConstraint(builder_->GetRootNode(), u'(' + literals.join(u',') + u')', key)));
    return builder_->GetSQL();
}

// Changes the list first, then reads the added objects back through the current query and inserts
// them into the open result. Objects that fail the search values are thus in the list but not in
// the grid.
void TfrmObjektRedigering::AddObjectsToList(const QStringList& ids)
{
    ZYL_ASSERT(openList_);
    CheckNoSearchRunning();
    if (!keyField_)
        throw Exception(QStringLiteral("Du må først utføre et søk."));
    // A malformed id is refused before the list changes.
    ZylKeyValueLiterals(GetTable()->MustGetSinglePrimaryKeyField(QStringLiteral("TfrmObjektRedigering.AddObjectsToList")), ids);
    // Guards run in reverse order, so the refresh in the later guard happens before endUpdate lets
    // the grid go on. An early return or an exception also ends the update.
    grid1->beginUpdate();
    const auto endUpdate = qScopeGuard([this] { grid1->endUpdate(); });
    QStringList added;
    openList_->AddObjects(tableId_, ids, &added);
    // Only the ids reported back in added are read: if 5 and 7 were given and added holds just 7,
    // the query asks for 7 alone.
    if (added.isEmpty())
        return;

    // A separate data set leaves the open result in place. Sharing its session means that list
    // changes not yet committed are visible to this query.
    platform::DataSet rows;
    rows.setSession(OracleDataSet1->session());
    rows.setQueryAllRecords(true);
    rows.setSql(AddedRowsSQL(added));
    rows.open();
    const bool readOnly = OracleDataSet1->readOnly();
    const auto restore = qScopeGuard([&] {
        OracleDataSet1->setReadOnly(readOnly);
        pendingRowId_.clear();
        grid1->refresh();
    });
    // The result must be writable for the inserts; the guard above puts the former setting back.
    OracleDataSet1->setReadOnly(false);
    for (; !rows.eof(); rows.next()) {
        QString rowId;
        QVariantList values;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            platform::Field* column = rows.field(i);
            if (!isRowIdColumn(column))
                values << column->value();
            else if (column->isRowId())
                rowId = column->asString();
        }
        // Each new row carries the row id of the row it was read from.
        SetPendingRowId(rowId);
        OracleDataSet1->insert();
        try {
            // Values are matched by position, not by name. With target columns ROWID, A, B and
            // values a, b, the first column is skipped, A gets a and B gets b.
            qsizetype next = 0;
            for (int i = 0; i < OracleDataSet1->fieldCount() && next < values.size(); ++i)
                if (!isRowIdColumn(OracleDataSet1->field(i)))
                    OracleDataSet1->field(i)->setValue(values.at(next++));
            OracleDataSet1->post();
        } catch (...) {
            // Drops the half-filled row before the exception goes on; rows posted earlier in the
            // loop stay.
            OracleDataSet1->cancel();
            throw;
        }
    }
}

// The ids are added under the target list's own table id. The null argument means that nobody asks
// which of them were added, and this window's result is left alone.
void TfrmObjektRedigering::SaveSelectionInList(const zyl::Ref<IZylDBList>& list)
{
    ZYL_ASSERT(list);
    if (!keyField_ || !GetTable()->GetSinglePrimaryKeyField())
        throw Exception(kNoSingleKeyForClipboard);
    TStringList ids;
    L1ExpressGrid_AddIDsOfSelectedRecords(grid1, keyField_->fieldName(), ids);
    list->AddObjects(list->GetTableID(), ids.toStringList(), nullptr);
}

void TfrmObjektRedigering::CopyToClipboard()
{
    if (!keyField_ || !GetTable()->GetSinglePrimaryKeyField())
        throw Exception(kNoSingleKeyForClipboard);
    TStringList ids;
    L1ExpressGrid_AddIDsOfSelectedRecords(grid1, keyField_->fieldName(), ids);
    TZylTableObjectsClipboardObject set;
    set.AddObjects(tableId_, ids);
    // One change of the clipboard: a text editor takes the rows, a window the objects.
    auto* data = new QMimeData;
    set.SaveToMimeData(*data);
    data->setText(L1ExpressGrid_SelectedRowsAsText(grid1));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Takes only the objects stored for this window's table; those of other tables on the clipboard
// are ignored. An open list is required, as AddObjectsToList asserts.
void TfrmObjektRedigering::PasteFromClipboard()
{
    TZylTableObjectsClipboardObject set;
    set.LoadFromClipboard();
    TStringList ids;
    set.GetObjectIds(tableId_, ids);
    AddObjectsToList(ids.toStringList());
}

// Asks no question itself. Cut and delete go through ConfirmRemoveFromList first; a drag that
// moves rows out does not.
void TfrmObjektRedigering::DeleteSelectedRows()
{
    L1ExpressGrid_DeleteSelectedRecords(grid1);
}

// Answer 0 is the first button, "Slett"; any other answer keeps the rows. Cut asks before copying,
// so a refusal leaves the clipboard as it was.
bool TfrmObjektRedigering::ConfirmRemoveFromList()
{
    ZYL_ASSERT(openList_);
    return ZylMessageDlgEx(QStringLiteral("Slett fra liste"), ZylMessageType::Confirmation,
                           QStringLiteral("Denne operasjonen vil slette markerte objekter fra listen '%s'"),
                           {openList_->GetName()}, {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1,
                           QStringLiteral("\\Software\\ZYL\\HiddenMessages"))
           == 0;
}
