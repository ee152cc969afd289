// The program started in process as a login that has a root directory and no navigator:
// the start-up makes the navigator with a copy of every distinct standard navigator
// shortcut, and the bar shows the navigator, the recently used directory and the tools;
// one click on the navigator's search-form shortcut opens that table's search window, two
// of its rows saved with "Lagre i liste ..." into the login's own pick list are committed
// and the open button's drop-down offers that list, a typed new name makes a pick list
// holding them, the save button's drop-down saves a third row into the first list, and
// "Utforsker" of the tools opens an explorer window over the program's
// three directories.
#include "foundation/L1Utils.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/TargetAction.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Forms/ZYLF_FSplash.h"
#include "shell/Units/ZYLF_UApplicationUnits.h"
#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerListViewer.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "shell/Units/ZYL_ExplorerWindow.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kLogin = QStringLiteral("zyltest_nav");
// The login's own pick list of articles, in its root directory.
constexpr int kEndToEndRoot = 50;
constexpr int kOwnPickList = 50;
const QString kOwnPickListName = QStringLiteral("Mine artiklar");
const QString kNewListName = QStringLiteral("Ny plukkliste");

// The item of that caption in a group; none.
QListWidgetItem* itemOf(TZylDirectoryDCOutBarVertListView* group, const QString& caption) {
    QListWidget* list = group->GetListWidget();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == caption)
            return list->item(i);
    return nullptr;
}

void clickOn(TZylDirectoryDCOutBarVertListView* group, QListWidgetItem* item) {
    QListWidget* list = group->GetListWidget();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The first column of each row, read on a session that sees what others committed.
QStringList rows(platform::Session* session, const QString& sql) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
    QStringList values;
    for (; !query.eof(); query.next())
        values << query.fieldAsString(0);
    session->rollback();
    return values;
}

class NavigatorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        removeNavigator();
        emptyOwnPickList();
        removeNewLists();
        ZYLFdmMain = new TZYLFdmMain;
        SetCommandLineParameters({"zylvard", "-u", kLogin + u'/' + kLogin + u'@' + testsupport::serviceName(), "-a", "1"});
        ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
        // As the program's start does.
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
        ShowSplashScreen();
    }
    void TearDown() override {
        FreeSplashScreen();
        ZylSetBrowseImplementation({});
        delete std::exchange(ZYLFdmMain, nullptr);
        SetCommandLineParameters({});
        removeNavigator();
        emptyOwnPickList();
        removeNewLists();
    }

    QStringList ownPickList() {
        return rows(login.get(), QStringLiteral("select objekt_id from lister__listedata where liste_id = %1 order by 1")
                                     .arg(kOwnPickList));
    }
    void emptyOwnPickList() {
        for (const QString& id : ownPickList()) {
            TZylListerPakke(login.get()).liste_ta_ut(kOwnPickList, 101, id.toInt());
            login->commit();
        }
    }

    QStringList newLists() {
        return rows(login.get(), QStringLiteral("select liste_id from lister__liste where katalog_id = %1 and namn = '%2' "
                                                "and tabell_id = 101")
                                     .arg(kEndToEndRoot)
                                     .arg(kNewListName));
    }
    void removeNewLists() {
        for (const QString& id : newLists()) {
            TZylListerPakke(login.get()).liste_slett(id.toInt());
            login->commit();
        }
    }

    // Saves the first two rows of the search window with "Lagre i liste ..." into the
    // login's pick list, chosen in the save dialog; ids are theirs.
    void saveTwoRowsInOwnPickList(TfrmObjektRedigering* search, QStringList& ids) {
        search->acExecuteSearch->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(search->ResultDataSet()->session()); }, testsupport::kPatienceMs));
        TZylGrid* grid = search->Grid();
        int key = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->fieldName() == search->KeyField()->fieldName())
                key = c;
        ASSERT_GE(key, 0);
        ASSERT_GE(grid->rowCount(), 2);
        for (int row : {0, 1}) {
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ids << grid->cellValue(row, key).toString();
        }
        QApplication::setActiveWindow(FormMain);
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FormMain->ActionSave->isEnabled(); }, testsupport::kPatienceMs));

        TZylDirectorySaveDialog* dialog = FormMain->ZylDirectorySaveDialog;
        TZylDirectoryContentObject* own = nullptr;
        for (TZylDirectoryContentObject* obj : dialog->GetDirectory()->ContentList().Items())
            if (obj->GetName() == kOwnPickListName)
                own = obj;
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(dialog->SelectObject(own));
        testsupport::clickInNextModal(QStringLiteral("Lagre"));
        FormMain->ActionSave->trigger();
    }

    // The login's navigator goes with the recently used directory below it.
    void removeNavigator() {
        for (const QString& id :
             rows(login.get(), "select katalog_id from lister__katalog where usr = user and katalogtype = 'NAVIGATOR'")) {
            TZylListerPakke(login.get()).katalog_slett(id.toInt());
            login->commit();
        }
    }

    std::unique_ptr<platform::Session> login = testsupport::connectedSession(kLogin);
};

