#pragma once
// What moving a tree part one place forward or backward calls: for each movable node type
// the procedure of the package rediger, its named arguments and where each value comes
// from, the sub-editor whose dataset is read again, and whether the sense-block
// sub-editor binds the node again. Attestations ("Brimlex#Belegg") are looked up by the
// type of their group. Data only: the editor does the calling.

#include "schema/ZYL_TreeNodeInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QList>
#include <QString>
#include <QVariant>

enum class MoveArgumentSource {
    NodeId,        // the moved node's id
    NodeProperty,  // a property of the moved node
    ParentId,      // its parent's id
    GrandparentId, // its parent's parent's id (the part owning an attestation group)
    Integer,       // a fixed number
};

struct MoveArgument {
    QString name;
    MoveArgumentSource source;
    QString property; // NodeProperty: the property's name
    int value = 0;    // Integer: the number
};

enum class MoveDataSetOwner { None, LemmaEditor, BracketPartEditor };

struct MoveRule {
    BrimlexNode nodeType; // the moved node's type; for attestations their group's type
    QString procedure;
    QList<MoveArgument> arguments; // before FLYTT_FRAMOVER, which always comes last
    MoveDataSetOwner dataSetOwner = MoveDataSetOwner::None;
    bool rebindSenseBlock = false;
};

// The parts moved by their own type (every movable type but "Brimlex#Belegg").
const QList<MoveRule>& MoveRulesByNodeType();
// Attestations, by the type of the group they stand in.
const QList<MoveRule>& MoveRulesByAttestationGroup();

// One of the movable types (the first table's and "Brimlex#Belegg"); types compare by
// identity, so an empty type matches nothing.
bool IsMovableNodeType(const zyl::Ref<IZylTreeNodeType>& type);
// The rule for a node of type under a parent of parentType; null when nothing is called
// (an attestation under a group of another kind, or a type that does not move).
const MoveRule* FindMoveRule(const zyl::Ref<IZylTreeNodeType>& type, const zyl::Ref<IZylTreeNodeType>& parentType);
// The value an argument takes for the node (which must be given).
QVariant MoveArgumentValue(const MoveArgument& argument, const zyl::Ref<IZylTreeNode>& node);

// Moving a selected part under another sense block: the procedure and the name of the
// argument taking the node's id; the destination goes as destinationArgument.
struct MoveToSenseBlockRule {
    BrimlexNode nodeType;
    QString procedure;
    QString idArgument;
    QString destinationArgument;
};

const QList<MoveToSenseBlockRule>& MoveToSenseBlockRules();
// The rule for a node of that type; null for a type that does not move there.
const MoveToSenseBlockRule* FindMoveToSenseBlockRule(const zyl::Ref<IZylTreeNodeType>& type);
