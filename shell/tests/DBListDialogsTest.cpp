// The list open and save dialogs against the demo catalogue, as demo: the path box and
// the up button, the type filter, the close checks of both dialogs and what the next
// dialog remembers. Lists made here live in a directory of the test's own.
#include "shell/Units/ZylDBListDialogs.h"
#include "shell/Units/ZylDBListWindow.h"
#include "foundation/ZylMainMdiArea.h"

#include "ListTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Session.h"
#include "foundation/L1Utils.h"
#include "schema/ZYL_MetaData.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DemoIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace demoids;


// Keeps the box's own order, so a test that compares the result also pins the order of the
// entries. The dashes between groups are ordinary text here and count as an entry.
QStringList entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Lists and directories come out alike, by caption only.
QStringList captions(const platform::ListView* view) {
    QStringList texts;
    for (int row = 0; row < view->count(); ++row)
        texts << view->item(row).caption;
    // Sorted so that a comparison does not depend on the order of the view. Expected lists must
    // therefore be written in sorted order too.
    texts.sort();
    return texts;
}

// Chooses an entry as the user does; an empty text chooses none.
void choose(QComboBox* box, const QString& text) {
    // findText gives -1 for a text the box lacks, so a misspelt entry ends up as no choice at all.
    // Callers that need a real choice must check currentIndex afterwards.
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so it is sent by
    // hand to reach handlers connected to that signal.
    emit box->activated(box->currentIndex());
}

// Gives the data pointer of the first row with this caption, the key that selectItem takes, or
// null when no row matches. The match is exact and case-sensitive.
void* itemNamed(const platform::ListView* view, const QString& caption) {
    for (int row = 0; row < view->count(); ++row)
        if (view->item(row).caption == caption)
            return view->item(row).data;
    return nullptr;
}

using testsupport::inNextModal;

// Gives each test a committed directory holding a subdirectory and three lists: one on the article
// table, one on the slip table and one multi-table list. Tests compare whole directory contents,
// so a list added here changes several expectations.
class DBListDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The remembered directory and bounds outlive a single dialog, so they are cleared before
        // and after each test. Otherwise the first Execute would start where an earlier test
        // ended.
        ZylResetDBListDialogState();
        session = testsupport::connectedSession();
        controllers = std::make_unique<listtest::MetaControllerOnSession>(session.get(), 1);
        pakke = std::make_unique<TZylListerPakke>(session.get());
        directoryName = testsupport::uniqueName("test");
        directory = pakke->katalog_ny(directoryName, kWorkDirectory);
        subDirectory = pakke->katalog_ny(QStringLiteral("Under"), directory);
        alfa = pakke->liste_ny(directory, kArticleTable, QStringLiteral("Alfa"));
        pakke->liste_ny(directory, kSlipTable, QStringLiteral("Beta"));
        // Table 0 makes a multi-table list: the type filter shows this one under "Multiliste".
        pakke->liste_ny(directory, 0, QStringLiteral("Blanding"));
        // Committed so that the lists survive a rollback and can be read from other sessions. The
        // price is that TearDown must delete them explicitly.
        session->commit();
    }
    void TearDown() override {
        // googletest runs TearDown even when SetUp threw, so the package may not exist yet.
        if (pakke) {
            // Drops whatever the test left uncommitted and ends a transaction that may have
            // failed, so that the deletion below starts in a fresh one.
            session->rollback();
            pakke->katalog_slett(directory);
            session->commit();
        }
        ZylResetDBListDialogState();
        controllers.reset();
    }

    // Builds a dialog on the fixture's session and controller, after which it is active. The
    // dialog works on objects the fixture owns, so it must stay local to the test body and be gone
    // before TearDown.
    template <class Dialog>
    std::unique_ptr<Dialog> dialog() {
        auto made = std::make_unique<Dialog>();
        made->SetSession(session.get());
        made->SetMetaController(controllers->controller);
        return made;
    }

    // Declared first and so destroyed last: the controller and the package were both built on its
    // raw pointer.
    std::unique_ptr<platform::Session> session;
    // Looks at the database from outside the session, so it can tell a committed row from one
    // still in an open transaction.
    listtest::Observer observer;
    std::unique_ptr<listtest::MetaControllerOnSession> controllers;
    std::unique_ptr<TZylListerPakke> pakke;
    QString directoryName;
    int directory = 0;
    int subDirectory = 0;
    int alfa = 0;
};

