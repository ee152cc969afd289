// The compounds of a sense block's series: dropped and pasted references, with pasted
// meta-dictionary articles turned into references to their dictionary articles (made when
// there is none), and the series grid's copy and paste actions.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTableObjectsDrop.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>

namespace {

// A post outside insert or edit state has nothing to write, so both paste steps go through this
// test first.
void postIfEditing(platform::DataSet* dataSet) {
    if (IsEditing(dataSet))
        dataSet->post();
}

} // namespace

// Ties copy, paste and drop to the reference grid. The handler's callbacks run later and read the
// grid, the read-only state and the clipboard afresh on each call, so nothing here has to be
// refreshed when the bound block changes.
void TZylLeksBrimlexDefinisjonViewer::buildCompoundHandler() {
    ZylActionHandlerSamansettingKrysstilvising->setObjectName(QStringLiteral("ZylActionHandlerSamansettingKrysstilvising"));
    ZylActionHandlerSamansettingKrysstilvising->SetComponent(DBGridSmsKryssref);
    ZylActionHandlerSamansettingKrysstilvising->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        // Read-only turns away copy as well as paste, and the target test keeps the actions from
        // being taken when the reference grid is not the one addressed.
        handles = (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionPaste*>(action)) && !GetReadOnly() &&
                  GridActionTargetReady(DBGridSmsKryssref, sender);
    };
    ZylActionHandlerSamansettingKrysstilvising->OnUpdate = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            action->setEnabled(DBGridSmsKryssref->selectedRowCount() > 0);
        else if (qobject_cast<TZylActionPaste*>(action))
            action->setEnabled(CompoundPasteOffered());
        else
            action->setEnabled(false);
    };
    // OnHandlesAction lets only copy and paste through, so the else branch can take whatever is
    // not a copy for a paste.
    ZylActionHandlerSamansettingKrysstilvising->OnExecute = [this](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            CopySelectedReferencesToClipboard(DBGridSmsKryssref);
        else
            PasteCompounds();
    };
    ConnectTableObjectsDrop(
        DBGridSmsKryssref, [this](int tableId, int) { return CompoundAcceptsDrag(tableId); },
        [this](int tableId, const QStringList& objectKeys) { DropCompounds(tableId, objectKeys); });
}

// Tests compoundPasteList_ as it stands, without the meta-dictionary table that
// CompoundPasteOffered adds: the conversion into article references is part of PasteCompounds, and
// DropCompounds stores the table id it is given unchanged.
bool TZylLeksBrimlexDefinisjonViewer::CompoundAcceptsDrag(int tableId) {
    // A read-only article takes no dropped references either.
    return !GetReadOnly() && DataSetDefSamansettingsrekkjeTilvisingar->isActive() &&
           PasteListHoldsTable(compoundPasteList_, tableId);
}

bool TZylLeksBrimlexDefinisjonViewer::CompoundPasteOffered() {
    // The meta-dictionary's table id is added to the end of the list with a closing '#': id 57
    // would add "57#". The member itself is left alone, so drags are still tested against the
    // shorter list.
    return ClipboardHoldsPasteListTable(compoundPasteList_ + QString::number(Editor()->GetMetaordbokArtikkelTableId()) + u'#');
}

// One more than the highest stored number in the current series: after 0, 1 and 4 the answer is 5,
// and an empty series starts at 0. The number comes from the database, so a row still being edited
// in the grid does not count until it is posted.
int TZylLeksBrimlexDefinisjonViewer::NextCompoundOrder() {
    return BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_def_samansetting_kryssref where rekkje_id = $1::bigint"),
        {DataSetDefSamansettingsrekkje->fieldByName(QStringLiteral("REKKJE_ID"))->value()}, 1);
}

void TZylLeksBrimlexDefinisjonViewer::DropCompounds(int tableId, const QStringList& objectKeys) {
    // All keys are converted before the first append, so a key that fails to convert leaves no
    // half-finished drop behind.
    QList<int> keys;
    for (const QString& key : objectKeys)
        keys.append(ZylStrToInt(key));
    const TZylPreviewBatch preview(this);
    DBGridSmsKryssref->beginUpdate();
    // Declared after the preview batch and therefore destroyed before it: the grid resumes
    // updating first, then the joined preview refresh runs. Both also happen when a post throws.
    struct Resume {
        TZylGrid* grid;
        ~Resume() { grid->endUpdate(); }
    } resume{DBGridSmsKryssref};
    // Asked once and counted on locally: if the series ends at 2, three dropped objects get 3, 4
    // and 5.
    int order = NextCompoundOrder();
    for (int key : keys) {
        platform::DataSet* compounds = DataSetDefSamansettingsrekkjeTilvisingar;
        compounds->append();
        compounds->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(order++);
        compounds->fieldByName(QStringLiteral("REF_TABELL_ID"))->setValue(tableId);
        compounds->fieldByName(QStringLiteral("REF_OBJEKT"))->setValue(key);
        compounds->post();
    }
}

