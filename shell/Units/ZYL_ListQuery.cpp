#include "shell/Units/ZYL_ListQuery.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_QueryInterfaces.h"

namespace {

// Blanks and control characters, as the stored texts may begin with either.
bool isBlank(QChar c) { return c.unicode() <= 0x20 || c.isSpace(); }

QString withoutOuterBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

} // namespace

TZylListQueryKind ZylListQueryKind(const QString& storedQuery) {
    // A text of blanks alone holds no query either: run as SQL it could only fail.
    const QString text = withoutOuterBlanks(storedQuery);
    if (text.isEmpty()) return lqkPicked;
    return text.left(7).toUpper() == u"<QUERY>" ? lqkQueryXml : lqkSql;
}

QString ZylListObjectIdSql(int listId, const QString& storedQuery, IZylQueryBuilder* builder) {
    switch (ZylListQueryKind(storedQuery)) {
    case lqkPicked:
        return QStringLiteral("select objekt_id from lister__listedata where liste_id = ") + QString::number(listId);
    case lqkSql:
        return storedQuery;
    case lqkQueryXml:
        ZYL_ASSERT_MSG(builder != nullptr, QStringLiteral("Lista %1 treng ein spørjebyggjar").arg(listId));
        builder->LoadFromXML(storedQuery);
        return builder->GetSQL();
    }
    return {};
}
