#pragma once
// How the corpus window orders its lines: texts compared in Norwegian order without
// regard to case through collation keys made once per value, and the smart key of a
// left context (its words from the hit outwards) so lines sort by the word nearest the hit.

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <vector>

// The words of text (split at every single blank, empty pieces kept) in reverse order,
// each followed by one blank: «a b c» gives «c b a ».
QString SmartSortKey(const QString& text);

class TZylCorpusCollation {
public:
    TZylCorpusCollation();
    QCollatorSortKey Key(const QString& text) const { return collator_.sortKey(text); }
    // -1, 0 or 1.
    static int Compare(const QCollatorSortKey& a, const QCollatorSortKey& b);
    int Compare(const QString& a, const QString& b) const { return Compare(Key(a), Key(b)); }

private:
    QCollator collator_;
};
