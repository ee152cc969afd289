/*
 * Holds the tables that say which procedure moves a tree part, either one place or under another
 * sense block, with the lookups and argument resolution over them. A caller gets a rule from
 * FindMoveRule by the node's type and its parent's type, then passes the rule's arguments one by
 * one with the node to MoveArgumentValue. Attestations go through a second table keyed by the
 * group they stand in. The tables are built on first use and stay constant, so the rule pointers
 * handed out remain valid while the program runs.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexMoveRules.h"

namespace {

using S = MoveArgumentSource;
using D = MoveDataSetOwner;
using B = BrimlexNode;

MoveArgument nodeId(const char* name) { return {QString::fromLatin1(name), S::NodeId, {}}; }
// The argument's name doubles as the property's name, so this helper fits where the two are
// spelled alike.
MoveArgument property(const char* name) { return {QString::fromLatin1(name), S::NodeProperty, QString::fromLatin1(name)}; }
MoveArgument parentId(const char* name) { return {QString::fromLatin1(name), S::ParentId, {}}; }
MoveArgument grandparentId(const char* name) { return {QString::fromLatin1(name), S::GrandparentId, {}}; }
MoveArgument integer(const char* name, int value) { return {QString::fromLatin1(name), S::Integer, {}, value}; }

// The parent's id comes first and the node's own id second. For HPMaalforeformForm, MF_UKAT_ID
// takes the parent's id and MF_FORM_ID the moved node's.
MoveRule bracketPart(B type, const char* procedure, const char* parentKey, const char* key) {
    return {type, QString::fromLatin1(procedure), {parentId(parentKey), nodeId(key)}, D::BracketPartEditor, false};
}

// The part that owns an attestation sits two levels up, with the group between them, hence the
// grandparent's id. Under HPUttaleBelegg, UTT_ID is the id of the node above the group and REF_ID
// that of the attestation.
MoveRule attestation(B group, const char* procedure, const char* partKey) {
    return {group, QString::fromLatin1(procedure), {grandparentId(partKey), nodeId("REF_ID")}, D::None, false};
}

// Testing known first keeps two empty references from comparing equal and passing as a match.
bool sameType(B node, const zyl::Ref<IZylTreeNodeType>& type) {
    const zyl::Ref<IZylTreeNodeType>& known = BrimlexNodeType(node);
    return known && known == type;
}

// Returns a pointer into the list itself, so the list must outlive the result; the static tables
// do, a temporary would not.
const MoveRule* findIn(const QList<MoveRule>& rules, const zyl::Ref<IZylTreeNodeType>& type) {
    for (const MoveRule& rule : rules)
        if (sameType(rule.nodeType, type))
            return &rule;
    return nullptr;
}

} // namespace

const QList<MoveRule>& MoveRulesByNodeType() {
    // Rows name enum values that sameType resolves at lookup, so building the table needs no type
    // objects. Two rows share flytt_tyding and are told apart by ER_SITAT: 0 for Tydingstekst, 1
    // for Dome.
    static const QList<MoveRule> rules{
        {B::Lemma, QStringLiteral("flytt_lemma"), {property("ARTIKKEL_ID"), nodeId("LEMMA_ID")}, D::LemmaEditor, false},
        {B::Grammatikk, QStringLiteral("flytt_grammatikk"), {property("LEMMA_ID"), property("GRM_NR")}, D::LemmaEditor, false},
        {B::Definisjon, QStringLiteral("flytt_tydingsbolk"), {nodeId("DEFINISJON_ID")}, D::None, true},
        {B::Tydingstekst, QStringLiteral("flytt_tyding"),
         {property("DEFINISJON_ID"), nodeId("TYDING_ID"), integer("ER_SITAT", 0)}, D::None, true},
        {B::Dome, QStringLiteral("flytt_tyding"),
         {property("DEFINISJON_ID"), nodeId("TYDING_ID"), integer("ER_SITAT", 1)}, D::None, true},
        {B::UnderArtikkel, QStringLiteral("flytt_underoppslag"), {nodeId("ARTIKKEL_ID")}, D::None, false},
        {B::Samansettingsrekkjer, QStringLiteral("flytt_sms"), {nodeId("REKKJE_ID")}, D::None, true},
        {B::Samansetting, QStringLiteral("flytt_sms_kryssref"), {parentId("REKKJE_ID"), nodeId("REF_ID")}, D::None, true},
        {B::TydingstekstTilvising, QStringLiteral("flytt_tyding_kryssref"), {parentId("TYDING_ID"), nodeId("REF_ID")},
         D::None, true},
        {B::TydingstekstKjldAndreLitttilv, QStringLiteral("flytt_tyding_litteratur"),
         {parentId("TYDING_ID"), property("BIBL_ID")}, D::None, true},
        bracketPart(B::HPUttale, "flytt_hp_uttale", "ARTIKKEL_ID", "UTT_ID"),
        bracketPart(B::HPAvvikandeSkriftform, "flytt_hp_skriftform", "ARTIKKEL_ID", "SF_ID"),
        bracketPart(B::HPAvvikandeSkriftformForm, "flytt_hp_skriftform_form", "SF_ID", "SF_FORM_ID"),
        bracketPart(B::HPAvvikandeSkriftformKjelde, "flytt_hp_skriftform_kjelde", "SF_FORM_ID", "SF_KJELDE_ID"),
        bracketPart(B::HPMaalforeformInnleiing, "flytt_hp_maalfoere", "ARTIKKEL_ID", "MF_ID"),
        bracketPart(B::HPMaalforeformUnderkategori, "flytt_hp_maalfoere_ukat", "MF_ID", "MF_UKAT_ID"),
        bracketPart(B::HPMaalforeformForm, "flytt_hp_maalfoere_form", "MF_UKAT_ID", "MF_FORM_ID"),
        bracketPart(B::HPEtymologiTolvek, "flytt_hp_etymologi_spraak", "ARTIKKEL_ID", "ES_ID"),
        bracketPart(B::HPEtymologiTilvising, "flytt_hp_etymologi_tilvising", "ARTIKKEL_ID", "REF_ID"),
        bracketPart(B::HPEtymologiKjelde, "flytt_hp_etymologi_litteratur", "ARTIKKEL_ID", "EL_ID"),
    };
    return rules;
}

const QList<MoveRule>& MoveRulesByAttestationGroup() {
    static const QList<MoveRule> rules{
        attestation(B::TydingstekstBelegg, "flytt_tyding_belegg", "TYDING_ID"),
        attestation(B::HPUttaleBelegg, "flytt_hp_uttale_belegg", "UTT_ID"),
        attestation(B::HPEldrekjeldeBelegg, "flytt_hp_eldre_kjelde_belegg", "EK_ID"),
        attestation(B::HPAvvikandeSkriftformFormBelegg, "flytt_hp_skrfrm_form_belegg", "SF_FORM_ID"),
        attestation(B::HPAvvikandeSkriftformKjeldeBelegg, "flytt_hp_skriftform_belegg", "SF_KJELDE_ID"),
        attestation(B::HPMaalforeformFormBelegg, "flytt_hp_mlf_frm_belegg", "MF_FORM_ID"),
        attestation(B::HPMaalforeformKjeldeBelegg, "flytt_hp_maalfoere_belegg", "MF_KJELDE_ID"),
        attestation(B::HPEtymologiTolvekBelegg, "flytt_hp_etym_spraak_belegg", "ES_ID"),
        attestation(B::HPEtymologiKjeldeBelegg, "flytt_hp_etymologi_litt_belegg", "EL_ID"),
    };
    return rules;
}

// True for an attestation whatever its parent, so FindMoveRule can still return null for a node
// that passes here.
bool IsMovableNodeType(const zyl::Ref<IZylTreeNodeType>& type) {
    return sameType(B::Belegg, type) || findIn(MoveRulesByNodeType(), type);
}

// The parent's type matters for attestations alone; other types ignore it. The attestation test
// has to come first, since the node-type table has no row for them.
const MoveRule* FindMoveRule(const zyl::Ref<IZylTreeNodeType>& type, const zyl::Ref<IZylTreeNodeType>& parentType) {
    if (sameType(B::Belegg, type))
        return findIn(MoveRulesByAttestationGroup(), parentType);
    return findIn(MoveRulesByNodeType(), type);
}

// The ancestors are followed without null checks: ParentId needs a node with a parent,
// GrandparentId one with two levels above it.
QVariant MoveArgumentValue(const MoveArgument& argument, const zyl::Ref<IZylTreeNode>& node) {
    switch (argument.source) {
    case S::NodeId:
        return node->GetID();
    case S::NodeProperty:
        return BrimlexNodeProperty(node, argument.property);
    case S::ParentId:
        return node->GetParent()->GetID();
    case S::GrandparentId:
        return node->GetParent()->GetParent()->GetID();
    case S::Integer:
        return argument.value;
    }
    // Reached for a source outside the enum; the result is an invalid QVariant.
    return {};
}

const QList<MoveToSenseBlockRule>& MoveToSenseBlockRules() {
    // Here Dome and Tydingstekst have identical calls, with no ER_SITAT argument. Definisjon names
    // its destination differently from the other rows, which is why the name is stored per row.
    static const QList<MoveToSenseBlockRule> rules{
        {B::Definisjon, QStringLiteral("flytt_tydingsbolk"), QStringLiteral("definisjon_id"),
         QStringLiteral("ny_forelder_definisjon")},
        {B::Dome, QStringLiteral("flytt_tyding"), QStringLiteral("tyding_id"), QStringLiteral("ny_definisjon_id")},
        {B::Tydingstekst, QStringLiteral("flytt_tyding"), QStringLiteral("tyding_id"), QStringLiteral("ny_definisjon_id")},
        {B::UnderArtikkel, QStringLiteral("flytt_underoppslag"), QStringLiteral("artikkel_id"),
         QStringLiteral("ny_definisjon_id")},
        {B::Samansettingsrekkjer, QStringLiteral("flytt_sms"), QStringLiteral("rekkje_id"), QStringLiteral("ny_definisjon_id")},
    };
    return rules;
}

const MoveToSenseBlockRule* FindMoveToSenseBlockRule(const zyl::Ref<IZylTreeNodeType>& type) {
    for (const MoveToSenseBlockRule& rule : MoveToSenseBlockRules())
        if (sameType(rule.nodeType, type))
            return &rule;
    return nullptr;
}
