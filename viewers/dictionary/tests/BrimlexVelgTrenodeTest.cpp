// "Velg node" filled with nodes and node types of the demo article "bok".

#include "BrimlexEditorTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexVelgTrenode.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace brimlextest;

namespace {

// Adds nothing to EditorTest; the tests take open() and editor from that base and get a group name
// of their own.
class BrimlexVelgTrenode : public EditorTest {};

// State of the dialog while it is open, read in the modal callback and compared once exec() has
// returned. The case table and the callback both fill it by position, so swapping two of the bool
// fields would still compile and compare the wrong things.
struct Shown {
    bool existingEnabled = false;
    bool createEnabled = false;
    bool createChecked = false;
    bool gridEnabled = false;
    bool okEnabled = false;
    QString text;
};

// One dialog instance goes through the table of cases, then through two answers in a row without a
// Reset, then through a final Reset. State left over from an earlier step would therefore show up
// in a later one.
TEST_F(BrimlexVelgTrenode, OffersWhatWasAddedAndAnswersWhatWasChosen) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZYLLeksBrimlexVelgTrenode* dialog = editor->VelgTrenode();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Velg node"));
    EXPECT_EQ(dialog->minimumSize(), QSize(460, 310));
    const Node sense = findBelow(editor->ArticleNode(), BrimlexNode::Definisjon);
    const Node text = findBelow(sense, BrimlexNode::Tydingstekst);
    const Node example = findBelow(sense, BrimlexNode::Dome);
    // A null node would equal the empty Node that some cases expect as the answer, so the test
    // stops here unless both were found.
    ASSERT_TRUE(text && example);
    const zyl::Ref<IZylTreeNodeType> typeA = BrimlexNodeType(BrimlexNode::Tydingstekst);
    const zyl::Ref<IZylTreeNodeType> typeB = BrimlexNodeType(BrimlexNode::Dome);

    const struct {
        const char* name;
        QList<Node> nodes;
        QList<zyl::Ref<IZylTreeNodeType>> types;
        const char* editText;   // typed before the answer; null keeps the proposal
        Shown shown;
        // False where OK is expected to be disabled: click() does nothing on a disabled
        // QPushButton, so the dialog has to be closed with Cancel instead.
        bool clickOk;
        // This and the two fields below are what the getters answer after exec(), after Cancel
        // too: "emptied edit" is rejected and still answers create-new with typeA.
        bool createNew;
        zyl::Ref<IZylTreeNodeType> type;
        Node node;
    } cases[] = {
        {"nothing offered", {}, {}, nullptr, {false, false, true, false, false, "Nodetekst"}, false, true, {}, {}},
        {"one type only", {}, {typeA}, nullptr, {false, true, true, false, true, "Nodetekst"}, true, true, typeA, {}},
        {"nodes only", {text, example}, {}, nullptr, {true, false, false, true, true, "Nodetekst"}, true, false, {}, text},
        {"types A then B", {text}, {typeA, typeB}, nullptr, {true, true, false, true, true, "Nodetekst"}, true, false,
         typeA, text},
        {"emptied edit", {}, {typeA}, "", {false, true, true, false, false, ""}, false, true, typeA, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is shared, so each case relies on this call: "emptied edit" expects a
        // disabled grid right after a case that had put a node into it.
        dialog->Reset();
        for (const Node& node : c.nodes)
            dialog->AddExistingNode(node);
        for (const auto& type : c.types)
            dialog->AddNodeType(type);
        Shown shown;
        // Has to be set up before exec(), which blocks until the dialog closes; the callback runs
        // inside that call, and its click ends it.
        testsupport::inNextModal([&](QWidget*) {
            if (c.editText)
                dialog->EditNewNodeText->setText(QString::fromUtf8(c.editText));
            // Read after the typing and before the click, so okEnabled reflects the edited text:
            // "" gives false, the untouched "Nodetekst" gives true.
            shown = {dialog->RadioButtonSelectExisting->isEnabled(), dialog->RadioButtonCreateNew->isEnabled(),
                     dialog->RadioButtonCreateNew->isChecked(),     dialog->GridExistingNodes->isEnabled(),
                     dialog->ButtonOK->isEnabled(),                 dialog->EditNewNodeText->text()};
            (c.clickOk ? dialog->ButtonOK : dialog->ButtonCancel)->click();
        });
        EXPECT_EQ(dialog->exec(), c.clickOk ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(shown.existingEnabled, c.shown.existingEnabled);
        EXPECT_EQ(shown.createEnabled, c.shown.createEnabled);
        EXPECT_EQ(shown.createChecked, c.shown.createChecked);
        EXPECT_EQ(shown.gridEnabled, c.shown.gridEnabled);
        EXPECT_EQ(shown.okEnabled, c.shown.okEnabled);
        EXPECT_EQ(shown.text, c.shown.text);
        EXPECT_EQ(dialog->IsCreateNew(), c.createNew);
        // Without a choice the first type added is the answer: "types A then B" gives typeA, even
        // though an existing node is what was selected.
        EXPECT_EQ(dialog->GetSelectedNodeType(), c.type);
        EXPECT_EQ(dialog->GetSelectedNode(), c.node);
    }

    // Choosing another row and another type is what the dialog answers.
    dialog->Reset();
    dialog->AddExistingNode(text);
    dialog->AddExistingNode(example);
    dialog->AddNodeType(typeA);
    dialog->AddNodeType(typeB);
    // Rows follow the order of adding, so example is row 1 and its caption stands in column 1;
    // this ties selectRow(1) below to that node.
    EXPECT_EQ(dialog->GridExistingNodes->model()->index(1, 1).data().toString(), example->GetCaption());
    testsupport::inNextModal([&](QWidget*) {
        dialog->GridExistingNodes->selectRow(1);
        dialog->ButtonOK->click();
    });
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetSelectedNode(), example);
    // No Reset before this second exec(): the nodes and types added above are still on offer, and
    // only the answer changes.
    testsupport::inNextModal([&](QWidget*) {
        dialog->RadioButtonCreateNew->setChecked(true);
        EXPECT_TRUE(dialog->EditNewNodeText->isEnabled());
        EXPECT_FALSE(dialog->GridExistingNodes->isEnabled());
        // The type buttons are reached by their caption, the display name of the type, since the
        // dialog makes them from the types added.
        for (QRadioButton* radio : dialog->RadioGroupNodeType->findChildren<QRadioButton*>())
            if (radio->text() == typeB->GetDisplayName())
                radio->setChecked(true);
        dialog->EditNewNodeText->setText(QStringLiteral("ho las boka"));
        dialog->ButtonOK->click();
    });
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog->IsCreateNew());
    EXPECT_EQ(dialog->GetSelectedNodeType(), typeB);
    EXPECT_EQ(dialog->GetNewNodeText(), QStringLiteral("ho las boka"));

    // Reset forgets it all and proposes the text again.
    dialog->Reset();
    EXPECT_FALSE(dialog->GetSelectedNode());
    EXPECT_FALSE(dialog->GetSelectedNodeType());
    // False directly after Reset, whereas "nothing offered" answers true once exec() has run: with
    // no nodes, creating is chosen only after Reset.
    EXPECT_FALSE(dialog->IsCreateNew());
    EXPECT_EQ(dialog->GetNewNodeText(), QStringLiteral("Nodetekst"));
    // No event loop runs between Reset and this line, so buttons merely handed to deleteLater()
    // would still be found.
    EXPECT_TRUE(dialog->RadioGroupNodeType->findChildren<QRadioButton*>().isEmpty());
}

} // namespace
