// The article tree's clipboard: copying selected nodes as table objects, and pasting table
// objects as references of the part the focused node stands for. Everything runs in the
// editor's open transaction; nothing here commits.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/Package.h"
#include "platform/Query.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/LeksBrimlexTreeRules.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexVelgTrenode.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"

namespace {

// A whole number written plainly, as an id that reaches the database must be.
qint64 strictInteger(const QString& text, const QString& what) {
    // The number must print back exactly as it was written. "007" parses as 7, which prints as
    // "7", so it is refused; "-5" passes, and an empty text already fails to parse.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || text != QString::number(value))
        throw platform::Exception(QStringLiteral("Ugyldig %1: %2").arg(what, text));
    return value;
}

// Each id stands between hash signs, so a search cannot hit part of a longer number: in "#12#" the
// id 12 is found, but 1 and 2 are not. An empty list supports nothing.
bool supports(const QString& pasteTargetList, int tableId) {
    return pasteTargetList.contains(QStringLiteral("#%1#").arg(tableId));
}

// Lost connections and cancels end a paste even where failing objects are skipped.
bool endsThePaste(const platform::DatabaseError& error) {
    // Class 08 holds the SQLSTATE connection errors, and 57014 is what PostgreSQL reports for a
    // cancelled statement. Other database errors give false, and the caller may go on to the next
    // object.
    return error.sqlState().startsWith(QStringLiteral("08")) || error.sqlState() == QStringLiteral("57014");
}

// One statement per reference view: the row goes last in its list and gives its id back.
// A plain insert with bound values, one round trip per object, instead of a block that
// would be compiled for every object.
struct ReferenceStatement {
    // The names in this struct are put into the SQL text as they are, so they must be constants
    // like those below. Ids and keys are bound instead.
    const char* view;
    const char* sequence;
    const char* ownerColumns;   // bound in order to :p_1, :p_2
    // Gives the row a rekkefolge one above the highest among rows with the same owners.
    bool ordered;
    bool inlineColumn;
};

// Columns and values are built side by side and must grow in the same order. For kLitteratur the
// columns are tyding_id, bibl_id, ref_id, ref_tabell_id, ref_objekt, rekkefolge, and the values
// :p_1, :p_2, the next sequence number, :p_tabell, :p_objekt and the subquery for the order.
QString statementText(const ReferenceStatement& s) {
    const QStringList owners = QString::fromLatin1(s.ownerColumns).split(QLatin1Char(','));
    QStringList values;
    QStringList conditions;
    for (int i = 0; i < owners.size(); ++i) {
        values << QStringLiteral(":p_%1").arg(i + 1);
        conditions << QStringLiteral("%1 = :p_%2").arg(owners[i]).arg(i + 1);
    }
    const QString view = QString::fromLatin1(s.view);
    QString columns = owners.join(QStringLiteral(", ")) + QStringLiteral(", ref_id, ref_tabell_id, ref_objekt");
    QString row = values.join(QStringLiteral(", ")) + QStringLiteral(", nextval('") + QString::fromLatin1(s.sequence)
                  + QStringLiteral("'), :p_tabell, :p_objekt");
    // In an empty list max gives null, coalesce makes it 0 and the first row gets 1; with 4 as the
    // highest the new row gets 5. The owner conditions reuse the parameters already bound for the
    // insert.
    if (s.ordered) {
        columns += QStringLiteral(", rekkefolge");
        row += QStringLiteral(", (select coalesce(max(rekkefolge), 0) + 1 from %1 where %2)")
                   .arg(view, conditions.join(QStringLiteral(" and ")));
    }
    if (s.inlineColumn) {
        columns += QStringLiteral(", inline");
        row += QStringLiteral(", 0");
    }
    // The returned ref_id is the only column of the result, which insertReference reads as field
    // 0.
    return QStringLiteral("insert into %1 (%2) values (%3) returning ref_id").arg(view, columns, row);
}

const ReferenceStatement kLemma{"v_lemma_metaordboka", "seq_lemma_metaordboka_refid", "lemma_id", false, false};
const ReferenceStatement kKryssref{"v_def_tyding_kryssref", "seq_tyding_kryssref_refid", "tyding_id", true, true};
const ReferenceStatement kBelegg{"v_def_tyding_belegg", "seq_def_tyding_kjelde_refid", "tyding_id", true, false};
// Two owners, so the caller must pass two ids in this order: the tyding first, then the source.
// The same goes for kStad.
const ReferenceStatement kLitteratur{"v_def_tyding_litt_belegg", "seq_tyd_litt_kjelde_refid", "tyding_id,bibl_id",
                                     true, false};
const ReferenceStatement kStad{"v_def_tyding_stad_belegg", "seq_tyding_stad_kjelde_refid", "tyding_id,stad_id", true,
                               false};

// Runs the statement for one object; the new reference's id.
QString insertReference(platform::Query* query, const QString& sql, const QList<qint64>& owners,
                        const zyl::Ref<ILeksBrimlexTableObject>& object) {
    // The same query object serves all objects of a paste, so the previous result and variables
    // are cleared before the next statement is set.
    query->close();
    query->deleteVariables();
    query->setSql(sql);
    // The owners must be as many as the statement's owner columns, as each is bound by its
    // position: the first to p_1, the second to p_2.
    for (int i = 0; i < owners.size(); ++i) {
        query->declareVariable(QStringLiteral("p_%1").arg(i + 1), platform::otInteger);
        query->setVariable(QStringLiteral("p_%1").arg(i + 1), owners[i]);
    }
    query->declareVariable(QStringLiteral("p_tabell"), platform::otInteger);
    query->setVariable(QStringLiteral("p_tabell"), object->GetTableId());
    query->declareVariable(QStringLiteral("p_objekt"), platform::otString);
    // The key is bound as text but must be a plain whole number. A key that is not throws before
    // the statement runs.
    query->setVariable(QStringLiteral("p_objekt"),
                       QString::number(strictInteger(object->GetObjectKey(), QStringLiteral("objektnøkkel"))));
    query->execute();
    return query->fieldAsString(0);
}

// Ends the tree's update on every way out of the paste.
struct TreeUpdate {
    explicit TreeUpdate(const zyl::Ref<IZylTreeview>& tree) : tree(tree) { tree->BeginUpdate(); }
    ~TreeUpdate() { tree->EndUpdate(); }
    // Its own reference, so that EndUpdate reaches the tree that BeginUpdate was called on.
    zyl::Ref<IZylTreeview> tree;
};

} // namespace

