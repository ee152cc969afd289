// The card viewer on the demo cards: what card 1 shows, write access, the status menu and
// a status change with and without going on. The card a committing test changes is its
// own, made and removed by zyltest.
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestScanners.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylPicturePopup.h"
#include "viewers/common/ZylScannerDialogs.h"
#include "viewers/common/ZylScannerSettings.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLP_StaticLinkZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivFaksimileInnlasting.h"
#include "viewers/namecards/ZYLV_FrameZYLNamnKortarkiv.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using testsupport::afterIdle;

// Fixture for tests that need the card viewer in a running client. The base gets the package's
// three entries, the table and schema it opens, and the statement that removes one card by the id
// bound to $1. Tests append the ids of cards they commit to made, which is what lets those cards
// be removed afterwards. A test that commits a change belongs on such a card, since cards 1, 2, 5
// and 6 are shared by the tests and their values are compared literally.
class NamnKortarkivViewer : public viewertest::OwnRowsViewerFixture<TZYLNamnKortarkiv> {
protected:
    NamnKortarkivViewer()
        : OwnRowsViewerFixture({zylnamnkortarkiv::InitializePackage, zylnamnkortarkiv::LinkPackage,
                                zylnamnkortarkiv::FinalizePackage},
                               "V_STADNAMN", "ZYL_NAMN_KORTARKIV",
                               QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = $1::bigint")) {}

    // The test scanners are chosen before the base set-up, so they are in place before the viewer
    // and the windows it opens exist. Calling them in the other order would let a window look for
    // devices first.
    void SetUp() override {
        testsupport::useTestScanners();
        OwnRowsViewerFixture::SetUp();
    }

    // A registered card of the test's own, committed by zyltest.
    QString makeOwnCard() {
        // The server function answers the new card's id as its one value. The empty strings are
        // the county and district, which these tests don't need.
        const QString card = second->execute(QStringLiteral(
            "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Registrert')")).text(0, 0);
        // The viewer reads through a session of its own, so without the commit the card would be
        // invisible to it. The id goes into made after the commit, when there is a row to remove.
        second->commit();
        made << card;
        return card;
    }
    // Reads the statuses through the viewer's own history dataset, in the order that dataset gives
    // them; for card 1 that is newest first. The walk moves the dataset's cursor to the end, so it
    // is put back on the first row, not on the row it stood on before the call.
    QStringList historyStatuses() {
        QStringList statuses;
        platform::DataSet* history = viewer->HistoryDataSet();
        for (history->first(); !history->eof(); history->next())
            statuses << history->fieldByName(QStringLiteral("STATUS"))->asString();
        history->first();
        return statuses;
    }
};

// Pins down what a user meets on a writable card without touching anything, then looks at card 2
// for the turned picture. It changes nothing, so it can use the shared demo cards.
TEST_F(NamnKortarkivViewer, CardOneOpensOnQuickRegistrationWithItsHeadwordAndHistory) {
    show(QStringLiteral("1"));
    EXPECT_EQ(viewer->Pages()->currentWidget(), viewer->QuickPage());
    EXPECT_EQ(viewer->Pages()->tabText(0), QStringLiteral("Hurtigregistrering"));
    EXPECT_TRUE(viewer->NextOnStatusChangeAction()->isChecked());
    EXPECT_FALSE(viewer->ReadOnlyCard());
    platform::DataSet* headwords = viewer->HeadwordDataSet();
    ASSERT_EQ(headwords->recordCount(), 1);
    EXPECT_EQ(headwords->fieldByName(QStringLiteral("OPPSLAGSFORM"))->asString(), QStringLiteral("Kvitenuten"));
    EXPECT_EQ(headwords->fieldByName(QStringLiteral("OPPSLAG_SPLIT"))->asString(), QStringLiteral("Kvite|nut|en"));
    EXPECT_EQ(historyStatuses(), (QStringList{"Registrert", "Reservert", "Skanna"}));
    EXPECT_EQ(viewer->CurrentStatusEdit()->text(), QStringLiteral("Registrert"));
    // Demo follows the history.
    EXPECT_FALSE(viewer->HistoryGrid()->isHidden());
    // The actions get their enabled state when the application is idle, so a check straight after
    // show could see the state from before the card. The wait polls until the state has settled or
    // the patience runs out. The save action is then checked without a wait, as the same idle pass
    // has been through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->NewHeadwordAction()->isEnabled(); }); }, testsupport::kPatienceMs));
    EXPECT_FALSE(viewer->RecordActions()->SaveAction->isEnabled());

    // The locality type is chosen from a drop-down of twenty rows.
    auto* types = viewer->findChild<TZylGrid*>(QStringLiteral("ZylDBGridLokalitetstype"));
    ASSERT_TRUE(types);
    ASSERT_GT(types->model()->rowCount(), 0);
    // The column is looked up by its field name, so the test doesn't depend on the order of the
    // grid's columns.
    int column = 0;
    while (column < types->columnCount() && types->column(column)->fieldName() != QStringLiteral("LOKTYPEKODE"))
        ++column;
    // Asks the delegate for the editor directly instead of opening the cell. The editor is a child
    // of the viewport but is owned here: it is destroyed when the test body ends, before the
    // viewer, and a QObject takes itself out of its parent's children, so it isn't deleted twice.
    const std::unique_ptr<QWidget> editor(
        types->itemDelegate()->createEditor(types->viewport(), {}, types->model()->index(0, column)));
    auto* choices = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->maxVisibleItems(), 20);
    // findText answers -1 when the text is missing, so 0 or more means that the choice is there,
    // wherever it stands in the list.
    EXPECT_GE(choices->findText(QStringLiteral("FJELL: Fjell, nut, topp")), 0);

    // The front and the back with their sizes; the picture never uploaded is not listed.
    platform::DataSet* pictures = viewer->PictureDataSet();
    // Each picture becomes one string of type, format, width and height, such as
    // "Faksimile/TIFF/583/413". Comparing the whole list checks order and number at once, so an
    // extra row for a picture without content would fail it.
    QStringList listed;
    for (pictures->first(); !pictures->eof(); pictures->next())
        listed << QStringList{pictures->fieldByName(QStringLiteral("BILETETYPE"))->asString(),
                              pictures->fieldByName(QStringLiteral("FORMAT"))->asString(),
                              pictures->fieldByName(QStringLiteral("BREDDE"))->asString(),
                              pictures->fieldByName(QStringLiteral("HOGDE"))->asString()}
                      .join(QLatin1Char('/'));
    // The loop leaves the dataset past its last row. Going back to the first puts it on the front
    // picture again before the view is checked.
    pictures->first();
    EXPECT_EQ(listed, (QStringList{"Faksimile/TIFF/583/413", "Bakside/TIFF/583/413"}));
    ASSERT_TRUE(viewer->PictureView()->HasImage());
    EXPECT_EQ(viewer->PictureView()->FitMode(), ZylImageView::FitWindow);
    EXPECT_EQ(viewer->PictureView()->ZoomFilter(), ZylImageView::Filter::Lanczos3);
    // Card 2 was scanned sideways and is shown upright, turned by its 90 degrees.
    show(QStringLiteral("2"));
    ASSERT_TRUE(viewer->PictureView()->HasImage());
    EXPECT_EQ(viewer->ShownAngle(), 90);
    // A turn by 90 degrees swaps width and height, so 583 by 413 here is the size after the turn.
    // A picture left lying as it was scanned would give 413 by 583.
    EXPECT_EQ(viewer->PictureView()->Image().size(), QSize(583, 413));
}

