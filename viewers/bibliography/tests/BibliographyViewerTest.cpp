// The bibliography viewer loading records: the tree of the record and its fields in
// catalogue order, the record frame's lines, the field frame's datasets, and the ids it
// refuses.
#include "viewers/bibliography/tests/BibliographyViewerTestSupport.h"

#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/Zyl_Misc.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "schema/Zyl_ObjectLockAction.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/bibliography/Fra_BibliografiFelt.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// One record to load and what the viewer should show for it. A negative lines value marks an id
// that does not exist and makes the test expect the message, an empty tree and two hidden frames.
struct LoadCase {
    const char* name;
    const char* id;
    std::vector<const char*> captions;   // record first, then its fields
    int lines;                           // of the record frame; -1: no frame shown
    const char* holder;                  // "" none
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages; without it the struct would be dumped as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class BibliographyLoad : public bibliographytest::ViewerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(BibliographyLoad, ShowsTheRecordAndItsFieldsInCatalogueOrder) {
    const LoadCase& c = GetParam();
    testsupport::MessageRecorder boxes;
    viewer->ShowObject(QString::fromLatin1(c.id), {});
    // The recorder takes the place of a user at the message box. For a record that exists the list
    // must be empty, so an unexpected box fails the case too.
    EXPECT_EQ(boxes.texts(), c.lines < 0 ? QStringList{QStringLiteral("Objektet finst ikkje lenger.")} : QStringList());
    QStringList expected;
    // The captions hold letters such as å and ø, so they are read as UTF-8; the plain ASCII ids
    // can go through fromLatin1.
    for (const char* caption : c.captions)
        expected << QString::fromUtf8(caption);
    EXPECT_EQ(captions(), expected);
    platform::TreeList* tree = viewer->CardStructure();
    if (c.lines < 0) {
        EXPECT_TRUE(viewer->FrameHoved()->isHidden());
        EXPECT_TRUE(viewer->FrameFelt()->isHidden());
        return;
    }
    platform::TreeListNode* record = tree->topLevelNode(0);
    EXPECT_TRUE(tree->isExpanded(record));
    // Loading leaves the focus on the record and not on its first field, which is why the record
    // frame is the one in front below.
    EXPECT_EQ(tree->focusedNode(), record);
    EXPECT_EQ(record->imageIndex(), 0);
    for (int i = 0; i < record->childCount(); ++i)
        EXPECT_EQ(record->child(i)->imageIndex(), 2);
    EXPECT_FALSE(viewer->FrameHoved()->isHidden());
    EXPECT_TRUE(viewer->FrameFelt()->isHidden());
    // A block is a paragraph of the text, so a long line that wraps on the screen still counts as
    // one.
    EXPECT_EQ(viewer->FrameHoved()->LineFormat()->document()->blockCount(), c.lines);
    TZylObjectLockAction* lock = viewer->LockAction();
    EXPECT_EQ(lock->ObjectId(), QString::fromLatin1(c.id));
    // An empty holder means a free record: the action is unchecked and enabled. For record 3, held
    // by KARI while the viewer runs as demo, it is checked and disabled, and the tooltip names the
    // holder.
    EXPECT_EQ(lock->isChecked(), *c.holder != 0);
    EXPECT_EQ(lock->isEnabled(), *c.holder == 0) << "only its holder unlocks a record";
    if (*c.holder) {
        EXPECT_EQ(lock->toolTip(), QStringLiteral("Objektet er låst av %1").arg(QLatin1String(c.holder)));
    }
}

// Record 3 has field 700 twice, with Lie before Dahl, so the case also shows that repeated fields
// are not sorted by their text. The lambda turns each case name into a part of the test name,
// where only letters, digits and underscores may be used.
INSTANTIATE_TEST_SUITE_P(
    Records, BibliographyLoad,
    ::testing::Values(
        LoadCase{"record_1", "1",
                 {"Haldorsen: Ordsamling frå Hardanger", "[91] Hald., 1", "[100] Haldorsen",
                  "[245] Ordsamling frå Hardanger, med tydingar og døme", "[260] Bergen, Vestlandsforlaget, 1932",
                  "[300] 212 s."},
                 5, ""},
        LoadCase{"record_3_two_700", "3",
                 {"Vik: Ord og namn", "[91] Vik.", "[100] Vik", "[245] Ord og namn", "[700] Lie, Kari", "[700] Dahl, Ola"},
                 5, "KARI"},
        LoadCase{"unknown", "999999", {}, -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class BibliographyViewer : public bibliographytest::ViewerTest {};

// The id is converted before anything is unloaded: "x" throws, and record 1 loaded just before is
// still the current one with its node in the tree.
TEST_F(BibliographyViewer, ANonIntegerIdLoadsNothingAndKeepsTheRecord) {
    viewer->ShowObject(QStringLiteral("1"), {});
    EXPECT_THROW(viewer->ShowObject(QStringLiteral("x"), {}), platform::EConvertError);
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 1);
    EXPECT_EQ(viewer->CurrentBiblId(), 1);
}

TEST_F(BibliographyViewer, TheTitleFieldShowsItsIndicatorsAndSubFields) {
    viewer->ShowObject(QStringLiteral("1"), {});
    platform::TreeListNode* title = fieldNode(QStringLiteral("[245]"));
    ASSERT_TRUE(title);
    viewer->CardStructure()->setFocusedNode(title);
    TFrameBibliografiFelt* frame = viewer->FrameFelt();
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(frame->CurrentObject(), ZylNodeObject(title));
    EXPECT_EQ(frame->FieldName()->text(), QStringLiteral("Tittel"));
    EXPECT_EQ(frame->NormarcLink()->text(), QStringLiteral("NORMARC på WWW"));
    EXPECT_EQ(frame->NormarcLink()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frame->DataSet()->recordCount(), 1);
    // Two counts that are easily confused: the record's field 245 holds two sub-fields, the title
    // and the text after the comma in its caption, while three sub-field codes are on offer for
    // that field.
    EXPECT_EQ(frame->DataSetDelfelt()->recordCount(), 2);
    EXPECT_EQ(frame->DataSetDelfeltkode()->recordCount(), 3);
    EXPECT_EQ(frame->DataSetIndikator1()->recordCount(), 3);
    EXPECT_EQ(frame->DataSetIndikator2()->recordCount(), 1);
    EXPECT_EQ(frame->Indikator1()->count(), 3);
    EXPECT_EQ(frame->Indikator1()->currentText(), QStringLiteral("Blank"));
    QStringList shown;
    // Six columns are asked for and three captions expected. A column that is missing and one that
    // is hidden are both passed over, so the check covers only what a user sees, in the order of
    // this list.
    for (const char* field : {"BIBL_ID", "FELTKODE", "LPNR_FELT", "DELFELTKODE", "GRPNR_DELFELT", "DELFELT_TEKST"})
        if (TZylGridColumn* column = frame->DBGridSubFields()->columnByFieldName(QString::fromLatin1(field));
            column && column->visible())
            shown << column->caption();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Felt"), QStringLiteral("Gruppe"), QStringLiteral("Tekst")}));
    for (TZylDBNavigator::Button hidden : {TZylDBNavigator::First, TZylDBNavigator::Next, TZylDBNavigator::Refresh})
        EXPECT_TRUE(frame->Navigator()->button(hidden)->isHidden());
    // The link opens the format's documentation, and only on a click.
    QList<QUrl> opened;
    // The setter returns the opener that was in place. It must be put back before the test ends,
    // because this lambda refers to the local list opened.
    const ZylShellOpener desktop = ZylSetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The right click comes first and must add nothing: the list compared below holds exactly one
    // address, the one from the left click.
    QTest::mouseClick(frame->NormarcLink(), Qt::RightButton);
    QTest::mouseClick(frame->NormarcLink(), Qt::LeftButton);
    ZylSetShellOpener(desktop);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QString::fromLatin1(TFrameBibliografiFelt::NormarcAddress))}));
    // Back on the record: its frame in front again.
    viewer->CardStructure()->setFocusedNode(viewer->CardStructure()->topLevelNode(0));
    EXPECT_FALSE(viewer->FrameHoved()->isHidden());
}

} // namespace
