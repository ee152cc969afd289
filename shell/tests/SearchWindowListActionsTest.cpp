// The list actions on the articles' search window, as zyltest: the selected rows saved
// into a pick list and the search saved as a search list through the save dialog, both
// seen by a second session, and when each action is offered; the same through the main
// window's save action over the catalogue and its save-into-one-list entries.
#include "shell/tests/SearchWindowEditingSupport.h"

#include "ListTestSupport.h"

#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerDBFilters.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerWindow.h"
#include "shell/Units/ZYL_ListActions.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/DemoIds.h"

#include <QDialog>
#include <QLineEdit>
#include <QMap>

namespace {

using namespace demoids;


// Each test works in a catalogue directory of its own that holds one pick list, "Plukka", for
// table 101. Saves go through the list session and are checked from another session, so only
// committed changes count.
class SearchWindowListActions : public testsupport::SearchWindowEditing {
protected:
    void SetUp() override {
        testsupport::SearchWindowEditing::SetUp();
        // Done at both ends of a test, so that what the list dialogs keep between calls does not
        // pass into the next test.
        ZylResetDBListDialogState();
        pakke = std::make_unique<TZylListerPakke>(ZYLFdmMain->listSession);
        directory = pakke->katalog_ny(testsupport::uniqueName("test"), kOwnRoot);
        pickList = pakke->liste_ny(directory, 101, QStringLiteral("Plukka"));
        // Without the commit the observer's session could not see the directory or the list.
        ZYLFdmMain->listSession->commit();
    }
    void TearDown() override {
        // A failed test may leave the transaction open or aborted, and PostgreSQL refuses further
        // statements in an aborted one. Rolling back first lets the directory be deleted.
        ZYLFdmMain->listSession->rollback();
        pakke->katalog_slett(directory);
        ZYLFdmMain->listSession->commit();
        // Works on the list session, so it goes before the base class deletes the data module.
        pakke.reset();
        ZylResetDBListDialogState();
        testsupport::SearchWindowEditing::TearDown();
    }
    template <class Action>
    std::unique_ptr<Action> action() {
        // The test's unique_ptr deletes the action at the end of the test body, while the widget
        // passed here lives on in the fixture.
        auto made = std::make_unique<Action>(&commands);
        made->SetSession(ZYLFdmMain->listSession);
        made->SetMetaController(controller());
        // The actions of a test share one menu, which is why entries from both kinds of save turn
        // up in it together.
        made->SetListMenu(&menu);
        return made;
    }
    void saveAs(TZylListActionSaveInList* action, QObject* target, const QString& name) {
        // Registered before ExecuteTarget, because that call opens the dialog and returns only
        // when it has been closed.
        testsupport::inNextModal([&](QWidget*) {
            action->SaveDialog()->SetDirId(directory);
            action->SaveDialog()->NameEdit()->setText(name);
            action->SaveDialog()->Window()->accept();
        });
        action->ExecuteTarget(target);
    }

