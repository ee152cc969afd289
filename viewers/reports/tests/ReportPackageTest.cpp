// The report and translation packages: each file exports the two entries, offers its
// viewer under its name in any letter case, makes it for its table, and loads and unloads
// through the shell's loader.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/tests/PackageFileCheck.h"

#include <gtest/gtest.h>

namespace {

class ReportPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(ReportPackage, EachFileExportsItsEntriesAndMakesItsViewer) {
    const struct {
        const char* file;
        const char* package;
        const char* viewer;
        int table;
    } cases[] = {
        {"ZYLRapport.so", "ZYLRAPPORT.SO", "TZYLRapport", 2000},
        {"ZYLTranslationPackage.so", "ZYLTRANSLATIONPACKAGE.SO", "TZYLTranslationViewer", 2100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        viewertest::ExpectPackageFileOffersItsViewer(QString::fromLatin1(c.file), c.package, QString::fromLatin1(c.viewer), c.table);
    }
}

} // namespace
