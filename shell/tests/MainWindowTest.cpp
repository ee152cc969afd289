// The main window over the real database, logged on as zyltest with application 1:
// actions and menus, the developer and administration menus, hints, the edit actions'
// idle update, the start menu, the layout kept in the register, closing all windows,
// reloading viewers and the broadcast.
#include "foundation/L1Utils.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/Exception.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "platform/StatusBar.h"
#include "foundation/ZYL_Basis.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FBroacastMessage.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/Zyl_DBregister.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>

namespace {

// Lists the captions of a menu's actions in order, with a separator as "-", for the tests that
// compare whole menus of the main window. The tests below start the data module in SetUp, build a
// window with makeWindow when their roles or register values are in place, and drive it through
// its named actions. Modal dialogs block the call that opens them, so answers are queued before
// the trigger. What the window stored is read back with selectValueOn, often on a second session,
// which sees only what has been committed.
QStringList captions(const QList<QAction*>& items) {
    QStringList result;
    for (QAction* item : items)
        result << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return result;
}

// The session decides what is seen: the main session shows its own uncommitted rows, while an
// observer shows committed ones only. The result is the first column of the row the query stands
// on after it has run.
QVariant selectValueOn(platform::Session* session, const QString& sql) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
    return query.field(0);
}

// A child that says no to closing while it is told to.
class StubbornChild : public QWidget {
public:
    bool refuse = true;
protected:
    void closeEvent(QCloseEvent* event) override {
        // An ignored close event makes the widget's close fail, and that is how the main window
        // learns that the child stays.
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // The command line is set before Initialize, which is to log on and pick the application from
    // it.
    void SetUp() override {
        ZYLFdmMain = new TZYLFdmMain;
        SetCommandLineParameters({"zylvard", "-u", "zyltest/zyltest@" + testsupport::serviceName(), "-a", "1"});
        ASSERT_EQ(ZYLFdmMain->Initialize(-1), TZYLFdmMain::TInitializeResult::Continue);
    }
    // The window is destroyed before the data module it works on. The parameters are reset because
    // they are global and would carry over into later tests.
    void TearDown() override {
        window.reset();
        delete std::exchange(ZYLFdmMain, nullptr);
        SetCommandLineParameters({});
    }
    // Does not show the window, so a test that needs focus, key events or a layout shows it
    // itself. On a repeated call the new window is built first, and the old one is destroyed by
    // the assignment.
    void makeWindow() {
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
    }
    std::unique_ptr<TFormMain> window;
};

TEST_F(MainWindowTest, ActionsStandInTheirMenusWithTheirCaptionsAndKeys) {
    makeWindow();
    EXPECT_EQ(captions(window->menuBar()->actions()),
              (QStringList{"&Arkiv", "&Rediger", "V&is", "Inn&stillinger", "A&dministrasjon", "&Developer", "&Vindu",
                           "&Hjelp"}));
    // A menu is looked up by its caption, ampersand included. Where an expected item is an action
    // name, that name is also the visible text.
    struct Case { QString menu; QStringList items; };
    const Case menus[] = {
        {"&Arkiv", {"&Utforsker", "-", "&Åpne...", "Lagre i liste ...", "-", "Endre &passord", "-", "&Avslutt"}},
        {"&Rediger", {"&Gjør om", "&Angre gjør om", "-", "Klipp &ut", "&Kopier", "&Lim inn", "&Slett", "-", "&Velg alle"}},
        {"V&is", {"Vis &navigator", "Vis &funksjonsknapper", "Vis &vindusknapper", "Vis &statusfelt"}},
        {"Inn&stillinger", {"ActionNavigatorPreferences"}},
        {"A&dministrasjon", {"&Brukere ..", "-", "&Moduler ..", "-", "Send driftsmelding..."}},
        {"&Developer", {"ActionDisplayDeveloperAid", "-", "ActionReloadViewers", "ActionResetMessages", "ActionViewStopWatch"}},
        {"&Vindu", {"Over&lappe", "Ordne &horisontalt", "Ordne &vertikalt"}},
        {"&Hjelp", {"&Innhold", "&Søk etter emne", "Hjelp &for hjelp", "-", "&Om..."}},
    };
    for (const Case& c : menus) {
        SCOPED_TRACE(c.menu.toStdString());
        ASSERT_NE(window->Menu(c.menu), nullptr);
        EXPECT_EQ(captions(window->Menu(c.menu)->actions()), c.items);
    }
    // An empty toolTip switches off both tip checks for that row. The enabled value is not
    // compared for names starting with "Zyl" or for ActionSave, so the true beside ZylActionCut,
    // for one, has no effect.
    struct Action { QString name; QString shortcut; QString toolTip; QString statusTip; bool enabled; };
    const Action actions[] = {
        {"ActionOpen", "", "Åpne", "Åpne liste eller søkeskjema", true},
        {"ActionSave", "", "Lagre i liste", "Lagre data i ny eller eksisterende liste", false},
        {"ZylActionCut", "Ctrl+X", "Klipp ut", "Klipp ut", true},
        {"ZylActionClear", "Del", "Slett", "Slett eller blank ut feltet", true},
        {"ZylActionRedo", "Ctrl+Y", "Angre gjør om", "Angre gjør om", true},
        {"ZylActionSelectAll", "Ctrl+A", "Velg alle", "Velg alle objekter", true},
        {"ZylObjectViewerActionNextObject", "Alt+Right", "", "", true},
        {"ZylObjectViewerActionPreviousObject", "Alt+Left", "", "", true},
        {"ActionViewStatusBar", "", "Vis statusfelt", "Vis statusfelt", true},
        {"ActionReloadViewers", "Ctrl+Alt+R", "", "", true},
        {"ActionResetMessages", "Ctrl+Alt+M", "", "", true},
        {"ActionViewStopWatch", "Ctrl+Alt+S", "", "", true},
        {"ActionDisplayDeveloperAid", "Ctrl+Alt+D", "", "", true},
        {"ActionAdminModules", "", "", "", true},
        {"ActionAdminUsers", "", "", "", false},
        {"ActionAdminRegisterApplication", "", "", "", false},
        {"ActionAdminRegisterModule", "", "", "", false},
        {"ActionViewWindowButtons", "", "Vis vindusknapper", "Vis vindusknapper", true},
        {"ActionVersionInfo", "", "", "", true},
        {"ActionHelpContents", "", "", "", false},
        {"StartActionExplorer", "", "", "", true},
        {"ActionSetPassword", "", "", "", true},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name.toStdString());
        QAction* action = window->Action(a.name);
        ASSERT_NE(action, nullptr);
        // An empty expected shortcut is compared as well, so an action that gains a key fails
        // here.
        EXPECT_EQ(action->shortcut().toString(), a.shortcut);
        if (!a.toolTip.isEmpty()) {
            EXPECT_EQ(action->toolTip(), a.toolTip);
            EXPECT_EQ(action->statusTip(), a.statusTip);
        }
        // The edit and browse actions and the save action follow the focus.
        if (!a.name.startsWith("Zyl") && a.name != "ActionSave") {
            EXPECT_EQ(action->isEnabled(), a.enabled);
        }
    }
}

