#pragma once
// The article tree's listener: routes every newly focused node to the sub-editor that
// edits it, and gives reference nodes their table's symbol and generated place
// attestations theirs. It holds its editor plainly; the editor lets go of it when it goes.

#include "schema/ZYL_TreeviewEventSystem.h"

class TZYLLeksBrimlexViewer;

class TLeksBrimlexTreeviewEventHandler : public TZylTreeviewEventHandlerBase {
public:
    explicit TLeksBrimlexTreeviewEventHandler(TZYLLeksBrimlexViewer* editor) : editor_(editor) {}

    void OnChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                      const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override;
    void OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override;

    // The editor is going: later events reach nothing.
    void ForgetEditor() { editor_ = nullptr; }
    TZYLLeksBrimlexViewer* Editor() const { return editor_; }

private:
    TZYLLeksBrimlexViewer* editor_;
};
