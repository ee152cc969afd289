#include "schema/ZYL_TreeQueryTemplates.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

#include <QRegularExpression>

namespace {

const QString kOpen = QStringLiteral("[%%");
const QString kClose = QStringLiteral("%%]");

const QString kParentId = QStringLiteral("[%ParentID%]");

bool startsWithParentId(const QString& text, qsizetype at)
{
    return QStringView(text).mid(at, kParentId.size()).compare(kParentId, Qt::CaseInsensitive) == 0;
}

// A character that would run into a bare placeholder and change what it means.
bool joinsWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\'' || c == u'"' || c == u'&';
}

// Where the literal or quoted name opened at `open` ends (its closing quote), doubled
// quotes inside it included; -1 when it is not closed.
qsizetype closingQuote(const QString& text, qsizetype open)
{
    const QChar quote = text.at(open);
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text.at(i) != quote)
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == quote)
            ++i;
        else
            return i;
    }
    return -1;
}

QString literalSafe(const QString& id)
{
    QString escaped = id;
    return escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QString StripRefreshSections(const QString& childQuery)
{
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = childQuery.indexOf(kOpen, from);
        if (open < 0)
            return result + childQuery.mid(from);
        // A section closes at the first delimiter after its opening one; a stray closing
        // delimiter before any opening one is ordinary text.
        const qsizetype close = childQuery.indexOf(kClose, open + kOpen.size());
        if (close < 0)
            ZylInternalError(QStringLiteral("Ubalansert [%%...%%] markering i treeview-query: \r\n\r\n") + childQuery);
        result += childQuery.mid(from, open - from);
        from = close + kClose.size();
    }
}

QString RemoveRefreshDelimiters(const QString& childQuery)
{
    QString result = childQuery;
    return result.remove(kOpen).remove(kClose);
}

QString SubstituteNodePlaceholders(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNode>& node,
                                   const QString& queryTemplate)
{
    ZYL_ASSERT(parentNode);
    // One pass over the template, so that an id that itself looks like a placeholder is
    // never substituted again.
    static const QRegularExpression placeholder(QStringLiteral("\\[%(ParentID|ID)%\\]"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString parentId = literalSafe(parentNode->GetID());
    const QString nodeId = node ? literalSafe(node->GetID()) : QString();
    QString result;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(queryTemplate); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += queryTemplate.mid(from, match.capturedStart() - from);
        if (match.captured(1).compare(QLatin1String("ParentID"), Qt::CaseInsensitive) == 0)
            result += parentId;
        else
            result += node ? nodeId : match.captured();
        from = match.capturedEnd();
    }
    return result + queryTemplate.mid(from);
}

QString CombineOverNodeIdColumn(const QString& queryTemplate, const QString& column, bool* bare)
{
    ZYL_ASSERT(bare);
    *bare = false;
    const QString& t = queryTemplate;
    QString result;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = closingQuote(t, i);
            if (close < 0)
                return {};
            const QString quoted = t.mid(i, close + 1 - i);
            const bool wholeLiteral = c == u'\'' && quoted.size() == kParentId.size() + 2 && startsWithParentId(quoted, 1);
            // A prefix (E'', U&'', B'') would give the literal another meaning.
            if (wholeLiteral && (i == 0 || !joinsWord(t.at(i - 1))))
                result += column;
            else if (quoted.contains(kParentId, Qt::CaseInsensitive))
                return {};
            else
                result += quoted;
            i = close + 1;
            continue;
        }
        if (c == u'$' || t.mid(i, 2) == u"--" || t.mid(i, 2) == u"/*")
            return {};
        if (startsWithParentId(t, i)) {
            const qsizetype after = i + kParentId.size();
            if ((i > 0 && joinsWord(t.at(i - 1))) || (after < t.size() && joinsWord(t.at(after))))
                return {};
            result += column;
            *bare = true;
            i = after;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}