// The path is found by walking from the directory up through its parents, and the fixed entry
// "Lister" stands first. The walk must also end on bad data: a directory that is its own parent,
// and one that does not exist.
TEST_F(DBListDialogs, PathBoxWalksUpToTheRootAndEndsOnALoop) {
    auto open = dialog<TZylDBListOpenDialog>();
    ASSERT_TRUE(open->Active());
    open->SetDirId(subDirectory);
    EXPECT_EQ(entries(open->PathBox()),
              (QStringList{"Lister", "demo", "Arbeidslister", directoryName, "Under"}));
    // The current directory is the last of the five entries, index 4.
    EXPECT_EQ(open->PathBox()->currentIndex(), 4);

    open->GoUp();
    EXPECT_EQ(open->GetDirId(), directory);
    EXPECT_EQ(entries(open->PathBox()), (QStringList{"Lister", "demo", "Arbeidslister", directoryName}));
    EXPECT_EQ(captions(open->Contents()), (QStringList{"Alfa", "Beta", "Blanding", "Under"}));

    // Directory 99 is its own parent.
    open->SetDirId(99);
    // The looping directory is listed once and the walk stops when it would meet it again.
    EXPECT_EQ(entries(open->PathBox()), (QStringList{"Lister", "Løkke"}));
    // An unknown directory ends the walk at once.
    open->SetDirId(987654321);
    EXPECT_EQ(entries(open->PathBox()), QStringList{"Lister"});
}

TEST_F(DBListDialogs, TypeBoxFiltersTheListsAndKnownTablesStayTheSame) {
    auto open = dialog<TZylDBListOpenDialog>();
    const QString known = open->KnownTableIds();
    EXPECT_TRUE(known.split(',').contains(QString::number(kArticleTable))) << known.toStdString();
    // Activating again must rebuild the known table ids, not add to them: after three rounds the
    // string is still the first one.
    for (int i = 0; i < 3; ++i) {
        open->SetActive(true);
        EXPECT_EQ(open->KnownTableIds(), known);
    }
    // Only the four fixed entries are compared, since the entries after them depend on the tables
    // in the metadata.
    EXPECT_EQ(entries(open->TypeBox()).mid(0, 4),
              (QStringList{"Alle lister", "Kjente listetyper", "-----------", "Multiliste"}));
    open->SetDirId(directory);
    const QString article = controllers->controller->MetaData()->FindTableByID(kArticleTable)->DisplayName();
    // The filter applies to lists and not to directories, so "Under" is in every row. The dashes
    // filter nothing, like "Alle lister". The article type leaves out "Blanding", although a
    // multi-table list might hold articles.
    const struct {
        QString type;
        QStringList lists;
    } cases[] = {
        {"Alle lister", {"Alfa", "Beta", "Blanding", "Under"}},
        {"-----------", {"Alfa", "Beta", "Blanding", "Under"}},
        {"Kjente listetyper", {"Alfa", "Beta", "Blanding", "Under"}},
        {"Multiliste", {"Blanding", "Under"}},
        {article, {"Alfa", "Under"}},
    };
    for (const auto& c : cases) {
        choose(open->TypeBox(), c.type);
        // Stops the test if the entry was not found, since choose would then have cleared the
        // choice without a word.
        ASSERT_GE(open->TypeBox()->currentIndex(), 0) << c.type.toStdString();
        EXPECT_EQ(captions(open->Contents()), c.lists) << c.type.toStdString();
    }
}

