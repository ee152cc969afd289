/*
 * Asks for one status and sets it on every chosen card, one server call per card id, within a
 * single bulk run whose changes are committed together after the loop.
 */
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include "platform/FieldType.h"
#include "viewers/common/ZylBulkRun.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivStatusValg.h"

void TZYLNamnKortarkivSetStatusOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    TZylBulkRun run(arguments, QStringLiteral("kort"), QStringLiteral("kort-id"));
    run.EnableRoles();
    TZYLV_NamnStatusForm dialog;
    dialog.SetItems(run.Strings(QStringLiteral("select status from %1.v_status order by rekkefolge")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // No choice sends the empty status, which the server refuses card by card.
    const QString status = dialog.GetChosenStatus();
    // The empty third argument is the note, which the server stores as null.
    const QString call = QStringLiteral("select stadnamn_rediger.sett_status(:id, :status, '')");
    run.ForEachId(run.Ids(), QStringLiteral("Ulovleg status"), TZylBulkRun::OnStop::KeepDone, [&](qlonglong id) {
        run.Run(call, {{QStringLiteral("id"), platform::otInteger, id},
                       {QStringLiteral("status"), platform::otString, status}});
    });
    // Reached also when the user stops after a refusal, so the cards done before it keep their new
    // status. A cancelled dialog has returned before anything was written.
    run.Commit();
}

namespace zylnamnkortarkiv {

void RegisterStatusOperationHandler() {
    PackageInit().RegisterOperationHandler(QString::fromLatin1(SetStatusOperationName),
                                           zyl::Ref<IZylOperationHandler>(new TZYLNamnKortarkivSetStatusOperations));
}

} // namespace zylnamnkortarkiv
