/*
 * Applies regular expressions to headword and grammar texts and turns a replaced headword into
 * elements with grammar. A caller's pattern goes through Compile, which takes it from a small
 * cache per thread, and a bad pattern is reported in the error string, not by an exception. The
 * functions fit together as steps: ReplaceMatches tests an article, RegexReplaceAll rewrites its
 * text, CleanSplitCharacters tidies the stars and ReplaceElements divides the result.
 */
#include "viewers/metadictionary/NormaliserReplaceRules.h"

#include "foundation/ZYL_Errors.h"
#include "viewers/metadictionary/NormaliserRules.h"

#include <QHash>
#include <QRegularExpression>

namespace zylleksmetaordbok {

namespace {

// A replace run matches the same few expressions against every article, and compiling
// one costs more than the match: the ones compiled last are kept (a copy shares the
// compiled form).
QRegularExpression Compiled(const QString& pattern)
{
    thread_local QHash<QString, QRegularExpression> recent;
    auto it = recent.constFind(pattern);
    if (it != recent.constEnd())
        return *it;
    // A ninth different pattern empties the whole cache, which keeps it at eight entries or fewer.
    // Invalid patterns are stored too, so Compile tests validity after every lookup.
    if (recent.size() >= 8)
        recent.clear();
    QRegularExpression re(pattern);
    re.optimize();
    recent.insert(pattern, re);
    return re;
}

bool Compile(const QString& pattern, QRegularExpression& re, QString& error)
{
    re = Compiled(pattern);
    if (re.isValid()) {
        error.clear();
        return true;
    }
    error = QStringLiteral("%1 (posisjon %2)").arg(re.errorString()).arg(re.patternErrorOffset());
    return false;
}

// The replacement with its "$n" taken from the match.
QString Expand(const QString& replacement, const QRegularExpressionMatch& match)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // A "$" that ends the replacement has nothing to refer to and is copied as it is.
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        if (replacement.at(i + 1) == u'$') {
            out += u'$';
            ++i;
            continue;
        }
        // The digits are read as far as they go: "$12" is group 12, not group 1 and a "2". With
        // the groups "a" and "b", "$2-$1$$" gives "b-a$".
        qsizetype end = i + 1;
        while (end < replacement.size() && replacement.at(end).isDigit())
            ++end;
        if (end == i + 1) {
            out += c;
            continue;
        }
        const int group = replacement.mid(i + 1, end - i - 1).toInt();
        if (group <= match.lastCapturedIndex())
            out += match.captured(group);
        // One step back, because the loop's own ++i then lands on the first character after the
        // digits.
        i = end - 1;
    }
    return out;
}

} // namespace

bool RegexMatches(const QString& pattern, const QString& text, QString& error)
{
    QRegularExpression re;
    return Compile(pattern, re, error) && re.match(text).hasMatch();
}

QString RegexReplaceAll(const QString& pattern, const QString& text, const QString& replacement, QString& error)
{
    QRegularExpression re;
    if (!Compile(pattern, re, error))
        return text;
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one. Pattern "a(b)" with replacement
        // "$1" turns "xabyab" into "xbyb"; inserted text is not searched again.
        out += text.mid(done, match.capturedStart() - done);
        out += Expand(replacement, match);
        done = match.capturedEnd();
    }
    return out + text.mid(done);
}

QString CleanSplitCharacters(const QString& text)
{
    QString clean = text;
    static const QRegularExpression runs(QStringLiteral("\\*+"));
    static const QRegularExpression leading(QStringLiteral("^\\*"));
    static const QRegularExpression trailing(QStringLiteral("\\*([^\\*]?)$"));
    // Runs must shrink first, as the next two patterns take away a single star each: "**hus**e*s"
    // becomes "*hus*e*s", then "hus*e*s", then "hus*es".
    clean.replace(runs, QStringLiteral("*"));
    clean.replace(leading, QString());
    clean.replace(trailing, QStringLiteral("\\1"));
    return clean;
}

bool ReplaceMatches(const ReplaceSearch& search, const QString& headwordText, const QString& grammarText,
                    QString& error)
{
    error.clear();
    if (search.text.isEmpty() && search.grammar.isEmpty())
        return false;
    // A non-empty error tells a bad expression from a plain mismatch. Once the text has failed,
    // the grammar expression is not tried, so a mistake in it goes unreported then.
    if (!search.text.isEmpty() && !RegexMatches(search.text, headwordText, error))
        return false;
    if (!search.grammar.isEmpty() && !RegexMatches(search.grammar, grammarText, error))
        return false;
    // An empty split character is in no text.
    return !(search.ignoreAnalysed && !search.splitChar.isEmpty() && headwordText.contains(search.splitChar));
}

QList<ReplaceElement> ReplaceElements(const QString& newText, const QString& splitChar, const QList<GrammarRow>& rows,
                                      int sync)
{
    QList<ReplaceElement> elements;
    // An undivided text becomes one element, and an empty text none.
    if (splitChar.isEmpty() || !newText.contains(splitChar)) {
        if (!newText.isEmpty())
            elements.append({newText, {}, {}, {}});
    } else {
        for (const TypedElement& e : SplitTypedHeadword(newText, splitChar))
            elements.append({e.form, {}, e.joint, {}});
    }
    // With the elements arbeid and liv and a single row, First gives the row's grammar to arbeid
    // and Last gives it to liv. Elements without a row keep an empty grammar.
    switch (static_cast<GrammarSync>(sync)) {
    case GrammarSync::First:
        for (qsizetype i = 0; i < elements.size() && i < rows.size(); ++i)
            elements[i].grammar = rows.at(i).grammar;
        break;
    case GrammarSync::Last:
        for (qsizetype i = 1; i <= elements.size() && i <= rows.size(); ++i)
            elements[elements.size() - i].grammar = rows.at(rows.size() - i).grammar;
        break;
    case GrammarSync::Grid:
        for (ReplaceElement& e : elements) {
            // Split characters side by side yield an element with an empty form; skipping it keeps
            // a row without a word from matching.
            if (e.form.isEmpty())
                continue;
            for (const GrammarRow& row : rows)
                if (row.word.toUpper() == e.form.toUpper()) {
                    // The first row with the word wins, letter case aside.
                    e.grammar = row.grammar;
                    break;
                }
        }
        break;
    default:
        throw platform::Exception(QStringLiteral("Ukjent synkronisering"));
    }
    return elements;
}

} // namespace zylleksmetaordbok