TEST_F(DBListDialogs, SaveDialogChecksBeforeClosing) {
    auto save = dialog<TZylDBListSaveDialog>();
    save->SetMultiListAllowed(true);
    save->SetTableId(0);
    EXPECT_EQ(save->Window()->windowTitle(), QStringLiteral("Lagre som"));
    EXPECT_EQ(save->NameEdit()->text(), QStringLiteral("Ny liste"));
    save->SetDirId(directory);
    const QString article = controllers->controller->MetaData()->FindTableByID(kArticleTable)->DisplayName();
    // A new name needs a definite type, so "Ny" with "Alle lister" or no entry brings the question
    // for a type. An empty name is refused silently. "Alfa" exists already, so it is a matter of
    // adding to it: refused while appending is off, accepted when it is on.
    const struct {
        QString name;
        QString type;  // empty: no entry chosen
        bool append;
        QStringList messages;
        bool closes;
    } cases[] = {
        {"Ny", "Alle lister", false, {"Velg listetype"}, false},
        {"Ny", "", false, {"Velg listetype"}, false},
        {"", article, false, {}, false},
        {"Alfa", article, false, {"Du kan ikke legge objekter til denne lista"}, false},
        {"Alfa", article, true, {}, true},
    };
    for (const auto& c : cases) {
        save->NameEdit()->setText(c.name);
        choose(save->TypeBox(), c.type);
        save->SetAppendAllowed(c.append);
        // The window is never shown here, so its result is the only sign of closing. A refused
        // accept leaves the result untouched, and without this reset an earlier Accepted would
        // pass for a new one.
        save->Window()->setResult(QDialog::Rejected);
        // A new recorder for each case, so that texts holds the messages of this round alone.
        testsupport::MessageRecorder boxes;
        save->Window()->accept();
        EXPECT_EQ(boxes.texts(), c.messages) << c.name.toStdString();
        EXPECT_EQ(save->Window()->result() == QDialog::Accepted, c.closes) << c.name.toStdString();
    }
    ASSERT_TRUE(save->GetSelectedList());
    // The existing list is picked up by its name, and no second "Alfa" is made.
    EXPECT_EQ(save->GetSelectedList()->GetListID(), alfa);

    // A new multi-table list: the session sees it at once, others after the commit.
    save->NameEdit()->setText(QStringLiteral("Ny multi"));
    choose(save->TypeBox(), QStringLiteral("Multiliste"));
    save->Window()->setResult(QDialog::Rejected);
    save->Window()->accept();
    ASSERT_EQ(save->Window()->result(), QDialog::Accepted);
    ASSERT_TRUE(save->GetSelectedList());
    const int created = save->GetSelectedList()->GetListID();
    // The coalesce keeps two outcomes apart: no row gives an empty answer, while a row without a
    // table gives the text "null".
    const QString sql = QStringLiteral("select coalesce(tabell_id::text, 'null') from lister__liste where liste_id = %1")
                            .arg(created);
    EXPECT_TRUE(observer.seen(sql).isEmpty());
    session->commit();
    EXPECT_EQ(observer.seen(sql), QStringList{"null"});
}

TEST_F(DBListDialogs, SaveDialogRefusesListsItMayNotWriteAndShowsAFailedCreation) {
    auto save = dialog<TZylDBListSaveDialog>();
    save->SetMultiListAllowed(true);
    save->SetTableId(kArticleTable);
    const QString article = controllers->controller->MetaData()->FindTableByID(kArticleTable)->DisplayName();
    // With a table set, the box offers that table alone and drops "Kjente listetyper", and the
    // table's entry is already chosen.
    EXPECT_EQ(entries(save->TypeBox()), (QStringList{"Alle lister", "-----------", "Multiliste", article}));
    EXPECT_EQ(save->TypeBox()->currentText(), article);

    // The first case names a list that exists, so "Alle lister" is enough and the refusal concerns
    // write access, not the missing type. The second gets past the dialog's own checks and fails
    // only when the list is to be created.
    const struct {
        int directory;
        QString name;
        QString type;
        QString message;
    } cases[] = {
        // List 26 of "Felles" is readable to demo, not writable.
        {3, "Alle les", "Alle lister", "Du har ikke skriverettigheter på lista"},
        // No such directory: the package refuses the new list.
        {987654321, "Ny", "Multiliste", "Kan ikke opprette liste"},
    };
    for (const auto& c : cases) {
        save->SetDirId(c.directory);
        choose(save->TypeBox(), c.type);
        save->NameEdit()->setText(c.name);
        save->Window()->setResult(QDialog::Rejected);
        testsupport::MessageRecorder boxes;
        save->Window()->accept();
        EXPECT_EQ(boxes.texts(), QStringList{c.message}) << c.name.toStdString();
        EXPECT_EQ(save->Window()->result(), QDialog::Rejected) << c.name.toStdString();
    }
    // The failed call left the session's transaction usable.
    EXPECT_NO_THROW(session->execute(QStringLiteral("select 1")));
}

