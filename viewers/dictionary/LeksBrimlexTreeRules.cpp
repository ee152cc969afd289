/*
 * Fixed tables say what can be pasted on which node of the dictionary tree and how an insert goes
 * about it. BrimlexNodeOf turns a tree node into the enum value that keys them; PasteableRules
 * lists the kinds a node type takes, ChooseNodeRules the way down from a node that is not itself
 * an insert target, and InsertRules the branch, kind, group node and name for one that is. The
 * tables are built on first use and never changed, so the pointers the Find functions return stay
 * valid while the program runs.
 */
#include "viewers/dictionary/LeksBrimlexTreeRules.h"

#include "foundation/ZylProperties.h"

using N = BrimlexNode;
using K = PasteKind;

// The names stand in the order of the PasteKind values, which index them directly. The
// static_assert catches a missing or extra name but not two that are swapped. PasteKind::Count is
// no valid argument: it would read past the last name.
const char* PasteKindName(PasteKind kind) {
    static const char* const names[] = {
        "lemma_metaordboka",        "def_tyding_belegg",         "def_tyding_litt_belegg",
        "def_tyding_stad_belegg",   "def_tyding_kryssref",       "def_samansetting_kryssref",
        "hp_uttale_belegg",         "hp_skriftform_form_belegg", "hp_skriftform_belegg",
        "hp_eldre_kjelde_belegg",   "hp_etymologi_litt_belegg",  "hp_etymologi_spraak_belegg",
        "hp_maalfoere_form_belegg", "hp_maalfoere_belegg"};
    static_assert(std::size(names) == size_t(PasteKind::Count));
    return names[int(kind)];
}

// The same nine node types that InsertRules names as group nodes, in another order.
const QList<BrimlexNode>& PasteGroupTypes() {
    static const QList<BrimlexNode> groups{
        N::TydingstekstBelegg,        N::HPAvvikandeSkriftformFormBelegg, N::HPAvvikandeSkriftformKjeldeBelegg,
        N::HPEldrekjeldeBelegg,       N::HPEtymologiKjeldeBelegg,         N::HPEtymologiTolvekBelegg,
        N::HPMaalforeformFormBelegg,  N::HPMaalforeformKjeldeBelegg,      N::HPUttaleBelegg};
    return groups;
}

// Each node type stands in one rule only, so the order of the rules decides nothing. A parent
// takes the kinds of the nodes below it together: HPEtymologiRot takes both the litt and the
// spraak kind, while HPEtymologiKjelde and HPEtymologiTolvek take one each.
const QList<PasteableRule>& PasteableRules() {
    static const QList<PasteableRule> rules{
        {{N::Lemma, N::Metaordboksartikkel}, {K::LemmaMetaordboka}},
        {{N::Definisjon}, {K::DefTydingBelegg}},
        {{N::Dome, N::Tydingstekst}, {K::DefTydingBelegg, K::DefTydingKryssref}},
        {{N::TydingstekstKjeldeEldreOrdsamling, N::TydingstekstKjldAndreLitttilv}, {K::DefTydingLittBelegg}},
        {{N::TydingstekstKjeldeHeimfesting}, {K::DefTydingStadBelegg}},
        {{N::TydingstekstTilvising}, {K::DefTydingKryssref}},
        {{N::HPAvvikandeSkriftformerRot, N::HPAvvikandeSkriftform}, {K::HpSkriftformFormBelegg, K::HpSkriftformBelegg}},
        {{N::HPAvvikandeSkriftformKjelde}, {K::HpSkriftformBelegg}},
        {{N::HPAvvikandeSkriftformForm}, {K::HpSkriftformFormBelegg}},
        {{N::HPEldrekjelderRot, N::HPEldrekjelde}, {K::HpEldreKjeldeBelegg}},
        {{N::HPEtymologiRot}, {K::HpEtymologiLittBelegg, K::HpEtymologiSpraakBelegg}},
        {{N::HPEtymologiKjelde}, {K::HpEtymologiLittBelegg}},
        {{N::HPEtymologiTolvek}, {K::HpEtymologiSpraakBelegg}},
        {{N::HPMaalforeformerRot, N::HPMaalforeformInnleiing, N::HPMaalforeformUnderkategori},
         {K::HpMaalfoereFormBelegg, K::HpMaalfoereBelegg}},
        {{N::HPMaalforeformForm}, {K::HpMaalfoereFormBelegg}},
        {{N::HPMaalforeformKjelde}, {K::HpMaalfoereBelegg}},
        {{N::HPUttaleRot, N::HPUttale}, {K::HpUttaleBelegg}},
    };
    return rules;
}