// A kind outside the list gives an empty text, which supports no table.
QString TZYLLeksBrimlexViewer::PasteTargetList(int kind) const {
    return kind >= 0 && kind < pasteTargets_.size() ? pasteTargets_[kind] : QString();
}

// Climbs at most two steps, and the order matters: a Belegg inside a group first becomes the
// group, then the part that owns the group. A Belegg whose parent is not a group stops at that
// parent, and a null node stays null.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::GetPasteTargetNode(const zyl::Ref<IZylTreeNode>& node) {
    zyl::Ref<IZylTreeNode> target = node;
    if (target && BrimlexNodeOf(target) == BrimlexNode::Belegg)
        target = target->GetParent();
    if (target && PasteGroupTypes().contains(BrimlexNodeOf(target)))
        target = target->GetParent();
    return target;
}

// Joins the lists of every rule that has the target's type. Each list keeps its own hash signs, so
// the joined text can be searched like a single list, and an id that occurs twice does no harm.
QString TZYLLeksBrimlexViewer::GetPasteableTableIds(const zyl::Ref<IZylTreeNode>& node) {
    const BrimlexNode type = BrimlexNodeOf(GetPasteTargetNode(node));
    QString ids;
    for (const PasteableRule& rule : PasteableRules())
        if (rule.targets.contains(type))
            for (PasteKind kind : rule.kinds)
                ids += PasteTargetList(int(kind));
    return ids;
}

bool TZYLLeksBrimlexViewer::CanPasteToTreeView() {
    if (IsReadOnly() || !treeview_)
        return false;
    const zyl::Ref<IZylTreeNode> focused = treeview_->GetFocusedNode();
    const BrimlexNode type = BrimlexNodeOf(GetPasteTargetNode(focused));
    // A target no paste step serves would take the objects without a word.
    if (!FindInsertRule(type) && !FindChooseNodeRule(type))
        return false;
    // Gets the focused node and not the target, since GetPasteableTableIds climbs to the target
    // itself. One matching table on the clipboard is enough to allow the paste.
    const QString pasteable = GetPasteableTableIds(focused);
    for (int tableId : ZylClipboardTableIds())
        if (supports(pasteable, tableId))
            return true;
    return false;
}