// Without plain tables, "Kjente listetyper" asks for the multi-table lists alone.
TEST_F(DBListDialogs, KnownTypesWithoutPlainTablesAreTheMultiTableLists) {
    // No application 4711: metadata without tables.
    listtest::MetaControllerOnSession noTables(session.get(), 4711);
    // Built by hand because the dialog helper would give it the fixture's controller. It is
    // declared after noTables, so it is destroyed before the controller it uses.
    TZylDBListOpenDialog open;
    open.SetSession(session.get());
    open.SetMetaController(noTables.controller);
    ASSERT_TRUE(open.Active());
    EXPECT_EQ(open.KnownTableIds(), QString());
    open.SetDirId(directory);
    testsupport::MessageRecorder boxes;
    choose(open.TypeBox(), QStringLiteral("Kjente listetyper"));
    // An empty set of table ids must still give a working query, not an error box.
    EXPECT_EQ(boxes.texts(), QStringList{});
    EXPECT_EQ(captions(open.Contents()), (QStringList{"Blanding", "Under"}));
}

TEST_F(DBListDialogs, OpenDialogTakesTheTypedNameAndTheNextStartsWhereItEnded) {
    auto open = dialog<TZylDBListOpenDialog>();
    open->SetTitle(QStringLiteral("Åpne liste"));
    EXPECT_EQ(open->Window()->windowTitle(), QStringLiteral("Åpne liste"));
    // This directory is not kept: Execute goes to the remembered one, as the first check inside
    // the modal shows.
    open->SetDirId(directory);
    // Execute starts in the remembered directory: the root the first time.
    testsupport::MessageRecorder boxes;
    // Registered before Execute, which does not return until the dialog closes. The steps run
    // while the window is open, and the last of them must close it.
    inNextModal([&](QWidget*) {
        EXPECT_EQ(entries(open->PathBox()), QStringList{"Lister"});
        open->SetDirId(directory);
        open->Window()->setGeometry(40, 50, 500, 420);
        // Nothing chosen: the window stays, silently.
        open->Window()->accept();
        EXPECT_TRUE(open->Window()->isVisible());
        EXPECT_EQ(boxes.texts(), QStringList{});
        // A double-click on a directory opens it.
        open->Contents()->selectItem(itemNamed(open->Contents(), QStringLiteral("Under")), true);
        // The index is empty on purpose: the handler goes by the selected item, so the selection
        // above must come first.
        emit open->Contents()->iconView()->doubleClicked(QModelIndex());
        EXPECT_EQ(open->GetDirId(), subDirectory);
        open->GoUp();
        open->Contents()->selectItem(itemNamed(open->Contents(), QStringLiteral("Alfa")), true);
        // Selecting a list copies its name to the box, but the text in the box decides: "Alfa" was
        // the last item selected, and typing "Beta" returns "Beta".
        EXPECT_EQ(open->NameEdit()->text(), QStringLiteral("Alfa"));
        open->NameEdit()->setText(QStringLiteral("Finst ikkje"));
        open->Window()->accept();
        EXPECT_EQ(boxes.texts(), QStringList{"Ukjent liste"});
        EXPECT_TRUE(open->Window()->isVisible());
        open->NameEdit()->setText(QStringLiteral("Beta"));
        open->Window()->accept();
    });
    ASSERT_TRUE(open->Execute());
    ASSERT_TRUE(open->GetSelectedList());
    EXPECT_EQ(open->GetSelectedList()->GetName(), QStringLiteral("Beta"));

    // Another dialog, of the other kind too, starts there with the last bounds.
    auto save = dialog<TZylDBListSaveDialog>();
    // Open and save dialogs share one remembered state, so the save dialog gets the directory and
    // the bounds that the open dialog closed with.
    inNextModal([&](QWidget* window) {
        EXPECT_EQ(save->GetDirId(), directory);
        EXPECT_EQ(window->geometry(), QRect(40, 50, 500, 420));
        window->close();
    });
    EXPECT_FALSE(save->Execute());

    // Without a session and a controller the dialog is not active, and Execute must throw instead
    // of showing a window.
    TZylDBListOpenDialog inactive;
    try {
        inactive.Execute();
        ADD_FAILURE() << "an inactive dialog showed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dialogen er ikke aktiv"));
    }
}

