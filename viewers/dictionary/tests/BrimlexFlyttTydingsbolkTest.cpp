// Moving selected parts under another sense block from the editor: the dialog's field
// rules, and moves on the demo article "blad" (970) in the editor's own transaction,
// rolled back at the end.
#include "BrimlexEditorTestSupport.h"

#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogFlyttTilTydingsbolk.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace brimlextest {
namespace {

// Each of the first three cases leaves one field empty and expects the focus there and OK
// disabled. A field with just a space counts as empty, while the homograph number "0" counts as
// filled in. With all fields filled, the focus goes to the sense-block field.
TEST(BrimlexFlyttTydingsbolkDialog, FocusOkAndClosingFollowTheEmptyFields) {
    struct Case {
        const char* homografnr;
        const char* oppslag;
        const char* tydingsbolk;
        const char* focus;
        bool ok;
    } const cases[] = {
        {"0", "blad", "", "EditTydingsbolk", false},
        {"", "blad", "2", "EditHomografnr", false},
        {"1", " ", "2", "EditOppslag", false},
        {"1", "blad", "2", "EditTydingsbolk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // A new dialog for each case, filled in before it is shown, since the focus is checked as
        // it stands right after showing.
        TDialogFlyttTilTydingsbolk dialog;
        dialog.EditHomografnr->setText(QString::fromUtf8(c.homografnr));
        dialog.SetOppslag(QString::fromUtf8(c.oppslag));
        dialog.EditTydingsbolk->setText(QString::fromUtf8(c.tydingsbolk));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, testsupport::kPatienceMs));
        EXPECT_EQ(dialog.size(), QSize(274, 146));
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QString::fromUtf8(c.focus));
        EXPECT_EQ(dialog.ButtonOK->isEnabled(), c.ok);
        // accept() is called directly, past the disabled button, so this checks that the dialog
        // itself refuses to close while a field is empty.
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !c.ok);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.ok);
    }
    TDialogFlyttTilTydingsbolk dialog;
    // Text that is not a number reads as 0, the same value as a typed "0".
    dialog.EditHomografnr->setText(QStringLiteral("x"));
    EXPECT_EQ(dialog.GetHomografnr(), 0);
    dialog.SetHomografnr(12);
    EXPECT_EQ(dialog.GetHomografnr(), 12);
}

// The message recorder is a member, so it collects throughout a test: its counts include the
// messages of earlier moves in the same test.
class BrimlexFlyttTydingsbolk : public RollingBackEditorTest {
protected:
    Node sense(const QString& id) {
        const Node senses = findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar);
        return senses ? childWithId(senses, id) : Node();
    }
    static QStringList childIds(const Node& node) {
        QStringList ids;
        for (int i = 0; i < node->GetChildCount(); ++i)
            ids << node->GetChild(i)->GetID();
        return ids;
    }
    // Runs the action and answers its dialog with the fields given (null: left as shown).
    void moveTo(const char* homografnr, const char* oppslag, const char* tydingsbolk, bool ok = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionFlyttTilTydingsbolk->isEnabled(); }); }, testsupport::kPatienceMs));
        // The answer is set up before the action is triggered, because the modal dialog holds the
        // trigger until it is closed.
        testsupport::inNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<TDialogFlyttTilTydingsbolk*>(widget);
            ASSERT_TRUE(dialog);
            // The focus goes to the dialog once the window system has activated it, which
            // a loaded machine may do only after the dialog shows.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, testsupport::kPatienceMs));
            // The fields are noted before they are changed, as homograph number, headword, focused
            // field and OK state. For "blad" with no sense block typed yet this gives
            // "0|blad|EditTydingsbolk|0".
            shownDefaults = dialog->EditHomografnr->text() + u'|' + dialog->EditOppslag->text() + u'|'
                            + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()) + u'|'
                            + (dialog->ButtonOK->isEnabled() ? u'1' : u'0');
            if (homografnr)
                dialog->EditHomografnr->setText(QString::fromUtf8(homografnr));
            if (oppslag)
                dialog->EditOppslag->setText(QString::fromUtf8(oppslag));
            dialog->EditTydingsbolk->setText(QString::fromUtf8(tydingsbolk));
            // A click on a disabled button does nothing, so the fields must be filled in by now
            // for OK to work.
            if (ok)
                dialog->ButtonOK->click();
            else
                dialog->reject();
        });
        editor->ActionFlyttTilTydingsbolk->trigger();
    }
    // Gives one "text>sense block" pair for each id, sorted by text id, such as "9712>9701". The
    // ids go into the query as they are, so a comma-separated list works too.
    QString where(const char* tydingIds) {
        return editorSession()
            ->execute(QStringLiteral("select string_agg(tyding_id || '>' || definisjon_id, ',' order by tyding_id)"
                                     " from zyl_leks_brimlex.tyding where tyding_id in (%1)")
                          .arg(QString::fromLatin1(tydingIds)))
            .text(0, 0);
    }

    QString shownDefaults;
    testsupport::MessageRecorder boxes;
};