TEST_F(MainWindowTest, DeveloperMenuTogglesAndItsKeysWorkWhileHidden) {
    makeWindow();
    window->show();
    // The key clicks below are sent to this window, so it has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    QAction* developer = window->Menu("&Developer")->menuAction();
    EXPECT_FALSE(developer->isVisible());
    // Sent while the menu is hidden, so the shortcut has to work without the menu's help.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(developer->isVisible());
    // The same action as the key, triggered directly: the second run hides the menu again.
    window->Action("ActionDisplayDeveloperAid")->trigger();
    EXPECT_FALSE(developer->isVisible());
    // Ctrl+Alt+M while hidden asks its question; "&Avbryt" keeps the hidden answers.
    testsupport::MessageRecorder recorder;
    // Queued before the key click, because the question is asked and answered within that click.
    recorder.answerNext("&Avbryt");
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages().front().caption, "Vis meldinger");
    EXPECT_EQ(recorder.messages().front().buttonCaptions, (QStringList{"&Vis meldinger", "&Avbryt"}));
}

TEST_F(MainWindowTest, AdministrationMenuFollowsTheEnabledRoles) {
    struct Case { QString roles; bool shown; };
    // No role and a role without administrative use both leave the menu hidden; either of the
    // other two is enough to show it.
    const Case cases[] = {{"", false}, {"developer", true}, {"zylr_lokaladm", true}, {"zylr_brimlex", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roles.toStdString());
        // The roles must be in place before the window is built, and each case gets a new window.
        ZYLFdmMain->GetDBServices()->ExecSQL("select zyl_role_admin.set_roles('" + c.roles + "')", false);
        makeWindow();
        // An action's own visible flag is read, so the window need not be shown.
        EXPECT_EQ(window->Menu("A&dministrasjon")->menuAction()->isVisible(), c.shown);
    }
}