// The data module's open dialog in the started program.
TEST(DBListDialogsInTheProgram, TheOpenDialogPicksAListOnTheListSession) {
    // This test has no fixture, so it clears the remembered state itself, here and at the end.
    ZylResetDBListDialogState();
    ASSERT_EQ(testsupport::startDataModule(QStringLiteral("demo"), {QStringLiteral("-a"), QStringLiteral("1")}),
              TZYLFdmMain::TInitializeResult::Continue);
    TZylDBListOpenDialog* open = ZYLFdmMain->ZylDBListOpenDialog();
    EXPECT_EQ(open->Window()->windowTitle(), QStringLiteral("Åpne liste"));
    QStringList multiLists;
    inNextModal([&](QWidget*) {
        open->SetDirId(12);
        EXPECT_EQ(entries(open->PathBox()), (QStringList{"Lister", "demo", "Arbeidslister"}));
        EXPECT_EQ(open->PathBox()->currentIndex(), 2);
        choose(open->TypeBox(), QStringLiteral("Multiliste"));
        // Copied out while the dialog shows the filtered directory and checked after it has
        // closed.
        multiLists = captions(open->Contents());
        open->Contents()->selectItem(itemNamed(open->Contents(), QStringLiteral("Blanda")), true);
        // On a list, a double-click accepts the dialog; on a directory it only moves there.
        emit open->Contents()->iconView()->doubleClicked(QModelIndex());
    });
    EXPECT_TRUE(open->Execute());
    EXPECT_TRUE(multiLists.contains("Blanda"));
    for (const char* single : {"Artiklar til kontroll", "Alle artiklar", "Artiklar etter oppslagsord"})
        EXPECT_FALSE(multiLists.contains(single)) << single;
    ASSERT_TRUE(open->GetSelectedList());
    EXPECT_EQ(open->GetSelectedList()->GetListID(), 23);
    // The public list interface is exchanged for the internal one, to see that the list works on
    // the data module's list session.
    const auto internal = zyl::queryInterface<IZylDBListInternal>(open->GetSelectedList().get());
    ASSERT_TRUE(internal);
    EXPECT_EQ(internal->GetSession(), ZYLFdmMain->listSession);
    {
        // The pointer takes over the window, and the block closes it before the next dialog opens
        // and before the data module goes away.
        std::unique_ptr<TZylDBListViewForm> window(
            ShowDBListWindow(ZYLFdmMain->TheMetaController, ZYLFdmMain->listSession, open->GetSelectedList()));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Blanda"));
        EXPECT_EQ(window->ListView()->count(), 8);
    }

    // The next one starts in the same directory.
    inNextModal([&](QWidget* window) {
        EXPECT_EQ(open->GetDirId(), 12);
        window->close();
    });
    EXPECT_FALSE(open->Execute());
    // The global is set to null before the module's destructor runs, so nothing can reach a
    // half-destroyed module through it. The open pointer must not be used after this.
    delete std::exchange(ZYLFdmMain, nullptr);
    ZylResetDBListDialogState();
}

TEST_F(DBListDialogs, WithoutRememberedBoundsTheDialogsStandInTheMiddleOfTheMainWindow) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.setGeometry(100, 80, 900, 700);
    main.show();
    // Registers the main window globally for the dialogs to centre on. It is a local object, so
    // the registration must be withdrawn before the test returns.
    ZylSetMainForm(&main, area);
    auto open = dialog<TZylDBListOpenDialog>();
    QPoint centre;
    inNextModal([&](QWidget* window) {
        // Read while the dialog is up, frame included, as for the main window below. The distance
        // adds both axes: 5 across and 3 down pass, 5 and 4 do not.
        centre = window->frameGeometry().center();
        window->close();
    });
    EXPECT_FALSE(open->Execute());
    ZylSetMainForm(nullptr, nullptr);
    // Within a few pixels: the window's size settles as it shows.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 8);
}

} // namespace
