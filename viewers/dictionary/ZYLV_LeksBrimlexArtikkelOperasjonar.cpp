#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjects.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexRedaktorVelg.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexSettKommentar.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexStatusVelg.h"

#include <QVariantList>

#include <memory>
#include <utility>

namespace {

using platform::Query;

// What every run shares: the articles, their schema and a clone of their table's
// session. Destroying it releases the clone; work not committed by then rolls back.
class ArticleRun {
public:
    explicit ArticleRun(const zyl::Ref<IZylOperationArguments>& arguments) {
        // Operations on rows get their objects without a source.
        objects_ = arguments->GetSource();
        if (!objects_)
            objects_ = arguments->GetObjects();
        ZYL_ASSERT(objects_);
        TZylMetaData_Table* table = objects_->GetSingleTable();
        if (!table && objects_->First())
            table = objects_->GetTable();
        if (!table)
            throw platform::Exception(QStringLiteral("Operasjonen fekk ingen artiklar frå ein tabell"));
        schema_ = table->Schema();
        clone_ = table->GetDBServices()->CloneConnection();
        session_ = zyl::queryInterface<IZylOracleDOADBServices>(clone_)->GetSession();
        // An article that an editor's pending changes lock fails like a refused one.
        LimitLockWaits(clone_.get());
    }

    // The distinct object ids in iteration order, each a whole number.
    QList<qlonglong> Ids() {
        QList<qlonglong> ids;
        for (bool more = objects_->First(); more; more = objects_->Next()) {
            const QString text = objects_->GetObjectID();
            bool ok = false;
            const qlonglong id = text.trimmed().toLongLong(&ok);
            if (!ok)
                throw platform::EConvertError(QStringLiteral("'%1' er ikkje ein gyldig artikkel-id").arg(text));
            if (!ids.contains(id))
                ids << id;
        }
        return ids;
    }

    void EnableRoles() {
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        Run(QStringLiteral("select zyl_role_admin.enable_roles_for_schema(:skjema)"),
            {{QStringLiteral("skjema"), platform::otString, schema_}});
    }

    struct Variable {
        QString name;
        int type;
        QVariant value;
        QString typeName = {};
    };
    void Run(const QString& sql, const QList<Variable>& variables) {
        Query query;
        query.setSession(session_);
        query.setSql(sql);
        for (const Variable& v : variables) {
            query.declareVariable(v.name, v.type, v.typeName);
            query.setVariable(v.name, v.value);
        }
        query.execute();
    }
    // Column 0 of every row of a select on the schema's view; "%1" in the text is the schema.
    QStringList Strings(const QString& sql) {
        Query query;
        query.setSession(session_);
        query.setSql(sql.arg(QualifiedSchema()));
        query.execute();
        QStringList values;
        for (; !query.eof(); query.next())
            values << query.fieldAsString(0);
        return values;
    }

    QString QualifiedSchema() const { return session_->quoteIdentifier(schema_.toLower()); }
    platform::Session* Session() const { return session_; }
    void Commit() { clone_->Commit(); }

    // Runs the statement for each id; a refusal asks whether to go on ("Forsøk neste")
    // or to stop without committing ("Avbryt").
    template <class Statement>
    void ForEachId(const QList<qlonglong>& ids, const QString& refusalCaption, Statement&& statement) {
        for (const qlonglong id : ids) {
            try {
                const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
                statement(id);
            } catch (const platform::DatabaseError& e) {
                const int answer = ZylMessageDlgEx(refusalCaption, ZylMessageType::Error, QStringLiteral("%s"),
                                                   {e.message()},
                                                   {QStringLiteral("Forsøk neste"), QStringLiteral("Avbryt")}, 0, 1,
                                                   QString());
                if (answer != 0)
                    ZylAbortOperation();
            }
        }
    }

private:
    zyl::Ref<IZylTableObjectIterator> objects_;
    QString schema_;
    zyl::Ref<IZylDBServices> clone_;
    platform::Session* session_ = nullptr;
};

QString idArray(const QList<qlonglong>& ids) {
    QStringList texts;
    for (const qlonglong id : ids)
        texts << QString::number(id);
    return u'{' + texts.join(u',') + u'}';
}

QStringList idStrings(const QList<qlonglong>& ids) {
    QStringList texts;
    for (const qlonglong id : ids)
        texts << QString::number(id);
    return texts;
}

TZYLV_BrimlexSettKommentarForm*& sharedKommentarForm() {
    static TZYLV_BrimlexSettKommentarForm* form = nullptr;
    return form;
}

} // namespace

void TZYLLeksBrimlexSetStatusOperations::Execute(const zyl::Ref<IZylOperationArguments>& arguments) {
    ArticleRun run(arguments);
    const QList<qlonglong> ids = run.Ids();
    if (!ids.isEmpty()) {
        run.EnableRoles();
        TZYLV_BrimlexArtikkelStatusForm dialog;
        {
            Query query;
            query.setSession(run.Session());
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
    if (dialog->exec() == QDialog::Accepted && !dialog->GetTittel().isEmpty()) {
        QStringList personar;
        const QStringList brukarar = dialog->GetBrukarar();
        for (int i = 0; i < brukarar.size(); ++i)
            if (dialog->IsBrukarChecked(i))
                personar << brukarar[i];
        // The table always has an entry; an empty one names nobody.
        if (personar.isEmpty())
            personar << QString();
        const auto flag = [](bool on) { return QVariant(on ? 1 : 0); };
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

void ReleaseKommentarForm() { delete std::exchange(sharedKommentarForm(), nullptr); }

} // namespace zylleksbrimlex