TEST_F(NavigatorEndToEnd, TheFirstStartMakesTheNavigatorAndShowsItsGroups) {
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        // A failed assertion leaves early: the program must end all the same.
        const auto closeAtEnd = qScopeGuard([] {
            if (FormMain)
                FormMain->close();
        });
        ASSERT_NE(FormMain, nullptr);
        TZylDirectoryDCOutBar* bar = FormMain->ZylDirectoryDCOutBar;
        QStringList groups;
        for (int i = 0; i < bar->GroupCount(); ++i)
            groups << bar->itemText(i);
        EXPECT_EQ(groups, (QStringList{"Navigator", "Sist brukt", "Verktøy"}));

        const QString key = QStringLiteral(
            "coalesce(t1.tabell_id, 0) || '/' || t1.snarvegtype || '/' || coalesce(t1.snarveg_til_liste_id, 0) || '/' "
            "|| coalesce(t1.snarveg_til_katalog_id, 0)");
        const QStringList navigators =
            rows(login.get(), "select katalog_id from lister__katalog where usr = user and katalogtype = 'NAVIGATOR'");
        ASSERT_EQ(navigators.size(), 1);
        EXPECT_EQ(rows(login.get(), "select " + key + " from lister__liste t1 where t1.katalog_id = " +
                                        navigators.first() + " and t1.snarvegtype is not null order by 1"),
                  rows(login.get(), "select distinct " + key +
                                        " from lister__liste t1, lister__katalog t2 where t1.katalog_id = t2.katalog_id "
                                        "and t2.katalogtype = 'STANDARDNAVIGATOR' and t1.snarvegtype is not null "
                                        "order by 1"));
        EXPECT_EQ(bar->GetGroupView(0)->GetListWidget()->count(),
                  rows(login.get(), "select liste_id from lister__liste where katalog_id = " + navigators.first()).size());

        // One click on the search-form shortcut of the articles.
        bar->SetActiveGroupIndex(0);
        QListWidgetItem* shortcut = itemOf(bar->GetGroupView(0), QStringLiteral("Søk i artiklar"));
        ASSERT_NE(shortcut, nullptr);
        clickOn(bar->GetGroupView(0), shortcut);
        ASSERT_TRUE(QTest::qWaitFor([] { return FormMain->MdiArea->activeSubWindow() != nullptr; }, testsupport::kPatienceMs));
        auto* search = qobject_cast<TfrmObjektRedigering*>(FormMain->MdiArea->activeSubWindow()->widget());
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetTableID(), 101);

        QStringList saved;
        ASSERT_NO_FATAL_FAILURE(saveTwoRowsInOwnPickList(search, saved));
        QStringList sorted = saved;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(ownPickList(), sorted);
        emit FormMain->PMOpenedLists->aboutToShow();
        QStringList offered;
        for (QAction* item : FormMain->PMOpenedLists->actions())
            offered << item->text();
        EXPECT_TRUE(offered.contains(kOwnPickListName)) << offered.join(u',').toStdString();

        // A typed name makes a pick list of the window's table beside it, with the rows.
        QApplication::setActiveWindow(FormMain);
        search->Grid()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search->Grid(); }, testsupport::kPatienceMs));
        FormMain->ActionSave->updateForFocus();
        ASSERT_TRUE(FormMain->ActionSave->isEnabled());
        FormMain->ZylDirectorySaveDialog->GetExplorer()->NameEdit->setText(kNewListName);
        testsupport::clickInNextModal(QStringLiteral("Lagre"));
        FormMain->ActionSave->trigger();
        const QStringList made = newLists();
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(rows(login.get(), "select objekt_id from lister__listedata where liste_id = " + made.first() +
                                        " order by 1"),
                  sorted);

        // The save button's drop-down offers both recently used pick lists.
        emit FormMain->PMSavedLists->aboutToShow();
        QAction* saveInOwn = nullptr;
        QStringList savable;
        for (QAction* item : FormMain->PMSavedLists->actions()) {
            savable << item->text();
            if (item->text() == kOwnPickListName)
                saveInOwn = item;
        }
        savable.sort();
        EXPECT_EQ(savable, (QStringList{kOwnPickListName, kNewListName}));
        ASSERT_NE(saveInOwn, nullptr);
        TZylGrid* grid = search->Grid();
        ASSERT_GE(grid->rowCount(), 3);
        grid->clearSelection();
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::setActiveWindow(FormMain);
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }, testsupport::kPatienceMs));
        static_cast<platform::TargetAction*>(saveInOwn)->updateForFocus();
        ASSERT_TRUE(saveInOwn->isEnabled());
        saveInOwn->trigger();
        EXPECT_EQ(ownPickList().size(), 3);

        bar->SetActiveGroupIndex(2);
        QListWidgetItem* explore = itemOf(bar->GetGroupView(2), QStringLiteral("Utforsker"));
        ASSERT_NE(explore, nullptr);
        clickOn(bar->GetGroupView(2), explore);
        TZylDirectoryExplorer* explorer = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMdiSubWindow* active = FormMain->MdiArea->activeSubWindow();
            explorer = active ? qobject_cast<TZylDirectoryExplorer*>(active->widget()) : nullptr;
            return explorer != nullptr;
        }, testsupport::kPatienceMs));
        QStringList shown;
        for (TZylDirectoryContentObject* obj : explorer->GetDirectory()->SubDirectoryList().Items())
            shown << obj->GetName();
        EXPECT_EQ(shown, (QStringList{"Datakilder", "Utvalg", "Verktøy"}));
    });
    RunApplication("Zylvard, Tolvek");
    EXPECT_TRUE(checked);
    EXPECT_EQ(FormMain, nullptr);
}

} // namespace
