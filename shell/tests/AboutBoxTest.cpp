// The about box: the program's version, one block per loaded module with a version
// record, copying them, and the picture and link.
#include "foundation/ZylFileVersion.h"
#include "foundation/ZylLoadedModules.h"
#include "foundation/Zyl_Misc.h"
#include "shell/Forms/ZYLF_FVersionInfo.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <dlfcn.h>

namespace {

// Checks the box's text against what the version functions report for the same files, so only the
// fixture's own version is spelled out here. The expected text of one module comes from blockOf,
// and the first test looks for such blocks before and after a fixture library is loaded into the
// process. The second test puts a recording opener in place of the program-wide one and clears it
// again at its end.
const QString separatorLines = QStringLiteral("\n\n--------------\n");

// The separator opens with two newlines, so a blank line stands between the last version line and
// the dashes.
QString blockOf(const QString& file) {
    QStringList lines;
    GetVersionInfoStrings(file, lines);
    return lines.join(QLatin1Char('\n')) + separatorLines;
}

TEST(AboutBox, ShowsTheVersionAndABlockPerLoadedModuleTheProgramFirst) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    const QString fixture = QFileInfo(QStringLiteral(ZYL_VERSION_FIXTURE)).absoluteFilePath();
    TFormVersionInfo box;
    EXPECT_EQ(box.windowTitle(), "Zylvard");
    EXPECT_EQ(box.LblApplicationName->text(), "Zylvard");
    EXPECT_EQ(box.LblVersion->text(), "Versjon " + VersionNumberToString(GetFileVersionNumber(program)));
    EXPECT_NE(GetFileVersionNumber(program), -1);
    ASSERT_EQ(box.Pages->count(), 2);
    EXPECT_EQ(box.Pages->tabText(0), "Applikasjon");
    EXPECT_EQ(box.Pages->tabText(1), "Programmoduler");

    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, testsupport::kPatienceMs));
    const QString before = box.VersionInfo->toPlainText();
    EXPECT_TRUE(before.startsWith(blockOf(program) + "\n")) << before.toStdString();
    EXPECT_FALSE(before.contains(fixture));
    // A version of -1 means that a module has no record; such modules must add no separator, so
    // the two counts agree.
    int withRecord = 0;
    for (const QString& module : ZylLoadedModules())
        withRecord += GetFileVersionNumber(module) != -1 ? 1 : 0;
    EXPECT_GE(withRecord, 4) << "the program and its layer libraries";
    EXPECT_EQ(before.count("\n--------------\n"), withRecord);
    EXPECT_TRUE(before.endsWith(separatorLines));
    box.hide();

    // Read anew at the next showing: a module loaded since adds its block.
    void* handle = dlopen(ZYL_VERSION_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    box.show();
    const QString after = box.VersionInfo->toPlainText();
    EXPECT_TRUE(after.contains("\n" + blockOf(fixture))) << after.toStdString();
    EXPECT_TRUE(blockOf(fixture).contains("\nFileVersion: 1.2.3.4\n"));
    EXPECT_TRUE(after.startsWith(blockOf(program)));

    // "Kopier" copies all of it.
    QGuiApplication::clipboard()->setText("før");
    ASSERT_EQ(box.ActionCopy->text(), "Kopier");
    EXPECT_TRUE(box.VersionInfo->actions().contains(box.ActionCopy));
    // The clipboard held "før" until now, so finding the box's text there shows that the action
    // wrote it.
    box.ActionCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), after);
    box.hide();
    // Balances the dlopen; the check above that the fixture is absent relies on it not being
    // loaded already.
    dlclose(handle);
}

TEST(AboutBox, ThePictureClosesItAndTheLinkGoesToTheOpener) {
    QList<QUrl> opened;
    // The opener is shared by the whole program and this one captures a local by reference, so it
    // must be cleared before the test returns.
    ZylSetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    TFormVersionInfo box;
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, testsupport::kPatienceMs));
    const QString link = QStringLiteral("https://zylvard.no/");
    EXPECT_TRUE(box.LblHttpLink->text().contains(link));
    // The signal is raised directly, which spares the test from finding where the link is drawn.
    emit box.LblHttpLink->linkActivated(link);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(link)});

    ASSERT_FALSE(box.Image->pixmap().isNull());
    QTest::mouseClick(box.Image, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    ZylSetShellOpener({});
}

} // namespace
