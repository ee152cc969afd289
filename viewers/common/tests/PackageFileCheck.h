#pragma once
// What every viewer package's own file must do: export its two entries, name itself, offer
// its one viewer by name in any letter case and nothing else, and unload again.

#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QWidget>

namespace viewertest {

// `file` below the build directory. With a table id the viewer is also made, for that
// table, by its name in lower case (the data module must be started).
inline void ExpectPackageFileOffersItsViewer(const QString& file, const char* packageName,
                                             const QString& viewerClass, int tableId = 0) {
    const QString path = qEnvironmentVariable("ZYL_BUILD_DIR") + u'/' + file;
    QLibrary library(path);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_TRUE(library.resolve("RegisterPackage"));
    EXPECT_TRUE(library.resolve("UnRegisterPackage"));
    library.unload();

    TZylLoadablePackage package(nullptr, path);
    EXPECT_EQ(package.PackageName(), packageName);
    {
        const zyl::Ref<IZylDynamicLoadPackageEx> loaded = package.GetPackage();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetViewerNames(), viewerClass);
        EXPECT_TRUE(loaded->HasViewer(viewerClass.toLower()));
        EXPECT_FALSE(loaded->HasViewer(viewerClass + u'x'));
        if (tableId != 0) {
            QWidget owner;
            const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
            data->SetOwner(&owner);
            data->SetMetaController(ZYLFdmMain->TheMetaController);
            data->SetTableId(tableId);
            const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(viewerClass.toLower(), data);
            ASSERT_TRUE(made);
            EXPECT_EQ(QString::fromLatin1(made->GetControl()->metaObject()->className()), viewerClass);
            EXPECT_FALSE(loaded->CreateViewer(viewerClass + u'x', data));
        }
    }
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

} // namespace viewertest