// Runs one viewer through a writable card, two read-only ones and an id that has no card. The
// order matters: the cards follow one another in the same window, so the step from card 1 to card
// 5 also shows that write access is taken away again, not merely absent from the start.
TEST_F(NamnKortarkivViewer, WriteAccessDecidesWhatCanBeChanged) {
    struct Case {
        const char* card;
        bool readOnly;
    };
    for (const Case& c : {Case{"1", false}, Case{"5", true}, Case{"6", true}, Case{"999999", true}}) {
        SCOPED_TRACE(c.card);
        // A recorder for each round keeps the message counts apart. The id without a card must
        // give one message, and the other three must give none.
        testsupport::MessageRecorder boxes;
        show(QString::fromLatin1(c.card));
        EXPECT_EQ(boxes.texts().size(), QLatin1String(c.card) == QLatin1String("999999") ? 1 : 0) << "only a card gone is said";
        EXPECT_EQ(viewer->ReadOnlyCard(), c.readOnly);
        EXPECT_EQ(viewer->CardDataSet()->readOnly(), c.readOnly);
        EXPECT_EQ(viewer->HeadwordDataSet()->readOnly(), c.readOnly);
        // Both actions must reach the state that fits the card. Until the next idle pass they may
        // still show what held for the card before, so the pair is polled rather than read once.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return afterIdle([&] {
                return viewer->NewHeadwordAction()->isEnabled() == !c.readOnly
                       && viewer->RecordActions()->DeleteAction->isEnabled() == !c.readOnly;
            });
        }, testsupport::kPatienceMs));
    }
}

// Goes past the menu and calls SetStatus directly, so it is the method itself that has to refuse.
// Card 5 has two history rows beforehand, and the count must still be 2 afterwards; a third would
// mean that the status had been written in spite of the message.
TEST_F(NamnKortarkivViewer, AStatusChoiceOnAReadOnlyCardIsRefusedAndWritesNothing) {
    show(QStringLiteral("5"));
    testsupport::MessageRecorder messages;
    viewer->SetStatus(QStringLiteral("Registrert"));
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(TZYLNamnKortarkiv::NoWriteAccess)});
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_status_historie where stadnamn_id = 5")),
              QStringLiteral("2"));
}

// Connecting the browser a second time is the point of the test: if building the menu added to
// what was there, the seven captions compared below would come back as fourteen.
TEST_F(NamnKortarkivViewer, TheStatusMenuFollowsTheStatusesWithTheirShortcutsOnce) {
    show(QStringLiteral("1"));
    // A second connect builds it anew.
    viewer->SetBrowser(viewer->GetBrowser());
    QStringList captions;
    QStringList keys;
    for (QAction* action : viewer->StatusMenu()->actions()) {
        captions << action->text();
        keys << action->shortcut().toString(QKeySequence::PortableText);
    }
    EXPECT_EQ(captions, (QStringList{"Skanna", "Reservert", "Registrert", "Til kontroll", "Kontrollert", "Uleseleg", "Godkjend"}));
    // Shortcuts are compared in portable text, which doesn't change with the language or the
    // platform. The empty strings are the statuses without a shortcut, and their positions match
    // the captions above.
    EXPECT_EQ(keys, (QStringList{"", "", "Ctrl+1", "Ctrl+2", "Ctrl+3", "", "Ctrl+Shift+G"}));
    // Comparing with a list of one proves two things: the card's own status is ticked, and the
    // other six are not.
    viewer->CheckCurrentStatus();
    QStringList checked;
    for (QAction* action : viewer->StatusMenu()->actions())
        if (action->isChecked())
            checked << action->text();
    EXPECT_EQ(checked, QStringList{"Registrert"});
}

// With "next on status change" unticked, a status becomes one more pending edit: the window shows
// it, the card stays where it is, and the database keeps the old status until the user saves.
TEST_F(NamnKortarkivViewer, UntickedAStatusWaitsWithTheCardsEditsAndTakesTheActivePagesNote) {
    show(QStringLiteral("1"));
    viewer->NextOnStatusChangeAction()->setChecked(false);
    // The two note fields get different texts so that the result tells which one was read. The
    // viewer opens on the quick registration page, so that page's note must win and this one must
    // be left out.
    viewer->CardNoteMemo()->setPlainText(QStringLiteral("ikkje denne"));
    viewer->QuickNoteMemo()->setPlainText(QStringLiteral("Sjekk uttalen"));
    viewer->SetStatus(QStringLiteral("Til kontroll"));
    EXPECT_EQ(viewer->CurrentStatusEdit()->text(), QStringLiteral("Til kontroll"));
    EXPECT_EQ(viewer->CurrentStatusNoteEdit()->text(), QStringLiteral("Sjekk uttalen"));
    EXPECT_EQ(viewer->CardDataSet()->fieldByName(QStringLiteral("STADNAMN_ID"))->asString(), QStringLiteral("1"));
    // Committed data is read back here, and it still says Registrert while the window already
    // shows "Til kontroll". The difference between the two is what makes the save action come
    // alive below.
    EXPECT_EQ(committed(QStringLiteral("select status from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = 1")),
              QStringLiteral("Registrert"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->SaveAction->isEnabled(); }); }, testsupport::kPatienceMs));
}