    QWidget commands;
    QMenu menu;
    std::unique_ptr<TZylListerPakke> pakke;
    int directory = 0;
    int pickList = 0;
    listtest::Observer observer{QStringLiteral("zyltest")};
};

TEST_F(SearchWindowListActions, RowsGoIntoAPickListAndTheSearchIntoASearchList) {
    TfrmObjektRedigering* search = open("ARTIKKEL");
    auto pick = action<TZylListActionSaveInPickList>();
    auto searchList = action<TZylListActionSaveInSearchList>();

    // The pick list wants the focused grid and a selection; the search list the form.
    QApplication::setActiveWindow(search);
    // updateForFocus goes by the widget that has the focus, and focus may arrive late, so the test
    // waits for it before checking anything.
    search->Grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search->Grid(); }, testsupport::kPatienceMs));
    search->Grid()->clearSelection();
    pick->updateForFocus();
    EXPECT_FALSE(pick->isEnabled());
    select(search, {"3", "5"});
    pick->updateForFocus();
    EXPECT_TRUE(pick->isEnabled());
    EXPECT_EQ(pick->GetTableId(), 101);
    EXPECT_FALSE(pick->HandlesTarget(search));
    EXPECT_TRUE(searchList->HandlesTarget(search));
    EXPECT_FALSE(searchList->HandlesTarget(search->Grid()));
    // The form is handed over directly, since the focus is still on the grid, a target this action
    // does not handle.
    searchList->UpdateTarget(search);
    EXPECT_TRUE(searchList->isEnabled());
    EXPECT_EQ(searchList->GetTableId(), 101);

    // A list of this name already exists from SetUp. The query below goes by that list's id, so it
    // shows that the rows went into it and not into a new list of the same name.
    saveAs(pick.get(), search->Grid(), QStringLiteral("Plukka"));
    EXPECT_EQ(observer.seen(QStringLiteral("select objekt_id from lister__listedata where liste_id = %1 order by 1")
                                .arg(pickList)),
              (QStringList{"3", "5"}));
    saveAs(searchList.get(), search, QStringLiteral("Søket"));
    // The save made this list, so there is no id to look it up by; directory and name find it, and
    // a size of one rules out a second copy.
    const QStringList stored = observer.seen(
        QStringLiteral("select sporring from lister__liste where katalog_id = %1 and namn = 'Søket'").arg(directory));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith(QStringLiteral("<Query>"))) << stored.first().toStdString();
    QStringList entries;
    for (QAction* entry : menu.actions())
        entries << entry->text();
    // The latest save comes first: "Plukka" was saved before "Søket".
    EXPECT_EQ(entries, (QStringList{"Søket", "Plukka"}));

    // With a list open the search is no longer saved as a search list.
    const zyl::Ref<testsupport::MemoryList> list(new testsupport::MemoryList(QStringLiteral("Mi liste"), {"1"}, true));
    TfrmObjektRedigering* listed = openList(zyl::Ref<IZylDBList>(list.get()));
    searchList->UpdateTarget(listed);
    EXPECT_FALSE(searchList->isEnabled());
}

