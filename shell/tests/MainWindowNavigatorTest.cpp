// The main window's navigator bar as zyltest, whose navigator and recently used
// directories exist: its groups from the catalogue and the register, groups added by
// dropping list directories and removed by the popup, the groups kept on closing, the
// settings action, and the recently used directory's entries.
#include "ExplorerTestSupport.h"
#include "ListTestSupport.h"

#include "foundation/L1Utils.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "platform/DragEvents.h"
#include "shell/Units/Zyl_DBregister.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace explorertest;

namespace {

// Checks the navigator bar's groups and the entries of the recently used directory. Each test
// first puts a group list into the register key through makeWindow, which then builds the window
// that reads it. The tests call the bar's drag handlers and emit its popup signal directly, so no
// mouse is needed. Results are read from the bar, from the register or with queries through an
// observer. Since closing a window writes the key again, TearDown removes it and commits.
const QString kGroupsKey = QStringLiteral("zylapplicationnavigatordirectories");
// Catalogue ids that the tests count on: 3 gives the group "Felles" and 2 the group "zyltest".
constexpr int kSharedDirectory = 3;
constexpr int kZyltestRoot = 2;
constexpr int kLastUsed = 52;

class MainWindowNavigator : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, so it must cope with
        // a start that went only part of the way.
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest"), {QStringLiteral("-a"), QStringLiteral("1")}),
                  TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    // The window goes while the data module is still alive. The rollback drops what a test left
    // uncommitted on the main session, and only the removal of the key is then committed.
    void TearDown() override {
        window.reset();
        FormMain = nullptr;
        ZylSetBrowseImplementation({});
        if (ZYLFdmMain) {
            ZYLFdmMain->mainSession->rollback();
            ZYLFdmMain->GetDBRegister()->deleteFromRegister(kGroupsKey);
            ZYLFdmMain->mainSession->commit();
        }
        // The exchange sets the global pointer to null before the delete runs, so nothing can
        // reach the module through it during its destruction.
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // The window, reading the groups' key as given (not committed: no other window sees it).
    void makeWindow(const QString& storedGroups) {
        // The write must come before the window is built, because the groups are read from the key
        // at that point.
        ZYLFdmMain->GetDBRegister()->writeAsString(kGroupsKey, storedGroups);
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    }

    TZylDirectoryDCOutBar* bar() const { return window->ZylDirectoryDCOutBar; }
    QStringList groups() const {
        QStringList captions;
        for (int i = 0; i < bar()->GroupCount(); ++i)
            captions << bar()->itemText(i);
        return captions;
    }
    // Builds a drag as if it came from the window, with the objects in the order given. The caller
    // owns it and must keep it alive for as long as a handler uses it.
    std::unique_ptr<TZylDirectoryObjectDragObject> dragOf(std::initializer_list<TZylDirectoryContentObject*> objects) {
        auto drag = std::make_unique<TZylDirectoryObjectDragObject>(window.get());
        for (TZylDirectoryContentObject* obj : objects)
            drag->Objects.Add(obj->GetInterface());
        return drag;
    }

    std::unique_ptr<TFormMain> window;
};

TEST_F(MainWindowNavigator, GroupsComeFromTheCatalogueAndTheRegisterAndAreKeptOnClosing) {
    // Not numbers, negative, unknown, and 12, which zyltest cannot reach: skipped.
    makeWindow(QStringLiteral("#x#-1#987654#12#3"));
    ASSERT_NE(window->SelectionRoot(), nullptr);
    ASSERT_NE(window->NavigatorDirectory(), nullptr);
    EXPECT_EQ(window->NavigatorDirectory()->GetDirectoryId(), 51);
    EXPECT_EQ(window->LastUsedDirectory()->GetDirectoryId(), kLastUsed);
    EXPECT_EQ(window->UserRootDirectory()->GetDirectoryId(), 2);
    // Of the five stored entries only 3 becomes a group. It stands between the fixed "Navigator"
    // and "Sist brukt".
    EXPECT_EQ(groups(), (QStringList{"Navigator", "Felles", "Sist brukt", "Verktøy"}));
    EXPECT_TRUE(bar()->GetHideDirectories());
    EXPECT_TRUE(bar()->GetExecuteOnClick());
    EXPECT_EQ(bar()->GetViewStyle(), TZylOutBarViewStyle::LargeIcons);
    // Index 2 is "Sist brukt" and index 3 "Verktøy", which follows from the group order checked
    // above.
    EXPECT_TRUE(bar()->GetGroupView(2)->GetHideDirectories());
    EXPECT_EQ(bar()->GetGroupView(3)->GetListWidget()->count(), 3);

    // The popup offers to remove the groups the user added.
    PopupRecorder popups;
    emit bar()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(popups.menus.size(), 1);
    EXPECT_EQ(menuTexts(popups.lastMenu), (QStringList{"&Fjern «Felles» fra navigator"}));
    window->close();
    window.reset();
    FormMain = nullptr;
    // The key held five entries before, so "#3" shows that closing writes the list anew from the
    // groups the user added and leaves out both the skipped ids and the fixed groups.
    EXPECT_EQ(ZYLFdmMain->GetDBRegister()->ReadAsString(kGroupsKey), QStringLiteral("#3"));
}

TEST_F(MainWindowNavigator, DroppedListDirectoriesBecomeGroupsOnceAndThePopupRemovesThem) {
    makeWindow(QString());
    ASSERT_EQ(groups(), (QStringList{"Navigator", "Sist brukt", "Verktøy"}));
    TZylDBSelectionDirectoryObject* shared = window->SelectionRoot()->FindDirectory(kSharedDirectory);
    TZylDBSelectionDirectoryObject* own = window->SelectionRoot()->FindDirectory(kZyltestRoot);
    ASSERT_TRUE(shared && own);
    // The contents must be loaded before the first one can be put in a drag below.
    shared->EnsureContentsLoaded();
    ASSERT_GT(shared->GetContentCount(), 0);

    // Starts as true, so the false expected below has to come from the handler. One object that
    // does not fit makes the bar refuse the whole drag, although the directory beside it is
    // welcome.
    bool accept = true;
    bar()->OnDragOver(bar(), dragOf({shared, shared->GetContent(0)}).get(), 0, 0, platform::DragState::Enter, accept);
    EXPECT_FALSE(accept);
    auto drag = dragOf({shared, own});
    // The flag is false from the refused drag, so the true expected next also has to come from the
    // handler.
    bar()->OnDragOver(bar(), drag.get(), 0, 0, platform::DragState::Enter, accept);
    EXPECT_TRUE(accept);

    // Starting from group 0 makes the change of active group visible. After the drop the order is
    // Navigator 0, Felles 1, zyltest 2, Sist brukt 3, and the active index is 3.
    bar()->SetActiveGroupIndex(0);
    bar()->OnDragDrop(bar(), drag.get(), 0, 0);
    EXPECT_EQ(groups(), (QStringList{"Navigator", "Felles", "zyltest", "Sist brukt", "Verktøy"}));
    EXPECT_FALSE(bar()->GetGroupView(1)->GetHideDirectories());
    EXPECT_EQ(bar()->GetActiveGroupIndex(), 3);
    // The same drag again: both directories have their groups by now, so the count stays at five.
    bar()->OnDragDrop(bar(), drag.get(), 0, 0);
    EXPECT_EQ(bar()->GroupCount(), 5);

    PopupRecorder popups;
    // Becomes "Fjern3", the popup entry for the shared directory. It has to be set before the
    // signal below, since the choice is made while the popup is handled.
    popups.choose = QStringLiteral("Fjern%1").arg(kSharedDirectory);
    emit bar()->customContextMenuRequested(QPoint(5, 5));
    ASSERT_EQ(popups.menus.size(), 1);
    // The recorded texts still hold both entries, while the groups read afterwards lack "Felles":
    // the menu was built before the choice took effect.
    EXPECT_EQ(menuTexts(popups.lastMenu),
              (QStringList{"&Fjern «Felles» fra navigator", "&Fjern «zyltest» fra navigator"}));
    EXPECT_EQ(groups(), (QStringList{"Navigator", "zyltest", "Sist brukt", "Verktøy"}));
}

TEST_F(MainWindowNavigator, RecentlyUsedEntriesAreMadeOnceAndRenewed) {
    listtest::Observer observer(QStringLiteral("zyltest"));
    TZYL_MetaController* meta = ZYLFdmMain->TheMetaController;
    TZylMetaData_Table* table = meta->MetaData()->FindTableByID(107);
    ASSERT_NE(table, nullptr);
    // Each row comes back as id, slash, name, so one string carries both. From "71/ABC" the first
    // section gives 71 and the ending gives the name.
    const QString entries = QStringLiteral("select liste_id || '/' || namn from lister__liste where katalog_id = %1 "
                                           "and snarvegtype = 'SOKJESKJEMA' and tabell_id = 107")
                                .arg(kLastUsed);
    const QStringList before = observer.seen(entries);
    for (const QString& entry : before)
        TZylListerPakke(ZYLFdmMain->listSession).liste_slett(entry.section(u'/', 0, 0).toInt());
    // Commits on the list session, which TearDown's rollback and commit on the main session do not
    // touch.
    ZYLFdmMain->listSession->commit();
    // The window reads the directory without those left over from an earlier run.
    makeWindow(QString());

    window->RecordLastUsedSearchForm(table);
    const QStringList made = observer.seen(entries);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().endsWith(u'/' + table->DisplayName()));
    const QString changed = QStringLiteral("select endra from lister__liste where liste_id = ") + made.first().section(u'/', 0, 0);
    const QString firstTime = observer.seen(changed).value(0);