// With the tick left on, SetStatus saves by itself and moves on, which needs a list with more than
// one card in it. Both cards are the test's own, because this change is committed.
TEST_F(NamnKortarkivViewer, TickedAStatusIsCommittedWithTheNoteAndTheNextCardShown) {
    const QStringList cards{makeOwnCard(), makeOwnCard()};
    // The list holds the two cards; the window shows its first row.
    viewer->GetBrowser()->BrowseObjects(cards);
    // Two waits are needed after browsing: first for the search to end, then for the window to
    // settle on a row. The row change goes through a timer, so while that is active the viewer may
    // still be about to change card, and the id read below could be out of date.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(window->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cards.contains(viewer->CurrentObjectID()) && !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    const QString first = viewer->CurrentObjectID();
    // Which card comes first in the list isn't assumed. With two cards, 1 minus the index gives
    // the other one: index 0 gives 1, index 1 gives 0. This local name hides the fixture's session
    // of the same name for the rest of the test.
    const QString second = cards.at(1 - cards.indexOf(first));
    ASSERT_FALSE(viewer->ReadOnlyCard());
    viewer->Pages()->setCurrentWidget(viewer->CardPage());
    // The apostrophe is deliberate. A note put into the SQL as plain text would end the string at
    // that point, so the exact text coming back shows that it was handed over properly. The card
    // page is the active one here, the reverse of the unticked test, so now the quick note is the
    // one to be left out.
    viewer->CardNoteMemo()->setPlainText(QStringLiteral("Kari's merknad"));
    viewer->QuickNoteMemo()->setPlainText(QStringLiteral("ikkje denne"));
    viewer->SetStatus(QStringLiteral("Til kontroll"));
    // Nothing has triggered the save action, so finding the row here shows that SetStatus
    // committed it. The parts are status, user and note, and the user is the one the viewer is
    // logged on as.
    EXPECT_EQ(committed(QStringLiteral("select status || '/' || brukarnamn || '/' || merknad "
                                       "from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = %1").arg(first)),
              QStringLiteral("Til kontroll/DEMO/Kari's merknad"));
    // Saved, it went on to the next card of the list, with the notes emptied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->CurrentObjectID() == second; }, testsupport::kPatienceMs));
    EXPECT_TRUE(viewer->CardNoteMemo()->toPlainText().isEmpty());
    EXPECT_TRUE(viewer->QuickNoteMemo()->toPlainText().isEmpty());
    // Going on must show the next card without giving it the status too.
    EXPECT_EQ(committed(QStringLiteral("select status from zyl_namn_kortarkiv.v_status_gjeldande where stadnamn_id = %1")
                            .arg(second)),
              QStringLiteral("Registrert"));
}

// The "Oppslag" page's "Merknad" is the focused headword's: typed for the second one it is
// saved and read back, and it follows the headword focused; a read-only card's takes no typing.
TEST_F(NamnKortarkivViewer, TheHeadwordNoteFollowsTheFocusedHeadwordAndIsSaved) {
    const QString card = makeOwnCard();
    // The rows are numbered in the order of n, so Aheim gets the lower oppslag_id and comes first
    // in the string_agg below. Bheim has a null note, which must show as empty text and not keep
    // the note of the row before.
    second->execute(QStringLiteral("insert into zyl_namn_kortarkiv.v_oppslag (oppslag_id, stadnamn_id, oppslagsform, merknad) "
                                   "select nextval('zyl_namn_kortarkiv.seq_oppslag_id'), %1, f, m from (values (1, 'Aheim', "
                                   "'fyrste'), (2, 'Bheim', null)) v(n, f, m) order by n")
                        .arg(card));
    second->commit();
    show(card);
    ASSERT_FALSE(viewer->ReadOnlyCard());
    // The page is found through the note field's parent, so the field has to sit directly on the
    // tab page. The page must be in front before the field can take the focus and the typing.
    viewer->Pages()->setCurrentIndex(viewer->Pages()->indexOf(viewer->HeadwordNoteMemo()->parentWidget()));
    QPlainTextEdit* note = viewer->HeadwordNoteMemo();
    EXPECT_FALSE(note->isReadOnly());
    platform::DataSet* headwords = viewer->HeadwordDataSet();
    ASSERT_EQ(headwords->recordCount(), 2);
    headwords->first();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("fyrste"));
    headwords->next();
    EXPECT_EQ(note->toPlainText(), QString());
    note->setFocus();
    // Real key presses are used instead of setPlainText, so the text takes the same way as a
    // user's typing. It must have reached the dataset's field before the row is left.
    QTest::keyClicks(note, QStringLiteral("andre"));
    EXPECT_EQ(headwords->fieldByName(QStringLiteral("MERKNAD"))->asString(), QStringLiteral("andre"));
    headwords->first();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("fyrste"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->SaveAction->isEnabled(); }); },
                                testsupport::kPatienceMs));
    viewer->RecordActions()->SaveAction->trigger();
    // A missing note is written as a dash, so an unsaved one would read "Bheim=-", and one saved
    // on the wrong headword would show up under Aheim.
    EXPECT_EQ(committed(QStringLiteral("select string_agg(oppslagsform || '=' || coalesce(merknad, '-'), ' ' order by "
                                       "oppslag_id) from zyl_namn_kortarkiv.v_oppslag where stadnamn_id = %1")
                            .arg(card)),
              QStringLiteral("Aheim=fyrste Bheim=andre"));
    // The card is shown again so that the note comes from what was saved and not from the edited
    // row still in memory.
    show(card);
    headwords->last();
    EXPECT_EQ(note->toPlainText(), QStringLiteral("andre"));

    show(QStringLiteral("5"));
    ASSERT_TRUE(viewer->ReadOnlyCard());
    EXPECT_TRUE(note->isReadOnly());
}

// ClearObject with true is the request for a new card. It answers with a message and leaves the
// viewer without a current card, so no later step can mistake card 1 for a new one.
TEST_F(NamnKortarkivViewer, NewAnswersThatTheMethodIsNotThere) {
    show(QStringLiteral("1"));
    testsupport::MessageRecorder messages;
    viewer->ClearObject(true);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Metoden er ikke implementert")});
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
}