// A node with a table of its own is copied under its own id. A reference node has none and is
// copied as the object it points to, so pasting it makes a new reference to that same object. The
// clipboard is written once, after the loop.
void TZYLLeksBrimlexViewer::CopyFromTreeViewToClipboard() {
    TZylTableObjectsClipboardObject clipboard;
    const zyl::Ref<IZylTreeNodeList> selected = treeview_->GetSelectedNodes();
    for (int i = 0; selected && i < selected->GetCount(); ++i) {
        const zyl::Ref<IZylTreeNode> node = selected->GetItem(i);
        if (node->GetTableID() > 0) {
            clipboard.AddObject(node->GetTableID(), node->GetID());
        } else if (!BrimlexNodeProperty(node, QStringLiteral("REF_TABELL_ID")).isNull()) {
            clipboard.AddObject(int(strictInteger(BrimlexNodeProperty(node, QStringLiteral("REF_TABELL_ID")).toString(),
                                                  QStringLiteral("tabell-id"))),
                                BrimlexNodeProperty(node, QStringLiteral("REF_OBJEKT")).toString());
        } else {
            ZylInternalError(QStringLiteral("Kan ikke klippe ut objekttypen ") + node->GetNodeType()->GetName(),
                             QStringLiteral("TZYLLeksBrimlexViewer.CopyFromTreeViewToClipboard"));
        }
    }
    clipboard.SaveToClipboard();
}

void TZYLLeksBrimlexViewer::PasteFromClipboardToTreeView() {
    TreeUpdate update(treeview_);
    const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetReferenceObjectsFromClipboard();
    zyl::Ref<IZylTreeNode> target = GetPasteTargetNode(treeview_->GetFocusedNode());
    if (!target)
        return;
    platform::Query query;
    // The query has no connection of its own. It borrows the editor's, so its inserts see the rows
    // that were created through the package just before.
    Services()->AssignConnectionTo(&query);
    // May give back a child of the target or a newly created node. The insert rule is therefore
    // looked up afterwards, from the type of the node that was chosen.
    target = ChooseConcreteNode(target);
    InsertReferences(target, objects.get(), &query);
}

// A target without a choice rule can hold references itself and is returned with no dialog. For
// the others the user picks an existing node below it or has a new one made.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::ChooseConcreteNode(const zyl::Ref<IZylTreeNode>& target) {
    const ChooseNodeRule* rule = FindChooseNodeRule(BrimlexNodeOf(target));
    if (!rule)
        return target;
    target->LoadChildrenIfNeeded();
    velgTrenode_->Reset();
    // The level picks which entry of the rule a child is tested against: children of the target
    // against walk[0], their children against walk[1]. A child of another type is passed over with
    // everything below it. The rule needs at least one level, since walk[0] is read as soon as the
    // target has a child. It is a std::function because the lambda calls itself.
    const std::function<void(const zyl::Ref<IZylTreeNode>&, int)> walk = [&](const zyl::Ref<IZylTreeNode>& node,
                                                                               int level) {
        const WalkLevel& step = rule->walk[level];
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const zyl::Ref<IZylTreeNode> child = node->GetChild(i);
            if (!step.types.contains(BrimlexNodeOf(child)))
                continue;
            // A level may be walked only to reach the next one, without its nodes being offered.
            if (step.listed)
                velgTrenode_->AddExistingNode(child);
            if (level + 1 < rule->walk.size())
                walk(child, level + 1);
        }
    };
    walk(target, 0);
    for (BrimlexNode type : rule->offered)
        velgTrenode_->AddNodeType(BrimlexNodeType(type));
    // Cancelling ends the paste here, before any row has been written.
    if (velgTrenode_->exec() != QDialog::Accepted)
        ZylAbortOperation();
    zyl::Ref<IZylTreeNode> chosen;
    if (velgTrenode_->IsCreateNew()) {
        const QString text = velgTrenode_->GetNewNodeText();
        switch (rule->creator) {
        case NodeCreator::Uttale: chosen = CreateUttale(target, text); break;
        case NodeCreator::MaalfoereForm: chosen = CreateMaalfoereForm(target, text); break;
        case NodeCreator::AlternativForm: chosen = CreateAlternativForm(target, text); break;
        case NodeCreator::TydingstekstEllerDome:
            // This is the one creator that serves two node types, so the type picked in the dialog
            // decides. Anything but Dome becomes a Tydingstekst.
            chosen = velgTrenode_->GetSelectedNodeType() == BrimlexNodeType(BrimlexNode::Dome)
                         ? CreateDoemetekst(target, text)
                         : CreateTydingstekst(target, text);
            break;
        case NodeCreator::None: ZylAbortOperation();
        }
    } else {
        chosen = velgTrenode_->GetSelectedNode();
    }
    if (!chosen)
        ZylAbortOperation();
    // The focus moves before the references are inserted, so it stays on the chosen node even if
    // an insert fails.
    treeview_->SetFocusedNode(chosen);
    return chosen;
}

