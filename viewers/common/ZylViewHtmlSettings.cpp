/*
 * Gives an HTML object view its starting look and its source-viewing options, taking colours from
 * the application's palette for that widget.
 */
#include "viewers/common/ZylViewHtmlSettings.h"

#include "schema/ZYL_ObjectViewHTML.h"

#include <QApplication>
#include <QPalette>
#include <QTextDocument>

void ZylApplyViewHtmlSettings(TZylObjectViewHTML* view)
{
    const QPalette standard = QApplication::palette(view);
    // The mask drops the alpha byte: opaque white, 0xFFFFFFFF, becomes 0xFFFFFF.
    view->SetDefBackground(int(standard.color(QPalette::Window).rgb() & 0xFFFFFF));

    // The defaults first: the user's saved choice, read after them, wins.
    view->browser()->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QPalette colours = view->browser()->palette();
    colours.setColor(QPalette::Text, standard.color(QPalette::ButtonText));
    colours.setColor(QPalette::Link, Qt::blue);
    view->browser()->setPalette(colours);
    view->LoadFontSettings();

    // Qt applies a default style sheet only to HTML set afterwards, so it must be in place before
    // a page is loaded.
    view->browser()->document()->setDefaultStyleSheet(
        QStringLiteral("pre { font-family: 'Courier New'; } a { color: blue; }"));
    view->SetViewSource(false);
    view->SetViewPopupMenu(true);
    view->SetViewSourceOnPopup(true);
}