// Files become scanned cards with the chosen archive and place, each with its picture
// registered under the image descriptor; a file that is no picture stops the run with
// its card rolled back, the cards before it committed and the rows after it not loaded.
TEST_F(NamnKortarkivViewer, FilesBecomeScannedCardsUntilOneIsNoPicture) {
    show(QStringLiteral("1"));
    // A QPointer turns null when the window is destroyed, so it can't be left pointing at a window
    // that has gone.
    QPointer<TZYLNamnKortarkivFaksimileInnlasting> loading =
        qobject_cast<TZYLNamnKortarkivFaksimileInnlasting*>(viewer->OpenFacsimileLoading());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->windowTitle(), QStringLiteral("Innlasting av faksimilar"));
    loading->ArchiveBox()->setCurrentText(QStringLiteral("Namnearkivet i Bergen"));
    loading->CountyBox()->setCurrentText(QStringLiteral("Hordaland"));
    loading->DistrictBox()->setCurrentText(QStringLiteral("Kvam"));
    QTemporaryDir dir;
    const QString demo = QStringLiteral(ZYL_SOURCE_DIR "/db/demo/namnekort/");
    const QString first = demo + QStringLiteral("innlasting-1.tif");
    // This name hides the fixture's second session inside this test. The checks further down read
    // through committed instead.
    const QString second = demo + QStringLiteral("innlasting-2.tif");
    const QString text = dir.filePath(QStringLiteral("notat.txt"));
    {
        // The block ends the file's life before it is loaded: the destructor closes it, which
        // writes out what was buffered.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ikkje eit bilete");
    }
    // The demo's two files, then a text, then the first again.
    loading->AddFiles({first, second});
    QTreeWidget* rows = loading->FileList();
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("Ikkje lasta"));
    // The file added last is focused and shown fitted.
    EXPECT_EQ(rows->currentItem(), rows->topLevelItem(1));
    ASSERT_TRUE(loading->Preview()->HasImage());
    EXPECT_EQ(loading->Preview()->Image().width(), 583);
    // Loaded twice, each file makes two cards.
    loading->StartLoading();
    EXPECT_EQ(rows->topLevelItem(1)->text(1), QStringLiteral("OK"));
    // A new run starts from the top and takes rows that are already loaded as well, so MadeCards
    // grows from 2 to 4.
    loading->StartLoading();
    EXPECT_EQ(loading->MadeCards().size(), 4);
    loading->AddFiles({text, first});
    testsupport::MessageRecorder messages;
    // The list is now first, second, text, first. This run loads the two pictures once more,
    // giving cards five and six, and throws at the text. The last row is never tried, although it
    // holds a picture that loaded well before.
    EXPECT_ANY_THROW(loading->StartLoading());
    // The ids are handed over for removal before the next assertion, so the cards are cleaned away
    // even if one of the checks below ends the test.
    for (qlonglong id : loading->MadeCards())
        made << QString::number(id);
    ASSERT_EQ(made.size(), 6);
    QStringList statuses;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        statuses << rows->topLevelItem(i)->text(1);
    // The row that failed keeps "Ikkje lasta", the same as the row never reached; neither is
    // marked OK.
    EXPECT_EQ(statuses, (QStringList{"OK", "OK", "Ikkje lasta", "Ikkje lasta"}));
    // The button has to come back after the exception too, or the user couldn't start a new run.
    EXPECT_TRUE(loading->StartButton()->isEnabled());
    // The joins leave out a card that lacks its place, its picture or its link to the media file,
    // so such a card would give no row and fail the comparison. The word true in the expected text
    // is the test on format, turned into text by the server.
    for (const QString& card : made)
        EXPECT_EQ(committed(QStringLiteral(
                      "select s.status || '/' || s.arkivnamn || '/' || l.fylke || '/' || l.herred || '/' || b.biletetype "
                      "|| '/' || (b.format is not null) || '/' || k.prosess "
                      "from zyl_namn_kortarkiv.v_stadnamn s join zyl_namn_kortarkiv.v_lokalisering l using (stadnamn_id) "
                      "join zyl_namn_kortarkiv.v_bilete b using (stadnamn_id) "
                      "join zyl_felles.media_fil_kopling k on k.tabell_id = 1701 and k.rad_id = b.bilete_id "
                      "where s.stadnamn_id = %1").arg(card)),
                  QStringLiteral("Skanna/Namnearkivet i Bergen/Hordaland/Kvam/Faksimile/true/")
                      + QString::fromLatin1(TZYLNamnKortarkivFaksimileInnlasting::ImageDescriptor));
    // No card without its picture was left behind.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id > %1")
                            .arg(made.last())),
              QStringLiteral("0"));
    loading->close();
}