TEST_F(BrimlexFlyttTydingsbolk, TwoExamplesMoveLastUnderTheNamedSenseWhichIsFocused) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    // The examples are selected in the opposite of their tree order. The expected end of sense 2,
    // 9714 and then 9713, shows that they are added in the order of the selection.
    select({childWithId(one, QStringLiteral("9714")), childWithId(one, QStringLiteral("9713"))});
    // Both nulls keep the article the dialog suggests, so "2" means sense 2 of "blad", block 9702.
    moveTo(nullptr, nullptr, "2");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(shownDefaults, QStringLiteral("0|blad|EditTydingsbolk|0"));
    EXPECT_EQ(childIds(one), (QStringList{"9711", "9712"}));
    const Node two = focused();
    ASSERT_TRUE(isA(two, BrimlexNode::Definisjon));
    EXPECT_EQ(two->GetID(), QStringLiteral("9702"));
    EXPECT_TRUE(two->GetExpanded());
    EXPECT_TRUE(two->GetSelected());
    EXPECT_EQ(childIds(two).mid(0, 4), (QStringList{"9721", "9722", "9714", "9713"}));
}

TEST_F(BrimlexFlyttTydingsbolk, ATextMovedToAnotherArticleLeavesTheTreeAndCancelMovesNothing) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    editor->GetTreeview()->SetFocusedNode(childWithId(one, QStringLiteral("9712")));
    // With the selection cleared, the focused text is what the action has to work on.
    editor->GetTreeview()->ClearSelection();
    moveTo("0", "bokhandel", "1", false);
    EXPECT_EQ(where("9712"), QStringLiteral("9712>9701"));

    // Focus and selection are set again so that the real move starts from the same state as the
    // cancelled one.
    editor->GetTreeview()->SetFocusedNode(childWithId(one, QStringLiteral("9712")));
    editor->GetTreeview()->ClearSelection();
    moveTo("0", "bokhandel", "1");
    EXPECT_EQ(where("9712"), QStringLiteral("9712>201"));
    EXPECT_FALSE(childIds(one).contains(QStringLiteral("9712")));
    // Block 201 lies in another article and so not in this tree. Type and id are checked together,
    // since another kind of part could have the same id.
    EXPECT_FALSE(isA(focused(), BrimlexNode::Definisjon) && focused()->GetID() == QStringLiteral("201"));
}

TEST_F(BrimlexFlyttTydingsbolk, AServerRefusalIsShownAndTheTreeShowsWhatMovedBeforeIt) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    // An unknown label moves nothing.
    select({childWithId(one, QStringLiteral("9713"))});
    moveTo(nullptr, nullptr, "9");
    // A fatal check, because last() below must not be called on an empty list. The message is
    // searched for a part of its text, so what surrounds it may vary.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().last().indexOf(QStringLiteral("Fann ingen tydingsbolk \"9\"")), -1);
    EXPECT_EQ(where("9713"), QStringLiteral("9713>9701"));

    // An example moves, then sense 2 into itself is refused: the example stays moved and
    // sense 1 no longer shows it.
    select({childWithId(one, QStringLiteral("9713")), sense(QStringLiteral("9702"))});
    moveTo(nullptr, nullptr, "2");
    // The count is 2 because the message about the unknown label is still in the recorder; the
    // failed move adds one.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_NE(boxes.texts().last().indexOf(QStringLiteral("inn i seg sjølv")), -1);
    EXPECT_EQ(where("9713"), QStringLiteral("9713>9702"));
    EXPECT_FALSE(childIds(one).contains(QStringLiteral("9713")));
}

TEST_F(BrimlexFlyttTydingsbolk, ASenseBlockMovedWithOneOfItsOwnExamplesLeavesAWholeTree) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node one = sense(QStringLiteral("9701"));
    ASSERT_TRUE(one);
    // The block goes first and its own example after it, so the example is taken out of a block
    // that has itself just moved.
    select({one, childWithId(one, QStringLiteral("9714"))});
    moveTo(nullptr, nullptr, "2");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(where("9714"), QStringLiteral("9714>9702"));
    const Node two = focused();
    ASSERT_TRUE(isA(two, BrimlexNode::Definisjon));
    EXPECT_EQ(two->GetID(), QStringLiteral("9702"));
    // Both are direct children of sense 2: the example lands beside its old block and not inside
    // it.
    EXPECT_TRUE(childIds(two).contains(QStringLiteral("9701")));
    EXPECT_TRUE(childIds(two).contains(QStringLiteral("9714")));
}

} // namespace
} // namespace brimlextest
