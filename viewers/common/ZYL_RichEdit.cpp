/*
 * Inserts text through a copy of the control's cursor, which must be set back for the control's
 * own caret to move.
 */
#include "viewers/common/ZYL_RichEdit.h"

#include <QTextCursor>
#include <QTextEdit>

void LoadRichEditText(const QString& text, QTextEdit* control, bool asRichText, bool keepSelection)
{
    if (!control)
        return;
    QTextCursor cursor = control->textCursor();
    if (!keepSelection)
        cursor.movePosition(QTextCursor::End);
    if (asRichText)
        cursor.insertHtml(text);
    else
        cursor.insertText(text);
    control->setTextCursor(cursor);
}