TEST_F(MainWindowTest, HintsGoToPanelZeroAndEditActionsFollowASelectionWhileIdle) {
    makeWindow();
    auto* edit = new QLineEdit("ord og ord", window->MdiArea);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    QStatusTipEvent tip(window->Action("ActionViewStatusBar")->statusTip());
    // The event goes to the edit field, not the window. Qt passes a status tip on from parent to
    // parent, so this also checks the way up to the main window.
    QApplication::sendEvent(edit, &tip);
    EXPECT_EQ(window->StatusPanel(0)->text(), "Vis statusfelt");
    // The text holds a short and a long form around the bar. The long one is shown, and when
    // nothing follows the bar, as in "Kort|", the short one takes its place.
    window->ApplicationHint("Kort|Lang");
    EXPECT_EQ(window->StatusPanel(0)->text(), "Lang");
    window->ApplicationHint("Kort|");
    EXPECT_EQ(window->StatusPanel(0)->text(), "Kort");

    edit->setFocus();
    edit->deselect();
    bool done = true;
    // Called directly, so the update has happened when the next line reads the action, whether or
    // not the event loop gets to idle.
    ZYLFdmMain->ApplicationIdle(done);
    EXPECT_FALSE(window->Action("ZylActionCut")->isEnabled());
    // Selects the three characters "ord", which gives cut and copy something to work on.
    edit->setSelection(0, 3);
    ZYLFdmMain->ApplicationIdle(done);
    EXPECT_TRUE(window->Action("ZylActionCut")->isEnabled());
    EXPECT_TRUE(window->Action("ZylActionCopy")->isEnabled());
}

TEST_F(MainWindowTest, StatusPanelsFollowTheBarsWidth) {
    makeWindow();
    window->show();
    // At 600 the bar's own margins leave too little room for a third beside the last
    // panel's 50: the middle panel gives way rather than push the last one off the bar.
    const struct { int width; bool middleWhole; } cases[] = {{600, false}, {1001, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 500);
        // Waits until the layout has settled. The width test is needed because a bar of width 0
        // would satisfy 0 == 0 / 2 at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusBar->width() > 0 &&
                                              window->StatusPanel(0)->width() == window->StatusBar->width() / 2; }, testsupport::kPatienceMs));
        // Whole-number division, as for the half: a bar 1001 wide gives a first panel of 500 and a
        // third of 333.
        const int third = window->StatusBar->width() / 3;
        // Compares two truth values, so the narrow case fails if the middle panel keeps its full
        // third, just as the wide case fails if it does not.
        EXPECT_EQ(window->StatusPanel(1)->width() == third, c.middleWhole) << window->StatusPanel(1)->width();
        EXPECT_LE(window->StatusPanel(1)->width(), third);
        EXPECT_EQ(window->StatusPanel(2)->minimumSizeHint().width(), 50);
        EXPECT_GE(window->StatusPanel(2)->width(), 50);
        // Qt's right edge is left plus width minus one, so the last panel ends within the bar.
        EXPECT_LE(window->StatusPanel(2)->geometry().right(), window->StatusBar->width());
    }
}

