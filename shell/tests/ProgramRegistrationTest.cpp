// Registering the running program registers the libraries of the program this process
// has loaded with it. Runs alone under its lock: the layer libraries' rows are shared.
#include "foundation/ZylFileVersion.h"
#include "platform/Session.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"
#include "StartedDataModule.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace {

// Asks the dynamic linker which loaded file holds the symbol's address; dladdr returns 0 when it
// finds none. The path is made absolute to compare with the list of loaded libraries.
QString fileOf(const void* symbol) {
    Dl_info info{};
    EXPECT_NE(dladdr(symbol, &info), 0);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

TEST(ProgramRegistration, LinksTheLoadedLayerLibrariesToTheProgramVersion) {
    // The shell's library and the layers below it are loaded by this test program.
    const QString shellLibrary = fileOf(reinterpret_cast<const void*>(&ZylLoadedProgramLibraries));
    const QString foundationLibrary = fileOf(reinterpret_cast<const void*>(&GetFileVersionNumber));
    const QStringList loaded = ZylLoadedProgramLibraries();
    EXPECT_TRUE(loaded.contains(shellLibrary)) << loaded.join(' ').toStdString();
    EXPECT_TRUE(loaded.contains(foundationLibrary));
    // Qt's libraries are loaded in this process too, but must not be counted among the program's
    // own.
    for (const QString& library : loaded)
        EXPECT_TRUE(QFileInfo(library).fileName().startsWith("libzyl_")) << library.toStdString();

    auto session = testsupport::connectedSession(QStringLiteral("zyltest"));
    QTemporaryDir dir;
    // A unique name gives this run its own app_id, which is the file's name in capitals, so its
    // rows meet no other run's.
    const QString program = testsupport::uniqueName(QStringLiteral("regprog"));
    QFile file(QDir(dir.path()).filePath(program));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A program file of this build's version: a copy of a layer library's bytes will do.
    QFile source(shellLibrary);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    file.write(source.readAll());
    // Closing writes out what is still buffered; the registration and the query below read the
    // version from the file on disk.
    file.close();
    TZylModuleVersionControl control;
    // The control works on the test's session, so the commit below covers its rows. The session is
    // declared first and therefore outlives the control.
    control.SetSession(session.get());
    control.SetProgramFileName(file.fileName());
    control.RegisterApplicationModule();
    session->commit();

    // The inner join leaves out a link whose package version has no row of its own, so each row
    // found stands for a registered library version.
    const platform::PgResult links = session->execute(
        QStringLiteral("select k.pakke_id, k.pakke_versjon::text, v.bytes from app__app_pakke_ver_kpl k "
                       "join app__pakke_versjonar v on v.pakke_id = k.pakke_id and v.versjon = k.pakke_versjon "
                       "where k.app_id = $1 and k.app_versjon = $2 order by k.pakke_id"),
        {{program.toUpper()}, {QString::number(GetFileVersionNumber(file.fileName()))}});
    QStringList linked;
    for (int row = 0; row < links.rowCount(); ++row) {
        const QString id = links.value(row, 0).toString();
        linked << id;
        const QString library = *std::find_if(loaded.begin(), loaded.end(), [&](const QString& f) {
            return QFileInfo(f).fileName().toUpper() == id;
        });
        // The link must carry the version read from the loaded library's own file.
        EXPECT_EQ(links.value(row, 1).toString(), QString::number(GetFileVersionNumber(library))) << id.toStdString();
    }
    QStringList expected;
    for (const QString& library : loaded)
        expected << QFileInfo(library).fileName().toUpper();
    // The rows come ordered by pakke_id, so the expected names are sorted too. Comparing whole
    // lists finds a missing link as well as one too many.
    expected.sort();
    EXPECT_EQ(linked, expected);

    // The unique app_id keeps the deletion to this run's program.
    session->execute(QStringLiteral("delete from app__applikasjon where app_id = $1"), {{program.toUpper()}});
    session->commit();
}

// A viewer package loaded from its file travels with the program as well.
TEST(ProgramRegistration, ThePackageFilesThePackageListLoadedCountAmongTheLibraries) {
    const QString buildDirectory = qEnvironmentVariable("ZYL_BUILD_DIR");
    if (buildDirectory.isEmpty())
        GTEST_SKIP() << "ZYL_BUILD_DIR names the build directory (CTest sets it)";
    const QString file = QFileInfo(buildDirectory + QStringLiteral("/ZYLSystemSakPackage.so")).absoluteFilePath();
    ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest")), TZYLFdmMain::TInitializeResult::Continue);
    // Without this check the later one would prove nothing: the file could have been loaded
    // already.
    EXPECT_FALSE(ZylLoadedProgramLibraries().contains(file));
    ZylLoadablePackageList()->Add(std::make_unique<TZylLoadablePackage>(nullptr, file));
    // The list took over the package, and the new entry stands last, so it is fetched back from
    // there.
    TZylLoadablePackage* package = ZylLoadablePackageList()->Item(ZylLoadablePackageList()->Count() - 1);
    ASSERT_TRUE(package->GetPackage());
    EXPECT_TRUE(ZylLoadedProgramLibraries().contains(file));
    // The global is cleared before the destructor runs, so neither code called during destruction
    // nor a later test finds a dangling pointer.
    delete std::exchange(ZYLFdmMain, nullptr);
}

} // namespace
