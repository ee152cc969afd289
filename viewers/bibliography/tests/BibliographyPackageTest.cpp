// The bibliography package file: it exports the two entries, offers its viewer under its
// name in any letter case and makes it for the bibliography's table, and unloads.
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "viewers/common/tests/PackageFileCheck.h"

#include <gtest/gtest.h>


namespace {

class BibliographyPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(BibliographyPackage, TheFileExportsItsEntriesAndMakesItsViewerByNameInAnyLetterCase) {
    viewertest::ExpectPackageFileOffersItsViewer(QStringLiteral("ZYLBibliografi.so"), "ZYLBIBLIOGRAFI.SO",
                                                 QStringLiteral("TBibliographyViewer"), 1300);
}

} // namespace
