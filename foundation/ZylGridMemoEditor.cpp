/*
 * Makes a text box fit for a grid cell: Tab leaves it instead of typing a tab, and both Enter keys
 * just raise editFinished.
 */
#include "foundation/ZylGridMemoEditor.h"

#include <QKeyEvent>

TZylGridMemoEditor::TZylGridMemoEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
}

void TZylGridMemoEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit editFinished();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
