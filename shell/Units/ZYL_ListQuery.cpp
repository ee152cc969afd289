#include "shell/Units/ZYL_ListQuery.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_InSubQueryValue.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_SQLText.h"

#include <QRegularExpression>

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

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where the literal that opens at i with E' ends (backslashes escape); -1 when it stays open.
qsizetype escapeLiteralEnd(const QString& code, qsizetype i) {
    for (qsizetype j = i + 1; j < code.size(); ++j) {
        if (code[j] == u'\\') ++j;
        else if (code[j] == u'\'' && (j + 1 == code.size() || code[j + 1] != u'\'')) return j;
        else if (code[j] == u'\'') ++j;
    }
    return -1;
}

// The text with its literals, quoted names and comments blanked out; empty when one of
// them is left open or the text has dollar quotes, which this does not read.
QString codeOutsideLiterals(const QString& text) {
    QString code = text;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        qsizetype end = -1;
        if (c == u'$') {
            return {};
        } else if (c == u'\'' && i > 0 && code[i - 1].toLower() == u'e' && (i < 2 || !isWordCharacter(code[i - 2]))) {
            end = escapeLiteralEnd(code, i);
        } else if (c == u'\'' || c == u'"') {
            end = i + 1;
            // A doubled quote stays inside.
            while ((end = code.indexOf(c, end)) >= 0 && end + 1 < code.size() && code[end + 1] == c) end += 2;
        } else if (code.mid(i, 2) == u"--") {
            // PostgreSQL ends such a comment at either line break.
            end = i + 2;
            while (end < code.size() && code[end] != u'\n' && code[end] != u'\r') ++end;
            if (end == code.size()) --end;
        } else if (code.mid(i, 2) == u"/*") {
            end = code.indexOf(u"*/", i + 2);
            if (end >= 0) ++end;
        } else {
            continue;
        }
        if (end < 0) return {};
        for (qsizetype k = i; k <= end; ++k) code[k] = u' ';
        i = end;
    }
    return code;
}

// Whether every parenthesis of the code closes one opened before it, and all are closed:
// a text that closes more than it opens would end the query it is set in.
bool parenthesesBalance(const QString& code) {
    int depth = 0;
    for (const QChar c : code) {
        if (c == u'(') ++depth;
        else if (c == u')' && --depth < 0) return false;
    }
    return depth == 0;
}

// A stored statement is someone's text: it is taken only as one select (or with)
// statement, never as a block, a second statement or a transaction command. The server
// runs it read-only and gives its ids to the list's statement.
QString storedStatementObjectIdSql(int listId, const QString& storedQuery) {
    static const QRegularExpression firstWord(QStringLiteral(R"(^\s*(select|with)\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression transactionWord(QStringLiteral(R"(\b(begin|commit|rollback|savepoint|abort)\b)"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const QString code = codeOutsideLiterals(storedQuery);
    if (!firstWord.match(code).hasMatch() || code.contains(u';') || transactionWord.match(code).hasMatch()
        || !parenthesesBalance(code))
        throw Exception(QStringLiteral("Lista %1 har ei lagra spørjing som ikkje er éin select-setning, så ho blir "
                                       "ikkje køyrd: «%2»")
                            .arg(listId)
                            .arg(storedQuery));
    return QStringLiteral("select objekt_id from zyl_metadata.liste_objekt_id(%1) objekt_id").arg(ZylQuotedSQLText(storedQuery));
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
        return ZylPickedListObjectIdSql(listId);
    case lqkSql:
        return storedStatementObjectIdSql(listId, storedQuery);
    case lqkQueryXml:
        ZYL_ASSERT_MSG(builder != nullptr, QStringLiteral("Lista %1 treng ein spørjebyggjar").arg(listId));
        builder->LoadFromXML(storedQuery);
        return builder->GetSQL();
    }
    return {};
}