// A rule holds its target, the levels below it from the top down, the node types that go with its
// creator, and the creator. A level's flag is true where its node types have a rule in InsertRules
// and false where they only lie on the way. The lower the target, the shorter the walk:
// HPMaalforeformerRot has four levels, HPMaalforeformInnleiing three and
// HPMaalforeformUnderkategori two. The list of node types is empty just where the creator is None.
const QList<ChooseNodeRule>& ChooseNodeRules() {
    // Levels that several rules share. They have to be declared before `rules`, whose
    // initialization copies them.
    static const WalkLevel mfForm{{N::HPMaalforeformForm}, true};
    static const WalkLevel mfKjelde{{N::HPMaalforeformKjelde}, true};
    static const WalkLevel sfForm{{N::HPAvvikandeSkriftformForm}, true};
    static const WalkLevel sfKjelde{{N::HPAvvikandeSkriftformKjelde}, true};
    static const QList<ChooseNodeRule> rules{
        {N::HPUttaleRot, {{{N::HPUttale}, true}}, {N::HPUttale}, NodeCreator::Uttale},
        {N::HPMaalforeformerRot,
         {{{N::HPMaalforeformInnleiing}, false}, {{N::HPMaalforeformUnderkategori}, false}, mfForm, mfKjelde},
         {N::HPMaalforeformForm},
         NodeCreator::MaalfoereForm},
        {N::HPMaalforeformInnleiing,
         {{{N::HPMaalforeformUnderkategori}, false}, mfForm, mfKjelde},
         {N::HPMaalforeformForm},
         NodeCreator::MaalfoereForm},
        {N::HPMaalforeformUnderkategori, {mfForm, mfKjelde}, {N::HPMaalforeformForm}, NodeCreator::MaalfoereForm},
        {N::HPAvvikandeSkriftformerRot,
         {{{N::HPAvvikandeSkriftform}, false}, sfForm, sfKjelde},
         {N::HPAvvikandeSkriftformForm},
         NodeCreator::AlternativForm},
        {N::HPAvvikandeSkriftform, {sfForm, sfKjelde}, {N::HPAvvikandeSkriftformForm}, NodeCreator::AlternativForm},
        {N::HPEldrekjelderRot, {{{N::HPEldrekjelde}, true}}, {}, NodeCreator::None},
        {N::HPEtymologiRot, {{{N::HPEtymologiTolvek, N::HPEtymologiKjelde}, true}}, {}, NodeCreator::None},
        {N::Definisjon, {{{N::Dome, N::Tydingstekst}, true}}, {N::Tydingstekst, N::Dome},
         NodeCreator::TydingstekstEllerDome},
    };
    return rules;
}

// Null means that the target has no walk, as for Lemma, which InsertRules covers directly.
const ChooseNodeRule* FindChooseNodeRule(BrimlexNode target) {
    for (const ChooseNodeRule& rule : ChooseNodeRules())
        if (rule.target == target)
            return &rule;
    return nullptr;
}

