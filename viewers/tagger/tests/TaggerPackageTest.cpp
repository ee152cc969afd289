// The tagger and corpus packages: each file exports the two entries, offers its viewers
// under their names in any letter case, makes each for its table, and loads and unloads
// through the shell's loader.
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

TEST_F(TaggerPackage, EachFileExportsItsEntriesAndMakesItsViewers) {
    struct Case {
        const char* file;
        const char* name;
        QList<viewertest::OfferedViewer> viewers;
    };
    const Case cases[] = {
        {"ZYLLeksTaggerPackage.so", "ZYLLEKSTAGGERPACKAGE.SO",
         {{QStringLiteral("TZYLLeksTaggerParadigmeViewer"), 1601}, {QStringLiteral("TZYLLeksTaggerViewer"), 1600}}},
        {"ZYLLeksKorpus.so", "ZYLLEKSKORPUS.SO", {{QStringLiteral("TZYLLeksKorpus"), 1500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        viewertest::ExpectPackageFileOffersItsViewers(QString::fromLatin1(c.file), c.name, c.viewers);
    }
}

} // namespace
