// Expanding place lists from the editor, on the demo article "blad" (970) whose first text
// holds "Voss" and "Vestlandet" by hand, in the editor's own transaction, rolled back at
// the end.
#include "BrimlexEditorTestSupport.h"

#include "foundation/ZylProperties.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexAutoekpanderHeimfesting.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace brimlextest {
namespace {

class BrimlexHeimfesting : public RollingBackEditorTest {
protected:
    Node senses() { return findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar); }
    Node sense(const QString& id) { return childWithId(senses(), id); }
    // Runs the action; the dialog's recursion box as "ticked/enabled" is kept, then the
    // dialog is answered with the button and the delete box set as given.
    void run(const char* button, bool deleteOld = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionEkspanderHeimfesting->isEnabled(); }); }, testsupport::kPatienceMs));
        testsupport::inNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<TZYLV_BrimlexAutoekspanderHeimfestingar*>(widget);
            ASSERT_TRUE(dialog);
            recursionBox = QStringLiteral("%1/%2")
                               .arg(dialog->CheckBoxRecursiveGeneration->isChecked())
                               .arg(dialog->CheckBoxRecursiveGeneration->isEnabled());
            dialog->CheckBoxdeleteOldAutoekspanded->setChecked(deleteOld);
            (QString::fromUtf8(button) == QStringLiteral("ok") ? dialog->ButtonOK : dialog->ButtonCancel)->click();
        });
        editor->ActionEkspanderHeimfesting->trigger();
    }
    // The text's place nodes as "caption@generated", in tree order.
    static QStringList places(const Node& text) {
        QStringList out;
        text->LoadChildrenIfNeeded();
        for (int i = 0; i < text->GetChildCount(); ++i) {
            const Node child = text->GetChild(i);
            if (isA(child, BrimlexNode::TydingstekstKjeldeHeimfesting))
                out << child->GetCaption().section(u' ', 0, 0) + u'@'
                           + child->GetProperties()->GetValue(QStringLiteral("AUTOGENERERT")).toString();
        }
        return out;
    }

    QString recursionBox;
    testsupport::MessageRecorder boxes;
};

TEST_F(BrimlexHeimfesting, TheRecursionBoxFollowsTheSelectionAndGetsTheUsersTickBack) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    GetAutoekspanderHeimfestingDialog()->SetRecursiveChecked(false);
    struct Case {
        const char* what;
        QList<Node> selection;
        const char* box; // ticked/enabled
    } const cases[] = {
        {"a text", {childWithId(sense(QStringLiteral("9701")), QStringLiteral("9711"))}, "0/0"},
        {"a sense block", {sense(QStringLiteral("9701"))}, "0/1"},
        {"Tydingar", {senses()}, "1/0"},
        {"Tydingar, then a sense block", {senses(), sense(QStringLiteral("9702"))}, "1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selection);
        run("cancel");
        EXPECT_EQ(recursionBox, QString::fromUtf8(c.box));
        EXPECT_FALSE(GetAutoekspanderHeimfestingDialog()->IsRecursiveChecked());
    }
    select({senses()});
    run("ok");
    EXPECT_FALSE(GetAutoekspanderHeimfestingDialog()->IsRecursiveChecked());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_F(BrimlexHeimfesting, ARunAddsTheGeneratedPlacesOnceAndReloadsTheTexts) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    Node text = childWithId(one, QStringLiteral("9711"));
    ASSERT_EQ(places(text), (QStringList{"Voss@0", "Vestlandet@0"}));
    text->SetExpanded(true);
    select({text});
    run("ok");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(childWithId(one, QStringLiteral("9711")), text); // the sense block is not loaded again
    EXPECT_TRUE(text->GetExpanded());
    const QStringList expanded = places(text);
    EXPECT_EQ(expanded.size(), 4);
    EXPECT_TRUE(expanded.contains(QStringLiteral("Hardanger@1")) && expanded.contains(QStringLiteral("Luster@1")))
        << expanded.join(u',').toStdString();

    // Through the sense block, again: the same list.
    select({one});
    run("ok");
    EXPECT_EQ(places(text), expanded);
}

TEST_F(BrimlexHeimfesting, AServerErrorShowsAfterTheTextsDoneBeforeItAreReloaded) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    const Node text = childWithId(one, QStringLiteral("9711"));
    const Node gone = childWithId(sense(QStringLiteral("9702")), QStringLiteral("9721"));
    ASSERT_TRUE(text && gone);
    places(text);
    GetAutoekspanderHeimfestingDialog()->SetRecursiveChecked(false);
    select({text, gone});
    // The second text's row goes behind the tree's back (after the selection, which binds
    // the sub-editor to it while it still exists).
    editorSession()->execute(QStringLiteral("delete from zyl_leks_brimlex.v_def_tyding where tyding_id = 9721"));
    run("ok");
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first().indexOf(QStringLiteral("Finn ingen tyding med id 9721")), -1);
    EXPECT_EQ(places(text).size(), 4);
    EXPECT_FALSE(GetAutoekspanderHeimfestingDialog()->IsRecursiveChecked());

    // An id that is no whole number never reaches the database.
    bool raised = false;
    try {
        editor->ExpandHeimfestingForTyding(QStringLiteral("9711); drop table x; --"), true);
    } catch (const std::exception&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

} // namespace
} // namespace brimlextest
