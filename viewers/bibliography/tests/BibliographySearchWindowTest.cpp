// The bibliography viewer in its search window as the program shows it: closing the
// window with changes pending asks whether to save them, and "&Avbryt" keeps it open.
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"
#include "viewers/bibliography/Fra_Bibliografi.h"
#include "viewers/bibliography/Fra_BibliografiFelt.h"
#include "viewers/bibliography/U_BibliografiInit.h"
#include "viewers/bibliography/ZYLP_StaticLinkZYLBibliografiViewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Run before planting as well as after the test, so a row left behind by an aborted run cannot
// collide with the insert in SetUp. The id lies inside the range 990601 to 990699 that
// bibliographytest::ViewerTest clears, so the two fixtures must not work on one database at the
// same time.
constexpr const char* kRemove = "delete from zyl_leks_setlark.v_bibliografi where bibl_id = 990651";

class BibliographySearchWindow : public ::testing::Test {
protected:
    void SetUp() override {
        second = testsupport::connectedSession(QStringLiteral("zyltest"));
        second->execute(QString::fromLatin1(kRemove));
        second->executeScript(QStringLiteral(
            "insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (990651);"
            "insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, delfeltkode, delfelt_tekst) "
            "values (990651, '245', 'a', 'Vindauge');"));
        // The program reads through a session of its own, which sees the planted record only once
        // it is committed.
        second->commit();
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zylbibliografi::InitializePackage,
                                                            zylbibliografi::LinkPackage));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // The window goes first because its viewer comes from the package and the data module that
        // are taken down below. If the window has already been destroyed the QPointer gives null,
        // and the delete does nothing.
        delete window.data();
        ZylSetBrowseImplementation({});
        if (ZYLFdmMain) {
            ZYLFdmMain->UnRegisterViewers();
            zylbibliografi::FinalizePackage();
            delete std::exchange(ZYLFdmMain, nullptr);
        }
        // GoogleTest runs TearDown even when SetUp failed, so the session may never have been
        // made.
        if (!second)
            return;
        second->execute(QString::fromLatin1(kRemove));
        second->commit();
    }

    // Opens the search window of the records, finds every record and shows the test's.
    void open() {
        ZYLFdmMain->TheMetaController->BrowseTableByName(QStringLiteral("V_BIBLIOGRAFI"), QStringLiteral("ZYL_LEKS_SETLARK"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                window = form;
        // A failed ASSERT here leaves open() only, not the test that called it; callers check
        // HasFatalFailure() before using window or viewer.
        ASSERT_TRUE(window && window->Viewer());
        viewer = dynamic_cast<TBibliographyViewer*>(window->Viewer()->GetControl());
        ASSERT_TRUE(viewer);
        for (TZylInspectorRow* row : window->Inspector()->rows())
            if (ZylInspectorRow_HasNodeField(row)
                && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QStringLiteral("FORFATTAR_TITTEL"))
                ZylInspectorRow_SetSearchText(row, QStringLiteral("%"));
        window->acExecuteSearch->trigger();
        // The search goes on after trigger() has returned, so wait for its session to finish
        // before looking at what it found.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
        // Wait both for a first record and for the timer to stop. A node change still pending
        // could otherwise replace record 990651 after ShowObject below has loaded it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return viewer->CurrentBiblId() != -1 && !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
        viewer->ShowObject(QStringLiteral("990651"), {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
    }

    std::unique_ptr<platform::Session> second;
    QPointer<TfrmObjektRedigering> window;
    TBibliographyViewer* viewer = nullptr;
};

TEST_F(BibliographySearchWindow, ClosingWithChangesAsksAndAvbrytKeepsTheWindow) {
    open();
    if (HasFatalFailure())
        return;
    platform::TreeList* tree = viewer->CardStructure();
    // The planted record has one sub-field, 245 $a, hence a single field node under the record.
    ASSERT_EQ(tree->topLevelNode(0)->childCount(), 1);
    // Focusing the field node brings up the field frame with its datasets on that field, which the
    // edit below relies on.
    tree->setFocusedNode(tree->topLevelNode(0)->child(0));
    platform::DataSet* subFields = viewer->FrameFelt()->DataSetDelfelt();
    subFields->edit();
    // The edit is deliberately not posted here: closing the window has to notice a change that is
    // still in the dataset's edit buffer.
    subFields->fieldByName(QStringLiteral("DELFELT_TEKST"))->setValue(QStringLiteral("Dør"));
    testsupport::MessageRecorder boxes;
    // The answer is queued before close(), since the question comes up and must be answered while
    // close() is still running.
    boxes.answerNext(QStringLiteral("&Avbryt"));
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Seddel er endret. Vil du lagre endringer?")}));
    EXPECT_EQ(tree->topLevelNode(0)->child(0)->caption(), QStringLiteral("[245] Dør")) << "posted, kept";
    boxes.answerNext(QStringLiteral("&Lagre"));
    window->close();
    // After saving, the window may be hidden or destroyed; the QPointer turns null in the second
    // case, so both count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, testsupport::kPatienceMs));
    // Read through the other session, which sees committed data only, so this proves that the save
    // reached the database. It also shows the record's title following the edited sub-field, from
    // "Vindauge" to "Dør".
    EXPECT_EQ(second->execute(QStringLiteral("select forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = 990651"))
                  .text(0, 0),
              QStringLiteral("Dør"));
    second->rollback();
}

} // namespace