// A card's picture: listed with its format, shown, and turned by "Roter" a half turn at a
// time, the angle kept with the card's edits; on a card another user holds only the view turns.
TEST_F(NamnKortarkivViewer, RotatingAPictureKeepsItsAngleWithTheCardAndOnlyTurnsTheViewOfAReadOnlyCard) {
    // Follows one picture through the cases of a turn: pending, saved, turned by someone else
    // meanwhile, dropped by a rollback, and on a read-only card. The steps build on one another,
    // since each starts from the angle the last one left.
    show(QStringLiteral("1"));
    QPointer<TZYLNamnKortarkivFaksimileInnlasting> loading =
        qobject_cast<TZYLNamnKortarkivFaksimileInnlasting*>(viewer->OpenFacsimileLoading());
    ASSERT_TRUE(loading);
    loading->ArchiveBox()->setCurrentText(QStringLiteral("Namnearkivet i Oslo"));
    QTemporaryDir dir;
    // Width and height differ, so a mix-up of the two would show in the width of 60 checked below.
    QImage picture(60, 40, QImage::Format_Grayscale8);
    picture.fill(120);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("kort.png"))));
    loading->AddFiles({dir.filePath(QStringLiteral("kort.png"))});
    loading->StartLoading();
    ASSERT_EQ(loading->MadeCards().size(), 1);
    const QString card = QString::number(loading->MadeCards().first());
    made << card;
    loading->close();

    show(card);
    ASSERT_EQ(viewer->PictureDataSet()->recordCount(), 1);
    EXPECT_EQ(viewer->PictureDataSet()->fieldByName(QStringLiteral("BILETETYPE"))->asString(), QStringLiteral("Faksimile"));
    EXPECT_EQ(viewer->PictureDataSet()->fieldByName(QStringLiteral("BREDDE"))->asString(), QStringLiteral("60"));
    ASSERT_TRUE(viewer->PictureView()->HasImage());
    QStringList items;
    for (QAction* action : viewer->PicturePopup()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items.mid(0, 5), (QStringList{"Roter", "Tilpass storleik", "-", "Ingen", "Triangle"}));
    // Thirteen are "Roter", "Tilpass storleik", a separator and ten entries from "Ingen" on. The
    // loading window's pop-up has twelve, as it has no "Roter".
    EXPECT_EQ(items.size(), 13);
    // Sends the signal a menu gives just before it opens, so the ticks are brought up to date
    // without a menu on the screen that would have to be closed again.
    QMetaObject::invokeMethod(viewer->PicturePopup(), "aboutToShow");
    QStringList checked;
    for (QAction* action : viewer->PicturePopup()->actions())
        if (action->isChecked())
            checked << action->text();
    EXPECT_EQ(checked, QStringList{"Lanczos3"});

    // Kept as one query because the committed angle is compared after nearly every step, beside
    // the angle shown. The two differ as long as a turn is pending.
    const QString angle = QStringLiteral("select roter_grader from zyl_namn_kortarkiv.v_bilete where stadnamn_id = %1").arg(card);
    viewer->RotateAction()->trigger();
    EXPECT_EQ(viewer->ShownAngle(), 180);
    EXPECT_EQ(committed(angle), QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->SaveAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->Commit();
    EXPECT_EQ(committed(angle), QStringLiteral("180"));
    // Twice the first angle again, from the angle the viewer wrote.
    viewer->RotateAction()->trigger();
    // The angle wraps at a full circle: 180 plus 180 is 360, which is stored as 0.
    viewer->Commit();
    EXPECT_EQ(committed(angle), QStringLiteral("0"));
    // Turned and saved by another user since it was read: the next turn shows that angle
    // and writes nothing; the one after goes on from it.
    second->execute(
        QStringLiteral("update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 90 where stadnamn_id = %1").arg(card));
    // The commit makes the new angle visible to the viewer's session and releases the row. Until
    // then the viewer's own write to that row would have to wait.
    second->commit();
    {
        testsupport::MessageRecorder messages;
        // The viewer still believes the angle to be 0, while the row says 90. Turning on from 0
        // would overwrite the other user's work, so this turn is spent on showing the stored angle
        // and telling the user.
        viewer->RotateAction()->trigger();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(TZYLNamnKortarkiv::PictureTurnedElsewhere)});
    }
    EXPECT_EQ(viewer->ShownAngle(), 90);
    // Commits on purpose with nothing to save: had the refused turn left a pending write behind,
    // the stored angle would no longer be 90.
    viewer->Commit();
    EXPECT_EQ(committed(angle), QStringLiteral("90"));
    viewer->RotateAction()->trigger();
    // 90 plus 180 gives 270, so the turn goes on from the other user's angle and not from the
    // viewer's old one. It is rolled back next, which leaves 90 in the table.
    EXPECT_EQ(viewer->ShownAngle(), 270);
    viewer->GetDBServices()->Rollback();
    EXPECT_EQ(committed(angle), QStringLiteral("90"));
    // Puts the stored angle back to 0 so that the read-only part below starts from a known value.
    // The viewer learns of it when the card is shown again.
    second->execute(
        QStringLiteral("update zyl_namn_kortarkiv.v_bilete_registrer set roter_grader = 0 where stadnamn_id = %1").arg(card));
    second->commit();

    // Zyltest reserves the card while the viewer's session holds every other card.
    viewer->GetDBServices()->ExecSQL(
        QStringLiteral("select 1 from v_stadnamn where stadnamn_id <> %1 for update").arg(card), false);
    // The function is asked for one card and isn't told which. With the other cards locked, the
    // test's own is the one left to take, and the answer 1 says that one was reserved.
    EXPECT_EQ(second->execute(QStringLiteral("select stadnamn_rediger.reserver_for_registrering(1)")).text(0, 0),
              QStringLiteral("1"));
    second->commit();
    // Releases the locks on the other cards. The reservation is already committed by then, so they
    // have done their work.
    viewer->GetDBServices()->Rollback();
    show(card);
    ASSERT_TRUE(viewer->ReadOnlyCard());
    viewer->RotateAction()->trigger();
    EXPECT_EQ(viewer->ShownAngle(), 180);
    // On a read-only card the view may show 180 while the row stays at 0. Checking for pending
    // changes as well makes sure that a later save has nothing to write.
    EXPECT_FALSE(viewer->GetDBServices()->HasPendingChanges(viewer, true));
    EXPECT_EQ(committed(angle), QStringLiteral("0"));
}

TEST_F(NamnKortarkivViewer, DeletingACardWaitsForLagreAndAngreBringsItBack) {
    show(QStringLiteral("1"));
    testsupport::MessageRecorder messages;
    // The answer must be in place before the delete action is triggered, because the question is
    // asked inside that call. The ampersand is part of the button's text, marking its access key.
    messages.answerNext(QStringLiteral("&Slett"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->DeleteAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->DeleteAction->trigger();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Slett objekt"));
    // The card is gone from the dataset but is still counted in the database, so the deletion is
    // pending and can be undone. That is why this test can use a shared demo card.
    EXPECT_TRUE(viewer->CardDataSet()->isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = 1")),
              QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return viewer->RecordActions()->UndoAction->isEnabled(); }); }, testsupport::kPatienceMs));
    viewer->RecordActions()->UndoAction->trigger();
    ASSERT_EQ(viewer->CardDataSet()->recordCount(), 1);
    EXPECT_EQ(viewer->CardDataSet()->fieldByName(QStringLiteral("STADNAMN_ID"))->asString(), QStringLiteral("1"));
}

// A posted localisation commits at once, a pending headword with it; an alternative name
// waits for "Lagre".
TEST_F(NamnKortarkivViewer, APostedLocalisationCommitsThePendingHeadwordAndAnAlternativeNameWaits) {
    // The card is given a county and a district, and it must have exactly one localisation when it
    // is shown, as checked below. That row is the one edited, and the alternative names are tied
    // to it.
    const QString card = second->execute(QStringLiteral(
        "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', 'Telemark', 'Seljord', 'Registrert')")).text(0, 0);
    second->commit();
    made << card;
    show(card);
    platform::DataSet* headwords = viewer->HeadwordDataSet();
    headwords->append();
    headwords->fieldByName(QStringLiteral("OPPSLAGSFORM"))->setValue(QStringLiteral("Prøvenuten"));
    headwords->post();
    const QString headwordCount =
        QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_oppslag where stadnamn_id = %1").arg(card);
    // Posting puts the headword in the viewer's open transaction and no further, so the count of
    // committed rows is still 0. Only when the localisation is posted does it become 1.
    EXPECT_EQ(committed(headwordCount), QStringLiteral("0"));
    platform::DataSet* names = viewer->PartDataSet(QStringLiteral("OracleDataSetAlternativeNamn"));
    names->append();
    names->fieldByName(QStringLiteral("ALTERNATIVT_NAMN"))->setValue(QStringLiteral("Prøvenut"));
    names->post();
    platform::DataSet* localisations = viewer->PartDataSet(QStringLiteral("OracleDataSetLokalisering"));
    ASSERT_EQ(localisations->recordCount(), 1);
    localisations->edit();
    localisations->fieldByName(QStringLiteral("BYGD"))->setValue(QStringLiteral("Flatdal"));
    localisations->post();
    EXPECT_EQ(committed(headwordCount), QStringLiteral("1"));
    EXPECT_EQ(committed(QStringLiteral("select bygd from zyl_namn_kortarkiv.v_lokalisering where stadnamn_id = %1").arg(card)),
              QStringLiteral("Flatdal"));
    // The alternative name was posted before the localisation: the commit took it too.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_alternativt_namn a "
                                       "join zyl_namn_kortarkiv.v_lokalisering l using (lokalisering_id) "
                                       "where l.stadnamn_id = %1").arg(card)),
              QStringLiteral("1"));
    // The same kind of row as before, now with no localisation posted after it. It stays pending
    // and the committed count remains 1, which shows that the first name was saved by the
    // localisation's post and not by its own.
    names->append();
    names->fieldByName(QStringLiteral("ALTERNATIVT_NAMN"))->setValue(QStringLiteral("Prøvenuten vest"));
    names->post();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_alternativt_namn a "
                                       "join zyl_namn_kortarkiv.v_lokalisering l using (lokalisering_id) "
                                       "where l.stadnamn_id = %1").arg(card)),
              QStringLiteral("1"));
}

} // namespace

