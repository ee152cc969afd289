// The maps' package: its file exports the two entries, offers its viewer under its name
// in any letter case, and unloads again.
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QWidget>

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
    const QString file = qEnvironmentVariable("ZYL_BUILD_DIR") + QStringLiteral("/ZYLNamnKart.so");
    QLibrary library(file);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    library.unload();

    TZylLoadablePackage package(nullptr, file);
    EXPECT_EQ(package.PackageName(), "ZYLNAMNKART.SO");
    {
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetViewerNames(), QStringLiteral("TZYLNamnKartViewer"));
        EXPECT_TRUE(loaded->HasViewer(QStringLiteral("tzylnamnkartviewer")));
        QWidget owner;
        const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
        data->SetOwner(&owner);
        data->SetMetaController(ZYLFdmMain->TheMetaController);
        data->SetTableId(1800);
        const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(QStringLiteral("TZYLNAMNKARTVIEWER"), data);
        ASSERT_TRUE(made);
        EXPECT_EQ(QString::fromLatin1(made->GetControl()->metaObject()->className()), QStringLiteral("TZYLNamnKartViewer"));
    }
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

} // namespace