void TZYLLeksBrimlexViewer::InsertReferences(const zyl::Ref<IZylTreeNode>& target,
                                             ILeksBrimlexTableObjectList* objects, platform::Query* query) {
    const InsertRule* rule = FindInsertRule(BrimlexNodeOf(target));
    if (!rule)
        return;
    const QString supported = PasteTargetList(int(rule->kind));
    // The children must be loaded before the first insert. Loaded later, they would include the
    // new rows, which AddNewNode has also added as nodes.
    target->LoadChildrenIfNeeded();
    switch (rule->branch) {
    case InsertBranch::Lemma: {
        // Checked once before the loop, so a bad id stops the paste before a row is written. An
        // error for one object ends this branch, unlike the next one.
        const qint64 lemmaId = strictInteger(target->GetID(), QStringLiteral("lemma-id"));
        for (int i = 0; i < objects->GetCount(); ++i) {
            const QString refId = insertReference(query, statementText(kLemma), {lemmaId}, objects->Get(i));
            AddNewNode(target, BrimlexNode::Metaordboksartikkel, refId);
        }
        break;
    }
    case InsertBranch::TekstEllerDome: {
        const zyl::Ref<IZylTreeNode> group = FindReferenceGroupNode(target, rule->group);
        group->LoadChildrenIfNeeded();
        // Cross references are tested first, so a table in both lists becomes a cross reference.
        // Those nodes go directly below the target, the others into the group.
        const QString crossReferences = PasteTargetList(int(PasteKind::DefTydingKryssref));
        const qint64 tydingId = strictInteger(target->GetID(), QStringLiteral("tyding-id"));
        for (int i = 0; i < objects->GetCount(); ++i) {
            const zyl::Ref<ILeksBrimlexTableObject> object = objects->Get(i);
            // One try for each object, so that one failure does not stop the rest. A key that is
            // not a plain number also ends up here and is skipped.
            try {
                // Stays null for an object that neither list supports; then no row was written and
                // there is nothing to draw.
                zyl::Ref<IZylTreeNode> node;
                if (supports(crossReferences, object->GetTableId()))
                    node = AddNewNode(target, BrimlexNode::TydingstekstTilvising,
                                      insertReference(query, statementText(kKryssref), {tydingId}, object));
                else if (supports(supported, object->GetTableId()))
                    node = AddNewNode(group, BrimlexNode::Belegg,
                                      insertReference(query, statementText(kBelegg), {tydingId}, object));
                if (node)
                    treeviewEventHandler_->ApplyTableSymbol(node);
            } catch (const platform::DatabaseError& error) {
                // Rethrown because the objects that remain would fail the same way or are no
                // longer wanted. Other database errors only cost the object at hand.
                if (endsThePaste(error))
                    throw;
            } catch (const platform::Exception&) {
                // A refused object is left out; the others go on.
            }
        }
        break;
    }
    case InsertBranch::Litteratur:
    case InsertBranch::Stad: {
        const bool literature = rule->branch == InsertBranch::Litteratur;
        // The order must follow ownerColumns in kLitteratur and kStad. Both ids come from the
        // node's properties, not from its own id, because the row is tied to a pair of tyding and
        // source.
        const QList<qint64> owners{
            strictInteger(BrimlexNodeProperty(target, QStringLiteral("TYDING_ID")).toString(), QStringLiteral("tyding-id")),
            strictInteger(BrimlexNodeProperty(target, literature ? QStringLiteral("BIBL_ID") : QStringLiteral("STAD_ID")).toString(),
                          QStringLiteral("kjelde-id"))};
        // Built once, as the text is the same for all objects and only the bound values change.
        const QString sql = statementText(literature ? kLitteratur : kStad);
        for (int i = 0; i < objects->GetCount(); ++i)
            if (supports(supported, objects->Get(i)->GetTableId()))
                treeviewEventHandler_->ApplyTableSymbol(
                    AddNewNode(target, BrimlexNode::Belegg, insertReference(query, sql, owners, objects->Get(i))));
        break;
    }
    case InsertBranch::Hakeparentes:
        InsertHakeparentesReferences(target, rule->group, supported, QString::fromLatin1(rule->function), objects);
        // Returns instead of leaving the switch, because InsertHakeparentesReferences has expanded
        // the target already.
        return;
    }
    if (!target->GetExpanded())
        target->SetExpanded(true);
}

