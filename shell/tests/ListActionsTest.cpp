// The list actions against the demo catalogue, as demo: saving through the list save
// dialog into lists of a directory of the test's own, the recent-lists menu that follows,
// the configuration assertions, and re-opening a list of one table and of several.
#include "shell/Units/ZYL_ListActions.h"

#include "ListTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaController.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "shell/Units/ZylDBListWindow.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace demoids;


using testsupport::inNextModal;

// What a window's handler was asked to do with the chosen list.
class SavingTarget : public QObject {
public:
    SavingTarget() : handler(new TZylActionHandler(this)) {
        handler->SetComponent(this);
        // Runs when the action is carried out for this object. The cast is unchecked, so nothing
        // but list actions may be sent to this handler.
        handler->OnExecute = [this](QAction* action, QObject*) {
            saved << static_cast<TZylListAction*>(action)->GetSelectedList()->GetName();
        };
    }
    TZylActionHandler* handler;
    QStringList saved;
};

// Stands in for the program's browser and notes the name of each list it is asked to show.
// Requests for a table are accepted and ignored, as no test here looks at them.
class RecordingBrowser final : public zyl::InterfacedObject, public IZylBrowseImplementation {
public:
    // Answers for the browse interface itself and leaves the remaining identifiers to the base
    // class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylBrowseImplementation>(this, iid, out) ||
               zyl::InterfacedObject::queryInterface(iid, out);
    }
    void BrowseTable(TZYL_MetaController*, const zyl::Ref<IZylBrowseTableArguments>&) override {}
    void BrowseList(TZYL_MetaController*, const zyl::Ref<IZylDBList>& list) override { shown << list->GetName(); }
    QStringList shown;
};

// A list action with no dialog of its own.
class BareListAction : public TZylListAction {
public:
    BareListAction() : TZylListAction(nullptr, nullptr) {}
};