namespace {

// The scanner page on SANE's test devices (tools/sane): after discovery the default source
// with its whole bed, and "Start innskanning" makes a committed card of every fed page.
class NamnFaksimileInnlasting : public NamnKortarkivViewer {
protected:
    // Opens the loading window on a test scanner, ready to scan. A failed ASSERT in the base
    // set-up returns from that function alone, so the failure is asked for here before the viewer
    // is used.
    void SetUp() override {
        NamnKortarkivViewer::SetUp();
        if (HasFatalFailure())
            return;
        show(QStringLiteral("1"));
        // The highest card id before the window can make a card. TearDown takes every id above it
        // as made here, and the coalesce gives 0 for an empty table, so the text is empty just
        // when set-up never came this far.
        lastBefore = committed(QStringLiteral("select coalesce(max(stadnamn_id), 0) from zyl_namn_kortarkiv.v_stadnamn"));
        loading = qobject_cast<TZYLNamnKortarkivFaksimileInnlasting*>(viewer->OpenFacsimileLoading());
        ASSERT_TRUE(loading);
        // The sources are found while the event loop runs, so the listing must be over before a
        // source is opened. The scanner is then renewed ahead of OpenSource, so no state from an
        // earlier test follows along.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loading->SourcesListed(); }, testsupport::kPatienceMs));
        testsupport::freshTestScanner();
        loading->OpenSource("test:0");
        loading->ArchiveBox()->setCurrentText(QStringLiteral("Namnearkivet i Bergen"));
        loading->CountyBox()->setCurrentText(QStringLiteral("Hordaland"));
        loading->DistrictBox()->setCurrentText(QStringLiteral("Kvam"));
    }
    // Closes the window first and waits for it to be destroyed, since a window that is scanning
    // closes later than asked. Looking for cards before that could miss one committed in the
    // meantime. With no new cards the aggregate is null and the split gives an empty list.
    void TearDown() override {
        if (loading) {
            loading->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !loading; }, testsupport::kPatienceMs));
        }
        // Every card made here, also by a window that is gone.
        if (second && !lastBefore.isEmpty())
            made << committed(QStringLiteral("select string_agg(stadnamn_id::text, ',') from "
                                             "zyl_namn_kortarkiv.v_stadnamn where stadnamn_id > %1").arg(lastBefore))
                        .split(QLatin1Char(','), Qt::SkipEmptyParts);
        NamnKortarkivViewer::TearDown();
    }
    // Scans with the frame set small, so the feeder's ten pages come quickly.
    void scan() {
        // Lowers the upper edge from 200 to 20 but keeps a smaller value that a test has set. A
        // failed ASSERT in here leaves this helper and not the test, which is why callers go on to
        // check the number of cards.
        ZylScannerSettings* settings = loading->ScannerSettings();
        settings->Top()->setValue(std::min(settings->Top()->value(), 20));
        loading->StartScanning();
        ASSERT_TRUE(loading->Scanning());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loading->Scanning(); }, testsupport::kPatienceMs));
    }
    // Sums up the made cards in one line: the distinct descriptions, then a space and the number.
    // Ten cards that are alike give one description and "10"; a card that differs would add a
    // second one after a semicolon. At least one card must have been made, since an empty "in ()"
    // is not valid SQL.
    QString cardsSummary() {
        QStringList ids;
        for (qlonglong id : loading->MadeCards())
            ids << QString::number(id);
        return committed(QStringLiteral(
            "select string_agg(distinct s.status || '/' || s.arkivnamn || '/' || l.fylke || '/' || l.herred || '/' "
            "|| b.biletetype || '/' || b.format || '/' || k.prosess, ';') || ' ' || count(*) "
            "from zyl_namn_kortarkiv.v_stadnamn s join zyl_namn_kortarkiv.v_lokalisering l using (stadnamn_id) "
            "join zyl_namn_kortarkiv.v_bilete b using (stadnamn_id) "
            "join zyl_felles.media_fil_kopling k on k.tabell_id = 1701 and k.rad_id = b.bilete_id "
            "where s.stadnamn_id in (%1)").arg(ids.join(QLatin1Char(','))));
    }

    QPointer<TZYLNamnKortarkivFaksimileInnlasting> loading;
    QString lastBefore;
};

