// The meta-dictionary package: its file exports the two entries and offers its viewer
// under its name in any letter case.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "viewers/common/tests/PackageFileCheck.h"

#include <gtest/gtest.h>

namespace {

class MetaordbokPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(MetaordbokPackage, TheFileExportsItsEntriesAndOffersItsViewer)
{
    viewertest::ExpectPackageFileOffersItsViewer(QStringLiteral("ZYLLeksMetaordbok.so"), "ZYLLEKSMETAORDBOK.SO",
                                                 QStringLiteral("TLeksMetaArticleViewer"));
}

} // namespace
