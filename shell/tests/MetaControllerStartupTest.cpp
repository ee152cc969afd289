// The main data module's meta controller at start-up: the "-a" switch chooses the
// application whose metadata is built.
#include "foundation/L1Utils.h"
#include "foundation/ZylImageList.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// The data module hangs on a global pointer and the command line is process-wide, so both outlive
// a test. Each test makes its own module, and the fixture clears the two afterwards even when an
// ASSERT has ended the test early.
class MetaControllerStartup : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The exchange sets the global to null before the destructor runs. When the test has
        // already let go of the module, this deletes null and does nothing.
        delete std::exchange(ZYLFdmMain, nullptr);
        SetCommandLineParameters({});
    }
};

TEST_F(MetaControllerStartup, TheApplicationSwitchChoosesTheMetadata)
{
    struct Case { QStringList switches; bool active; int applicationId; int tables; QStringList boxes; };
    // The switch works as "-a" and as "/A". Without it the id is -1 and 16 tables are built, more
    // than for application 1 or 2. A value that is no number gives a message box and an inactive
    // controller.
    const Case cases[] = {
        {{"-a", "1"}, true, 1, 10, {}},
        {{}, true, -1, 16, {}},
        {{"/A", "2"}, true, 2, 2, {}},
        {{"-a", "x"}, false, -1, 0, {"'x' is not a valid integer value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.join(' ').toStdString());
        delete ZYLFdmMain;
        ZYLFdmMain = new TZYLFdmMain;
        TZYL_DOAMetaController* controller = ZYLFdmMain->TheMetaController;
        EXPECT_EQ(controller->GUIController(), ZYLFdmMain->GUIController);
        EXPECT_EQ(ZYLFdmMain->GUIController->MetaController(), controller);
        EXPECT_EQ(ZYLFdmMain->GetInterfacedMetaController()->GetMetaController(), controller);
        // The constructor only ties the controllers together; the metadata is built during
        // Initialize.
        EXPECT_FALSE(controller->Active());

        // The recorder has to exist before Initialize, since the box for 'x' comes up in that
        // call.
        testsupport::MessageRecorder messages;
        SetCommandLineParameters(QStringList{"zylvard", "-u", "demo/demo@" + testsupport::serviceName()} + c.switches);
        // Even the unreadable id gives Continue, so start-up goes on without metadata.
        ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
        EXPECT_EQ(messages.texts(), c.boxes);
        EXPECT_EQ(controller->Active(), c.active);
        EXPECT_EQ(controller->ApplicationID(), c.applicationId);
        // An inactive controller may have no metadata object, which is counted as 0 tables.
        EXPECT_EQ(controller->MetaData() ? controller->MetaData()->GetTableCount() : 0, c.tables);
        if (c.active) {
            EXPECT_EQ(ZylCurrentMetaData(), controller->MetaData());
        }
    }
    // The data module lets go of the metadata before its sessions.
    delete std::exchange(ZYLFdmMain, nullptr);
    EXPECT_FALSE(ZylCurrentMetaData());
}

TEST_F(MetaControllerStartup, TheTableIconListsGetTheirOverlays)
{
    ZYLFdmMain = new TZYLFdmMain;
    SetCommandLineParameters({"zylvard", "-u", "demo/demo@" + testsupport::serviceName()});
    ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
    TZYL_DOAMetaController* controller = ZYLFdmMain->TheMetaController;
    // Both sizes must carry the same overlay numbers; the traced width tells which list failed.
    for (TImageList* images : {controller->GetSmallImages(), controller->GetLargeImages()}) {
        SCOPED_TRACE(images->Width());
        EXPECT_EQ(images->OverlayImage(0), 6);
        EXPECT_EQ(images->OverlayImage(1), 2);
        EXPECT_EQ(images->OverlayImage(2), 3);
        // Overlay 3 is not assigned, which reads as -1.
        EXPECT_EQ(images->OverlayImage(3), -1);
    }
    // The system cases have icons of their own.
    TZylMetaData_Table* cases = controller->MetaData()->FindTableByID(2200);
    ASSERT_TRUE(cases);
    EXPECT_NE(cases->ImageIndex(), 7);
}

} // namespace
