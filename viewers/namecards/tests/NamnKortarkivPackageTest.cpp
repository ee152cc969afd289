// The card archive's package: its file exports the two entries, offers its viewer under
// its name in any letter case, and hands on the status operation's handler, which keeps
// the file loaded while the metadata holds it.
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLP_StaticLinkZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QWidget>

namespace {

class NamnKortarkivPackage : public ::testing::Test {
protected:
    void TearDown() override {
        if (ZYLFdmMain)
            ZYLFdmMain->UnRegisterViewers();
        zylnamnkortarkiv::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
};

TEST_F(NamnKortarkivPackage, TheFileOffersItsViewerAndUnloadsOnceItsHandlerIsLetGo) {
    ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    const QString file = qEnvironmentVariable("ZYL_BUILD_DIR") + QStringLiteral("/ZYLNamnKortarkiv.so");
    QLibrary library(file);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    library.unload();

    TZylLoadablePackage package(nullptr, file);
    EXPECT_EQ(package.PackageName(), "ZYLNAMNKORTARKIV.SO");
    {
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetViewerNames(), QStringLiteral("TZYLNamnKortarkiv"));
        EXPECT_TRUE(loaded->HasViewer(QStringLiteral("tzylnamnkortarkiv")));
        QWidget owner;
        const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
        data->SetOwner(&owner);
        data->SetMetaController(ZYLFdmMain->TheMetaController);
        data->SetTableId(1700);
        const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(QStringLiteral("TZYLNAMNKORTARKIV"), data);
        ASSERT_TRUE(made);
        EXPECT_EQ(QString::fromLatin1(made->GetControl()->metaObject()->className()), QStringLiteral("TZYLNamnKortarkiv"));
    }
    // The metadata's operation holds the file's handler, which keeps it loaded until let go.
    EXPECT_FALSE(package.Unload());
    EXPECT_TRUE(ZYLFdmMain->SetOperationHandler(QString::fromLatin1(zylnamnkortarkiv::SetStatusOperationName), {}));
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

TEST_F(NamnKortarkivPackage, LinkedItRegistersTheStatusOperationsHandler) {
    ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zylnamnkortarkiv::InitializePackage,
                                                        zylnamnkortarkiv::LinkPackage));
    // Taking the handler off answers whether one was registered.
    EXPECT_TRUE(ZYLFdmMain->SetOperationHandler(QString::fromLatin1(zylnamnkortarkiv::SetStatusOperationName), {}));
}

} // namespace