TEST_F(NamnFaksimileInnlasting, TheScannerPageShowsTheDefaultSourceAndItsWholeBed) {
    ZylScannerSettings* settings = loading->ScannerSettings();
    EXPECT_EQ(settings->Source()->text(), QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_EQ(settings->Bottom()->value(), 0);
    EXPECT_EQ(settings->Top()->value(), 200);
    EXPECT_EQ(settings->Left()->value(), 0);
    EXPECT_EQ(settings->Right()->value(), 200);
    EXPECT_EQ(settings->Right()->maximum(), 200);
    EXPECT_FALSE(settings->Contrast()->isEnabled());
    EXPECT_FALSE(settings->Brightness()->isEnabled());
    EXPECT_EQ(settings->Contrast()->value(), 0);
    EXPECT_TRUE(settings->HorizontalNumber()->isEnabled());
    EXPECT_FALSE(settings->HorizontalList()->isEnabled());
    EXPECT_EQ(settings->HorizontalNumber()->minimum(), 1);
    EXPECT_EQ(settings->HorizontalNumber()->maximum(), 1200);
    EXPECT_EQ(settings->HorizontalNumber()->value(), 100);
    EXPECT_FALSE(settings->VerticalNumber()->isEnabled());
    EXPECT_TRUE(settings->Feeder()->isEnabled());
    EXPECT_FALSE(settings->Feeder()->isChecked());
    // Black and white is grey at one bit on this device; all three types are there.
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(settings->PixelType()->button(type)->isEnabled()) << type;
    // Id 1 is grey; 0 is black and white and 2 is colour, the same numbers as in the storage cases
    // further down.
    EXPECT_EQ(settings->PixelType()->checkedId(), 1);
    EXPECT_EQ(loading->Panels().size(), 9);
    EXPECT_TRUE(loading->ScanButton()->isEnabled());
}

// A failed choice of source must not cost the user the one in use: the name shown is still the
// first device's, and scanning is still possible.
TEST_F(NamnFaksimileInnlasting, ASourceThatCannotBeOpenedShowsSanesTextAndKeepsTheSettings) {
    testsupport::MessageRecorder messages;
    loading->OpenSource("test:9");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(), platform::sane::statusText(platform::sane::StatusInvalid));
    EXPECT_EQ(loading->ScannerSettings()->Source()->text(), QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_TRUE(loading->ScanButton()->isEnabled());
}

TEST_F(NamnFaksimileInnlasting, StartScanningMakesACommittedCardOfEveryFedPage) {
    testsupport::MessageRecorder messages;
    scan();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(loading->MadeCards().size(), 10);
    QTreeWidget* rows = loading->ScannedList();
    ASSERT_EQ(rows->topLevelItemCount(), 10);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("Setel nr %1").arg(loading->MadeCards().first()));
    EXPECT_EQ(rows->topLevelItem(9)->text(1), QStringLiteral("OK"));
    // The one description before the count shows that the ten cards agree in status, archive,
    // place, picture type, format and descriptor.
    EXPECT_EQ(cardsSummary(), QStringLiteral("Skanna/Namnearkivet i Bergen/Hordaland/Kvam/Faksimile/TIFF/")
                                  + QString::fromLatin1(TZYLNamnKortarkivFaksimileInnlasting::ImageDescriptor)
                                  + QStringLiteral(" 10"));
    // Three numbers with two decimals, parted by slashes and padded with spaces, such as "  0.12/
    // 0.34/  1.05". Only the shape is checked, as the times vary from run to run.
    const QRegularExpression time(QStringLiteral("^ *\\d+\\.\\d\\d/ *\\d+\\.\\d\\d/ *\\d+\\.\\d\\d$"));
    for (int panel : {2, 4, 6, 8})
        EXPECT_TRUE(time.match(loading->Panels()[panel]->text()).hasMatch()) << loading->Panels()[panel]->text().toStdString();
    EXPECT_EQ(loading->Panels()[0]->text(), QStringLiteral("10"));
    // A focused row shows its card's pictures in the grid and the one it rests on: the grid.
    rows->setCurrentItem(rows->topLevelItem(3));
    // Rows and MadeCards run in the same order, so row 3 must bring up the picture of the fourth
    // card and no other.
    platform::DataSet* pictures = loading->ScannedPictures();
    ASSERT_EQ(pictures->recordCount(), 1);
    EXPECT_EQ(pictures->fieldByName(QStringLiteral("STADNAMN_ID"))->asString(), QString::number(loading->MadeCards()[3]));
    EXPECT_EQ(pictures->fieldByName(QStringLiteral("BILETETYPE"))->asString(), QStringLiteral("Faksimile"));
    EXPECT_EQ(pictures->fieldByName(QStringLiteral("FORMAT"))->asString(), QStringLiteral("TIFF"));
    EXPECT_EQ(loading->ScannedPictureGrid()->model()->rowCount(), 1);
    ASSERT_TRUE(loading->ScannedView()->HasImage());
    // The width follows from the frame and the resolution: 200 mm at 100 dots per inch is 200 /
    // 25.4 * 100 = 787.4, cut to 787 pixels.
    EXPECT_EQ(loading->ScannedView()->Image().width(), 787);
    EXPECT_EQ(loading->ScannedView()->FitMode(), ZylImageView::FitWindow);
    // Its pop-up: fitting and the filters, no turning.
    QStringList items;
    for (QAction* action : loading->ScannedPopup()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items.mid(0, 3), (QStringList{"Tilpass storleik", "-", "Ingen"}));
    EXPECT_EQ(items.size(), 12);
    // With no row focused there is no card to show, so the picture has to go rather than stay from
    // the row before.
    rows->setCurrentItem(nullptr);
    EXPECT_FALSE(loading->ScannedView()->HasImage());
}

// "Vis skannedialog": the device's own settings come last before the scan; "Avbryt" there
// scans nothing, "Skann" scans with what was set in it.
TEST_F(NamnFaksimileInnlasting, TheDevicesOwnDialogComesBeforeTheScan) {
    ZylScannerSettings* settings = loading->ScannerSettings();
    settings->ShowDialog()->setChecked(true);
    settings->Top()->setValue(20);
    // The click is arranged before StartScanning, because that call doesn't return until the
    // device's dialog is closed.
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    loading->StartScanning();
    EXPECT_FALSE(loading->Scanning());
    EXPECT_TRUE(loading->MadeCards().isEmpty());
    EXPECT_TRUE(loading->ScanButton()->isEnabled());

    testsupport::inNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ZylScannerOptionsDialog*>(modal);
        ASSERT_TRUE(dialog);
        auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog->Editor("resolution"));
        ASSERT_TRUE(resolution);
        // The main page still says 100, so a picture at 50 proves that the value from the dialog
        // was the one used. Accepting the dialog stands for pressing "Skann".
        resolution->setValue(50);
        dialog->accept();
    });
    loading->StartScanning();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loading->Scanning(); }, testsupport::kPatienceMs));
    ASSERT_EQ(loading->MadeCards().size(), 10);
    // The picture's bytes are fetched as hex because the query helper gives text; here they are
    // turned back into the file as it was stored.
    const QByteArray tiff = QByteArray::fromHex(
        committed(QStringLiteral("select encode(data, 'hex') from zyl_namn_kortarkiv.v_bilete where stadnamn_id = %1")
                      .arg(loading->MadeCards().first()))
            .toLatin1());
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(tiff));
    // 200 mm at 50 dots per inch is 393.7 pixels. The tolerance of 1 allows for rounding either
    // way.
    EXPECT_NEAR(picture.width(), 394, 1);
    // The picture says the resolution it was scanned with.
    EXPECT_NEAR(picture.dotsPerMeterX() * 0.0254, 50, 0.5);
}

// One way of storing a scanned page. The colours and the compression are the texts shown in their
// boxes, and the name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct ScanStorage {
    const char* name;
    int pixelType;
    const char* colours;
    const char* compression;
    bool onFile;
    // Compared only as 1 or not 1; the values 4, 8 and 24 tell the reader what is stored but
    // aren't checked as such.
    int bits;
};

class NamnFaksimileLagring : public NamnFaksimileInnlasting, public ::testing::WithParamInterface<ScanStorage> {};

