// The maps' package: its file exports the two entries, offers its viewer under its name
// in any letter case, and unloads again.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/PackageFileChecks.h"
#include "shell/tests/StartedDataModule.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"

#include <gtest/gtest.h>

namespace {

class NamnKartPackage : public ::testing::Test {
protected:
    void TearDown() override {
        if (ZYLFdmMain)
            ZYLFdmMain->UnRegisterViewers();
        zylnamnkart::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
};

TEST_F(NamnKartPackage, TheFileOffersItsViewerInAnyLetterCase) {
    ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    TZylLoadablePackage package(nullptr, testsupport::packageFile(QStringLiteral("ZYLNamnKart.so")));
    ASSERT_NO_FATAL_FAILURE(testsupport::expectPackageOffersViewer(package, QStringLiteral("TZYLNamnKartViewer"), 1800));
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

} // namespace
