#pragma once
// The normaliser's rules that need no window or session: the search statement built from
// the search values, the count statement and its text, the sort key and comparison of the
// list's texts, and a headword form's divided text from its word elements.

#include <QList>
#include <QString>
#include <QStringList>

class QCollator;

namespace zylleksmetaordbok {

// How the connection rows of an article are compared with the searched status.
enum class StatusComparison { None = 0, AllEqual = 1, SomeEqual = 2, SomeDifferent = 3 };

struct NormaliserSearch {
    QString headword;   // "Oppslag (%)": like, or the normalised comparison in brackets
    QString grammar;    // "Grammatikk (%)": like, or "NULL" for forms without grammar
    QString level;
    StatusComparison comparison = StatusComparison::None;
    QString status;
};

// The text as a string literal, its quotes doubled.
QString SqlLiteral(const QString& text);

// The ids of the articles the values find; every text enters as a literal. A comparison
// without a status counts as none; without connection tables "alle lik" finds every
// article and the other two none.
QString BuildSearchSQL(const NormaliserSearch& search, const QStringList& connectionTables);
// The same search counting its articles.
QString CountSQL(const QString& searchSql);
QString CountText(long long count);

struct SortOptions {
    bool ignoreSpecialChars = true;
    bool ignoreDoubleLetters = true;
    QString splitChar = QStringLiteral("*");
};

// The text without the characters the options leave out: blanks, quotes, brackets,
// hyphens, question marks and the split character, and a letter equal to the one before.
QString SortKey(const QString& text, const SortOptions& options);
// Negative, 0 or positive. Numbers compare as numbers (a text that is none makes the two
// equal); other texts by their sort keys, without regard to case.
int CompareTexts(const QString& a, const QString& b, bool numeric, const SortOptions& options,
                 const QCollator& collator);

struct WordElement {
    QString form;
    QString joint;
    QString dropped;
};

// The form divided at its elements with the split character, the joint after its element
// and the dropped letters cut off; an element with dropped letters makes the article
// complex, and so does an analysis that spells another word ("*" and the form shown then).
QString DividedHeadword(const QString& form, const QList<WordElement>& elements, const QString& splitChar,
                        bool& complex);

} // namespace zylleksmetaordbok

namespace zylleksmetaordbok {

// One element of a typed divided headword: its text, its place among the parts, and the
// one-letter part after it as its joint.
struct TypedElement {
    QString form;
    int order = 0;
    QString joint;
};

// The elements of a headword typed with split characters: "arbeid*s*liv" gives arbeid (0,
// joint "s") and liv (2). Fewer than two parts, or no split character, give none.
QList<TypedElement> SplitTypedHeadword(const QString& text, const QString& splitChar);

} // namespace zylleksmetaordbok
