#include "viewers/common/ZYLV_LeksKorpusSortKeys.h"

QString SmartSortKey(const QString& text)
{
    // Made once per line of a reply: the pieces are copied from the end, without a list.
    QString key;
    key.reserve(text.size() + 1);
    for (qsizetype end = text.size();;) {
        const qsizetype blank = end > 0 ? text.lastIndexOf(QLatin1Char(' '), end - 1) : -1;
        key += QStringView(text).sliced(blank + 1, end - blank - 1);
        key += QLatin1Char(' ');
        if (blank < 0)
            return key;
        end = blank;
    }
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
