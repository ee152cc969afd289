/*
 * Describes the lists of the bracket parts in one constant table and answers questions about it by
 * list index or tree node type. Each entry joins a data set, its grid, view and select with its
 * key, sequence, parent list, node types, page and columns. A parent of -1 means that the list
 * hangs directly on the article through ARTIKKEL_ID; otherwise it is the index of the list whose
 * key fills the select's parameter. A caller typically turns a node type into an index with
 * ListeForNodeType and then reads the entry through Oppsett or its depth through Nivaa.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesLister.h"

namespace hakeparentes {

namespace {

using C = TZylGridColumnClass;
using N = BrimlexNode;

// Lookup columns show a computed *_LOOKUP field and write its key field; button columns
// search their code (the frame ties both to their lists and dialogs).
const ListeOppsett kLister[ListeCount] = {
    {"DataSetUttale", "DBGridUttale", "v_hp_uttale",
     "select utt_id, artikkel_id, uttale, rekkefolge, rowid from v_hp_uttale where artikkel_id = :ARTIKKEL_ID "
     "order by rekkefolge",
     "UTT_ID", "SEQ_HP_UTTALE_ID", -1, "ARTIKKEL_ID", N::HPUttale, N::HPUttaleRot, SideUttale, "flytt_hp_uttale",
     "Finn ikkje uttaleopplysningar", true, {"ARTIKKEL_ID", "UTTALE", "REKKEFOLGE"}, {{"UTTALE", "Uttale"}},
     {{"UTTALE", "Uttale", 0}}, {}, true, true},
    {"DataSetEldreKjelder", "DBGridEldreKjelde", "v_hp_eldre_kjelde",
     "select ek_id, artikkel_id, bibl_id, kode, innleiing, spesifisering, ordning, rowid\n"
     "from v_hp_eldre_kjelde \nwhere artikkel_id = :ARTIKKEL_ID \norder by ordning",
     "EK_ID", "SEQ_HP_ELDRE_KJELDE_ID", -1, "ARTIKKEL_ID", N::HPEldrekjelde, N::HPEldrekjelderRot, SideEldreKjelde,
     "flytt_hp_eldre_kjelde", "Finn ikkje eldre kjelde", false, {"ARTIKKEL_ID", "BIBL_ID"},
     {{"KODE", "Litteraturkode"}, {"INNLEIING", "Innleiing"}, {"SPESIFISERING", "Spesifisering"}},
     {{"INNLEIING", "Innleiing", 173}, {"KODE", "Litteraturkode", 169, C::Button}, {"SPESIFISERING", "Spesifisering", 342}},
     {"SPESIFISERING"}, true, true},
    {"DataSetAltSkrift", "DBGridAltSkrift", "v_hp_skriftform",
     "select sf_id, artikkel_id, rekkefolge, innleiingstekst,rowid \nfrom v_hp_skriftform where artikkel_id = "
     ":ARTIKKEL_ID\norder by rekkefolge",
     "SF_ID", "SEQ_HP_SKRIFTFORM_ID", -1, "ARTIKKEL_ID", N::HPAvvikandeSkriftform, N::HPAvvikandeSkriftformerRot,
     SideAvvikandeSkriftform, "flytt_hp_skriftform", "Finn ikkje avvikande skriftform", true,
     {"ARTIKKEL_ID", "REKKEFOLGE"}, {{"INNLEIINGSTEKST", "Innleiing"}, {"INNLEIINGSTEKST_LOOKUP", "Innleiingstekst"}},
     {{"INNLEIINGSTEKST_LOOKUP", "Innleiingstekst", 0, C::Lookup}}, {}, true, false},
    {"DataSetAltSkrForm", "DBGridAltSkriftForm", "v_hp_skriftform_form",
     "select sf_form_id, sf_id, rekkefolge, skriftform, rowid \nfrom v_hp_skriftform_form where sf_id = :SF_ID\n"
     "order by rekkefolge",
     "SF_FORM_ID", "SEQ_HP_SKRIFTFORM_FORM_ID", AltSkrift, "SF_ID", N::HPAvvikandeSkriftformForm,
     N::HPAvvikandeSkriftformerRot, SideAvvikandeSkriftform, nullptr, "Finn ikkje form for avvikande skriftform", true,
     {"SF_ID", "REKKEFOLGE", "SKRIFTFORM"}, {{"SKRIFTFORM", "Skriftform"}}, {{"SKRIFTFORM", "Skriftform", 0}},
     {"SKRIFTFORM"}, true, false},
    {"DataSetAltSkriftKjelde", "DBGridAltSkriftKjelde", "v_hp_skriftform_kjelde",
     "select sf_kjelde_id, sf_form_id, rekkefolge, bibl_id, kode, spesifisering, rowid \nfrom v_hp_skriftform_kjelde "
     "where sf_form_id = :SF_FORM_ID\norder by rekkefolge",
     "SF_KJELDE_ID", "SEQ_HP_SKRIFTFORM_KJELDE_ID", AltSkrForm, "SF_FORM_ID", N::HPAvvikandeSkriftformKjelde,
     N::HPAvvikandeSkriftformerRot, SideAvvikandeSkriftform, nullptr, "Finn ikkje kjelde for avvikande skriftform",
     true, {"SF_FORM_ID", "REKKEFOLGE"}, {{"KODE", "Kjelde"}, {"SPESIFISERING", "Spesifisering"}},
     {{"KODE", "Kjelde", 174, C::Button}, {"SPESIFISERING", "Spesifisering", 500}}, {"SPESIFISERING"}, true, false},
    {"DataSetMaalfoere", "DBGridMaalfoere", "v_hp_maalfoere",
     "select mf_id, artikkel_id, innleiingstekst, fritekst, rekkefolge, rowid \nfrom v_hp_maalfoere where "
     "artikkel_id = :ARTIKKEL_ID\norder by rekkefolge",
     "MF_ID", "SEQ_HP_MAALFOERE_ID", -1, "ARTIKKEL_ID", N::HPMaalforeformInnleiing, N::HPMaalforeformerRot,
     SideMaalfoereformar, nullptr, "Finn ikkje målføreinnleiing", true, {"ARTIKKEL_ID", "REKKEFOLGE"},
     {{"MF_ID", "Id"}, {"INNLEIINGSTEKST", "Innleiing"}, {"INNLEIINGSTEKST_LOOKUP", "Innleiing"}, {"FRITEKST", "Fritekst"}},
     {{"INNLEIINGSTEKST_LOOKUP", "Innleiing", 0, C::Lookup}, {"FRITEKST", "Fritekst", 0, C::Memo}}, {"FRITEKST"}, true,
     true},
    {"DataSetMaalfoereUnderkategori", "DBGridMaalfUnderkategori", "v_hp_maalfoere_underkategori",
     "select mf_ukat_id, mf_id, rekkefolge, underkategori, rowid \nfrom v_hp_maalfoere_underkategori where mf_id = "
     ":MF_ID\norder by rekkefolge",
     "MF_UKAT_ID", "SEQ_HP_MF_UKATID", Maalfoere, "MF_ID", N::HPMaalforeformUnderkategori, N::HPMaalforeformerRot,
     SideMaalfoereformar, nullptr, "Finn ikkje underkategori", true, {"MF_ID", "REKKEFOLGE"},
     {{"MF_UKAT_ID", "Id"}, {"UNDERKATEGORI", "Underkategori"}, {"UNDERKATEGORI_LOOKUP", "Underkategori"}},
     {{"UNDERKATEGORI_LOOKUP", "Underkategori", 0, C::Lookup}}, {}, true, true},
    {"DataSetMaalfoereForm", "DBGridMaalfForm", "v_hp_maalfoere_form",
     "select mf_form_id, mf_ukat_id, rekkefolge, form, vis_form, rowid \nfrom v_hp_maalfoere_form where mf_ukat_id= "
     ":MF_UKAT_ID\norder by rekkefolge",
     "MF_FORM_ID", "SEQ_HP_MF_FORMID", MaalfoereUnderkategori, "MF_UKAT_ID", N::HPMaalforeformForm,
     N::HPMaalforeformerRot, SideMaalfoereformar, nullptr, "Finn ikkje målføreform", true,
     {"MF_UKAT_ID", "REKKEFOLGE", "FORM", "VIS_FORM"}, {{"MF_FORM_ID", "Id"}, {"FORM", "Ordform"}, {"VIS_FORM", "Vis"}},
     {{"FORM", "Ordform", 0}, {"VIS_FORM", "Vis", 40, C::Check}}, {}, true, true},
    {"DataSetMaalfoereKjelde", "DBGridMaalfKjelde", "v_hp_maalfoere_kjelde",
     "select mf_kjelde_id, mf_form_id, bindetekst, stad_id, brimlexnamn, spesifisering, rekkefolge, rowid \n"
     "from v_hp_maalfoere_kjelde where mf_form_id= :MF_FORM_ID\norder by rekkefolge",
     "MF_KJELDE_ID", "SEQ_HP_MF_KJELDEID", MaalfoereForm, "MF_FORM_ID", N::HPMaalforeformKjelde,
     N::HPMaalforeformerRot, SideMaalfoereformar, nullptr, "Finn ikkje målførekjelde", false,
     {"MF_FORM_ID", "STAD_ID"},
     {{"BINDETEKST", "Bindetekst"}, {"BINDETEKST_LOOKUP", "Bindetekst"}, {"BRIMLEXNAMN", "Stad"},
      {"SPESIFISERING", "Spesifisering"}},
     {{"BINDETEKST_LOOKUP", "Bindetekst", 0, C::Lookup},
      {"BRIMLEXNAMN", "Stad", 0, C::Button},
      {"SPESIFISERING", "Spesifisering", 0}},
     {}, true, true},
    {"DataSetEtymSpraak", "DBGridEtymSpraak", "v_hp_etymologi_spraak",
     "select es_id, artikkel_id, spraak_id, spraak, innleiing, spesifisering, rekkefolge, rowid \n"
     "from v_hp_etymologi_spraak where artikkel_id = :ARTIKKEL_ID\norder by rekkefolge",
     "ES_ID", "SEQ_HP_ETYM_SPRK_ID", -1, "ARTIKKEL_ID", N::HPEtymologiTolvek, N::HPEtymologiRot, SideEtymologi,
     "flytt_hp_etymologi_spraak", "Finn ikkje etymologisk språkinformasjon", true, {"ARTIKKEL_ID", "SPRAAK_ID"},
     {{"SPRAAK", "Tolvek"}, {"INNLEIING", "Innleiing"}, {"SPESIFISERING", "Spesifisering"}},
     {{"INNLEIING", "Innleiing", 228}, {"SPRAAK", "Tolvek", 120, C::Button}, {"SPESIFISERING", "Spesifisering", 382}},
     {"SPESIFISERING"}, true, true},
    {"DataSetEtymTilvising", "DBGridEtymTilvising", "v_hp_etymologi_tilvising",
     "select ref_id,artikkel_id, rekkefolge, innleiing, spesifisering, ref_tabell_id, ref_tittel, ref_objekt, rowid\n"
     "from v_hp_etymologi_tilvising\nwhere artikkel_id = :ARTIKKEL_ID\norder by rekkefolge",
     "REF_ID", "SEQ_HP_ETYM_TILV_REFID", -1, "ARTIKKEL_ID", N::HPEtymologiTilvising, N::HPEtymologiRot, SideEtymologi,
     "flytt_hp_etymologi_tilvising", "Finn ikkje etymologisk krysstilvising", false,
     {"ARTIKKEL_ID", "REKKEFOLGE", "REF_OBJEKT"},
     {{"INNLEIING", "Innleiing"}, {"SPESIFISERING", "Spesifisering"}, {"REF_TITTEL", "Krysstilvising"},
      {"REF_OBJEKT", "Krysstilvising"}},
     {{"INNLEIING", "Innleiing", 265},
      {"REF_TITTEL", "Krysstilvising", 236, C::Button, true},
      {"SPESIFISERING", "Spesifisering", 399}},
     {"SPESIFISERING"}, false, true},
    {"DataSetEtymLitt", "DBGridEtymLitt", "v_hp_etymologi_litteratur",
     "select el_id, artikkel_id, bibl_id, kode, rekkefolge, innleiing, spesifisering, rowid \n"
     "from v_hp_etymologi_litteratur\nwhere artikkel_id = :ARTIKKEL_ID\norder by rekkefolge",
     "EL_ID", "SEQ_HP_ETYM_LITT_ID", -1, "ARTIKKEL_ID", N::HPEtymologiKjelde, N::HPEtymologiRot, SideEtymologi,
     "flytt_hp_etymologi_litteratur", "Finn ikkje etymologisk kjelde", true, {"ARTIKKEL_ID", "BIBL_ID", "REKKEFOLGE"},
     {{"KODE", "Litteraturkode"}, {"INNLEIING", "Innleiing"}, {"SPESIFISERING", "Spesifisering"}},
     {{"INNLEIING", "Innleiing", 234}, {"KODE", "Litteraturkode", 170, C::Button},
      {"SPESIFISERING", "Spesifisering", 331}},
     {"SPESIFISERING", "INNLEIING"}, true, true},
};

} // namespace

// The index must lie between 0 and ListeCount - 1, so a -1 from ListeForNodeType has to be caught
// by the caller. The entry is constant and lives as long as the program, so the reference may be
// kept. An entry's position is its identity: AltSkrForm names AltSkrift as its parent by index, so
// moving or inserting an entry means changing the list constants in step. In a child entry the
// parent's key column, the select's parameter and the linking column have to agree, as SF_ID does
// between those two.
const ListeOppsett& Oppsett(int liste) { return kLister[liste]; }

// Counts the entry itself and then each parent until one is -1. DataSetUttale has no parent and
// gives 1. DataSetAltSkriftKjelde passes AltSkrForm and AltSkrift and gives 3, and
// DataSetMaalfoereKjelde passes MaalfoereForm, MaalfoereUnderkategori and Maalfoere and gives 4,
// the deepest in the table. The loop ends because each chain leads up to an entry with -1; a new
// entry must not name itself or one of its own descendants as parent, or the loop would run
// forever.
int Nivaa(int liste) {
    int level = 1;
    for (int m = kLister[liste].master; m >= 0; m = kLister[m].master)
        ++level;
    return level;
}

// Returns the page of the first entry whose section root is the given type. Several lists share a
// root: the three for variant spellings, the four for dialect forms and the three for etymology.
// Each such group also names one and the same page, so the first match speaks for them all, and a
// list added under an existing root must carry that root's page. A null type, or one that is no
// section root in the table, gives -1.
int SideForRot(const zyl::Ref<IZylTreeNodeType>& type) {
    for (const ListeOppsett& liste : kLister)
        if (type && BrimlexNodeType(liste.sectionRoot) == type)
            return liste.page;
    return -1;
}

// Finds the list whose rows are shown as nodes of the given type. The row types in the table
// differ from one another, so at most one list is meant; if two entries shared a type, the later
// one would never be found. For N::HPMaalforeformForm the result is the index of
// DataSetMaalfoereForm, for which Nivaa gives 3. A null type or one that belongs to no list's rows
// gives -1, which must not be passed on to Oppsett or Nivaa, as both use the index directly.
int ListeForNodeType(const zyl::Ref<IZylTreeNodeType>& type) {
    for (int i = 0; i < ListeCount; ++i)
        if (type && BrimlexNodeType(kLister[i].rowType) == type)
            return i;
    return -1;
}

} // namespace hakeparentes