TEST_F(SearchWindowListActions, TheSaveDialogAndTheSaveIntoOneListEntriesTakeRowsOrTheSearch) {
    const int searchList = pakke->liste_ny(directory, 101, QStringLiteral("Søket"));
    // Upper case on purpose for the check further down: it is case sensitive and looks for
    // "<Query>", so this text does not match until a real search has replaced it.
    pakke->liste_sporring(searchList, QStringLiteral("<QUERY>"));
    const int sqlList = pakke->liste_ny(directory, 101, QStringLiteral("Skriven"));
    pakke->liste_sporring(sqlList, QStringLiteral("select 1"));
    // Belongs to table 102, so it must be refused for a window on table 101 though it lies in the
    // same directory.
    pakke->liste_ny(directory, 102, QStringLiteral("Tydingar"));
    pakke->liste_ny_snarveg(directory, QStringLiteral("LISTE"), pickList, QStringLiteral("Til plukka"));
    ZYLFdmMain->listSession->commit();

    TZylDirectoryController* catalogue = ZYLFdmMain->ZylDirectoryController;
    // Subdirectories and contents are loaded on request, so each Ensure call has to come before
    // the lookup that depends on it.
    catalogue->GetRootDirectory()->EnsureSubDirectoriesLoaded();
    auto* lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(catalogue->GetRootDirectory()->GetSubDirectory(1));
    ASSERT_NE(lists, nullptr);
    TZylDBSelectionDirectoryObject* shown = lists->FindDirectory(directory);
    ASSERT_NE(shown, nullptr);
    shown->EnsureContentsLoaded();
    QMap<QString, TZylDirectoryContentObject*> rows;
    for (TZylDirectoryContentObject* obj : shown->ContentList().Items())
        rows[obj->GetName()] = obj;
    // The pick list from SetUp, the three lists made above and the shortcut. The map goes by name,
    // so a repeated name would also show up here.
    ASSERT_EQ(rows.size(), 5);

    TZylDirectoryFilterSaveInListOfTableType pickLists, searchLists;
    // The first filter keeps its default kind and takes pick lists; kind 2 makes this one take
    // search lists.
    searchLists.SetListKind(2);
    TZylDirectorySaveDialog dialog;
    dialog.SetDirectoryController(catalogue);
    dialog.AddFilter(&pickLists);
    dialog.AddFilter(&searchLists);
    dialog.SetDirectory(shown);
    TZylDirectoryContentObjectSaveAction save(&commands);
    save.SetDialog(&dialog);
    TZylDirectoryContentObjectSaveInObjectAction inObject(&commands);

    TfrmObjektRedigering* search = open("ARTIKKEL");
    QApplication::setActiveWindow(search);
    search->Grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search->Grid(); }, testsupport::kPatienceMs));
    save.updateForFocus();
    EXPECT_TRUE(save.isEnabled());
    // One update gives the window's table to both filters, not just to the one in use.
    EXPECT_EQ(pickLists.GetTableId(), 101);
    EXPECT_EQ(searchLists.GetTableId(), 101);

    // Only a pick list of the window's table takes the rows, also behind a list shortcut.
    struct Offered {
        const char* list;
        bool enabled;
    };
    // "Søket" and "Skriven" are of the right table but hold a query instead of picked rows;
    // "Tydingar" fails on its table.
    for (const Offered& cs : {Offered{"Plukka", true}, Offered{"Til plukka", true}, Offered{"Søket", false},
                              Offered{"Skriven", false}, Offered{"Tydingar", false}}) {
        inObject.SetContentObject(rows[QString::fromUtf8(cs.list)]->GetInterface());
        inObject.updateForFocus();
        EXPECT_EQ(inObject.isEnabled(), cs.enabled) << cs.list;
    }
    inObject.SetContentObject({});
    inObject.updateForFocus();
    EXPECT_FALSE(inObject.isEnabled());

    const QString pickedSql =
        QStringLiteral("select objekt_id from lister__listedata where liste_id = %1 order by 1").arg(pickList);
    const QString searchSql = QStringLiteral("select coalesce(sporring, '') from lister__liste where liste_id = %1")
                                  .arg(searchList);
    // One save through the dialog: what is chosen and typed, the button pressed and the rows
    // selected, then what the database must hold. A null chosen leaves out the selecting step and
    // relies on the typed name; picked is the whole pick list after the case, not just what the
    // case added.
    struct Saved {
        const char* name;
        TZylDirectoryFilter* filter;
        const char* chosen;
        QString typed;
        QString button;
        QStringList selected;
        QStringList picked;
        bool searchSaved;
    };
    // The cases build on each other, so their order matters. Rows 3 and 5 go in first, row 4 joins
    // them through the shortcut to make 3, 4, 5, and the last case leaves these alone although row
    // 1 is selected, because it saves the search.
    const Saved cases[] = {
        {"cancelled", &pickLists, "Plukka", "Plukka", "Avbryt", {"3"}, {}, false},
        {"a new name (no list is made here)", &pickLists, nullptr, "Ny", "Lagre", {"3"}, {}, false},
        {"the pick list", &pickLists, "Plukka", "Plukka", "Lagre", {"3", "5"}, {"3", "5"}, false},
        {"a shortcut to it", &pickLists, "Til plukka", "Til plukka", "Lagre", {"4"}, {"3", "4", "5"}, false},
        {"the search list", &searchLists, "Søket", "Søket", "Lagre", {"1"}, {"3", "4", "5"}, true},
    };
    for (const Saved& cs : cases) {
        dialog.SetActiveFilter(cs.filter);
        if (cs.chosen) {
            ASSERT_TRUE(dialog.SelectObject(rows[QString::fromUtf8(cs.chosen)])) << cs.name;
        }
        dialog.GetExplorer()->NameEdit->setText(cs.typed);
        select(search, cs.selected);
        // Set up before the save is executed, which blocks in the dialog until the button is
        // clicked.
        testsupport::clickInNextModal(cs.button);
        save.ExecuteTarget(search->Grid());
        EXPECT_EQ(observer.seen(pickedSql), cs.picked) << cs.name;
        const QStringList query = observer.seen(searchSql);
        ASSERT_EQ(query.size(), 1) << cs.name;
        EXPECT_EQ(query.first().startsWith(QStringLiteral("<Query>")), cs.searchSaved) << query.first().toStdString();
    }

    inObject.SetContentObject(rows[QStringLiteral("Plukka")]->GetInterface());
    select(search, {"2"});
    // Saves straight into the given list with no dialog to answer. Row 2 joins the three already
    // there, so saving adds to a pick list and does not replace it.
    inObject.ExecuteTarget(search->Grid());
    EXPECT_EQ(observer.seen(pickedSql), (QStringList{"2", "3", "4", "5"}));
}

} // namespace
