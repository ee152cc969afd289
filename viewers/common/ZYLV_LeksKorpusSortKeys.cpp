#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"

#include <QStringList>

#include <algorithm>

QString SmartSortKey(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    std::reverse(words.begin(), words.end());
    QString key;
    for (const QString& w : words)
        key += w + QLatin1Char(' ');
    return key;
}

// Norwegian, not the system's locale: every machine sorts alike.
TZylCorpusCollation::TZylCorpusCollation() : collator_(QLocale(QLocale::NorwegianBokmal, QLocale::Norway))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int TZylCorpusCollation::Compare(const QCollatorSortKey& a, const QCollatorSortKey& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