// N::Count in the fourth place stands for no group node. The name at the end is given for the
// Hakeparentes rules and null for the others, so it has to be checked before use. It is written
// out because it does not follow from the kind's name: hp_skriftform_belegg goes with
// ref_hp_skriftform_ny, but hp_uttale_belegg with ref_hp_uttale_belegg_ny.
const QList<InsertRule>& InsertRules() {
    static const QList<InsertRule> rules{
        {N::Lemma, InsertBranch::Lemma, K::LemmaMetaordboka, N::Count, nullptr},
        {N::Tydingstekst, InsertBranch::TekstEllerDome, K::DefTydingBelegg, N::TydingstekstBelegg, nullptr},
        {N::Dome, InsertBranch::TekstEllerDome, K::DefTydingBelegg, N::TydingstekstBelegg, nullptr},
        {N::TydingstekstKjldAndreLitttilv, InsertBranch::Litteratur, K::DefTydingLittBelegg, N::Count, nullptr},
        {N::TydingstekstKjeldeEldreOrdsamling, InsertBranch::Litteratur, K::DefTydingLittBelegg, N::Count, nullptr},
        {N::TydingstekstKjeldeHeimfesting, InsertBranch::Stad, K::DefTydingStadBelegg, N::Count, nullptr},
        {N::HPAvvikandeSkriftformForm, InsertBranch::Hakeparentes, K::HpSkriftformFormBelegg,
         N::HPAvvikandeSkriftformFormBelegg, "ref_hp_skriftform_form_ny"},
        {N::HPAvvikandeSkriftformKjelde, InsertBranch::Hakeparentes, K::HpSkriftformBelegg,
         N::HPAvvikandeSkriftformKjeldeBelegg, "ref_hp_skriftform_ny"},
        {N::HPMaalforeformForm, InsertBranch::Hakeparentes, K::HpMaalfoereFormBelegg, N::HPMaalforeformFormBelegg,
         "ref_hp_maalfoere_form_ny"},
        {N::HPMaalforeformKjelde, InsertBranch::Hakeparentes, K::HpMaalfoereBelegg, N::HPMaalforeformKjeldeBelegg,
         "ref_hp_maalfoere_ny"},
        {N::HPEtymologiTolvek, InsertBranch::Hakeparentes, K::HpEtymologiSpraakBelegg, N::HPEtymologiTolvekBelegg,
         "ref_hp_etymologi_spraak_ny"},
        {N::HPEtymologiKjelde, InsertBranch::Hakeparentes, K::HpEtymologiLittBelegg, N::HPEtymologiKjeldeBelegg,
         "ref_hp_etymologi_litt_ny"},
        {N::HPEldrekjelde, InsertBranch::Hakeparentes, K::HpEldreKjeldeBelegg, N::HPEldrekjeldeBelegg,
         "ref_hp_eldre_kjelde_ny"},
        {N::HPUttale, InsertBranch::Hakeparentes, K::HpUttaleBelegg, N::HPUttaleBelegg, "ref_hp_uttale_belegg_ny"},
    };
    return rules;
}

// Null for a node that can be pasted on but is no insert target itself: Definisjon has no rule
// here, and its ChooseNodeRule leads on to Dome or Tydingstekst, which have one.
const InsertRule* FindInsertRule(BrimlexNode target) {
    for (const InsertRule& rule : InsertRules())
        if (rule.target == target)
            return &rule;
    return nullptr;
}

// Goes through the enum and compares each value's registered type with the node's. A null node, a
// node without a type and a type from elsewhere all give Count. No rule has Count as its target,
// so the result can go straight into the Find functions, which then return null.
BrimlexNode BrimlexNodeOf(const zyl::Ref<IZylTreeNode>& node) {
    if (!node || !node->GetNodeType())
        return BrimlexNode::Count;
    const zyl::Ref<IZylTreeNodeType> type = node->GetNodeType();
    for (int i = 0; i < int(BrimlexNode::Count); ++i)
        if (BrimlexNodeType(BrimlexNode(i)) == type)
            return BrimlexNode(i);
    return BrimlexNode::Count;
}
