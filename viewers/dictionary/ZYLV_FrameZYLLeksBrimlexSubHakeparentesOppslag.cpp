// The bracket-part sub-editor's lookups: the drop-down lists of the deviant and dialect
// forms, the search dialogs behind the source, place, language and literature codes, and
// the refreshes of an etymology paste joined into one.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesSok.h"

#include <utility>

using namespace hakeparentes;

namespace {

using Viewer = TZylLeksBrimlexHakeparentesViewer;

// A drop-down list and the lookup field of the list that shows its texts.
struct Oppslag {
    platform::DataSet* Viewer::*dataSet;
    const char* name;
    const char* sql;
    const char* key;    // the list's value, written into the key field
    const char* text;   // the list's text, shown
    int liste;
    const char* lookupField;
    const char* keyField;
    bool deletable;     // Delete or an emptied text stores null
};

const Oppslag kOppslag[] = {
    {&Viewer::DataSetAltSkriftInnlTekstLookup, "DataSetAltSkriftInnlTekstLookup",
     "select '[inga innleiing]' displaytekst, null innleiingstekst\nfrom dual\nunion\n"
     "select innleiingstekst displaytekst, innleiingstekst\nfrom v_hp_skriftform_innl_tekst\n"
     "order by innleiingstekst nulls first",
     "INNLEIINGSTEKST", "DISPLAYTEKST", AltSkrift, "INNLEIINGSTEKST_LOOKUP", "INNLEIINGSTEKST", true},
    {&Viewer::DataSetMaalfoereInnlTekstLookup, "DataSetMaalfoereInnlTekstLookup",
     "select '[inga innleiing]' displaytekst, null innleiingstekst\nfrom dual\nunion\n"
     "select innleiingstekst displaytekst, innleiingstekst\nfrom v_hp_maalfoere_innl_tekst\n"
     "order by innleiingstekst nulls first",
     "INNLEIINGSTEKST", "DISPLAYTEKST", Maalfoere, "INNLEIINGSTEKST_LOOKUP", "INNLEIINGSTEKST", false},
    {&Viewer::DataSetMaalfUnderkategoriLookup, "DataSetMaalfUnderkategoriLookup",
     "select '[inga underkategori]' displaytekst, null underkategori\nfrom dual\nunion\n"
     "select underkategori displaytekst, underkategori\nfrom v_hp_maalfoere_underkategoriar\n"
     "order by underkategori nulls first",
     "UNDERKATEGORI", "DISPLAYTEKST", MaalfoereUnderkategori, "UNDERKATEGORI_LOOKUP", "UNDERKATEGORI", false},
    {&Viewer::DataSetMaalfoereBindetekst, "DataSetMaalfoereBindetekst",
     "select bindetekst\nfrom v_hp_mlf_kjelde_bindetekst\norder by bindetekst", "BINDETEKST", "BINDETEKST",
     MaalfoereKjelde, "BINDETEKST_LOOKUP", "BINDETEKST", true},
};

// A search dialog and the button column of the list it fills.
struct Sok {
    TZylSearchDialog* Viewer::*dialog;
    const char* name;
    int liste;
    const char* field;
};

const Sok kSok[] = {
    {&Viewer::ZylSearchDialogAltSkrLitteratur, "ZylSearchDialogAltSkrLitteratur", AltSkriftKjelde, "KODE"},
    {&Viewer::ZylSearchDialogHeimfesting, "ZylSearchDialogHeimfesting", MaalfoereKjelde, "BRIMLEXNAMN"},
    {&Viewer::ZylSearchDialogSpraak, "ZylSearchDialogSpraak", EtymSpraak, "SPRAAK"},
    {&Viewer::ZylSearchDialogEtymLitt, "ZylSearchDialogEtymLitt", EtymLitt, "KODE"},
};

} // namespace

void TZylLeksBrimlexHakeparentesViewer::buildLookups() {
    static_assert(std::size(kOppslag) == std::tuple_size_v<decltype(lookupItems_)>);
    for (size_t l = 0; l < std::size(kOppslag); ++l) {
        const Oppslag& o = kOppslag[l];
        auto* list = new platform::DataSet(this);
        list->setObjectName(QString::fromLatin1(o.name));
        list->setSql(QString::fromUtf8(o.sql));
        list->setReadOnly(true);
        this->*o.dataSet = list;
        const QString keyField = QString::fromLatin1(o.keyField);
        // The list's null entry is shown by the grid for a null key: only a value is
        // looked up here.
        lists_[size_t(o.liste)]->addComputedField(
            QString::fromLatin1(o.lookupField), platform::ftString, platform::fkLookup,
            [this, l, keyField](const platform::DataSet& d) {
                const QVariant key = d.fieldByName(keyField)->value();
                if (!key.isNull())
                    for (const auto& [itemKey, text] : lookupItems_[l])
                        if (!itemKey.isNull() && itemKey.toString() == key.toString())
                            return QVariant(text);
                return QVariant();
            });
        TZylGridColumn* column = grids_[size_t(o.liste)]->columnByFieldName(QString::fromLatin1(o.lookupField));
        column->setLookup(keyField, [this, l] { return lookupItems_[l]; });
        column->setLookupDeletable(o.deletable);
    }

    // The dialect introductions' grid shows its drop-down buttons on every row and lets
    // the user move and size its columns.
    DBGridMaalfoere->setEditButtonsAlwaysShown(true);
    DBGridMaalfoere->setUserMovesColumns(true);
    DBGridMaalfoere->setUserSizesColumns(true);

    for (const Sok& s : kSok) {
        TZylSearchDialog* dialog = CreateHakeparentesSearchDialog(QString::fromLatin1(s.name), this);
        this->*s.dialog = dialog;
        ConnectHakeparentesSearchColumn(grids_[size_t(s.liste)]->columnByFieldName(QString::fromLatin1(s.field)),
                                        dialog, lists_[size_t(s.liste)], this);
    }

    EtymTilvisingHandler->PasteScope = [this](const std::function<void()>& paste) { JoinRefreshes(paste); };
}

void TZylLeksBrimlexHakeparentesViewer::SetLookupServices() {
    for (const Sok& s : kSok)
        (this->*s.dialog)->SetDBServices(services_);
    for (size_t l = 0; l < std::size(kOppslag); ++l) {
        const Oppslag& o = kOppslag[l];
        platform::DataSet* list = this->*o.dataSet;
        if (list->isActive())
            list->close();
        list->open();
        QList<QPair<QVariant, QString>> items;
        for (list->first(); !list->eof(); list->next())
            items.append({list->fieldByName(QString::fromLatin1(o.key))->value(),
                          list->fieldByName(QString::fromLatin1(o.text))->asString()});
        lookupItems_[l] = std::move(items);
    }
}

void TZylLeksBrimlexHakeparentesViewer::JoinRefreshes(const std::function<void()>& run) {
    const auto finish = [this] {
        if (--joining_ > 0)
            return;
        const zyl::Ref<IZylTreeNode> root = std::exchange(joinedRoot_, {});
        const bool preview = std::exchange(joinedPreview_, false);
        if (root)
            root->Reload();
        if (preview)
            RefreshPreview();
    };
    ++joining_;
    try {
        run();
    } catch (...) {
        // The rows posted before a refused one are shown all the same.
        finish();
        throw;
    }
    finish();
}
