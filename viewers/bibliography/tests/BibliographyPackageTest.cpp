// The bibliography package file: it exports the two entries, offers its viewer under its
// name in any letter case and makes it for the bibliography's table, and unloads.
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QWidget>

namespace {

class BibliographyPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue); }
    void TearDown() override { delete std::exchange(ZYLFdmMain, nullptr); }
};

TEST_F(BibliographyPackage, TheFileExportsItsEntriesAndMakesItsViewerByNameInAnyLetterCase) {
    const QString file = qEnvironmentVariable("ZYL_BUILD_DIR") + QStringLiteral("/ZYLBibliografi.so");
    QLibrary library(file);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    library.unload();

    TZylLoadablePackage package(nullptr, file);
    EXPECT_EQ(package.PackageName(), "ZYLBIBLIOGRAFI.SO");
    {
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetViewerNames(), QStringLiteral("TBibliographyViewer"));
        QWidget owner;
        const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
        data->SetOwner(&owner);
        data->SetMetaController(ZYLFdmMain->TheMetaController);
        data->SetTableId(1300);
        const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(QStringLiteral("tbibliographyviewer"), data);
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetControl()->metaObject()->className(), "TBibliographyViewer");
        EXPECT_FALSE(loaded->CreateViewer(QStringLiteral("TBibliographyViewerx"), data));
    }
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

} // namespace
