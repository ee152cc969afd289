#pragma once
// Loads text into a rich-text control: Qt's HTML subset as rich text, or plain text.

#include <QString>

class QTextEdit;

// Nothing without a control. Without keepSelection the text goes at the end, after the
// caret is put there with an empty selection; with it, the text replaces the selection.
void LoadRichEditText(const QString& text, QTextEdit* control, bool asRichText, bool keepSelection);