TEST_F(MainWindowTest, StartMenuListsTheCategoriesInFrontOfTheFixedEntries) {
    makeWindow();
    const QStringList top = captions(window->StartMenu->actions());
    EXPECT_EQ(top, (QStringList{"&Ordbok", "&Setelarkiv", "&Bibliografi", "-", "&Utforsker", "-", "Vedlikehald",
                                "Endre &passord", "-", "&Avslutt"}));
    // Index 6 is "Vedlikehald", counting the three categories, two separators and "&Utforsker" as
    // 0 to 5.
    QMenu* maintenance = window->StartMenu->actions().at(6)->menu();
    ASSERT_NE(maintenance, nullptr);
    EXPECT_EQ(captions(maintenance->actions()), (QStringList{"Registrer &applikasjon", "Registrer &modul..."}));
    for (QAction* item : maintenance->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    QMenu* dictionary = window->StartMenu->actions().first()->menu();
    ASSERT_NE(dictionary, nullptr);
    const QStringList inDictionary = captions(dictionary->actions());
    ASSERT_EQ(inDictionary.size(), 4);
    // The first of the four entries is a submenu, checked through its contents below, so the
    // comparison starts at the second.
    EXPECT_EQ(inDictionary.mid(1), (QStringList{"&ARTIKKEL", "&TYDING", "&BELEGG"}));
    QMenu* reference = dictionary->actions().first()->menu();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(captions(reference->actions()), (QStringList{"&ARTIKKELTYPE", "A&rtikkelstatus", "&Ordklasse"}));
    // The event log has no category and is nowhere.
    std::function<bool(QMenu*)> holdsLog = [&](QMenu* menu) {
        // Searches the submenus as well. The ampersand is removed first, because a mnemonic may
        // stand anywhere in a caption and would hide a match.
        for (QAction* item : menu->actions())
            if (item->text().remove('&') == "HENDINGSLOGG" || (item->menu() && holdsLog(item->menu())))
                return true;
        return false;
    };
    EXPECT_FALSE(holdsLog(window->StartMenu));
}

TEST_F(MainWindowTest, WindowButtonsKeepTheToolBarsAtTheTop) {
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    QLayout* layout = window->centralWidget()->layout();
    // Puts the bar last in the layout, so that the action has a wrong order to correct.
    layout->removeWidget(window->MainControlBar);
    layout->addWidget(window->MainControlBar);
    window->Action("ActionViewWindowButtons")->trigger();
    EXPECT_EQ(layout->indexOf(window->MainControlBar), 0);
    // The index changes at once, but the position on the screen follows with the next layout pass,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->MainControlBar->y() == 0; }, testsupport::kPatienceMs));
    // Once more changes nothing.
    window->Action("ActionViewWindowButtons")->trigger();
    EXPECT_EQ(layout->indexOf(window->MainControlBar), 0);
    EXPECT_TRUE(window->MainControlBar->isVisible());
}

TEST_F(MainWindowTest, CloseAllWindowsStopsAtAChildThatStaysAndReloadRelinksThePackages) {
    makeWindow();
    window->show();
    auto* child = new StubbornChild;
    // The child is shown in the workspace and refuses to close until its flag is cleared further
    // down.
    window->MdiArea->addSubWindow(child)->show();
    testsupport::MessageRecorder recorder;
    // Called directly, the method reports the child that stays by throwing.
    EXPECT_THROW(window->CloseAllWindows(true), platform::Exception);
    // The main window stays while the child refuses.
    QCloseEvent close;
    // Delivers the close event synchronously, so whether the window accepted it can be read on the
    // next line.
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    // One text in all for the two attempts to close.
    EXPECT_EQ(recorder.texts(), QStringList{"Kan ikke lukke alle vindu"});

    // "&Avbryt" changes nothing; "&Lukk vindu" closes every child and relinks.
    recorder.answerNext("&Avbryt");
    window->Action("ActionReloadViewers")->trigger();
    // The child would still refuse here, yet no exception or further message is expected: a
    // cancelled question closes nothing.
    EXPECT_EQ(window->MdiArea->subWindowList().size(), 1);
    child->refuse = false;
    int linked = 0;
    // The hook counts how often packages are linked, from here on.
    ZYLFdmMain->SetLinkPackages([&] { ++linked; });
    recorder.answerNext("&Lukk vindu");
    window->Action("ActionReloadViewers")->trigger();
    // Checked without waiting, so the children have to be gone from the list when the action
    // returns.
    EXPECT_TRUE(window->MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(recorder.messages().last().caption, "Initialiser fremviserer");
    EXPECT_EQ(recorder.messages().last().text, "Denne operasjonen vil lukke alle vindu.");
    // The hook refers to a local counter, and the data module lives on until TearDown, so the hook
    // is removed before the counter goes out of scope.
    ZYLFdmMain->SetLinkPackages({});
}

TEST_F(MainWindowTest, ABlankBroadcastIsNotSentAQuotedOneArrivesUnchangedOnItsOwnTransaction) {
    // Roles are set before the window is built, as the window's administration side depends on
    // them.
    ZYLFdmMain->GetDBServices()->ExecSQL("select zyl_role_admin.set_roles('developer')", false);
    makeWindow();
    PGconn* listener = PQconnectdb(testsupport::conninfo(QStringLiteral("zyltest")).toUtf8().constData());
    ASSERT_EQ(PQstatus(listener), CONNECTION_OK);
    // Must run before anything is sent, because PostgreSQL delivers a notice only to sessions that
    // are already listening.
    PQclear(PQexec(listener, "listen zyl_broadcast_message"));
    const auto received = [&] {
        QStringList payloads;
        // Reads what has arrived without blocking. PQnotifies then hands out one notice at a time
        // until none is left, and each must be freed by the caller.
        PQconsumeInput(listener);
        while (PGnotify* n = PQnotifies(listener)) {
            payloads << QString::fromUtf8(n->extra);
            PQfreemem(n);
        }
        return payloads;
    };
    // Something uncommitted on the main session stays so.
    const QString pending = testsupport::uniqueName(QStringLiteral("broadcastpending"));
    // Written but not committed on the main session, to show below that sending neither commits
    // nor undoes it.
    ZYLFdmMain->GetDBRegister()->writeAsBoolean(pending, true);
    const auto send = [&](const QString& text) {
        // Queued before the trigger, which does not return until the dialog is closed. The timer
        // then fires inside the dialog's own event loop, fills it in and presses OK. The text is
        // captured by value, so the callback has its own copy.
        QTimer::singleShot(0, [&, text] {
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TBroadcastMessageDialog*>(QApplication::activeModalWidget()); }, testsupport::kPatienceMs));
            auto* dialog = qobject_cast<TBroadcastMessageDialog*>(QApplication::activeModalWidget());
            EXPECT_EQ(dialog->windowTitle(), "Driftsmelding");
            dialog->Message->setPlainText(text);
            dialog->ButtonOK->click();
        });
        window->Action("ActionAdminSendBroadcastMessage")->trigger();
    };
    // Sent first on purpose. Notices arrive in the order of their commits, so one from this blank
    // text would come before the real one and fail the checks on the stored text.
    send("   \n ");
    // The quotes and the final backslash would break or change a statement built without proper
    // quoting.
    send(QStringLiteral("Møte i 'Storsalen' kl. 14 \\"));
    QStringList payloads;
    // Each poll adds what it received to the list, so nothing read in an earlier round is lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { payloads << received(); return !payloads.isEmpty(); }, testsupport::kPatienceMs));
    PQfinish(listener);
    // The notice names the stored message, which holds the text and its sender.
    ASSERT_EQ(payloads.size(), 1);
    bool numeric = false;
    // The payload is a number, not the text. With id 17 the queries below ask for messages between
    // 16 and 17, which picks out this one.
    const qint64 id = payloads[0].toLongLong(&numeric);
    ASSERT_TRUE(numeric) << payloads[0].toStdString();
    auto observer = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString stored = QStringLiteral("select %1 from zyl_session_info.broadcast_messages(%2, %3)");
    EXPECT_EQ(selectValueOn(observer.get(), stored.arg("melding").arg(id - 1).arg(id)).toString(),
              QStringLiteral("Møte i 'Storsalen' kl. 14 \\"));
    EXPECT_EQ(selectValueOn(observer.get(), stored.arg("avsendar").arg(id - 1).arg(id)).toString(),
              ZYLFdmMain->GetDBServices()->SelectString(QStringLiteral("select upper(session_user)"), QString()));
    // The two lines belong together: the other session does not see the pending value, but the
    // main session still does, so the message went out in a transaction apart.
    EXPECT_FALSE(selectValueOn(observer.get(), "select pk_register.egenskapexist('" + pending + "')").toBool());
    EXPECT_TRUE(ZYLFdmMain->GetDBRegister()->egenskapExist(pending));
    ZYLFdmMain->mainSession->rollback();
}