void TZylLeksBrimlexDefinisjonViewer::PasteCompounds() {
    const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetCheckedReferenceObjectsFromClipboard();
    const TZylPreviewBatch preview(this);
    // The series row is posted before its references, because they point to it by REKKJE_ID. The
    // pending reference must be stored too, or NextCompoundOrder would miss its number.
    postIfEditing(DataSetDefSamansettingsrekkje);
    postIfEditing(DataSetDefSamansettingsrekkjeTilvisingar);
    // Rewrites the list in place, so it has to come before the insertion, which then works on the
    // converted references.
    CreateArticlesForMetaArticles(objects.get());
    InsertReferenceObjects(DataSetDefSamansettingsrekkjeTilvisingar, objects.get(), {}, QStringLiteral("REKKEFOLGE"),
                           NextCompoundOrder(), true);
}

// Walks the list while changing it: an entry from the meta-dictionary is retyped, removed or
// widened into several, and entries from other tables stay as they are. An exception takes back
// the articles already made for earlier entries.
void TZylLeksBrimlexDefinisjonViewer::CreateArticlesForMetaArticles(ILeksBrimlexTableObjectList* objects) {
    const QString savepoint = QStringLiteral("CreateArticlesForMetaArticles");
    services_->Savepoint(savepoint);
    try {
        const int metaTable = Editor()->GetMetaordbokArtikkelTableId();
        const int articleTable = Editor()->GetArtikkelTableId();
        for (int i = 0; i < objects->GetCount(); ++i) {
            const zyl::Ref<ILeksBrimlexTableObject> object = objects->Get(i);
            if (object->GetTableId() != metaTable)
                continue;
            const QString key = object->GetObjectKey();
            // The ids come back as one comma-separated string in ascending order. With no match
            // string_agg gives null, and skipping empty parts turns the resulting empty text into
            // an empty list.
            const QStringList articles =
                BoundSelectString(services_,
                                  QStringLiteral("select string_agg(artikkel_id::text, ',' order by artikkel_id) "
                                                 "from v_artikkel_metaordboka where mo_artikkel_id = $1::bigint"),
                                  {ZylStrToInt(key)})
                    .split(u',', Qt::SkipEmptyParts);
            if (articles.isEmpty()) {
                const int created = BoundSelectInteger(
                    services_,
                    QStringLiteral("select rediger.ny_artikkel(artikkeltype => $1, ord => null, homografnr => 0, "
                                   "metaordbok_id => $2, sprakform => $3, dato => $4)"),
                    {QStringLiteral("NORMALARTIKKEL"), key, QStringLiteral("Nynorsk"), QStringLiteral("01-01-1938")}, 0);
                object->SetTableId(articleTable);
                object->SetObjectKey(QString::number(created));
                continue;
            }
            // The answer is the button's position: 0 uses the existing articles, 1 skips this
            // entry and 2 gives up the whole paste.
            const int answer = ZylMessageDlgEx(
                QStringLiteral("Artikkel finnst allereie"), ZylMessageType::Warning,
                QStringLiteral("Det finst allereie %d artikkel(ar) for metaordboksartikkel %s"),
                {int(articles.size()), key},
                {QStringLiteral("Bruk i samansetting"), QStringLiteral("Hopp over"), QStringLiteral("Avbryt")}, 0, 2,
                QString());
            if (answer == 2)
                ZylAbortOperation();
            if (answer == 1) {
                // Skipped: the meta article itself is no compound either.
                objects->Delete(i--);
                continue;
            }
            object->SetTableId(articleTable);
            object->SetObjectKey(articles.first());
            // The first article replaces the meta entry and the others follow it. With articles
            // 11, 12 and 13 at index 4, they end up at 4, 5 and 6.
            for (int a = 1; a < articles.size(); ++a)
                objects->Insert(i + a, zyl::Ref<ILeksBrimlexTableObject>(new TLeksBrimlexTableObject(articleTable, articles.at(a))));
            // Steps over the entries just inserted: from index 4 with three articles i becomes 6,
            // and the loop goes on at 7.
            i += int(articles.size()) - 1;
        }
    } catch (...) {
        // Only work done since the savepoint is undone, so the editor's earlier changes in the
        // same transaction stay. The exception travels on, and PasteCompounds never reaches its
        // insertion.
        services_->RollbackToSavepoint(savepoint);
        throw;
    }
}
