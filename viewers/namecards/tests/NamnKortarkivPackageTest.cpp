// The card archive's package: its file exports the two entries, offers its viewer under
// its name in any letter case, and hands on the status operation's handler, which keeps
// the file loaded while the metadata holds it.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/PackageFileChecks.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestSession.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLP_StaticLinkZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include <gtest/gtest.h>

namespace {

class NamnKortarkivPackage : public ::testing::Test {
protected:
    void TearDown() override {
        if (ZYLFdmMain)
            ZYLFdmMain->UnRegisterViewers();
        zylnamnkortarkiv::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
};

TEST_F(NamnKortarkivPackage, TheFileOffersItsViewerAndUnloadsOnceItsHandlerIsLetGo) {
    ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    TZylLoadablePackage package(nullptr, testsupport::packageFile(QStringLiteral("ZYLNamnKortarkiv.so")));
    ASSERT_NO_FATAL_FAILURE(testsupport::expectPackageOffersViewer(package, QStringLiteral("TZYLNamnKortarkiv"), 1700));
    // The metadata's operation holds the file's handler, which keeps it loaded until let go.
    EXPECT_FALSE(package.Unload());
    EXPECT_TRUE(ZYLFdmMain->SetOperationHandler(QString::fromLatin1(zylnamnkortarkiv::SetStatusOperationName), {}));
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

TEST_F(NamnKortarkivPackage, LinkedItRegistersTheStatusOperationsHandler) {
    ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zylnamnkortarkiv::InitializePackage,
                                                        zylnamnkortarkiv::LinkPackage));
    // Taking the handler off answers whether one was registered.
    EXPECT_TRUE(ZYLFdmMain->SetOperationHandler(QString::fromLatin1(zylnamnkortarkiv::SetStatusOperationName), {}));
}

} // namespace