// A group node carries the same id as the part it belongs to, so the search uses the part's id
// with the group's type. The group comes back expanded.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::FindReferenceGroupNode(const zyl::Ref<IZylTreeNode>& node,
                                                                     BrimlexNode groupType) {
    const zyl::Ref<IZylTreeNodeType>& type = BrimlexNodeType(groupType);
    zyl::Ref<IZylTreeNode> group = node->FindChild(node->GetID(), type, 1, false);
    if (!group) {
        // The group is not in the tree as loaded. The part is read again with its children, and
        // the search is repeated.
        node->RefreshNode();
        node->Reload();
        group = node->FindChild(node->GetID(), type, 1, true);
    }
    if (!group->GetExpanded())
        group->SetExpanded(true);
    return group;
}

// Here a package function named by the rule writes the row, not a statement from this file.
// Objects of unsupported tables are passed over, but an error from the function ends the paste.
void TZYLLeksBrimlexViewer::InsertHakeparentesReferences(const zyl::Ref<IZylTreeNode>& target, BrimlexNode groupType,
                                                         const QString& pasteTargetList, const QString& function,
                                                         ILeksBrimlexTableObjectList* objects) {
    const zyl::Ref<IZylTreeNode> group = FindReferenceGroupNode(target, groupType);
    group->LoadChildrenIfNeeded();
    for (int i = 0; i < objects->GetCount(); ++i) {
        const zyl::Ref<ILeksBrimlexTableObject> object = objects->Get(i);
        if (!supports(pasteTargetList, object->GetTableId()))
            continue;
        const qint64 id = OraclePackageRediger->callIntegerFunction(
            function, platform::NamedArgs{{QStringLiteral("ID"), target->GetID()},
                                          {QStringLiteral("REF_TABELL_ID"), object->GetTableId()},
                                          {QStringLiteral("REF_OBJEKT"),
                                           QString::number(strictInteger(object->GetObjectKey(),
                                                                         QStringLiteral("objektnøkkel")))}});
        // A negative answer gives no node; zero and above is taken as the new reference's id.
        if (id >= 0)
            treeviewEventHandler_->ApplyTableSymbol(AddNewNode(group, BrimlexNode::Belegg, QString::number(id)));
    }
    if (!target->GetExpanded())
        target->SetExpanded(true);
}

// ------------------------------------------------------------------ new nodes

zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::AddNewNode(const zyl::Ref<IZylTreeNode>& parent, BrimlexNode type,
                                                         const QString& id) {
    // The row must exist before this is called. The id is set before the refresh, so that the node
    // knows its row when it is read.
    const zyl::Ref<IZylTreeNode> node = parent->AddChild(BrimlexNodeType(type));
    node->SetID(id);
    node->RefreshNode();
    return node;
}

