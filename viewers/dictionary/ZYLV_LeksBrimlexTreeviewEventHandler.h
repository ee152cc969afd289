#pragma once
// The article tree's listener: routes every newly focused node to the sub-editor that
// edits it, and gives reference nodes their table's symbol and generated place
// attestations theirs. It holds its editor plainly; the editor lets go of it when it goes.

#include "schema/ZYL_TreeviewEventSystem.h"

#include <QString>

class TZYLLeksBrimlexViewer;

class TLeksBrimlexTreeviewEventHandler : public TZylTreeviewEventHandlerBase {
public:
    explicit TLeksBrimlexTreeviewEventHandler(TZYLLeksBrimlexViewer* editor) : editor_(editor) {}

    void OnChangeNode(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                      const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>& args) override;
    void OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override;

    // Gives a node its referenced table's symbol (REF_TABELL_ID), whatever its type;
    // a node without a known table keeps its own.
    void ApplyTableSymbol(const zyl::Ref<IZylTreeNode>& node);
    // The editor is going: later events reach nothing.
    void ForgetEditor() { editor_ = nullptr; }
    TZYLLeksBrimlexViewer* Editor() const { return editor_; }

private:
    void applySymbol(const zyl::Ref<IZylTreeNode>& node, const QString& symbolName);

    TZYLLeksBrimlexViewer* editor_;
};
