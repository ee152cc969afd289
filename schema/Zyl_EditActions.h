#pragma once
// The inner edit commands of the shared actions: they act on the text editors of the
// program (line edits, text edits and plain-text edits, also those that item views
// open inside their cells).

#include "platform/TargetAction.h"

enum class TZylEditCommand { Copy, Cut, Paste, SelectAll, Undo, Redo, Clear };

class TZylEditAction : public platform::TargetAction {
    Q_OBJECT
public:
    TZylEditAction(TZylEditCommand command, QObject* parent);

    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

private:
    TZylEditCommand command_;
};

// Clear that works like the Delete key: it deletes the selection, or the character
// after the cursor when nothing is selected, in any text editor. It is enabled when
// there is something to delete and the editor may be changed; a selection reaching
// the end of the text counts, and a read-only editor is never changed. The dataset of
// an editor bound to a field goes into edit state first, so the emptied value is
// written when the dataset posts.
class TZylDxEditClearFix final : public TZylEditAction {
    Q_OBJECT
public:
    explicit TZylDxEditClearFix(QObject* parent);

    void ExecuteTarget(QObject* target) override;
};