// Runs create between a savepoint and, if it throws, a rollback to it, so a chain of rows is made
// whole or not at all. The callback must put its nodes in added with the outermost first, because
// only the first is deleted and the others hang below it. The parent's children are loaded
// beforehand so that the new rows do not turn up twice.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateUnderSavepoint(
    const QString& savepoint, const zyl::Ref<IZylTreeNode>& parent,
    const std::function<zyl::Ref<IZylTreeNode>(QList<zyl::Ref<IZylTreeNode>>&)>& create) {
    const zyl::Ref<IZylDBServices> services = Services();
    parent->LoadChildrenIfNeeded();
    services->Savepoint(savepoint);
    QList<zyl::Ref<IZylTreeNode>> added;
    try {
        return create(added);
    } catch (...) {
        services->RollbackToSavepoint(savepoint);
        // The rows went with the savepoint: their nodes go too.
        if (!added.isEmpty())
            added.first()->Delete();
        // The caller must still see the error; otherwise it would go on with a node that does not
        // exist.
        throw;
    }
}

namespace {

// A new node of a part, its own children read (none) so that adding below it later
// does not read the new rows a second time.
zyl::Ref<IZylTreeNode> readChildren(const zyl::Ref<IZylTreeNode>& node) {
    node->LoadChildrenIfNeeded();
    return node;
}

} // namespace

// The row is tied to the current article, not to the parent node, which only says where the new
// node hangs. Showing it in the bracket editor comes after the savepoint block, so a failure there
// does not undo the row.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateUttale(const zyl::Ref<IZylTreeNode>& parent, const QString& text) {
    const zyl::Ref<IZylTreeNode> node = CreateUnderSavepoint(QStringLiteral("CreateUttale"), parent, [&](auto& added) {
        const qint64 id = OraclePackageRediger->callIntegerFunction(
            QStringLiteral("NY_HP_UTTALE"),
            platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), CurrentObjectID()}, {QStringLiteral("UTTALE"), text}});
        added << readChildren(AddNewNode(parent, BrimlexNode::HPUttale, QString::number(id)));
        return added.last();
    });
    subHakeparentes_->SetTreeNode(node);
    subHakeparentes_->SetFocus();
    return node;
}

// A form needs two levels above it, and the missing ones are made first. From the root there are
// three calls, from an Innleiing two and from an Underkategori one. If any of them fails, all rows
// and nodes made here are taken back.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateMaalfoereForm(const zyl::Ref<IZylTreeNode>& parent,
                                                                  const QString& text) {
    const BrimlexNode type = BrimlexNodeOf(parent);
    if (type != BrimlexNode::HPMaalforeformerRot && type != BrimlexNode::HPMaalforeformInnleiing
        && type != BrimlexNode::HPMaalforeformUnderkategori)
        ZylInternalError(QStringLiteral("Handterer ikkje denne nodetypen"));
    const zyl::Ref<IZylTreeNode> node =
        CreateUnderSavepoint(QStringLiteral("CreateMaalfoereForm"), parent, [&](auto& added) {
            zyl::Ref<IZylTreeNode> current = parent;
            // Makes one row, hangs its node below current and then moves current down to it. The
            // next step thus starts from the node just made.
            const auto step = [&](const char* function, const char* parentArgument, const QString& parentValue,
                                  const char* textArgument, const QString& value, BrimlexNode childType) {
                const qint64 id = OraclePackageRediger->callIntegerFunction(
                    QString::fromLatin1(function),
                    platform::NamedArgs{{QString::fromLatin1(parentArgument), parentValue},
                                        {QString::fromLatin1(textArgument), value}});
                current = readChildren(AddNewNode(current, childType, QString::number(id)));
                added << current;
            };
            // These are separate tests, not alternatives, and each looks at current afresh.
            // Starting from the root, the first step leaves current on an Innleiing, which the
            // second test then catches.
            if (BrimlexNodeOf(current) == BrimlexNode::HPMaalforeformerRot)
                step("NY_HP_MALFOERE", "ARTIKKEL_ID", CurrentObjectID(), "INNLEIINGSTEKST", QStringLiteral(""),
                     BrimlexNode::HPMaalforeformInnleiing);
            if (BrimlexNodeOf(current) == BrimlexNode::HPMaalforeformInnleiing)
                step("NY_HP_MF_UKAT", "MF_ID", current->GetID(), "UNDERKATEGORI", QStringLiteral(""),
                     BrimlexNode::HPMaalforeformUnderkategori);
            step("NY_HP_MF_FORM", "MF_UKAT_ID", current->GetID(), "FORM", text, BrimlexNode::HPMaalforeformForm);
            return current;
        });
    subHakeparentes_->SetTreeNode(node);
    subHakeparentes_->SetFocus();
    return node;
}

