#include "schema/ZYL_TreeQueryTemplates.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

#include <QRegularExpression>

namespace {

const QString kOpen = QStringLiteral("[%%");
const QString kClose = QStringLiteral("%%]");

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
