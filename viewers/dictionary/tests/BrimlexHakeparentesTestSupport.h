#pragma once
// The bracket-part sub-editor of the article editor on "bok" (article 1): reaching it
// through the tree, reading its lists, and watching the editor's connection for
// statements it sends.

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "platform/Exception.h"
#include "tests/support/Patience.h"

namespace brimlextest {

class HakeparentesTest : public EditorTest {
protected:
    TZylLeksBrimlexHakeparentesViewer* hp() { return editor->SubHakeparentes(); }
    // Opens "bok" and routes its bracket-part node from another sub-editor, as a click would.
    Node openBok() {
        if (!open())
            return {};
        editor->ShowObject(QStringLiteral("1"), {});
        const Node bracket = findBelow(editor->ArticleNode(), BrimlexNode::Hakeparentes);
        routed(bracket);
        return bracket;
    }
    QString routed(const Node& node) {
        editor->SubSorterar()->SetFocus();
        editor->GetTreeview()->SetFocusedNode(node);
        return frontTab();
    }
    // The section root of that type below the bracket-part node.
    Node root(const Node& bracket, BrimlexNode type) { return findBelow(bracket, type); }
    static QStringList captions(const Node& node) {
        QStringList out;
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i)
            out << node->GetChild(i)->GetCaption();
        return out;
    }
    // When the editor's connection last began a statement, as the server shows it to
    // another session of the same user.
    QString lastStatementStart() {
        if (!watcher_)
            watcher_ = testsupport::connectedSession(QStringLiteral("demo"));
        const QString text = watcher_
                                 ->execute(QStringLiteral("select query_start::text || query from pg_stat_activity "
                                                          "where pid = %1")
                                               .arg(editorSession()->backendPid()))
                                 .text(0, 0);
        watcher_->rollback();
        return text;
    }
    // Shows the editor's window and puts the focus into the grid.
    void focusGrid(TZylGrid* grid) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatienceMs));
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, testsupport::kPatienceMs));
    }

private:
    std::unique_ptr<platform::Session> watcher_;
};

} // namespace brimlextest
