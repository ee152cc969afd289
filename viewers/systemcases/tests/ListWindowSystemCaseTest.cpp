// The list window in the started program without an application: a list of two system
// cases, whose double-clicked row shows in the system-case viewer reading on a session of
// its own in ZYL_SYSTEM. The list lives in a directory of the test's own.
#include "foundation/ZYL_DOABasis.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListWindow.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestDatabase.h"
#include "viewers/systemcases/ZYLV_SystemSak.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Used for the list, its rows and the viewer lookup alike, which must agree on the table.
constexpr int kSystemCaseTable = 2200;
constexpr int kZyltestRoot = 2;

class ListWindowSystemCases : public ::testing::Test {
protected:
    void SetUp() override {
        // The data module comes first because the list package below works on its listSession. If
        // this fails, SetUp returns with directory still 0, and TearDown then leaves pakke alone.
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("zyltest"), zylsystemsak::InitializeLinkedPackage,
                                                            zylsystemsak::LinkPackage));
        pakke = std::make_unique<TZylListerPakke>(ZYLFdmMain->listSession);
        directory = pakke->katalog_ny(testsupport::uniqueName(QStringLiteral("test")), kZyltestRoot);
        // Committed at once, so that the rollback in TearDown does not undo the directory before
        // it is deleted there.
        ZYLFdmMain->listSession->commit();
    }
    // The order matters. The form goes first, as it works on the data module's objects. The
    // rollback ends whatever a failed test left open, so that deleting the directory starts in a
    // fresh transaction. The viewers are unregistered before the package is finalized, and the
    // data module, which owns the session used here, goes last.
    void TearDown() override {
        form.reset();
        if (ZYLFdmMain) {
            ZYLFdmMain->listSession->rollback();
            if (directory)
                pakke->katalog_slett(directory);
            ZYLFdmMain->listSession->commit();
            pakke.reset();
            ZYLFdmMain->UnRegisterViewers();
            zylsystemsak::FinalizeLinkedPackage();
            delete std::exchange(ZYLFdmMain, nullptr);
        }
    }

    std::unique_ptr<TZylListerPakke> pakke;
    std::unique_ptr<TZylDBListViewForm> form;
    int directory = 0;
};

TEST_F(ListWindowSystemCases, ADoubleClickedCaseShowsInItsViewerOnItsOwnSession) {
    platform::Session* listSession = ZYLFdmMain->listSession;
    const int listId = pakke->liste_ny(directory, kSystemCaseTable, QStringLiteral("Saker"));
    // Two rows, with the second one picked below, so a viewer that merely showed the first row
    // would fail.
    pakke->liste_sett_inn(listId, kSystemCaseTable, {1, 2});
    listSession->commit();
    auto* made = new TZylDBList(listSession, ZYLFdmMain->TheMetaController);
    // The reference holds the list through the rest of the test; the plain pointer is kept to call
    // Load, which is made on the class itself.
    const zyl::Ref<IZylDBList> list(made);
    made->Load(listId);
    form.reset(ShowDBListWindow(ZYLFdmMain->TheMetaController, listSession, list));
    ASSERT_EQ(form->ListView()->count(), 2);
    // Found by object id, so the test does not depend on the order in which the list shows its
    // rows.
    TZylDBListObject* second = nullptr;
    for (TZylDBListObject* object : form->Objects())
        if (object->ObjectId() == 2)
            second = object;
    ASSERT_TRUE(second);
    form->ListView()->selectItem(second, true);
    form->ShowSelected();

    auto* viewer = dynamic_cast<TZYLV_SystemSak*>(form->Viewer()->ViewerOfTableId(kSystemCaseTable).get());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->CaseDataSet()->fieldByName("SAKSNR")->asInteger(), 2);
    const zyl::Ref<IZylDBServices> own = viewer->GetBrowser()->GetDBServices();
    ASSERT_TRUE(own);
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(own)->GetCurrentSchema(), QStringLiteral("ZYL_SYSTEM"));
    // Each PostgreSQL connection has its own backend process, so different process ids prove that
    // the viewer does not read over the list's connection.
    EXPECT_NE(own->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1),
              listSession->execute(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt());
}

} // namespace
