// The list actions on the articles' search window, as zyltest: the selected rows saved
// into a pick list and the search saved as a search list through the save dialog, both
// seen by a second session, and when each action is offered.
#include "shell/tests/SearchWindowEditingSupport.h"

#include "ListTestSupport.h"

#include "shell/Units/ZYL_ListActions.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLineEdit>

namespace {

constexpr int kOwnRoot = 2;

class SearchWindowListActions : public testsupport::SearchWindowEditing {
protected:
    void SetUp() override {
        testsupport::SearchWindowEditing::SetUp();
        ZylResetDBListDialogState();
        pakke = std::make_unique<TZylListerPakke>(ZYLFdmMain->listSession);
        directory = pakke->katalog_ny(testsupport::uniqueName("test"), kOwnRoot);
        pickList = pakke->liste_ny(directory, 101, QStringLiteral("Plukka"));
        ZYLFdmMain->listSession->commit();
    }
    void TearDown() override {
        ZYLFdmMain->listSession->rollback();
        pakke->katalog_slett(directory);
        ZYLFdmMain->listSession->commit();
        pakke.reset();
        ZylResetDBListDialogState();
        testsupport::SearchWindowEditing::TearDown();
    }
    template <class Action>
    std::unique_ptr<Action> action() {
        auto made = std::make_unique<Action>(&commands);
        made->SetSession(ZYLFdmMain->listSession);
        made->SetMetaController(controller());
        made->SetListMenu(&menu);
        return made;
    }
    void saveAs(TZylListActionSaveInList* action, QObject* target, const QString& name) {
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
    search->Grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search->Grid(); }));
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
    searchList->UpdateTarget(search);
    EXPECT_TRUE(searchList->isEnabled());
    EXPECT_EQ(searchList->GetTableId(), 101);

    saveAs(pick.get(), search->Grid(), QStringLiteral("Plukka"));
    EXPECT_EQ(observer.seen(QStringLiteral("select objekt_id from lister__listedata where liste_id = %1 order by 1")
                                .arg(pickList)),
              (QStringList{"3", "5"}));
    saveAs(searchList.get(), search, QStringLiteral("Søket"));
    const QStringList stored = observer.seen(
        QStringLiteral("select sporring from lister__liste where katalog_id = %1 and namn = 'Søket'").arg(directory));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith(QStringLiteral("<Query>"))) << stored.first().toStdString();
    QStringList entries;
    for (QAction* entry : menu.actions())
        entries << entry->text();
    EXPECT_EQ(entries, (QStringList{"Søket", "Plukka"}));

    // With a list open the search is no longer saved as a search list.
    const zyl::Ref<testsupport::MemoryList> list(new testsupport::MemoryList(QStringLiteral("Mi liste"), {"1"}, true));
    TfrmObjektRedigering* listed = openList(zyl::Ref<IZylDBList>(list.get()));
    searchList->UpdateTarget(listed);
    EXPECT_FALSE(searchList->isEnabled());
}

} // namespace
