// The slip-archive package: its file exports the two entries, offers its viewer under its
// name in any letter case, and loads and unloads through the shell's loader.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/PackageFileCheck.h"

#include <gtest/gtest.h>

namespace {

class SlipPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(SlipPackage, TheFileExportsItsEntriesAndOffersItsViewer)
{
    viewertest::ExpectPackageFileOffersItsViewer(QStringLiteral("ZYLLeksSetel.so"), "ZYLLEKSSETEL.SO",
                                                 QStringLiteral("TLeksCardViewer"));
}

} // namespace
