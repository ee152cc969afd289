// The main window's explorer side against the demo catalogue, as the test login: the
// open and save dialogs' filters and start directory (each directory's path asked once),
// and explorer windows in the workspace.
#include "platform/SentStatement.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerWindow.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/MainWindowFixture.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Checks the main window's two directory dialogs and its explorer windows against the demo
// catalogue. The fixture starts the data module and a shown window before the test body runs, so
// the tests read dialogs that the window has already set up. One test throws that window away and
// builds another while it logs the statements of the list session, to count path lookups. The last
// one sends directory operations to the window and watches how many subwindows the workspace
// holds.
class MainWindowExplorer : public MainWindowFixture {
protected:
    // Collects the filter captions in index order, so a comparison with a list also checks the
    // order and the number of filters.
    static QStringList types(TZylDirectoryOpenDialog* dialog) {
        QStringList result;
        for (int i = 0; i < dialog->FilterCount(); ++i)
            result.append(dialog->GetFilter(i)->Caption);
        return result;
    }
};

TEST_F(MainWindowExplorer, BothDialogsStartInTheUsersRootWithTheirFilters) {
    TZylDirectoryOpenDialog* open = window->ZylDirectoryOpenDialog;
    TZylDirectorySaveDialog* save = window->ZylDirectorySaveDialog;
    ASSERT_TRUE(open && save);
    EXPECT_EQ(types(open), (QStringList{"All objekter", "Kjente objekter", "Kjente listetyper", "Kjente søkeskjema"}));
    EXPECT_EQ(open->GetActiveFilter()->Caption, "Kjente objekter");
    EXPECT_EQ(types(save), (QStringList{"Plukkliste", "Søkeliste"}));
    EXPECT_EQ(save->GetActiveFilter()->Caption, "Plukkliste");
    // The cast gives both list elements one pointer type, which the braced list needs, and sends
    // the save dialog through the same directory checks.
    for (TZylDirectoryOpenDialog* dialog : {open, static_cast<TZylDirectoryOpenDialog*>(save)}) {
        ASSERT_TRUE(dialog->GetDirectory());
        EXPECT_EQ(dialog->GetDirectory()->GetName(), "zyltest");
    }
    EXPECT_EQ(open->GetExplorer()->windowTitle(), "Åpne");
    EXPECT_EQ(save->GetExplorer()->windowTitle(), "Lagre i");
    EXPECT_EQ(window->ActionSave->GetDialog(), save);
}

// The navigator and the dialogs share what they looked up: a main window asks the path of
// each directory it starts in once.
TEST_F(MainWindowExplorer, AMainWindowAsksEachDirectorysPathOnce) {
    // The fixture's window has made its lookups already, so it goes first and the log below sees
    // the construction of a fresh one.
    window.reset();
    FormMain = nullptr;
    QList<QByteArray> paths;
    // The callback holds a reference to the local list, so it is taken off again once the window
    // is built.
    ZYLFdmMain->listSession->setStatementLog([&](const platform::SentStatement& statement) {
        // A statement without parameters is kept as "?", so it still counts, and two of them show
        // up as a repeat.
        if (statement.sql.contains("katalog_sti"))
            paths << (statement.params.empty() ? QByteArray("?") : statement.params.front().bytes);
    });
    window = std::make_unique<TFormMain>();
    FormMain = window.get();
    ZYLFdmMain->listSession->setStatementLog({});
    // Unique drops only neighbouring equals, hence the sort. Paths asked for 2, 51, 2 sort to 2,
    // 2, 51 and shrink to two entries, and 3 against 2 fails the size check.
    QList<QByteArray> once = paths;
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    // Without this, a log that caught nothing would pass the size check with 0 against 0.
    EXPECT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths.size(), once.size()) << QByteArrayList(paths).join(' ').toStdString();
    ASSERT_TRUE(window->UserRootDirectory());
    EXPECT_EQ(window->ZylDirectoryOpenDialog->GetDirectory(), window->UserRootDirectory());
}

TEST_F(MainWindowExplorer, ExplorerWindowsOpenInTheWorkspaceAndExploringReusesThem) {
    window->Action("StartActionExplorer")->trigger();
    ASSERT_EQ(window->MdiArea->subWindowList().size(), 1);
    auto* explorer = qobject_cast<TZylDirectoryExplorer*>(window->MdiArea->subWindowList().first()->widget());
    ASSERT_TRUE(explorer);
    EXPECT_EQ(explorer->windowTitle(), "Utforsker");
    EXPECT_EQ(explorer->GetDirectoryController(), ZYLFdmMain->ZylDirectoryController);
    TZylDirectoryObject* userRoot = window->ZylDirectoryOpenDialog->GetDirectory();
    TZylDirectoryOperation explore("ZylDirectoryOperationExplore", "Utforsk");
    bool handled = false;
    window->ObjectOperation(explorer, userRoot, &explore, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(window->MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(explorer->GetDirectory(), userRoot);

    TZylDirectoryOperation other("ZylDirectoryOperationSomethingElse", "Noe");
    // The flag is still true from the explore call, so false here shows that the window clears it
    // for an operation it does not handle.
    window->ObjectOperation(explorer, userRoot, &other, handled);
    EXPECT_FALSE(handled);
    window->MdiArea->closeAllSubWindows();
    // The wait runs the event loop, as a closed subwindow may leave the list only when later
    // events are processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->MdiArea->subWindowList().isEmpty(); }, testsupport::kPatienceMs));
}

} // namespace
