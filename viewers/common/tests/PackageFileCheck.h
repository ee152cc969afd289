#pragma once
// What every viewer package's own file must do: export its two entries, name itself, offer
// its viewers by name in any letter case and nothing else, and unload again.

#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ViewerCreationData.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QWidget>

namespace viewertest {

// A viewer a package offers, made for its table when the id is not 0.
struct OfferedViewer {
    QString viewerClass;
    int tableId = 0;
};

// `file` below the build directory; the viewers in the order the package registers them.
// Each viewer with a table id is also made, for that table, by its name in lower case (the
// data module must be started).
inline void ExpectPackageFileOffersItsViewers(const QString& file, const char* packageName,
                                              const QList<OfferedViewer>& viewers) {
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
        QStringList names;
        for (const OfferedViewer& viewer : viewers)
            names << viewer.viewerClass;
        EXPECT_EQ(loaded->GetViewerNames(), names.join(QStringLiteral(", ")));
        for (const OfferedViewer& viewer : viewers) {
            const QString& viewerClass = viewer.viewerClass;
            EXPECT_TRUE(loaded->HasViewer(viewerClass.toLower()));
            EXPECT_FALSE(loaded->HasViewer(viewerClass + u'x'));
            if (viewer.tableId == 0)
                continue;
            QWidget owner;
            const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
            data->SetOwner(&owner);
            data->SetMetaController(ZYLFdmMain->TheMetaController);
            data->SetTableId(viewer.tableId);
            const zyl::Ref<IZYLObjectViewer> made = loaded->CreateViewer(viewerClass.toLower(), data);
            ASSERT_TRUE(made);
            EXPECT_EQ(QString::fromLatin1(made->GetControl()->metaObject()->className()), viewerClass);
            EXPECT_FALSE(loaded->CreateViewer(viewerClass + u'x', data));
        }
    }
    EXPECT_TRUE(package.Unload());
    EXPECT_FALSE(package.ModuleHandle()->isLoaded());
}

// A package of one viewer.
inline void ExpectPackageFileOffersItsViewer(const QString& file, const char* packageName,
                                             const QString& viewerClass, int tableId = 0) {
    ExpectPackageFileOffersItsViewers(file, packageName, {{viewerClass, tableId}});
}

} // namespace viewertest
