/*
 * Builds lookup dialogs from constant descriptions and supplies the SQL they run. A search text is
 * quoted as a LIKE pattern, passed to the description's statement function and returned to the
 * dialog as its query; when a row is chosen, the handler from ChooseKeyAndCode writes its key to
 * the dataset and its code to the cell.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexSearchDialogKind.h"

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"

namespace {

// Ends inside an open where clause, so callers can add conditions and must add the order. The
// pattern is inserted as it is and must already be quoted. The alias t1 is what the subquery for
// older sources refers to.
QString literatureSelect(const QString& pattern) {
    return QStringLiteral("select distinct bibl_id, litteratur_pkg.felt(bibl_id, 91, 'a') ny_kode, "
                          "litteratur_pkg.tittel(bibl_id) tittel, litteratur_pkg.forfattar(bibl_id) forfattar "
                          "from zyl_leks_setlark.v_bibl_litt_sokefelt t1 where tekst like ") +
           pattern;
}

} // namespace

QString LiteratureSearchStatement(const QString& quotedPattern) {
    return literatureSelect(quotedPattern) + QStringLiteral(" order by ny_kode");
}

QString OlderSourceSearchStatement(const QString& quotedPattern) {
    return literatureSelect(quotedPattern) +
           QStringLiteral(" and exists (select bibl_id from zyl_leks_setlark.v_bibl_litt_delfelt "
                          "where feltkode = '91' and delfeltkode = 'x' and bibl_id = t1.bibl_id) order by ny_kode");
}

// AND binds tighter than OR, so the null test applies to the full-name match alone. The first
// match needs none, since a null brimlexnamn never satisfies LIKE.
QString PlaceSearchStatement(const QString& quotedPattern) {
    return QStringLiteral("select stad_id, stadtype, brimlexnamn, fullt_namn from v_stad where brimlexnamn like ") +
           quotedPattern + QStringLiteral(" or fullt_namn like ") + quotedPattern +
           QStringLiteral(" and brimlexnamn is not null order by rekkefolge");
}

TZylSearchDialog* CreateSearchDialog(const TZylLeksBrimlexSearchDialogKind& kind, QObject* parent) {
    auto* dialog = new TZylSearchDialog(parent);
    dialog->setObjectName(QString::fromLatin1(kind.name));
    dialog->SetCaption(QString::fromUtf8(kind.caption));
    dialog->SetSearchTextLabel(QStringLiteral("Søkje&tekst"));
    dialog->SetWidth(380);
    dialog->SetHeigth(280);
    dialog->SetButtonWidth(75);
    dialog->SetButtonPosition(bpBottom);
    dialog->SetPosition(dpOwnerFormCenter);
    dialog->SetReopenPosition(roRelativeLastPosition);
    dialog->SetMultiSelect(false);
    dialog->SetAutoSearch(true);
    dialog->SetAutoReturn(kind.autoReturn);
    dialog->SetFieldAutoWidth(kind.fieldAutoWidth);
    const QString key = QString::fromLatin1(kind.keyField);
    // HiddenGridKey passes both tests, so its column is the grid's key and hidden as well; GridKey
    // passes only this one, and ResultOnly neither.
    if (kind.keyUse != TZylSearchDialogKeyUse::ResultOnly)
        dialog->SetKeyField(key);
    if (kind.keyUse == TZylSearchDialogKeyUse::HiddenGridKey)
        dialog->HiddenFields().append(key);
    // The array has a fixed size of three; entries with a null field are unused and add no column.
    for (const TZylLeksBrimlexSearchDialogColumn& column : kind.headers)
        if (column.field)
            dialog->Headers().append({QString::fromLatin1(column.field), QString::fromUtf8(column.header)});
    // Copying the function pointer keeps the query handler independent of kind, which is only a
    // reference during this call.
    const auto statement = kind.statement;
    dialog->OnQueryRequest = [statement](QString& searchText, QString& query) {
        query = statement(ZylQuotedLikePattern(searchText));
    };
    return dialog;
}

TZylLeksBrimlexSearchColumn::Chosen ChooseKeyAndCode(platform::DataSet* dataSet, const TZylLeksBrimlexSearchDialogKind& kind) {
    const QString key = QString::fromLatin1(kind.keyField);
    const QString code = QString::fromLatin1(kind.codeField);
    // The names are captured as copies but the dataset as a plain pointer, so the dataset must
    // outlive the handler.
    return [dataSet, key, code](TZylSearchDialog& dialog, QString& chosenText) {
        // A dataset already in edit or insert is left as it is, so the chosen key joins the row's
        // other unsaved changes. The row is not posted here.
        if (dataSet->state() == platform::dsBrowse) {
            if (dataSet->isEmpty())
                dataSet->append();
            else
                dataSet->edit();
        }
        dataSet->fieldByName(key)->setValue(dialog.GetFieldValue(key).toLongLong());
        chosenText = dialog.GetFieldValue(code).toString();
    };
}
