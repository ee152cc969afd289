/*
 * Carries out three operations on the articles chosen in a list: setting a status, setting an
 * editor and sending a comment. Each Execute builds an ArticleRun from the arguments, asks the
 * user in a dialog, sends its statements through the run and commits. Status and editor take one
 * statement per article, while a comment goes out as one call with all the ids. A cancelled dialog
 * still reaches the commit, with no change sent. The comment dialog is shared between runs and
 * lives until ReleaseKommentarForm deletes it.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"

#include "platform/Query.h"
#include "viewers/common/ZylBulkRun.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexRedaktorVelg.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexSettKommentar.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexStatusVelg.h"

#include <QVariantList>

#include <memory>
#include <utility>

namespace {

using platform::Query;

// Articles named in a refusal.
class ArticleRun : public TZylBulkRun {
public:
    explicit ArticleRun(const zyl::Ref<IZylOperationArguments>& arguments)
        : TZylBulkRun(arguments, QStringLiteral("artiklar"), QStringLiteral("artikkel-id")) {}
    // "Avbryt" keeps nothing of the run.
    void ForEachId(const QList<qlonglong>& ids, const QString& refusalCaption,
                   const std::function<void(qlonglong)>& statement) {
        // This overload hides the base method of the same name, so the operations below cannot
        // choose another stop rule by mistake.
        TZylBulkRun::ForEachId(ids, refusalCaption, OnStop::RollBack, statement);
    }
};

// Writes the ids as a PostgreSQL array literal: 12 and 15 become {12,15}, and an empty list
// becomes {}. It is bound as a string, so the SQL has to cast it to bigint[].
QString idArray(const QList<qlonglong>& ids) {
    QStringList texts;
    for (const qlonglong id : ids)
        texts << QString::number(id);
    return u'{' + texts.join(u',') + u'}';
}

// The collection parameter takes its elements as texts; the type name given with it makes them
// bigint on the server.
QStringList idStrings(const QList<qlonglong>& ids) {
    QStringList texts;
    for (const qlonglong id : ids)
        texts << QString::number(id);
    return texts;
}

// Returns the pointer by reference so that KommentarForm can fill it and ReleaseKommentarForm can
// clear it. As a plain pointer it has no destructor at program exit, so the form must be freed
// explicitly while Qt is still running.
TZYLV_BrimlexSettKommentarForm*& sharedKommentarForm() {
    static TZYLV_BrimlexSettKommentarForm* form = nullptr;
    return form;
}

} // namespace

void TZYLLeksBrimlexSetStatusOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    ArticleRun run(arguments);
    const QList<qlonglong> ids = run.Ids();
    // With no articles chosen, neither the roles nor the dialog are needed and only the commit is
    // left.
    if (!ids.isEmpty()) {
        run.EnableRoles();
        TZYLV_BrimlexArtikkelStatusForm dialog;
        {
            // The inner block ends the query before the modal dialog opens, so it is not kept
            // while the user decides.
            Query query;
            query.setSession(run.Session());
            // The minimum makes one article enough to block a status: mogleg values 1, 1 and 0
            // give 0 and the status is disabled, while 1 and 1 give 1 and it can be chosen.
            // 'Sletta' is filtered out, so this dialog does not offer it.
            query.setSql(QStringLiteral("select neste_status, min(mogleg) mogleg from %1.v_artikkel_neste_status "
                                        "where artikkel_id = any(cast(:ids as bigint[])) and neste_status <> 'Sletta' "
                                        "group by neste_status")
                             .arg(run.QualifiedSchema()));
            query.declareVariable(QStringLiteral("ids"), platform::otString);
            query.setVariable(QStringLiteral("ids"), idArray(ids));
            query.execute();
            // A status some article cannot move to (or none can say) stays disabled.
            for (; !query.eof(); query.next())
                dialog.AddStatus(query.fieldAsString(0), query.fieldAsInteger(1) > 0, false);
        }
        // Cancelling and accepting without a choice both end as an empty status, which skips the
        // run over the articles.
        const QString status = dialog.exec() == QDialog::Accepted ? dialog.GetSelectedStatus() : QString();
        // A plain bound select per article: a block would be compiled anew for each call.
        if (!status.isEmpty())
            run.ForEachId(ids, QStringLiteral("Ulovleg status"), [&](qlonglong id) {
                run.Run(QStringLiteral("select rediger.sett_status(:id, :status)"),
                        {{QStringLiteral("id"), platform::otInteger, id},
                         {QStringLiteral("status"), platform::otString, status}});
            });
    }
    run.Commit();
}

void TZYLLeksBrimlexSetRedaktorOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    ArticleRun run(arguments);
    run.EnableRoles();
    TZYLV_BrimlexVelgRedaktorForm dialog;
    dialog.SetItems(run.Strings(QStringLiteral("select person_id from %1.v_person order by person_id")));
    // The index is negative when the dialog is accepted with nothing selected, and must be tested
    // before it is used to look up the list.
    if (dialog.exec() == QDialog::Accepted && dialog.GetItemIndex() >= 0) {
        const QString redaktor = dialog.GetItems().at(dialog.GetItemIndex());
        run.ForEachId(run.Ids(), QStringLiteral("Ulovleg redaktør"), [&](qlonglong id) {
            run.Run(QStringLiteral("select rediger.sett_redaktor(:id, :redaktor)"),
                    {{QStringLiteral("id"), platform::otInteger, id},
                     {QStringLiteral("redaktor"), platform::otString, redaktor}});
        });
    }
    run.Commit();
}

void TZYLLeksBrimlexSetKommentarOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    ArticleRun run(arguments);
    run.EnableRoles();
    TZYLV_BrimlexSettKommentarForm* dialog = zylleksbrimlex::KommentarForm();
    // Filled once per program run, from the schema of the first run.
    if (dialog->GetBrukarar().isEmpty())
        dialog->SetBrukarar(run.Strings(QStringLiteral("select person_id from %1.v_person where aktiv = 1 order by person_id")));
    // A comment without a title is not sent, even when the dialog was accepted.
    if (dialog->exec() == QDialog::Accepted && !dialog->GetTittel().isEmpty()) {
        QStringList personar;
        // The check marks are read by position, so this must be the list the dialog itself holds,
        // not a fresh read of the persons.
        const QStringList brukarar = dialog->GetBrukarar();
        for (int i = 0; i < brukarar.size(); ++i)
            if (dialog->IsBrukarChecked(i))
                personar << brukarar[i];
        // The table always has an entry; an empty one names nobody.
        if (personar.isEmpty())
            personar << QString();
        const auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
        // The whole list of articles travels in one call, so an error stops the comment for all of
        // them; there is no question per article as in ForEachId. The wrapping block lets perform
        // discard the function's result.
        run.Run(QStringLiteral("begin perform rediger.kommentar(:tittel, :kommentar, :artiklar, :personar, "
                               ":til_redaktor, :til_mi_gruppe, :til_min_gruppeleiar, :til_red_gruppe, "
                               ":til_red_gruppeleiar, :til_hovudredaktor); end;"),
                {{QStringLiteral("tittel"), platform::otString, dialog->GetTittel()},
                 {QStringLiteral("kommentar"), platform::otString, dialog->GetTekst()},
                 {QStringLiteral("artiklar"), platform::otCollection, idStrings(run.Ids()), QStringLiteral("bigint[]")},
                 {QStringLiteral("personar"), platform::otCollection, personar, QStringLiteral("text[]")},
                 {QStringLiteral("til_redaktor"), platform::otInteger, flag(dialog->IsRedaktorChecked())},
                 {QStringLiteral("til_mi_gruppe"), platform::otInteger, flag(dialog->IsMiGruppeChecked())},
                 {QStringLiteral("til_min_gruppeleiar"), platform::otInteger, flag(dialog->IsMinGruppeLeiarChecked())},
                 {QStringLiteral("til_red_gruppe"), platform::otInteger, flag(dialog->IsRedaktorGruppeChecked())},
                 {QStringLiteral("til_red_gruppeleiar"), platform::otInteger,
                  flag(dialog->IsRedaktorGruppeLeiarChecked())},
                 {QStringLiteral("til_hovudredaktor"), platform::otInteger, flag(dialog->IsHovudredaktorChecked())}});
    }
    run.Commit();
}

namespace zylleksbrimlex {

void RegisterArticleOperationHandlers() {
    PackageInit().RegisterOperationHandler(QStringLiteral("ZYL_LEKS_BRIMLEX_STATUS"),
                                           zyl::Ref<IZylOperationHandler>(new TZYLLeksBrimlexSetStatusOperations));
    PackageInit().RegisterOperationHandler(QStringLiteral("ZYL_LEKS_BRIMLEX_REDAKTØR"),
                                           zyl::Ref<IZylOperationHandler>(new TZYLLeksBrimlexSetRedaktorOperations));
    PackageInit().RegisterOperationHandler(QStringLiteral("ZYL_LEKS_BRIMLEX_KOMMENTAR"),
                                           zyl::Ref<IZylOperationHandler>(new TZYLLeksBrimlexSetKommentarOperations));
}

TZYLV_BrimlexSettKommentarForm* KommentarForm() {
    if (!sharedKommentarForm())
        sharedKommentarForm() = new TZYLV_BrimlexSettKommentarForm;
    return sharedKommentarForm();
}

// The pointer is cleared before the form is deleted, so a second call deletes null, which does
// nothing, and a later KommentarForm would make a new form.
void ReleaseKommentarForm() { delete std::exchange(sharedKommentarForm(), nullptr); }

} // namespace zylleksbrimlex
