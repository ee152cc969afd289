#include "schema/ZYL_TreeHasChildren.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeQueryTemplates.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <optional>
#include <vector>

namespace {

const QString kIdColumn = QStringLiteral("zyl_nodes.zyl_node_id");

// One node's question for one child type.
struct Question {
    int node;
    zyl::Ref<IZylTreeNodeType> childType;
    zyl::Ref<IZylTreeNodeChildFactory> factory;
};

// The questions of one round that one statement can answer: same template, same session.
struct Group {
    zyl::Ref<IZylDBServices> services;
    QString queryTemplate;
    std::vector<Question> questions;
};

// The has-children template of a factory that is a relation answering by its query,
// else empty (handlers answer in code, and a relation without a query says yes).
QString hasChildrenTemplate(const zyl::Ref<IZylTreeNodeChildFactory>& factory)
{
    const zyl::Ref<IZylTreeNodeTypeRelation> relation = zyl::queryInterface<IZylTreeNodeTypeRelation>(factory);
    if (!relation || relation->GetChildFactory().get() != factory.get())
        return {};
    return relation->GetHasChildrenQuery();
}

// Each id one to 18 ASCII digits, so it fits a bigint (checked per character: a level
// may have tens of thousands of children).
bool integerIds(const QStringList& ids)
{
    return std::all_of(ids.cbegin(), ids.cend(), [](const QString& id) {
        return !id.isEmpty() && id.size() <= 18
               && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

QString quotedLiteral(const QString& text)
{
    QString escaped = text;
    return u'\'' + escaped.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The ids as an array of the SQL type given.
QString idArray(const QStringList& ids, const QString& type)
{
    if (type == u"bigint")
        return QStringLiteral("'{%1}'::bigint[]").arg(ids.join(u','));
    QStringList literals;
    literals.reserve(ids.size());
    for (const QString& id : ids)
        literals << quotedLiteral(id);
    return QStringLiteral("array[%1]::text[]").arg(literals.join(u','));
}

// The positions (from 0) of the ids whose query holds a row, asked in one statement; none
// when the template cannot be combined or the server refuses every typing of the ids.
std::optional<QList<int>> askCombined(IZylDBServices* services, const QString& queryTemplate, const QStringList& ids)
{
    bool bare = false;
    QString condition = CombineOverNodeIdColumn(queryTemplate, kIdColumn, &bare);
    condition.remove(QRegularExpression(QStringLiteral("[;\\s]+$")));
    if (condition.isEmpty())
        return std::nullopt;
    // A quoted id took the type of what it was compared with; a bare one was a number.
    QStringList types;
    if (integerIds(ids))
        types << QStringLiteral("bigint");
    if (!bare)
        types << QStringLiteral("text");
    for (const QString& type : types) {
        const QString sql = QStringLiteral("select string_agg(zyl_nodes.zyl_node_no::text, ',') from unnest(%1) "
                                           "with ordinality as zyl_nodes(zyl_node_id, zyl_node_no) where exists (%2)")
                                .arg(idArray(ids, type), condition);
        QString found;
        try {
            found = services->SelectString(sql, {});
        } catch (const platform::DatabaseError& e) {
            // The ids did not fit what they were compared with (42...: no such operator;
            // 22...: not a number): try them as another type, else one statement per node.
            // Anything else (a lost connection, a cancel) is the caller's.
            if (!e.sqlState().startsWith(u"42") && !e.sqlState().startsWith(u"22"))
                throw;
            continue;
        }
        QList<int> positions;
        for (const QStringView number : QStringView(found).tokenize(u',', Qt::SkipEmptyParts))
            positions << number.toInt() - 1;
        return positions;
    }
    return std::nullopt;
}

} // namespace

QList<bool> AskHasChildren(const QList<zyl::Ref<IZylTreeNode>>& nodes)
{
    QList<bool> answers(nodes.size(), false);
    QList<int> open;
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->GetChildCount() > 0)
            answers[i] = true;
        else
            open << i;
    }
    // Round r asks each open node its r-th child type; a yes closes the node.
    for (int round = 0; !open.isEmpty(); ++round) {
        QList<int> stillOpen;
        std::vector<Group> groups;
        const auto askAlone = [&](const Question& q) {
            answers[q.node] = q.factory->HasChildren(nodes[q.node], q.childType);
            if (!answers[q.node])
                stillOpen << q.node;
        };
        for (int i : open) {
            const zyl::Ref<IZylTreeNodeType> nodeType = nodes[i]->GetNodeType();
            ZYL_ASSERT(nodeType);
            const zyl::Ref<IZylTreeNodeTypeList> childTypes = nodeType->GetChildTypes();
            if (round >= childTypes->GetCount())
                continue;   // every child type said no
            Question q{i, childTypes->GetItem(round), {}};
            q.factory = q.childType->GetChildFactory(nodes[i]);
            if (!q.factory) {
                answers[i] = true;
                continue;
            }
            const QString queryTemplate = hasChildrenTemplate(q.factory);
            if (queryTemplate.isEmpty()) {
                askAlone(q);
                continue;
            }
            const zyl::Ref<IZylDBServices> services = nodes[i]->GetDBServices();
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.services.get() == services.get() && g.queryTemplate == queryTemplate;
            });
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{services, queryTemplate, {}});
            group->questions.push_back(q);
        }
        for (const Group& group : groups) {
            std::optional<QList<int>> found;
            if (group.questions.size() > 1 && group.services) {
                QStringList ids;
                for (const Question& q : group.questions)
                    ids << nodes[q.node]->GetID();
                found = askCombined(group.services.get(), group.queryTemplate, ids);
            }
            if (!found) {
                for (const Question& q : group.questions)
                    askAlone(q);
                continue;
            }
            for (int position : *found)
                answers[group.questions[size_t(position)].node] = true;
            for (const Question& q : group.questions)
                if (!answers[q.node])
                    stillOpen << q.node;
        }
        open = stillOpen;
    }
    return answers;
}
