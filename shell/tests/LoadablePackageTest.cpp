// Packages loaded from their own files: the system-case package file (which this program
// does not link), a file that is not there and a module without entries.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestSession.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QPointer>

#include <functional>

namespace {

// Loads package files from disk, uses what they give and unloads them, and pins the texts raised
// when loading fails. The fixture starts the data module first, because the viewer test takes its
// meta controller and database services from ZYLFdmMain. The last test stands outside the fixture,
// since it needs loading to happen with no application there. The path to the package comes from
// the ZYL_BUILD_DIR environment variable.
QString systemCasePackageFile() {
    const QString buildDirectory = qEnvironmentVariable("ZYL_BUILD_DIR");
    EXPECT_FALSE(buildDirectory.isEmpty()) << "ZYL_BUILD_DIR names the build directory";
    return buildDirectory + QStringLiteral("/ZYLSystemSakPackage.so");
}

class LoadablePackage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so the tests can use ZYLFdmMain
        // without checking it.
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(LoadablePackage, TheFileGivesItsViewerAndGoesWhenUnloaded) {
    TZylLoadablePackage package(nullptr, systemCasePackageFile());
    EXPECT_EQ(package.PackageName(), "ZYLSYSTEMSAKPACKAGE.SO");
    // Making the package loads nothing: the module handle stays null until GetPackage is called.
    EXPECT_FALSE(package.ModuleHandle());
    {
        // This inner block lets go of the package, the viewer and the creation data before Unload,
        // as their code lies in the library and must not run once it is gone.
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(package.ModuleHandle()->isLoaded());
        EXPECT_EQ(loaded->GetViewerNames(), "TZYLV_SystemSak");

        QObject owner;
        const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
        data->SetMetaController(ZYLFdmMain->TheMetaController);
        data->SetTableId(2200);
        data->SetOwner(&owner);
        // Asked for in lower case although the package lists TZYLV_SystemSak: the lookup ignores
        // case.
        zyl::Ref<IZYLObjectViewer> viewer = loaded->CreateViewer("tzylv_systemsak", data);
        ASSERT_TRUE(viewer);
        const zyl::Ref<IZylDBServices> services = ZYLFdmMain->GetDBServices()->CloneConnection();
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema("ZYL_SYSTEM");
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
        viewer->ShowObject("1", {});
        auto* cases = viewer->GetControl()->findChild<platform::DataSet*>();
        ASSERT_TRUE(cases);
        EXPECT_EQ(cases->fieldByName("SAKSNR")->asInteger(), 1);
        viewer->SetBrowser({});
        // The frame goes with its owner, before its class's file.
        viewer.reset();
    }
    EXPECT_TRUE(package.Unload());
    // The handle outlives the unloading; only its loaded state changes.
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

TEST_F(LoadablePackage, LoadErrorsNameTheFile) {
    struct Case {
        const char* name;
        QString file;
        QString expectedStart;
    };
    const QString missing = QStringLiteral("/nonexistent/ZYLIngenPakke.so");
    const QString noEntries = QStringLiteral(ZYL_PACKAGE_FIXTURE);
    const Case cases[] = {
        {"missing_file", missing, "Kan ikke laste pakke [" + missing + "]\r\n" + [&] {
             // The reason comes from the platform's loader, so the same failing load is made here
             // to get the expected text.
             QLibrary library(missing);
             library.load();
             return library.errorString();
         }()},
        {"no_entries", noEntries, "Kan ikke finne prosedyre [RegisterPackage] i pakke [" + noEntries + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZylLoadablePackage package(nullptr, c.file);
        EXPECT_EQ(testsupport::RaisedMessage([&] { package.GetPackage(); }), c.expectedStart);
        // Also holds for no_entries, whose file can be opened but lacks RegisterPackage: a failed
        // GetPackage leaves nothing loaded, so Unload answers false.
        EXPECT_FALSE(package.ModuleHandle()->isLoaded());
        EXPECT_FALSE(package.Unload());
    }
}

TEST(LoadablePackageWithoutApplication, LoadingIsAnAssertion) {
    // The precondition of the test: with an application present, Load would take its ordinary
    // path.
    ASSERT_FALSE(ZylViewerApplication());
    TZylLoadablePackage package(nullptr, systemCasePackageFile());
    EXPECT_TRUE(testsupport::RaisedMessage([&] { package.Load(); }).startsWith("Assertion failure"));
}

} // namespace
