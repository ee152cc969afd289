#pragma once

#include <QAction>
#include <QString>

// An action's caption, and a hint "short|long": the short part is the tool tip, the long
// part the status bar's text.
inline void ZylLeksBrimlexSetActionTexts(QAction* action, const QString& caption, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setText(caption);
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}
