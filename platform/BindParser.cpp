#include "platform/BindParser.h"

#include <QList>

namespace platform {

namespace {

bool isIdentifierStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool isVariableChar(QChar c) { return isIdentifierChar(c) || c == u'#'; }

// Marks which characters are SQL code, as opposed to string literals, quoted
// identifiers, comments and dollar-quoted bodies.
QList<bool> codeMask(const QString& sql) {
    const int n = int(sql.size());
    QList<bool> code(n, true);
    auto skipTo = [&](int from, int to) {
        for (int k = from; k < to && k < n; ++k) code[k] = false;
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'') {
            const bool escapes = i > 0 && (sql[i - 1] == u'e' || sql[i - 1] == u'E')
                                 && (i < 2 || !isIdentifierChar(sql[i - 2]));
            int j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == u'\\') { j += 2; continue; }
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            skipTo(i, j + 1);
            i = j + 1;
        } else if (c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == u'"') {
                    if (j + 1 < n && sql[j + 1] == u'"') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            skipTo(i, j + 1);
            i = j + 1;
        } else if (c == u'-' && next == u'-') {
            int j = i;
            while (j < n && sql[j] != u'\n') ++j;
            skipTo(i, j);
            i = j;
        } else if (c == u'/' && next == u'*') {
            int depth = 1, j = i + 2;
            while (j < n && depth > 0) {
                if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') { ++depth; j += 2; }
                else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') { --depth; j += 2; }
                else ++j;
            }
            skipTo(i, j);
            i = j;
        } else if (c == u'$' && (i == 0 || !isIdentifierChar(sql[i - 1]))) {
            int j = i + 1;
            if (j < n && isIdentifierStart(sql[j]))
                while (j < n && isIdentifierChar(sql[j]) && sql[j] != u'$') ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : int(end + tag.size());
                skipTo(i, stop);
                i = stop;
            } else {
                ++i;   // a positional parameter such as $1
            }
        } else {
            ++i;
        }
    }
    return code;
}

} // namespace

QList<BindReference> findBindVariables(const QString& sql) {
    // Most statements name no variable: a long one (thousands of ids in a literal) is not
    // masked for nothing.
    bool candidate = false;
    for (qsizetype i = sql.indexOf(u':'); i >= 0 && !candidate; i = sql.indexOf(u':', i + 1))
        candidate = i + 1 < sql.size() && isIdentifierStart(sql[i + 1]);
    if (!candidate) return {};
    const QList<bool> code = codeMask(sql);
    const int n = int(sql.size());
    QList<BindReference> refs;
    int i = 0;
    while (i < n) {
        if (!code[i] || sql[i] != u':') { ++i; continue; }
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (next == u':' || next == u'=') { i += 2; continue; }
        if (!isIdentifierStart(next) || !code[i + 1]) { ++i; continue; }
        int j = i + 1;
        while (j < n && code[j] && isVariableChar(sql[j])) ++j;
        refs.append({sql.mid(i + 1, j - i - 1), i, j - i});
        i = j;
    }
    return refs;
}

namespace {

// Calls `visit` with each word of the code, in order, until it answers false.
template <class F>
void forEachWord(const QString& sql, F visit) {
    const QList<bool> code = codeMask(sql);
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        if (!code[i] || !isIdentifierStart(sql[i])) { ++i; continue; }
        // A variable (":x") or a qualified part ("a.x") is not a word of its own.
        const QChar before = i > 0 ? sql[i - 1] : QChar(u' ');
        const bool partOfName = before == u':' || before == u'.' || isVariableChar(before);
        int j = i;
        while (j < n && code[j] && isVariableChar(sql[j])) ++j;
        if (!partOfName && !visit(QStringView(sql).mid(i, j - i))) return;
        i = j;
    }
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The common beginning, a word of plain letters after blanks and ended by a blank, a
// parenthesis or a semicolon, needs no mask: nothing before it can open a literal or a
// comment. Anything else is left to the mask (null: not this shape).
QString plainFirstWord(const QString& sql) {
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && sql[i].isSpace()) ++i;
    qsizetype j = i;
    while (j < n && (isAsciiLetter(sql[j]) || sql[j] == u'_' || (j > i && sql[j].isDigit()))) ++j;
    if (j == i || (j < n && !sql[j].isSpace() && sql[j] != u'(' && sql[j] != u';')) return {};
    return sql.mid(i, j - i).toLower();
}

} // namespace

QString firstWord(const QString& sql) {
    if (QString plain = plainFirstWord(sql); !plain.isNull()) return plain;
    // The mask of a beginning is the whole text's mask there, except near its end, where
    // a construct may go on past it: a word ending well before the end is the word, else
    // a longer beginning is masked. A statement is asked its first word several times on
    // its way, and may be tens of thousands of characters long.
    for (qsizetype length = 256;; length *= 4) {
        const bool whole = length >= sql.size();
        const QString part = whole ? sql : sql.left(length);
        const QList<bool> code = codeMask(part);
        const int n = int(part.size());
        int i = 0;
        while (i < n && (!code[i] || part[i].isSpace())) ++i;
        if (i == n) {
            if (whole) return {};
            continue;
        }
        int j = i;
        while (j < n && code[j] && isIdentifierChar(part[j])) ++j;
        if (whole || j < n - 1) return part.mid(i, j - i).toLower();
    }
}

bool containsWord(const QString& sql, const QString& word) {
    bool found = false;
    forEachWord(sql, [&](QStringView w) {
        found = w.compare(word, Qt::CaseInsensitive) == 0;
        return !found;
    });
    return found;
}

} // namespace platform
