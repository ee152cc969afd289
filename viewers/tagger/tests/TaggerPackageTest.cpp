// The tagger package: its file exports the two entries, offers its viewer under its name
// in any letter case, makes it for the lemma table, and loads and unloads through the
// shell's loader.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/PackageFileCheck.h"

#include <gtest/gtest.h>

namespace {

class TaggerPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(TaggerPackage, TheFileExportsItsEntriesAndMakesItsViewer) {
    viewertest::ExpectPackageFileOffersItsViewer(QStringLiteral("ZYLLeksTaggerPackage.so"), "ZYLLEKSTAGGERPACKAGE.SO",
                                                 QStringLiteral("TZYLLeksTaggerViewer"), 1600);
}

} // namespace
