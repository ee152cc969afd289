/*
 * Carries out the edit commands on Qt's three text editors. textEditorOf sorts the target into a
 * variant, and TZylEditAction visits it with EnabledFor to set the enabled state or with Execute
 * to act. A target that is none of the three becomes monostate, which disables the action and
 * makes execution do nothing. TZylDxEditClearFix adds a step before clearing, for editors bound to
 * a dataset.
 */
#include "schema/Zyl_EditActions.h"

#include "foundation/ZylFieldBinding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <optional>
#include <variant>

namespace {

// The editors the commands know; text and plain-text edits share their operations.
using TextEditor = std::variant<std::monostate, QLineEdit*, QTextEdit*, QPlainTextEdit*>;

// None of the three classes derives from another, so the order of the casts does not matter. A
// null target gives monostate.
TextEditor textEditorOf(QObject* target) {
    if (auto* edit = qobject_cast<QLineEdit*>(target)) return edit;
    if (auto* edit = qobject_cast<QTextEdit*>(target)) return edit;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) return edit;
    return std::monostate{};
}

// Asked on every idle pass: on X11 each question is a round trip to the clipboard's
// owner, so the answer is kept until the clipboard says it changed.
bool clipboardHasText() {
    // An empty optional means not asked since the last change. The signal only resets it, so
    // several changes in a row cost one read, at the next question.
    static std::optional<bool> known;
    static bool watching = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!watching) {
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { known.reset(); });
        watching = true;
    }
    if (!known) {
        const QMimeData* data = clipboard->mimeData();
        known = data && data->hasText();
    }
    return *known;
}

// QLineEdit has an overload of its own; the template takes QTextEdit and QPlainTextEdit, which
// offer the same cursor and document calls. A new command needs a case in both switches here and
// in both of Execute.
struct EnabledFor {
    TZylEditCommand command;

    bool operator()(std::monostate) const { return false; }

    bool operator()(QLineEdit* edit) const {
        switch (command) {
        // Text hidden by a password echo mode must not reach the clipboard, so copy and cut need
        // normal echo.
        case TZylEditCommand::Copy: return edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
        case TZylEditCommand::Cut:
            return edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly();
        case TZylEditCommand::Paste: return !edit->isReadOnly() && clipboardHasText();
        case TZylEditCommand::SelectAll: return !edit->text().isEmpty();
        case TZylEditCommand::Undo: return edit->isUndoAvailable();
        case TZylEditCommand::Redo: return edit->isRedoAvailable();
        case TZylEditCommand::Clear:
            // Without a selection, clear removes the character after the cursor, so there must be
            // one: in "abc" it is enabled at position 2 and disabled at position 3.
            return !edit->isReadOnly() && (edit->hasSelectedText() || edit->cursorPosition() < edit->text().size());
        }
        return false;
    }

    template <class Edit>
    bool operator()(Edit* edit) const {
        const QTextCursor cursor = edit->textCursor();
        switch (command) {
        case TZylEditCommand::Copy: return cursor.hasSelection();
        case TZylEditCommand::Cut: return cursor.hasSelection() && !edit->isReadOnly();
        case TZylEditCommand::Paste: return !edit->isReadOnly() && clipboardHasText();
        case TZylEditCommand::SelectAll: return !edit->document()->isEmpty();
        case TZylEditCommand::Undo: return edit->document()->isUndoAvailable();
        case TZylEditCommand::Redo: return edit->document()->isRedoAvailable();
        case TZylEditCommand::Clear: return !edit->isReadOnly() && (cursor.hasSelection() || !cursor.atEnd());
        }
        return false;
    }
};

// Trusts the caller to have checked EnabledFor for most commands. Only clear tests read-only
// itself, because it changes the text through calls that do not heed that flag.
struct Execute {
    TZylEditCommand command;

    void operator()(std::monostate) const {}

    void operator()(QLineEdit* edit) const {
        switch (command) {
        case TZylEditCommand::Copy: edit->copy(); break;
        case TZylEditCommand::Cut: edit->cut(); break;
        case TZylEditCommand::Paste: edit->paste(); break;
        case TZylEditCommand::SelectAll: edit->selectAll(); break;
        case TZylEditCommand::Undo: edit->undo(); break;
        case TZylEditCommand::Redo: edit->redo(); break;
        case TZylEditCommand::Clear:
            if (edit->isReadOnly()) break;
            // With the cursor at position 1 in "abc" this selects "b", which del then removes.
            if (!edit->hasSelectedText()) edit->setSelection(edit->cursorPosition(), 1);
            edit->del();
            break;
        }
    }

    template <class Edit>
    void operator()(Edit* edit) const {
        switch (command) {
        case TZylEditCommand::Copy: edit->copy(); break;
        case TZylEditCommand::Cut: edit->cut(); break;
        case TZylEditCommand::Paste: edit->paste(); break;
        case TZylEditCommand::SelectAll: edit->selectAll(); break;
        case TZylEditCommand::Undo: edit->undo(); break;
        case TZylEditCommand::Redo: edit->redo(); break;
        case TZylEditCommand::Clear: {
            if (edit->isReadOnly()) break;
            // textCursor returns a copy: the removal changes the document, but the widget's own
            // cursor follows only through setTextCursor. At the end of the text the move selects
            // nothing and nothing is removed. At the end of a paragraph it takes the break and
            // joins the next paragraph on.
            QTextCursor cursor = edit->textCursor();
            if (!cursor.hasSelection()) cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            edit->setTextCursor(cursor);
            break;
        }
        }
    }
};

} // namespace

TZylEditAction::TZylEditAction(TZylEditCommand command, QObject* parent)
    : platform::TargetAction(parent), command_(command) {}

bool TZylEditAction::HandlesTarget(QObject* target) {
    return !std::holds_alternative<std::monostate>(textEditorOf(target));
}

void TZylEditAction::UpdateTarget(QObject* target) {
    setEnabled(std::visit(EnabledFor{command_}, textEditorOf(target)));
}

void TZylEditAction::ExecuteTarget(QObject* target) {
    std::visit(Execute{command_}, textEditorOf(target));
}

TZylDxEditClearFix::TZylDxEditClearFix(QObject* parent)
    : TZylEditAction(TZylEditCommand::Clear, parent) {}

void TZylDxEditClearFix::ExecuteTarget(QObject* target) {
    // Relies on UpdateTarget having run for this same target; InnerExecute sees to that through
    // readyFor.
    if (!isEnabled()) return;
    // Only a binding that is a direct child of the editor counts; an editor without one is cleared
    // like any other.
    const auto* binding = target ? target->findChild<TZylFieldBinding*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    platform::DataSet* dataSet = binding ? binding->DataSet() : nullptr;
    // The dataset enters edit state before the text changes, so if edit throws, the text is still
    // untouched. A dataset already editing or inserting is not in dsBrowse and is left as it is.
    if (dataSet && dataSet->isActive() && dataSet->state() == platform::dsBrowse)
        dataSet->edit();
    TZylEditAction::ExecuteTarget(target);
}