// Returns the text of the raised error. When nothing is raised it gives a marker that holds none
// of the expected texts, so the calling check fails with a readable value.
QString assertion(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

class ListActions : public ::testing::Test {
protected:
    void SetUp() override {
        // The list dialogs keep state between uses. It is cleared here and again in TearDown, so
        // that one test's choices do not decide what the next one sees.
        ZylResetDBListDialogState();
        session = testsupport::connectedSession();
        controllers = std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1);
        pakke = std::make_unique<TZylListerPakke>(session.get());
        // The name is unique so that the directory cannot collide with one left by another run.
        directory = pakke->katalog_ny(testsupport::uniqueName("test"), kWorkDirectory);
        pakke->liste_ny(directory, kArticleTable, QStringLiteral("Alfa"));
        pakke->liste_ny(directory, kArticleTable, QStringLiteral("Beta"));
        // Table 0 makes this a list of several tables, unlike the two above, which belong to the
        // article table.
        mixed = pakke->liste_ny(directory, 0, QStringLiteral("Blanding"));
        // The lists are now permanent, so a rollback no longer removes them and TearDown has to
        // delete the directory itself.
        session->commit();
    }
    void TearDown() override {
        // The browse implementation is set for the whole program and would otherwise outlive the
        // test that set it.
        ZylSetBrowseImplementation({});
        // Guarded pointers, because deleting one window may take another with it. The guard is
        // then null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TZylDBListViewForm*>(widget))
                windows << widget;
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        // The package is missing if SetUp failed before creating it, and then there is nothing to
        // remove. The rollback drops whatever a test left unfinished, so that the commit carries
        // the deletion alone.
        if (pakke) {
            session->rollback();
            pakke->katalog_slett(directory);
            session->commit();
        }
        ZylResetDBListDialogState();
        // Built on the session's plain pointer, so it is released while the session still exists.
        controllers.reset();
    }

    // An action with everything it needs: session, controller, table and menu. The configuration
    // test starts from this and takes one thing away at a time.
    std::unique_ptr<TZylListActionSaveInPickList> pickListAction() {
        auto action = std::make_unique<TZylListActionSaveInPickList>(nullptr);
        action->SetSession(session.get());
        action->SetMetaController(controllers->controller);
        action->SetTableId(kArticleTable);
        action->SetListMenu(&menu);
        return action;
    }
    // Saves through the dialog: the list typed in, or cancelled without a name.
    void save(TZylListActionSaveInList* action, QObject* target, const QString& name, bool allLists = false) {
        // The answers are set up before ExecuteTarget, which stays in the dialog until it is
        // accepted or rejected.
        inNextModal([&](QWidget*) {
            action->SaveDialog()->SetDirId(directory);
            // The action is set to the article table, so a list of several tables is found only
            // after the type box is switched to every list. The signal is emitted by hand because
            // setCurrentIndex does not emit activated.
            if (allLists) {
                QComboBox* types = action->SaveDialog()->TypeBox();
                types->setCurrentIndex(types->findText(QStringLiteral("Alle lister")));
                emit types->activated(types->currentIndex());
            }
            if (name.isEmpty()) {
                action->SaveDialog()->Window()->reject();
                return;
            }
            action->SaveDialog()->NameEdit()->setText(name);
            action->SaveDialog()->Window()->accept();
        });
        action->ExecuteTarget(target);
    }
    QStringList menuEntries() const {
        QStringList texts;
        for (QAction* entry : menu.actions())
            texts << entry->text();
        return texts;
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    std::unique_ptr<TZylListerPakke> pakke;
    int directory = 0;
    int mixed = 0;
    QMenu menu;
};

TEST_F(ListActions, SavingKeepsOneRecentEntryPerListNewestFirst) {
    auto action = pickListAction();
    SavingTarget target;
    // The steps build on each other: saved holds the whole history, while entries is the menu
    // after that step. Saving Alfa twice runs the handler twice but leaves one entry; cancelling
    // changes neither; saving Alfa again moves it above Beta.
    const struct {
        const char* name;   // empty: cancelled
        QStringList saved, entries;
    } steps[] = {
        {"Alfa", {"Alfa"}, {"Alfa"}},
        {"Alfa", {"Alfa", "Alfa"}, {"Alfa"}},
        {"Beta", {"Alfa", "Alfa", "Beta"}, {"Beta", "Alfa"}},
        {"", {"Alfa", "Alfa", "Beta"}, {"Beta", "Alfa"}},
        {"Alfa", {"Alfa", "Alfa", "Beta", "Alfa"}, {"Alfa", "Beta"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        save(action.get(), &target, QString::fromUtf8(step.name));
        EXPECT_EQ(target.saved, step.saved);
        EXPECT_EQ(menuEntries(), step.entries);
    }
    // Each entry re-opens its list, with the action's session and controller.
    auto* entry = qobject_cast<TZylListActionReOpenList*>(menu.actions().value(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetSelectedList()->GetName(), QStringLiteral("Beta"));
    EXPECT_EQ(entry->GetSession(), session.get());
    EXPECT_EQ(entry->GetMetaController(), controllers->controller);
    // The save action owns its entries, so they disappear together with it.
    EXPECT_EQ(entry->parent(), action.get());
    EXPECT_FALSE(entry->icon().isNull());
}

TEST_F(ListActions, ATargetNobodyServesGetsNoDialog) {
    auto action = pickListAction();
    QObject nobody;
    // Starts as true so that the wait below cannot succeed until the helper has reported that no
    // dialog came. Should one appear after all, it is rejected, so the test does not hang.
    bool shown = true;
    inNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }, 300, &shown);
    action->ExecuteTarget(&nobody);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, testsupport::kPatienceMs));
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(ListActions, MisconfiguredActionsAreAssertions) {
    SavingTarget target;
    BareListAction bare;
    EXPECT_TRUE(assertion([&] { bare.GetSession(); }).contains(QStringLiteral("Dialog is nil in ListAction")));
    const struct {
        const char* what;
        std::function<void(TZylListActionSaveInList*)> spoil;
        const char* text;
    } cases[] = {
        {"no session", [](TZylListActionSaveInList* a) { a->SetSession(nullptr); }, "Session is unassigned for ListAction"},
        {"no controller", [](TZylListActionSaveInList* a) { a->SetMetaController(nullptr); },
         "MetaController is unassigned for ListAction"},
        {"no table", [](TZylListActionSaveInList* a) { a->SetTableId(-1); }, "TableId is unassigned for ListAction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new action for each case, so that one thing is missing at a time and the message must
        // name exactly that. No answer is prepared for a dialog, since the error has to come
        // before one opens.
        auto action = pickListAction();
        c.spoil(action.get());
        EXPECT_TRUE(assertion([&] { action->ExecuteTarget(&target); }).contains(QString::fromUtf8(c.text)));
    }
    auto fresh = std::make_unique<TZylListActionSaveInSearchList>(nullptr);
    // -1 is the value for no table, the same one the case above sets to provoke the error.
    EXPECT_EQ(fresh->GetTableId(), -1);
    EXPECT_FALSE(fresh->SaveDialog()->AppendAllowed());
    EXPECT_TRUE(pickListAction()->SaveDialog()->MultiListAllowed());
}

TEST_F(ListActions, ReOpeningShowsTheListByItsKind) {
    // The test keeps its own reference, so it can still read what was shown after handing the
    // browser over.
    auto browser = zyl::Ref<RecordingBrowser>(new RecordingBrowser);
    ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(browser.get()));
    auto action = pickListAction();
    SavingTarget target;
    // Shown with every list, the dialog finds the list of several tables.
    save(action.get(), &target, QStringLiteral("Blanding"), true);
    // Saved last and therefore on top, which leaves Blanding at index 1 for the first re-opening.
    save(action.get(), &target, QStringLiteral("Alfa"));
    ASSERT_EQ(menuEntries(), (QStringList{"Alfa", "Blanding"}));

    // A list of several tables opens in a list window and comes to the top.
    const auto reOpen = [&](int index) {
        auto* entry = qobject_cast<TZylListActionReOpenList*>(menu.actions().value(index));
        ASSERT_NE(entry, nullptr);
        // Re-opening needs no target, since the entry already knows its list.
        entry->ExecuteTarget(nullptr);
    };
    // Blanding moves to the top when it is re-opened, so the same index 1 means Alfa the second
    // time.
    reOpen(1);
    // The browser must not hear of a list of several tables; that one gets a window of its own.
    EXPECT_TRUE(browser->shown.isEmpty());
    bool windowShown = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windowShown = windowShown || qobject_cast<TZylDBListViewForm*>(widget);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(menuEntries(), (QStringList{"Blanding", "Alfa"}));
    // One of a table goes to the browse implementation.
    reOpen(1);
    EXPECT_EQ(browser->shown, QStringList{"Alfa"});
    EXPECT_EQ(menuEntries(), (QStringList{"Alfa", "Blanding"}));
}

} // namespace
