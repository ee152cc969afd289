#pragma once
// The small services the dictionary editor and its side windows share: the XSLT
// transformer, the HTTP document cache, the print controller of the HTML views, the console runner, and two
// routines for grids and inline tags. The shared instances live until the package's
// finalization releases them.

#include "viewers/dictionary/ZYLV_LeksBrimlexConsoleRunner.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexPrintController.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QString>

class QWidget;

// Enables or disables a grid and paints its cells accordingly: the application's Base
// colour when enabled, its Window colour when disabled.
void SetGridEnabled(QWidget* grid, bool enabled);

// text with the selection (selStart zero-based, as editors report it) enclosed in
// "<tag>" and "</tag>"; positions outside the text put the tag at its nearest end.
QString WrapInXmlTag(const QString& text, int selStart, int selLength, const QString& tag);

// The print controller every HTML view of the editor prints through, made on first use.
TZylHtmlViewerPrintController& SharedPrintController();

// Frees the shared instances; the package's finalization calls it.
void ReleaseSharedUtilities();
