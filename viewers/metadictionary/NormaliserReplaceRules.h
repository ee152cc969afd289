#pragma once
// The search-and-replace rules of the normaliser without window or session: whether an
// article's texts match the search expressions, every match replaced with "$n" groups,
// the clean-up of split characters, and the grammar each new word element gets.

#include <QList>
#include <QString>

namespace zylleksmetaordbok {

// Whether the expression matches anywhere in the text. An invalid expression matches
// nothing and leaves its message, with the offset, in error (cleared otherwise).
bool RegexMatches(const QString& pattern, const QString& text, QString& error);

// Every match replaced by the replacement, in which "$" and digits is that group (empty
// when it took no part or does not exist), "$$" a dollar and any other "$" itself; an
// empty match is replaced once. An invalid expression leaves the text and tells why.
QString RegexReplaceAll(const QString& pattern, const QString& text, const QString& replacement, QString& error);

// Runs of "*" made one, a leading "*" removed, and a "*" before at most one last
// character removed: "hus*" is "hus", "arbeid*s" is "arbeids".
QString CleanSplitCharacters(const QString& text);

struct ReplaceSearch {
    QString text;     // expression over the headword text, or empty
    QString grammar;  // expression over the grammar text, or empty
    bool ignoreAnalysed = false;
    QString splitChar;
};

// Whether the article's headword text and grammar text match every expression given;
// none given matches nothing, nor (when asked) a headword showing a division.
bool ReplaceMatches(const ReplaceSearch& search, const QString& headwordText, const QString& grammarText,
                    QString& error);

struct ReplaceElement {
    QString form;
    QString dropped;
    QString joint;
    QString grammar;
};

struct GrammarRow {
    QString word;     // "Ord": the element it belongs to, for the grid synchronisation
    QString grammar;
};

enum class GrammarSync { First = 0, Last = 1, Grid = 2 };

// The elements of the new text, each with the grammar the rows give it by the chosen
// synchronisation; any other value raises "Ukjent synkronisering".
QList<ReplaceElement> ReplaceElements(const QString& newText, const QString& splitChar, const QList<GrammarRow>& rows,
                                      int sync);

} // namespace zylleksmetaordbok
