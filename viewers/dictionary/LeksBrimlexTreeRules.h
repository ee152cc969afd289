#pragma once
// The article tree's paste rules as data: the reference kinds whose paste-target lists the
// editor reads, which node receives a paste, which lists apply to it, the nodes the user
// chooses among (or creates) under a grouping node, and how each target inserts.

#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QList>
#include <QVariant>

// In the order the editor reads their lists.
enum class PasteKind {
    LemmaMetaordboka,
    DefTydingBelegg,
    DefTydingLittBelegg,
    DefTydingStadBelegg,
    DefTydingKryssref,
    DefSamansettingKryssref,
    HpUttaleBelegg,
    HpSkriftformFormBelegg,
    HpSkriftformBelegg,
    HpEldreKjeldeBelegg,
    HpEtymologiLittBelegg,
    HpEtymologiSpraakBelegg,
    HpMaalfoereFormBelegg,
    HpMaalfoereBelegg,
    Count
};

// The name referanse.tabell_stotter takes ("lemma_metaordboka").
const char* PasteKindName(PasteKind kind);

// Reference groups whose paste target is their parent.
const QList<BrimlexNode>& PasteGroupTypes();

struct PasteableRule {
    QList<BrimlexNode> targets;
    QList<PasteKind> kinds;   // joined in this order
};
const QList<PasteableRule>& PasteableRules();

// Step A: below a grouping target the user picks a node of the listed types, found by
// walking down level by level, or has one made.
enum class NodeCreator { None, Uttale, MaalfoereForm, AlternativForm, TydingstekstEllerDome };
struct WalkLevel {
    QList<BrimlexNode> types;
    bool listed;
};
struct ChooseNodeRule {
    BrimlexNode target;
    QList<WalkLevel> walk;
    QList<BrimlexNode> offered;
    NodeCreator creator;
};
const QList<ChooseNodeRule>& ChooseNodeRules();
const ChooseNodeRule* FindChooseNodeRule(BrimlexNode target);

// Step B: how references are inserted at a target.
enum class InsertBranch { Lemma, TekstEllerDome, Litteratur, Stad, Hakeparentes };
struct InsertRule {
    BrimlexNode target;
    InsertBranch branch;
    PasteKind kind;        // the list an object must be supported by (not for Lemma)
    BrimlexNode group;     // the reference group of Hakeparentes targets
    const char* function;  // the rediger function of Hakeparentes targets
};
const QList<InsertRule>& InsertRules();
const InsertRule* FindInsertRule(BrimlexNode target);

// The node type of a node, as one of ours; Count for none or an unknown type.
BrimlexNode BrimlexNodeOf(const zyl::Ref<IZylTreeNode>& node);
