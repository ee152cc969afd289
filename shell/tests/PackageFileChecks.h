#pragma once
// What the shell's loader needs of a viewer package's file, checked on the built file:
// it exports the two entries, is known by its file name in capitals, and offers its one
// viewer under the viewer's name in any letter case. The data module must be started.

#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

namespace testsupport {

// The package file of that name in the build directory.
inline QString packageFile(const QString& name) {
    const QString buildDirectory = qEnvironmentVariable("ZYL_BUILD_DIR");
    EXPECT_FALSE(buildDirectory.isEmpty()) << "ZYL_BUILD_DIR names the build directory";
    return buildDirectory + u'/' + name;
}

// The package's file exports the loader's two entries; loaded, the package is known by
// the file's name in capitals and offers only `viewer`, also when asked in other letter
// cases, making one of that class for a row of `tableId`. It stays loaded for the caller's
// checks of unloading.
inline void expectPackageOffersViewer(TZylLoadablePackage& package, const QString& viewer, int tableId) {
    QLibrary library(package.LocalFile());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    library.unload();

    EXPECT_EQ(package.PackageName(), QFileInfo(package.LocalFile()).fileName().toUpper());
    const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetViewerNames(), viewer);
    EXPECT_TRUE(loaded->HasViewer(viewer.toLower()));
    QWidget owner;
    const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
    data->SetOwner(&owner);
    data->SetMetaController(ZYLFdmMain->TheMetaController);
    data->SetTableId(tableId);
    const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(viewer.toUpper(), data);
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->GetControl()->metaObject()->className()), viewer);
}

} // namespace testsupport