    window->RecordLastUsedSearchForm(table);
    // The same id and name as before: the second call renews the row instead of adding another.
    EXPECT_EQ(observer.seen(entries), made);
    // Equal is allowed, since two calls so close together may carry the same time.
    EXPECT_GE(observer.seen(changed).value(0), firstTime);

    // Opening the table's search form from a shortcut records it once; showing it again
    // records nothing more.
    TZylDBSelectionDirectoryObject* standard = window->SelectionRoot()->FindDirectory(4);
    ASSERT_NE(standard, nullptr);
    standard->EnsureContentsLoaded();
    TZylDBSelectionObject* shortcut = nullptr;
    // Only rows for table 107 count. The loop does not stop at the first, so with several the last
    // one is used.
    for (TZylDirectoryContentObject* obj : standard->ContentList().Items())
        if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj); row && row->GetTableId() == 107)
            shortcut = row;
    ASSERT_NE(shortcut, nullptr);
    // Through the directory, which forgets the row as well.
    for (TZylDirectoryContentObject* obj : window->LastUsedDirectory()->ContentList().Items())
        if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj);
            row && row->GetListId() == made.first().section(u'/', 0, 0).toInt()) {
            // The loop must end right after the deletion, because the directory whose list is
            // being walked loses this row.
            ZYLFdmMain->ZylDirectoryController->DeleteObject(row);
            break;
        }
    // With no entry left, the one found after opening the form must have been made by the opening.
    ASSERT_TRUE(observer.seen(entries).isEmpty());
    ASSERT_TRUE(window->OpenContentObject(shortcut, true));
    const QStringList opened = observer.seen(entries);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(window->OpenContentObject(shortcut, true));
    EXPECT_EQ(observer.seen(entries), opened);
    // The second opening went to the form already there, so the workspace still holds one window.
    EXPECT_EQ(window->MdiArea->subWindowList().size(), 1);
    // The entry was seen through the observer and would outlast the test, so it is deleted and the
    // deletion committed.
    TZylListerPakke(ZYLFdmMain->listSession).liste_slett(opened.first().section(u'/', 0, 0).toInt());
    ZYLFdmMain->listSession->commit();
}

TEST_F(MainWindowNavigator, TheSettingsActionCopiesNothingTheNavigatorHolds) {
    makeWindow(QString());
    listtest::Observer observer(QStringLiteral("zyltest"));
    const QString held = QStringLiteral("select count(*) from lister__liste where katalog_id = 51");
    window->Action(QStringLiteral("ActionNavigatorPreferences"))->trigger();
    // The count after the first trigger is the yardstick. What that first trigger itself adds is
    // not judged, only that a second one adds nothing.
    const QString once = observer.seen(held).value(0);
    window->Action(QStringLiteral("ActionNavigatorPreferences"))->trigger();
    EXPECT_EQ(observer.seen(held).value(0), once);
    EXPECT_TRUE(window->Action(QStringLiteral("ActionNavigatorPreferences"))->isEnabled());
}

} // namespace
