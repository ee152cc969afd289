#pragma once
// The homograph numbers of one row of the bulk creation: blanks and commas separate
// them, empty pieces are skipped.

#include <QList>
#include <QString>
#include <QStringList>

// The trimmed pieces in order, empty ones left out.
QStringList SplitHomografnummer(const QString& text);
// A piece as a homograph number; EConvertError naming it when it is no integer.
int HomografnummerOf(const QString& piece);
