/*
 * Holds the constant table of the five lookup dialogs and hands out what hangs on a row. A dialog
 * is created by its row's name, and the same row is found again through the dialog's object name
 * when a grid column is connected to it. The row supplies the select for the search and the field
 * names from which the choice writes key and code.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesSok.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_SearchDialog.h"

namespace {

// The pattern is pasted in twice as it stands, so it must already be a complete SQL operand.
QString languages(const QString& pattern) {
    return QStringLiteral("select spraak_id, brimlex_kode, brimlex_fullskrift from v_spraak where brimlex_kode like ") +
           pattern + QStringLiteral(" or brimlex_fullskrift like ") + pattern + QStringLiteral(" order by brimlex_kode");
}

constexpr std::array<TZylLeksBrimlexSearchDialogColumn, 3> kLiteratureHeaders{
    {{"NY_KODE", "Kode"}, {"TITTEL", "Tittel"}, {"FORFATTAR", "Forfattar"}}};

// The literature rows differ in name and select alone; key, code field and headings are shared.
constexpr TZylLeksBrimlexSearchDialogKind literature(const char* name, QString (*statement)(const QString&)) {
    return {name, "Finn litteraturtilvising", "BIBL_ID", TZylSearchDialogKeyUse::HiddenGridKey, "NY_KODE",
            kLiteratureHeaders, false, true, statement};
}

} // namespace

const QList<TZylLeksBrimlexSearchDialogKind>& HakeparentesSearchDialogKinds() {
    static const QList<TZylLeksBrimlexSearchDialogKind> kinds{
        literature("ZylSearchDialogEldreKjeldeLitteratur", OlderSourceSearchStatement),
        literature("ZylSearchDialogAltSkrLitteratur", LiteratureSearchStatement),
        {"ZylSearchDialogHeimfesting", "Finn stad", "STAD_ID", TZylSearchDialogKeyUse::HiddenGridKey, "BRIMLEXNAMN",
         {{{"STADTYPE", "Type"}, {"BRIMLEXNAMN", "Stadkode"}, {"FULLT_NAMN", "Stadnamn"}}}, false, true, PlaceSearchStatement},
        {"ZylSearchDialogSpraak", "Finn språk", "SPRAAK_ID", TZylSearchDialogKeyUse::HiddenGridKey, "BRIMLEX_KODE",
         {{{"BRIMLEX_KODE", "Språkkode"}, {"BRIMLEX_FULLSKRIFT", "Språknamn"}, {}}}, false, true, languages},
        literature("ZylSearchDialogEtymLitt", LiteratureSearchStatement),
    };
    return kinds;
}

// The reference points into the static table, so callers may keep it.
const TZylLeksBrimlexSearchDialogKind& HakeparentesSearchDialogKind(const QString& name) {
    for (const TZylLeksBrimlexSearchDialogKind& kind : HakeparentesSearchDialogKinds())
        if (name == QLatin1String(kind.name))
            return kind;
    ZylInternalError(QStringLiteral("Ukjent søkjedialog: ") + name, QStringLiteral("HakeparentesSearchDialogKind"));
}

TZylSearchDialog* CreateHakeparentesSearchDialog(const QString& name, QObject* parent) {
    return CreateSearchDialog(HakeparentesSearchDialogKind(name), parent);
}

TZylLeksBrimlexSearchColumn* ConnectHakeparentesSearchColumn(TZylGridColumn* column, TZylSearchDialog* dialog,
                                                             platform::DataSet* dataSet, QObject* parent) {
    // The dialog must bear one of the table's names, or the look-up ends in the internal error.
    return new TZylLeksBrimlexSearchColumn(column, dialog,
                                           ChooseKeyAndCode(dataSet, HakeparentesSearchDialogKind(dialog->objectName())),
                                           parent);
}
