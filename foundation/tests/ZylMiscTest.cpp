// Handing documents and addresses to the desktop through a replaceable opener, and the
// list of loaded modules.
#include "foundation/ZylLoadedModules.h"
#include "foundation/Zyl_Misc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include <dlfcn.h>

namespace {

TEST(ShellOpen, GoesToTheOpenerInPlaceUntilTheDesktopsIsPutBack) {
    QList<QUrl> opened;
    // The opener holds a reference to the local list, so it has to be replaced before this test
    // returns. Setting one hands back the one it replaces.
    const ZylShellOpener previous = ZylSetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(previous) << "the desktop's opener is the default";
    struct Case {
        QString target;
        QUrl expected;
    };
    // A web address passes through as it is, while a plain path has to arrive as a file URL.
    const Case cases[] = {
        {"https://www.postgresql.org/docs/", QUrl("https://www.postgresql.org/docs/")},
        {"/tmp/rapport.pdf", QUrl::fromLocalFile("/tmp/rapport.pdf")},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ShellOpen(c.target));
    EXPECT_EQ(opened, (QList<QUrl>{cases[0].expected, cases[1].expected}));
    // An empty opener puts the desktop's back; the answer is true because the test's own opener is
    // returned.
    EXPECT_TRUE(ZylSetShellOpener({}));
}

TEST(LoadedModules, TheProgramComesFirstThenTheLibrariesInLoadingOrder) {
    const QStringList modules = ZylLoadedModules();
    ASSERT_GE(modules.size(), 2);
    EXPECT_EQ(modules.first(), QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    EXPECT_EQ(modules.count(modules.first()), 1);
    // The foundation layer is loaded before this program's later loads.
    Dl_info info{};
    // The address of a function in the foundation layer tells which module file it was loaded
    // from.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ZylLoadedModules), &info), 0);
    const QString foundation = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    EXPECT_TRUE(modules.contains(foundation));
    void* handle = dlopen(ZYL_VERSION_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    const QStringList after = ZylLoadedModules();
    // A module missing from the list has index -1 and fails this comparison too.
    EXPECT_GT(after.indexOf(QFileInfo(QStringLiteral(ZYL_VERSION_FIXTURE)).absoluteFilePath()), after.indexOf(foundation));
    // The fixture is unloaded only after the list has been read.
    dlclose(handle);
}

} // namespace