TEST_F(MainWindowTest, LayoutIsReadFromTheRegisterAndKeptAtClose) {
    const zyl::Ref<IZyl_DBregister> reg = ZYLFdmMain->GetDBRegister();
    // The order matters, since the checks after closing pick the keys by index: 0 maximized, 1
    // status bar, 2 tool buttons, 3 navigator.
    const QStringList keys{"zylapplicationmaximized", "zylapplicationviewstatusbar", "zylapplicationviewtoolbuttons",
                           "zylapplicationviewnavigator"};
    struct Case { int stored; bool maximized, statusBar, toolButtons; int navigator; };   // -1 absent, 0 false, 1 true
    // Absent keys do not act like false: the bars and the navigator are then shown and only
    // maximizing is off. The last number is the navigator's width, with 0 for hidden.
    const Case cases[] = {{-1, false, true, true, 130}, {1, true, true, true, 130}, {0, false, false, false, 0}};
    auto observer = testsupport::connectedSession(QStringLiteral("zyltest"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Gives all four keys the same state. Nothing is committed here; the window reads the
        // values through the same data module.
        for (const QString& key : keys) {
            if (c.stored < 0)
                reg->deleteFromRegister(key);
            else
                reg->writeAsBoolean(key, c.stored == 1);
        }
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
        EXPECT_EQ(window->isMaximized(), c.maximized);
        EXPECT_EQ(window->StatusBar->isVisible(), c.statusBar);
        EXPECT_EQ(window->Action("ActionViewStatusBar")->isChecked(), c.statusBar);
        EXPECT_EQ(window->MainControlBar->isVisible(), c.toolButtons);
        EXPECT_EQ(window->Action("ActionViewToolButtons")->isChecked(), c.toolButtons);
        EXPECT_EQ(window->NavigatorWidth(), c.navigator);
        EXPECT_EQ(window->Action("ActionViewNavigator")->isChecked(), c.navigator > 0);
        // Each toggle flips; the close commits what the window shows.
        window->Action("ActionViewStatusBar")->trigger();
        window->Action("ActionViewToolButtons")->trigger();
        window->Action("ActionViewNavigator")->trigger();
        // Shown becomes hidden and the reverse: a width of 130 must now be 0, and a width of 0
        // must be positive.
        EXPECT_EQ(window->NavigatorWidth() > 0, c.navigator == 0);
        ASSERT_TRUE(window->close());
        const QString read = "select pk_register.readasboolean('%1')";
        // Read on another session, so a value that was written but not committed would not show. A
        // status bar that was hidden at the start has been toggled on, so true is expected; the
        // next two keys are inverted in the same way.
        EXPECT_EQ(selectValueOn(observer.get(), read.arg(keys[1])).toBool(), !c.statusBar);
        EXPECT_EQ(selectValueOn(observer.get(), read.arg(keys[2])).toBool(), !c.toolButtons);
        EXPECT_EQ(selectValueOn(observer.get(), read.arg(keys[3])).toBool(), c.navigator == 0);
        // Nothing toggled the maximized state, so this key keeps its starting value and is not
        // inverted.
        EXPECT_EQ(selectValueOn(observer.get(), read.arg(keys[0])).toBool(), c.maximized);
        // Ends the observer's transaction, so that none stays open while the next case writes and
        // closes.
        observer->rollback();
    }
    // Each close committed these keys, so removing them needs a commit of its own, or later
    // windows would start with the last case's layout.
    for (const QString& key : keys)
        reg->deleteFromRegister(key);
    ZYLFdmMain->mainSession->commit();
}

TEST_F(MainWindowTest, ChangePasswordShowsTheLogonWindowAndKeepsTheSessionUnlessANewLogonIsMade) {
    platform::Session* main = ZYLFdmMain->mainSession;
    // Set in the session that the new logon will replace, so the last check can tell whether the
    // roles were carried over.
    ZYLFdmMain->GetDBServices()->ExecSQL("select zyl_role_admin.set_roles('developer')", false);
    makeWindow();
    QAction* action = window->Action("ActionSetPassword");
    // The server process id stands for the connection: the same number means the session was kept,
    // another means a new logon.
    const int pid = main->backendPid();

    // Arranged before the trigger, because the logon window is modal and holds up the call until
    // it is answered.
    testsupport::clickInNextModal("Avbryt");
    action->trigger();
    EXPECT_EQ(main->backendPid(), pid);

    // Pending changes: refused, and kept.
    const QString pending = testsupport::uniqueName(QStringLiteral("logonpending"));
    // An uncommitted write would be lost with its connection, which is why the action has to
    // refuse.
    ZYLFdmMain->GetDBRegister()->writeAsBoolean(pending, true);
    {
        testsupport::MessageRecorder recorder;
        action->trigger();
        // The recorder catches the refusal, and no click is arranged for a logon window, as none
        // should open in this state.
        EXPECT_EQ(recorder.texts(), QStringList{"Lagre eller angre endringane før du loggar på på nytt."});
    }
    EXPECT_EQ(main->backendPid(), pid);
    EXPECT_TRUE(ZYLFdmMain->GetDBRegister()->egenskapExist(pending));
    // Drops the pending value, since the logon below would otherwise be refused as well.
    main->rollback();

    // A new logon: a new server process with the roles it had.
    testsupport::clickInNextModal("OK");
    // The data module keeps its session object and only the connection beneath it changes, so the
    // pointer taken at the top is used again for the checks.
    action->trigger();
    EXPECT_TRUE(main->isConnected());
    EXPECT_NE(main->backendPid(), pid);
    // The new process would start without the roles set above, so finding DEVELOPER shows that the
    // logon put them back.
    EXPECT_EQ(selectValueOn(main, "select string_agg(role, ',') from zyl_metadata.session_roles").toString(), "DEVELOPER");
}

TEST_F(MainWindowTest, TilingPlacesTheChildrenAcrossOrDownTheAreaAndTheWindowMenuListsThem) {
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    for (const char* title : {"a", "b", "c"}) {
        auto* child = new QWidget;
        child->setWindowTitle(title);
        window->MdiArea->addSubWindow(child)->show();
    }
    // Qt lists subwindows in the order they were created by default, so index 0, 1 and 2 are "a",
    // "b" and "c", whichever is active.
    const QList<QMdiSubWindow*> children = window->MdiArea->subWindowList();
    // The viewport is the part the children can cover, and its size is the measure for both
    // tilings.
    const QRect area = window->MdiArea->viewport()->rect();
    window->Action("ActionWindowTileHorizontal")->trigger();
    for (int i = 0; i < 3; ++i) {
        // Rows of full width, from top to bottom. The division drops the remainder: a height of
        // 500 gives rows of 166 at 0, 166 and 332, and two pixels stay free at the bottom.
        EXPECT_EQ(children[i]->geometry(), QRect(0, i * (area.height() / 3), area.width(), area.height() / 3));
    }
    window->Action("ActionWindowTileVertical")->trigger();
    for (int i = 0; i < 3; ++i) {
        // The same split across the width, with columns of full height from left to right.
        EXPECT_EQ(children[i]->geometry(), QRect(i * (area.width() / 3), 0, area.width() / 3, area.height()));
    }
    QMenu* windows = window->Menu("&Vindu");
    // Emitted by hand, because the list of windows is brought up to date when the menu is about to
    // open, and the test never opens it.
    emit windows->aboutToShow();
    const QList<QAction*> items = windows->actions();
    // Three fixed entries, a separator at index 3 and the three children make seven, so index 6 is
    // the last child.
    ASSERT_EQ(items.size(), 7);
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[6]->text(), "c");
    // Compares two truth values, so the check mark has to be right whether or not "c" is the
    // active child.
    EXPECT_EQ(items[6]->isChecked(), window->MdiArea->activeSubWindow() == children[2]);
}

} // namespace