// Takes either the root or an existing Skriftform. From the root a Skriftform is made first, tied
// to the article, and the form goes below it; otherwise the form goes directly below the parent.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateAlternativForm(const zyl::Ref<IZylTreeNode>& parent,
                                                                   const QString& text) {
    const BrimlexNode type = BrimlexNodeOf(parent);
    if (type != BrimlexNode::HPAvvikandeSkriftformerRot && type != BrimlexNode::HPAvvikandeSkriftform)
        ZylInternalError(QStringLiteral("Handterer ikkje denne nodetypen"));
    const zyl::Ref<IZylTreeNode> node =
        CreateUnderSavepoint(QStringLiteral("CreateAlternativForm"), parent, [&](auto& added) {
            zyl::Ref<IZylTreeNode> current = parent;
            if (type == BrimlexNode::HPAvvikandeSkriftformerRot) {
                const qint64 id = OraclePackageRediger->callIntegerFunction(
                    QStringLiteral("NY_HP_SKRIFTFORM"),
                    platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), CurrentObjectID()},
                                        {QStringLiteral("INNLEIINGSTEKST"), QStringLiteral("")}});
                current = readChildren(AddNewNode(current, BrimlexNode::HPAvvikandeSkriftform, QString::number(id)));
                added << current;
            }
            // current is either the parent itself or the Skriftform made just above, so its id
            // fits SF_ID in both cases.
            const qint64 id = OraclePackageRediger->callIntegerFunction(
                QStringLiteral("NY_HP_SKRIFTFORM_FORM"),
                platform::NamedArgs{{QStringLiteral("SF_ID"), current->GetID()}, {QStringLiteral("SKRIFTFORM"), text}});
            added << readChildren(AddNewNode(current, BrimlexNode::HPAvvikandeSkriftformForm, QString::number(id)));
            return added.last();
        });
    subHakeparentes_->SetTreeNode(node);
    subHakeparentes_->SetFocus();
    return node;
}

// The parent's own id is sent as DEFINISJON_ID, so the parent must stand for a sense block. The
// new text opens in the sense block editor, not in the one for brackets.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateTydingstekst(const zyl::Ref<IZylTreeNode>& parent,
                                                                 const QString& text) {
    const zyl::Ref<IZylTreeNode> node =
        CreateUnderSavepoint(QStringLiteral("CreateTydingstekst"), parent, [&](auto& added) {
            const qint64 id = OraclePackageRediger->callIntegerFunction(
                QStringLiteral("NY_TYDINGSTEKST"),
                platform::NamedArgs{{QStringLiteral("DEFINISJON_ID"), parent->GetID()}, {QStringLiteral("TEKST"), text}});
            added << readChildren(AddNewNode(parent, BrimlexNode::Tydingstekst, QString::number(id)));
            return added.last();
        });
    subDefinisjon_->SetTreeNode(node);
    subDefinisjon_->SetFocus();
    return node;
}

// Works as CreateTydingstekst does, with the same demand on the parent, but calls another function
// and adds a Dome node.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::CreateDoemetekst(const zyl::Ref<IZylTreeNode>& parent,
                                                               const QString& text) {
    const zyl::Ref<IZylTreeNode> node =
        CreateUnderSavepoint(QStringLiteral("CreateDoemetekst"), parent, [&](auto& added) {
            const qint64 id = OraclePackageRediger->callIntegerFunction(
                QStringLiteral("NY_DOEMETEKST"),
                platform::NamedArgs{{QStringLiteral("DEFINISJON_ID"), parent->GetID()}, {QStringLiteral("TEKST"), text}});
            added << readChildren(AddNewNode(parent, BrimlexNode::Dome, QString::number(id)));
            return added.last();
        });
    subDefinisjon_->SetTreeNode(node);
    subDefinisjon_->SetFocus();
    return node;
}
