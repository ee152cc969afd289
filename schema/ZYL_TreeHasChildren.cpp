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
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kIdColumn = QStringLiteral("zyl_nodes.zyl_node_id");

// What nodes of one type ask in one round: their r-th child type, the factory that
// answers for it and, when that is a relation answering by a query, its template. Found
// once per node type and round, not per node: a type's factory for a child type follows
// from the type alone (its relation to that child type, else the child type's handler).
struct TypeQuestion {
    IZylTreeNodeType* nodeType;
    zyl::Ref<IZylTreeNodeType> childType;   // none when every child type said no
    zyl::Ref<IZylTreeNodeChildFactory> factory;
    QString queryTemplate;
};

// One node's question: the node and its type's question of the round.
struct Question {
    int node;
    const TypeQuestion* asked;
};

// The questions of one round that one statement can answer: same template, same session;
// their nodes' ids taken as they were grouped.
struct Group {
    IZylDBServices* services;
    QString queryTemplate;
    std::vector<Question> questions;
    QStringList ids;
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

// An id of one to 18 ASCII digits, so it fits a bigint (checked per character: a level
// may have tens of thousands of children).
bool integerId(const QString& id)
{
    return !id.isEmpty() && id.size() <= 18
           && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The ids as an array of the SQL type given, written once into one text.
QString idArray(const QStringList& ids, const QString& type)
{
    const bool numbers = type == u"bigint";
    qsizetype length = 32;
    for (const QString& id : ids)
        length += id.size() + (numbers ? 1 : 4);
    QString array;
    array.reserve(length);
    // A cast, not "::": a statement without a colon is not searched for variables.
    array += numbers ? QStringLiteral("cast('{") : QStringLiteral("cast(array[");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            array += u',';
        if (numbers) {
            array += ids[i];
            continue;
        }
        array += u'\'';
        for (const QChar c : ids[i]) {
            array += c;
            if (c == u'\'')
                array += c;
        }
        array += u'\'';
    }
    array += numbers ? QStringLiteral("}' as bigint[])") : QStringLiteral("] as text[])");
    return array;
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
    if (std::all_of(ids.cbegin(), ids.cend(), integerId))
        types << QStringLiteral("bigint");
    if (!bare)
        types << QStringLiteral("text");
    for (const QString& type : types) {
        const QString sql = QStringLiteral("select string_agg(cast(zyl_nodes.zyl_node_no as text), ',') from unnest(%1) "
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
        return HasChildrenPositions(found, int(ids.size()));
    }
    return std::nullopt;
}

// The message of an answer that is not a list of positions among the ids asked.
[[noreturn]] void badHasChildrenAnswer(QStringView answer)
{
    ZylInternalError(QStringLiteral("Uventa svar frå databasen på kva nodar som har undernodar: %1")
                         .arg(answer.left(200)));
}

// The question of a node type in a round, looked up among those found so far.
const TypeQuestion& typeQuestion(std::vector<std::unique_ptr<TypeQuestion>>& found, const zyl::Ref<IZylTreeNode>& node,
                                 int round)
{
    const zyl::Ref<IZylTreeNodeType> nodeType = node->GetNodeType();
    ZYL_ASSERT(nodeType);
    for (const auto& question : found)
        if (question->nodeType == nodeType.get())
            return *question;
    auto question = std::make_unique<TypeQuestion>();
    question->nodeType = nodeType.get();
    const zyl::Ref<IZylTreeNodeTypeList> childTypes = nodeType->GetChildTypes();
    if (round < childTypes->GetCount()) {
        question->childType = childTypes->GetItem(round);
        question->factory = question->childType->GetChildFactory(node);
        if (question->factory)
            question->queryTemplate = hasChildrenTemplate(question->factory);
    }
    found.push_back(std::move(question));
    return *found.back();
}

} // namespace

QList<int> HasChildrenPositions(QStringView answer, int count)
{
    QList<int> positions;
    if (answer.isEmpty())
        return positions;
    qint64 number = 0;
    qsizetype digits = 0;
    const auto take = [&] {
        if (digits == 0 || number < 1 || number > count)
            badHasChildrenAnswer(answer);
        positions << int(number - 1);
        number = 0;
        digits = 0;
    };
    for (const QChar c : answer) {
        if (c == u',') {
            take();
        } else if (c >= u'0' && c <= u'9') {
            number = number * 10 + (c.unicode() - u'0');
            if (number > count)
                badHasChildrenAnswer(answer);
            ++digits;
        } else {
            badHasChildrenAnswer(answer);
        }
    }
    take();
    return positions;
}

QList<bool> AskHasChildren(const zyl::Ref<IZylTreeNode>& parent, const QList<zyl::Ref<IZylTreeNode>>& nodes)
{
    ZYL_ASSERT(parent);
    // A node's services are its own, else its parent's: found once, not by a walk to the
    // root from every child.
    const zyl::Ref<IZylDBServices> parentServices = parent->GetDBServices();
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
        std::vector<std::unique_ptr<TypeQuestion>> typeQuestions;
        std::vector<Group> groups;
        const auto askAlone = [&](const Question& q) {
            answers[q.node] = q.asked->factory->HasChildren(nodes[q.node], q.asked->childType);
            if (!answers[q.node])
                stillOpen << q.node;
        };
        for (int i : open) {
            const Question q{i, &typeQuestion(typeQuestions, nodes[i], round)};
            if (!q.asked->childType)
                continue;   // every child type said no
            if (!q.asked->factory) {
                answers[i] = true;
                continue;
            }
            if (q.asked->queryTemplate.isEmpty()) {
                askAlone(q);
                continue;
            }
            const zyl::Ref<IZylDBServices> own = nodes[i]->GetOwnDBServices();
            IZylDBServices* services = own ? own.get() : parentServices.get();
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.services == services && g.queryTemplate == q.asked->queryTemplate;
            });
            if (group == groups.end()) {
                group = groups.insert(groups.end(), Group{services, q.asked->queryTemplate, {}, {}});
                group->questions.reserve(size_t(open.size()));
                group->ids.reserve(open.size());
            }
            group->questions.push_back(q);
            group->ids << nodes[i]->GetID();
        }
        for (const Group& group : groups) {
            std::optional<QList<int>> found;
            if (group.questions.size() > 1 && group.services)
                found = askCombined(group.services, group.queryTemplate, group.ids);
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