// Every page is stored as chosen, and what is stored is a picture again.
TEST_P(NamnFaksimileLagring, PagesAreStoredAsChosen) {
    const ScanStorage& c = GetParam();
    ZylScannerSettings* settings = loading->ScannerSettings();
    settings->PixelType()->button(c.pixelType)->setChecked(true);
    settings->Colours()->setCurrentText(QString::fromUtf8(c.colours));
    settings->Compression()->setCurrentText(QString::fromUtf8(c.compression));
    settings->CacheFile()->setChecked(c.onFile);
    testsupport::MessageRecorder messages;
    scan();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(loading->MadeCards().size(), 10);
    // The last page is the one decoded, so the choice must have held through the whole run and not
    // just for the first page.
    const QString last = QString::number(loading->MadeCards().last());
    const QByteArray tiff = QByteArray::fromHex(
        committed(QStringLiteral("select encode(data, 'hex') from zyl_namn_kortarkiv.v_bilete where stadnamn_id = %1").arg(last))
            .toLatin1());
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(tiff));
    EXPECT_EQ(picture.width(), 787);
    // A black and white page must come back with one bit per pixel and the others must not. The
    // exact depth isn't compared.
    EXPECT_EQ(picture.depth() == 1, c.bits == 1);
}

// The cases cover the three pixel types, three compressions, and keeping pages in memory as well
// as on file. CCITT Group 4 codes pictures of one bit per pixel, so it goes with black and white.
INSTANTIATE_TEST_SUITE_P(
    Fargar, NamnFaksimileLagring,
    ::testing::Values(ScanStorage{"grey256", 1, "256 farger", "Ukomprimert", false, 8},
                      ScanStorage{"lineartGroup4OnFile", 0, "Svart/Kvitt", "CCITT Gruppe 4", true, 1},
                      ScanStorage{"colourThousandsPackbits", 2, "Tusenvis", "RLE Packbits", false, 24},
                      ScanStorage{"grey16OnFile", 1, "16 farger", "Ukomprimert", true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Bottom is the start of the frame and top its end, so the height is 60 - 10 = 50 mm, the same as
// the width. At 100 dots per inch that is 196.85, cut to 196 pixels both ways. Counting from 0 to
// the top value would give a height of 236.
TEST_F(NamnFaksimileInnlasting, TheFrameRunsFromBottomToTop) {
    ZylScannerSettings* settings = loading->ScannerSettings();
    settings->Bottom()->setValue(10);
    settings->Top()->setValue(60);
    settings->Left()->setValue(0);
    settings->Right()->setValue(50);
    loading->StartScanning();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loading->Scanning(); }, testsupport::kPatienceMs));
    ASSERT_FALSE(loading->MadeCards().isEmpty());
    const QString size = committed(QStringLiteral("select bredde || 'x' || hogde from zyl_namn_kortarkiv.v_bilete "
                                                  "where stadnamn_id = %1").arg(loading->MadeCards().first()));
    EXPECT_EQ(size, QStringLiteral("196x196"));
}

// A smaller page after a larger one is stored whole and alone, in memory and on file.
TEST_F(NamnFaksimileInnlasting, ASmallerPageKeepsNothingOfTheLargerOneBefore) {
    ZylScannerSettings* settings = loading->ScannerSettings();
    const auto stored = [&](qlonglong card) {
        return committed(QStringLiteral("select length(data) || 'x' || hogde from zyl_namn_kortarkiv.v_bilete "
                                        "where stadnamn_id = %1").arg(card));
    };
    // Scans with the given upper edge and answers whether the scan ended in time. MadeCards goes
    // on growing over the runs, so the last id after each call belongs to that run.
    const auto scanTo = [&](int top) {
        settings->Top()->setValue(top);
        loading->StartScanning();
        return QTest::qWaitFor([&] { return !loading->Scanning(); }, testsupport::kPatienceMs);
    };
    for (bool onFile : {false, true}) {
        settings->CacheFile()->setChecked(onFile);
        ASSERT_TRUE(scanTo(40));
        const qlonglong large = loading->MadeCards().last();
        ASSERT_TRUE(scanTo(10));
        const qlonglong small = loading->MadeCards().last();
        // The stored texts are byte length and height, parted by an x. The heights are 157 lines
        // for 40 mm and 39 for 10 mm, about a quarter, so the limit of a third leaves room for the
        // file's own header and still catches left-over lines.
        const QStringList largeOne = stored(large).split(QLatin1Char('x'));
        const QStringList smallOne = stored(small).split(QLatin1Char('x'));
        ASSERT_EQ(smallOne.size(), 2) << onFile;
        EXPECT_EQ(smallOne[1], QStringLiteral("39")) << onFile;
        // 8-bit grey uncompressed: the bytes follow the height, with no tail of the larger page.
        EXPECT_LT(smallOne[0].toInt(), largeOne[0].toInt() / 3) << onFile;
    }
}

TEST_F(NamnFaksimileInnlasting, ARefusedPageStopsTheScanKeepingTheCardsBeforeIt) {
    // After the third card the archive is gone: the server refuses the fourth.
    QObject::connect(loading->ScannedList()->model(), &QAbstractItemModel::rowsInserted, loading, [&] {
        // Runs as the third card's row is added, between that page and the next. The comparison is
        // with exactly three, so the archive is changed once.
        if (loading->ScannedList()->topLevelItemCount() == 3)
            loading->ArchiveBox()->setCurrentIndex(0);
    });
    testsupport::MessageRecorder messages;
    scan();
    ASSERT_EQ(loading->MadeCards().size(), 3);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Ukjend arkiv"))) << messages.texts().first().toStdString();
    // The archive's name has spaces in it too, so the number is taken as the last part and not by
    // counting from the start.
    EXPECT_EQ(cardsSummary().section(QLatin1Char(' '), -1), QStringLiteral("3"));
    // Nothing pending: no card past the three.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id > %1")
                            .arg(loading->MadeCards().last())),
              QStringLiteral("0"));
    EXPECT_TRUE(loading->ScanButton()->isEnabled());
}

// Closing during a scan can't destroy the window at once: the scan is cancelled first and the
// window goes when it has ended. Cards committed before that remain, and TearDown finds them by
// their ids, as the window's own list is gone.
TEST_F(NamnFaksimileInnlasting, ClosingWhileScanningCancelsAndClosesAtTheEnd) {
    testsupport::MessageRecorder messages;
    loading->ScannerSettings()->Top()->setValue(20);
    loading->StartScanning();
    ASSERT_TRUE(loading->Scanning());
    EXPECT_FALSE(loading->ScanButton()->isEnabled());
    EXPECT_FALSE(loading->StartButton()->isEnabled());
    loading->close();
    // The pointer turning null is the proof that the window was destroyed and not just hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loading; }, testsupport::kPatienceMs));
    // A cancel says nothing.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
