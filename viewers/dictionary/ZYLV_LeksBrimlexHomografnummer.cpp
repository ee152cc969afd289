/*
 * Cuts "1, 2 3" into "1", "2" and "3" by turning blanks into commas, splitting there and dropping
 * empty pieces; a piece is converted separately.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexHomografnummer.h"

#include "foundation/ZylIntegerConversion.h"

QStringList SplitHomografnummer(const QString& text)
{
    QString commas = text;
    commas.replace(QLatin1Char(' '), QLatin1Char(','));
    QStringList pieces;
    for (const QString& piece : commas.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            pieces.append(piece.trimmed());
    return pieces;
}

int HomografnummerOf(const QString& piece)
{
    return ZylStrToInt(piece);
}
