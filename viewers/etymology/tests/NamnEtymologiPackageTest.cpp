// The name-etymology package: its file exports the two entries, offers its viewer under
// its name in any letter case, and loads and unloads through the shell's loader.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QLibrary>

namespace {

// If ZYL_BUILD_DIR is unset, the expectation fails but the function still returns
// "/ZYLNamnEtymologi.so", so the load in the test then fails as well.
QString packageFile() {
    const QString buildDirectory = qEnvironmentVariable("ZYL_BUILD_DIR");
    EXPECT_FALSE(buildDirectory.isEmpty()) << "ZYL_BUILD_DIR names the build directory";
    return buildDirectory + QStringLiteral("/ZYLNamnEtymologi.so");
}

class NamnEtymologiPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    // The exchange sets the global to null before the delete runs, so nothing reaches a
    // half-destroyed data module through it.
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(NamnEtymologiPackage, TheFileExportsItsEntriesAndOffersItsViewer) {
    QLibrary library(packageFile());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    // QLibrary objects on the same file share one load, which ends only when each of them has
    // unloaded it. Letting go here leaves the loader's Unload below as the last one.
    library.unload();

    TZylLoadablePackage package(nullptr, packageFile());
    EXPECT_EQ(package.PackageName(), "ZYLNAMNETYMOLOGI.SO");
    {
        // The block ends this reference before Unload, so no reference to an object of the package
        // outlives the package's code.
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetViewerNames(), QStringLiteral("TZYLNamnEtymologiViewer"));
        EXPECT_TRUE(loaded->HasViewer(QStringLiteral("tzylnamnetymologiviewer")));
        EXPECT_FALSE(loaded->HasViewer(QStringLiteral("TBibliographyViewer")));
    }
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

} // namespace
