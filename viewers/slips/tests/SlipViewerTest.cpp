// The slip viewer on the test database as "demo": the demo slips load as their trees, the
// viewer works on its own session in the slips' schema, adds and deletes parts in the open
// transaction, asks before changing slip with pending changes, and rolls back to the same
// slip (or to none when the slip itself was new). Demo slips are only read or rolled back.
#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/Package.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestSession.h"
#include "foundation/ZylGrid.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/slips/F_FindLitterature.h"
#include "viewers/slips/Fra_LeksSetelBasis.h"
#include "viewers/slips/U_LeksSetelNodes.h"
#include "viewers/slips/tests/SlipViewerTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTest>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

using slipstest::SlipViewerFixture;

// A slip's id as the text ShowObject takes, and the tree expected for it. Each tree line is a node
// as treeText() writes it: two blanks before a part below the slip, the caption, then "#" and a
// number, which for a flag is its FlagImage.
struct LoadCase {
    const char* id;
    QStringList tree;
};

// GoogleTest finds this overload through the type's namespace and prints the slip's id when a case
// fails. Without it the message would hold the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.id; }

// Joins the viewer fixture with GoogleTest's parameter interface, so that each demo slip runs as a
// case of its own with a fresh fixture.
class SlipViewerLoad : public SlipViewerFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SlipViewerLoad, ShowsTheSlipAndItsPartsInOrder)
{
    viewer->ShowObject(QString::fromLatin1(GetParam().id), {});
    EXPECT_EQ(treeText(), GetParam().tree);
    EXPECT_EQ(viewer->CurrentSetelId(), QString::fromLatin1(GetParam().id).toInt());
    // After loading, the slip itself is open and focused, and not one of its parts. Other cases
    // start from this state when they delete without choosing a node first.
    EXPECT_TRUE(viewer->CardStructure()->isExpanded(viewer->CardStructure()->topLevelNode(0)));
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), viewer->CardStructure()->topLevelNode(0));
}

// Together the trees fix the order of the kinds: words, collector, literature, places, facsimiles,
// cross references, comments, flags and the log. The slip's caption joins its words with commas,
// as in "bok, lese". The ids are plain digits and can therefore serve as test names, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DemoSlips, SlipViewerLoad,
    ::testing::Values(
        // KARI's private comment is not there.
        LoadCase{"1871",
                 {"bok#0", "  bok#1", "  Kari Nordbø#16", "  [Hald.] Haldorsen: Ordsamling frå Hardanger#4", "  Voss#3",
                  "  Faksimile#2", "  bøker#14", "  Sjå òg setel 1873.#15",
                  "  Uttalen er kontrollert. Sjå Haldorsen s. 14. KK#15", "  korrekturlest#8", "  Logg#0"}},
        LoadCase{"1872", {"bok#0", "  bok#1", "  Faksimile#2"}},
        LoadCase{"1873",
                 {"bok, lese#0", "  bok#1", "  lese#1", "  Per Rustad#16", "  Leikanger#3", "  Sogndal#3",
                  "  Faksimile#2", "  Faksimile#2", "  dobbelt og lik#8", "  uleseleg kjelde#10"}},
        LoadCase{"1874", {"bok#0", "  bok#1", "  [Vik.] Vik: Ord og namn#4", "  sgml#13"}},
        // A collector without a name has no node.
        LoadCase{"1875", {"bok#0", "  bok#1", "  sjekk tyding#5"}},
        LoadCase{"1876", {"bokje#0", "  bokje#1"}}),
    [](const auto& info) { return std::string(info.param.id); });

using SlipViewer = SlipViewerFixture;

TEST_F(SlipViewer, WorksOnASessionOfItsOwnInTheSlipsSchema)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    const zyl::Ref<IZylDBServices> own = viewer->OwnDBServices();
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), services.get());
    // Because the schema is set on the session, statements run through these services can name
    // views such as v_kommentar without a prefix.
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(own)->GetCurrentSchema(), QStringLiteral("ZYL_LEKS_SETLARK"));
    // PostgreSQL gives up waiting for a lock after this time and raises an error, so a row held by
    // someone else cannot block the viewer for good.
    EXPECT_EQ(own->SelectString(QStringLiteral("select current_setting('lock_timeout')"), {}), QStringLiteral("5s"));
    // Each PostgreSQL connection has its own server process, so different process numbers prove a
    // separate connection and with it a separate transaction.
    EXPECT_NE(own->SelectInteger(QStringLiteral("select pg_backend_pid()"), 0),
              services->SelectInteger(QStringLiteral("select pg_backend_pid()"), 0));
}

TEST_F(SlipViewer, TheSlipFrameShowsTheSlipAndItsCollector)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    TFrameLeksSetelBasis* frame = viewer->FrameBasis();
    EXPECT_EQ(frame->SetelIdLabel()->text(), QStringLiteral("1871"));
    EXPECT_EQ(frame->KontekstEdit()->toPlainText(), QStringLiteral("han kjøpte ei bok på marknaden"));
    EXPECT_EQ(frame->AarEdit()->text(), QStringLiteral("1875"));
    EXPECT_EQ(frame->RegistrantName()->text(), QStringLiteral("Kari Nordbø"));
    // An unknown collector typed shows no name.
    frame->DataSet()->edit();
    // The value is set but not posted, so the database has no chance to refuse the unknown key.
    // The name is looked up from the value being edited.
    frame->DataSet()->fieldByName(QStringLiteral("REGISTRANT_ID"))->setValue(999);
    frame->ShowRegistrantName();
    EXPECT_EQ(frame->RegistrantName()->text(), QString());
}

TEST_F(SlipViewer, AnIdThatIsNoIntegerLoadsNothingAndAMissingSlipIsSaidAndLeavesTheTreeEmpty)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    // The text is turned down before the open slip is let go, which is why slip 1871 is still
    // current afterwards.
    EXPECT_THROW(viewer->ShowObject(QStringLiteral("x1"), {}), std::exception);
    EXPECT_EQ(viewer->CurrentSetelId(), 1871);
    testsupport::MessageRecorder gone;
    // A well-formed id without a slip takes the other way: the old slip is left, the user gets a
    // message instead of an exception, and the tree is emptied.
    viewer->ShowObject(QStringLiteral("999999"), {});
    EXPECT_EQ(gone.texts(), QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 0);
    // -1 is the id the viewer gives when it has no slip.
    EXPECT_EQ(viewer->CurrentSetelId(), -1);
}

TEST_F(SlipViewer, ANewWordGoesLastFocusedAndTheRollbackTakesIt)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    // Slip 1871 has ten parts, so the new word is expected at index 10. That is after the log and
    // not beside the slip's other word.
    const int before = viewer->CardStructure()->topLevelNode(0)->childCount();
    viewer->NewWord();
    platform::TreeListNode* slip = viewer->CardStructure()->topLevelNode(0);
    ASSERT_EQ(slip->childCount(), before + 1);
    // The old count is the index of the appended node.
    platform::TreeListNode* word = slip->child(before);
    EXPECT_EQ(word->caption(), QStringLiteral("(nytt ord)"));
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), word);
    auto* object = qobject_cast<TZylTreeNodeLeksSetelOrdObject*>(ZylNodeObject(word));
    ASSERT_TRUE(object);
    // A new word has its key at once, before any commit. New keys lie from 10000 up, above the ids
    // of the demo slips.
    EXPECT_GE(object->OrdId(), 10000);
    // The actions' states are brought up to date by this call, so it has to come before they are
    // read.
    viewer->UpdateActions();
    EXPECT_TRUE(viewer->ActionCommit()->isEnabled());
    // Rollback drops the word and loads the slip again, so nodes fetched before this call must not
    // be used after it.
    viewer->Rollback();
    EXPECT_EQ(viewer->CardStructure()->topLevelNode(0)->childCount(), before);
    EXPECT_EQ(viewer->CurrentSetelId(), 1871);
    // The node of the kind focused before is focused again.
    EXPECT_EQ(viewer->LastNodeClass(), QStringLiteral("TZylTreeNodeLeksSetelOrdObject"));
    // The added word is gone, so the focus falls on the first word that is left and not on the
    // slip.
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), viewer->CardStructure()->topLevelNode(0)->child(0));
}

TEST_F(SlipViewer, ANewCommentAndCrossReferenceAreOnTheSlip)
{
    viewer->ShowObject(QStringLiteral("1876"), {});
    viewer->NewComment();
    viewer->NewRefersTo();
    // New parts stand in the order they were made. Here the comment comes before the cross
    // reference, though a loaded slip has them the other way round.
    EXPECT_EQ(treeText(), (QStringList{"bokje#0", "  bokje#1", "  Ny kommentar#15", "  Ny referanse#14"}));
    const zyl::Ref<IZylDBServices> own = viewer->OwnDBServices();
    // The two columns are read as one text: owner DEMO followed by lesetilgang N, which is what a
    // new comment starts with.
    EXPECT_EQ(own->SelectString(QStringLiteral("select eigar || lesetilgang from v_kommentar where setel_id = 1876"), {}),
              QStringLiteral("DEMON"));
}

TEST_F(SlipViewer, LiteratureChosenInTheDialogGoesLastAndARepeatIsRefused)
{
    // Prepares the answer to the next literature dialog: search by author, then accept what was
    // found. It must be called before NewLittRef, which does not return until the dialog has
    // closed. The author's text is captured as a pointer, which is fine for literals because they
    // last as long as the program.
    const auto choose = [this](const char* author) {
        testsupport::inNextModal([this, author](QWidget*) {
            TSelectLitteratureDlg* dialog = viewer->LiteratureDialog();
            dialog->SearchField()->setEditText(QStringLiteral("forfattar"));
            dialog->SearchText()->setText(QString::fromUtf8(author));
            dialog->Search();
            dialog->accept();
        });
    };
    viewer->ShowObject(QStringLiteral("1871"), {});
    const QStringList before = treeText();
    choose("Hald");
    try {
        // The slip already has this record, so the insert breaks a unique key.
        viewer->NewLittRef();
        ADD_FAILURE() << "the record was added twice";
    } catch (const platform::DatabaseError& e) {
        // 23505 is PostgreSQL's code for a unique violation.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    // The refused record must not leave a node behind.
    EXPECT_EQ(treeText(), before);
    choose("Vik");
    // A second choice succeeds in the same transaction, so the refusal before it did not spoil the
    // session.
    viewer->NewLittRef();
    platform::TreeListNode* slip = viewer->CardStructure()->topLevelNode(0);
    EXPECT_EQ(slip->child(slip->childCount() - 1)->caption(), QStringLiteral("[Vik.] Vik: Ord og namn"));
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), slip->child(slip->childCount() - 1));
}

TEST_F(SlipViewer, APlaceFoundByItsBeginningGoesLastAndARepeatKeepsTheEarlierWork)
{
    // Types the text, searches with Enter, then chooses the one row with Enter.
    const auto choose = [this](const char* typed) {
        testsupport::inNextModal([this, typed](QWidget* window) {
            auto* edit = window->findChild<QLineEdit*>(QStringLiteral("EditSearchText"));
            auto* grid = window->findChild<TZylGrid*>(QStringLiteral("Grid"));
            // The macro leaves only this lambda when it fails; the case around it goes on.
            ASSERT_TRUE(edit && grid);
            edit->setText(QString::fromUtf8(typed));
            edit->setFocus();
            // Return searches only from the focused edit; until the dialog's window is
            // active the focus, and so its action, stays on the earlier result.
            ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, testsupport::kPatienceMs));
            QTest::keyClick(edit, Qt::Key_Return);
            // Choosing before the search has narrowed the result to one row could take another
            // place, so the Enter in the grid waits for that.
            ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->FindPlaceDialog()->dataSet()->recordCount() == 1; }, testsupport::kPatienceMs));
            grid->setFocus();
            // The key is meant for the grid, so the focus must have arrived there first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, testsupport::kPatienceMs));
            QTest::keyClick(grid, Qt::Key_Return);
        });
    };
    viewer->ShowObject(QStringLiteral("1871"), {});
    // This comment is the earlier work that has to survive the refused place further down.
    viewer->NewComment();
    choose("Sel");
    viewer->NewPlace();
    platform::TreeListNode* slip = viewer->CardStructure()->topLevelNode(0);
    EXPECT_EQ(slip->child(slip->childCount() - 1)->caption(), QStringLiteral("Seljord"));
    const QStringList before = treeText();
    choose("Voss");
    try {
        viewer->NewPlace();
        ADD_FAILURE() << "Voss was added twice";
    } catch (const platform::DatabaseError& e) {
        // Voss is already on the slip, so adding it breaks the unique key.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    EXPECT_EQ(treeText(), before);
    // In PostgreSQL a failed statement spoils the whole transaction unless it can go back to a
    // savepoint. That this query runs and still finds the comment shows that only the refused
    // insert was undone.
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from v_kommentar where setel_id = 1871 and kommentar = 'Ny kommentar'"), -1),
              1);
}

TEST_F(SlipViewer, ACrossReferenceIsEditedInTheTree)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    auto* reference = qobject_cast<TZylTreeNodeLeksSetelViserTilObjekt*>(ZylNodeObject(child(5)));
    ASSERT_TRUE(reference);
    EXPECT_FALSE(reference->ReadOnly);
    // The message starts with a text and the answer as false, so the checks below prove that
    // EditCell set both.
    QString message = QStringLiteral("x");
    bool accepted = false;
    reference->EditCell(0, QStringLiteral("bøkene"), message, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(message, QString());
    // The edit is in the database as soon as EditCell returns, without leaving the node.
    EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                  QStringLiteral("select ordform from v_tilvising where setel_id = 1871"), {}),
              QStringLiteral("bøkene"));
    // An empty word is refused with a message that names the column. The answer was true from the
    // call before, so false must come from this one.
    reference->EditCell(0, QString(), message, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(message.contains(QStringLiteral("ordform"))) << message.toStdString();
    // The tree has only column 0 to edit. Any other number is answered with a message, not an
    // exception.
    reference->EditCell(1, QStringLiteral("x"), message, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(message, QStringLiteral("Ukjent kolonnenummer [1]"));
}

TEST_F(SlipViewer, DeletingPartsFocusesTheNeighbourOrIsRefused)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    // The cross reference goes without a question; its next sibling takes the focus.
    viewer->CardStructure()->setFocusedNode(child(5));
    viewer->DeleteFocusedNode();
    // Child 5 is now the comment that was child 6: the later parts moved up by one, and the focus
    // went to the next sibling.
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), child(5));
    EXPECT_EQ(child(5)->caption(), QStringLiteral("Sjå òg setel 1873."));
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from v_tilvising where setel_id = 1871"), -1),
              0);
    // The log is refused and stays, focused.
    platform::TreeListNode* log = child(child(0)->parent()->childCount() - 1);
    // The log is the last part of the slip, so it is found through the parent's child count, which
    // has already changed once here.
    viewer->CardStructure()->setFocusedNode(log);
    try {
        viewer->DeleteFocusedNode();
        ADD_FAILURE() << "the log went";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kan ikkje slette logg"));
    }
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), log);
    // The word goes with its grammar and types, without a question.
    testsupport::MessageRecorder messages;
    viewer->CardStructure()->setFocusedNode(child(0));
    // The dependent rows go with the word, as the count for ord_id 1 below shows. The collector
    // moves up to be the first part.
    viewer->DeleteFocusedNode();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(child(0)->caption(), QStringLiteral("Kari Nordbø"));
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from v_ord_grammatikk where ord_id = 1"), -1),
              0);
    // Two of the ten parts are gone, so the count is 8: the flag is child 6 and the log child 7.
    // After the flag's deletion the log is child 6, which is again count - 2.
    const int count = viewer->CardStructure()->topLevelNode(0)->childCount();
    // The flag goes; the log after it takes the focus.
    viewer->CardStructure()->setFocusedNode(child(count - 2));
    viewer->DeleteFocusedNode();
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), child(count - 2));
    EXPECT_EQ(child(count - 2)->caption(), QStringLiteral("Logg"));
}

TEST_F(SlipViewer, ACancelledSlipDeletionKeepsSlipAndTree)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    // A question the user once chose not to see again would be skipped, and then there would be
    // nothing to answer. Clearing the stored choices makes sure it appears.
    ZylClearSuppressedMessages(QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    testsupport::MessageRecorder messages;
    // The answer is the button's text with its shortcut mark, and it has to be queued before the
    // question is asked.
    messages.answerNext(QStringLiteral("&Avbryt"));
    const QStringList before = treeText();
    // The slip is still focused after loading, so this asks to delete the whole slip. Cancelling
    // ends in EAbort and not in a normal return, so callers do not go on as if the slip were gone.
    EXPECT_THROW(viewer->DeleteFocusedNode(), platform::EAbort);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Denne operasjonen vil slette setelen frå databasen. Vil du slette setelen?")});
    EXPECT_EQ(treeText(), before);
    EXPECT_EQ(viewer->CurrentSetelId(), 1871);
}

TEST_F(SlipViewer, ACitedSlipIsNotDeleted)
{
    viewer->ShowObject(QStringLiteral("1871"), {});
    ZylClearSuppressedMessages(QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    testsupport::MessageRecorder messages;
    messages.answerNext(QStringLiteral("&Slett"));
    try {
        // The question is answered with yes, but other rows refer to this slip and the foreign key
        // stops the deletion.
        viewer->DeleteFocusedNode();
        ADD_FAILURE() << "a cited slip was deleted";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
    }
    // All ten parts are still in the tree, so it is not taken down before the database has agreed.
    EXPECT_EQ(viewer->CardStructure()->topLevelNode(0)->childCount(), 10);
}

TEST_F(SlipViewer, ChangingSlipWithPendingChangesAsks)
{
    viewer->ShowObject(QStringLiteral("1876"), {});
    viewer->NewComment();
    testsupport::MessageRecorder messages;
    messages.answerNext(QStringLiteral("&Avbryt"));
    try {
        // The question comes before the new slip is loaded. Cancelling it raises an exception, and
        // the open slip stays with its pending comment.
        viewer->ShowObject(QStringLiteral("1875"), {});
        ADD_FAILURE() << "the slip changed";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Lagring avbroten"));
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Setel er endra. Vil du lagre endringar?")});
    EXPECT_EQ(viewer->CurrentSetelId(), 1876);
    // The word and the unsaved comment.
    EXPECT_EQ(viewer->CardStructure()->topLevelNode(0)->childCount(), 2);
    // Closing the window is refused the same way, and allowed once the changes are dropped.
    TCloseAction action = caFree;
    messages.answerNext(QStringLiteral("&Avbryt"));
    // CloseQuery reports a refusal by changing the action to caNone, where ShowObject throws.
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caNone);
    messages.answerNext(QStringLiteral("&Forkast"));
    // Discarding rolls back the open changes and then goes on to the slip asked for.
    viewer->ShowObject(QStringLiteral("1875"), {});
    EXPECT_EQ(viewer->CurrentSetelId(), 1875);
    // The viewer's own session no longer sees the comment, so it was really rolled back and not
    // just left out of the tree.
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from v_kommentar where setel_id = 1876"), -1),
              0);
    // Nothing is pending now, so no answer is queued. The action was caNone from the refusal, and
    // caFree must come from this call.
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caFree);
}

TEST_F(SlipViewer, DiscardingANewSlipLeavesTheViewerEmpty)
{
    // Makes a new slip that already has its id, but no words yet, which leaves its caption empty.
    viewer->ClearObject(true);
    const int id = viewer->CurrentSetelId();
    EXPECT_GE(id, 10000);
    EXPECT_EQ(treeText(), QStringList{QStringLiteral("#0")});
    // The slip's own row goes with the rollback, so there is nothing to load again, unlike after
    // the rollback of a part.
    viewer->Rollback();
    EXPECT_EQ(viewer->CurrentSetelId(), -1);
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 0);
}

TEST_F(SlipViewer, ASlipHeldByAnotherUserShowsItsHolderAndCannotBeUnlocked)
{
    viewer->ShowObject(QStringLiteral("1874"), {});
    viewer->UpdateActions();
    EXPECT_TRUE(viewer->Locked());
    EXPECT_EQ(viewer->LockedBy(), QStringLiteral("KARI"));
    // The lock shows as set, but the action is disabled because the lock belongs to another user.
    EXPECT_TRUE(viewer->ActionLocked()->isChecked());
    EXPECT_FALSE(viewer->ActionLocked()->isEnabled());
    EXPECT_EQ(viewer->ActionLocked()->toolTip(), QStringLiteral("Låst av KARI"));
    // Loading a free slip must reset all three: the check mark, the enabling and the tool tip.
    viewer->ShowObject(QStringLiteral("1871"), {});
    viewer->UpdateActions();
    EXPECT_FALSE(viewer->ActionLocked()->isChecked());
    EXPECT_TRUE(viewer->ActionLocked()->isEnabled());
    EXPECT_EQ(viewer->ActionLocked()->toolTip(), QStringLiteral("Lås"));
}

// A slip demo makes and saves: the lock and its release are committed, and the slip goes
// again through zyltest.
class SlipViewerOwnSlip : public SlipViewerFixture {
protected:
    void TearDown() override
    {
        // The fixture's own TearDown runs before the slip is deleted, so that the viewer is done
        // with it when another session removes it.
        const int id = made_;
        SlipViewerFixture::TearDown();
        // The id stays -1 when the case failed before making a slip, and then there is nothing to
        // delete.
        if (id > 0) {
            const std::unique_ptr<platform::Session> zyltest = testsupport::connectedSession(QStringLiteral("zyltest"));
            // This session is not set to the slips' schema, so the view is named in full.
            zyltest->execute(QStringLiteral("delete from zyl_leks_setlark.v_setel where setel_id = %1").arg(id));
            // Without the commit the deletion would be lost with the session, and the saved slip
            // would stay in the test database.
            zyltest->commit();
        }
    }
    int made_ = -1;
};

TEST_F(SlipViewerOwnSlip, LockingAndUnlockingAreSavedAndTheHolderIsTheUser)
{
    viewer->ClearObject(true);
    // The id is noted before the commit, so TearDown removes the slip even if a later step fails.
    made_ = viewer->CurrentSetelId();
    viewer->Commit();
    // A second session sees only what has been committed, which is how the case tells a saved lock
    // from a pending one.
    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
    // The column names contain "#" and must be quoted. The coalesce keeps an empty user from
    // turning the whole text into null.
    const QString read = QStringLiteral("select \"logg#laast\" || '/' || coalesce(\"logg#bruker\", '') "
                                        "from zyl_leks_setlark.v_setel where setel_id = %1")
                             .arg(made_);
    viewer->UpdateActions();
    EXPECT_FALSE(viewer->ActionLocked()->isChecked());
    viewer->ToggleLock();
    // Read right after the toggle: the lock was committed by ToggleLock itself, with no call of
    // Commit.
    EXPECT_EQ(other->execute(read).text(0, 0), QStringLiteral("J/DEMO"));
    // Ends the transaction the read has opened, so that the other session keeps nothing open while
    // the viewer changes the same slip.
    other->rollback();
    EXPECT_TRUE(viewer->ActionLocked()->isChecked());
    // The lock is demo's own, so the action stays enabled and can release it.
    EXPECT_TRUE(viewer->ActionLocked()->isEnabled());
    EXPECT_EQ(viewer->ActionLocked()->toolTip(), QStringLiteral("Låst av DEMO"));
    viewer->ToggleLock();
    // Releasing the lock changes only the first column; the user's name stays, so it does not by
    // itself mean that the slip is held.
    EXPECT_EQ(other->execute(read).text(0, 0), QStringLiteral("N/DEMO"));
    other->rollback();
    EXPECT_FALSE(viewer->ActionLocked()->isChecked());
}

// A schema whose slip archive lacks the log view: the slip loads without its log node
// and without an error.
TEST_F(SlipViewer, ASchemaWithoutTheLogViewGivesNoLogNode)
{
    constexpr int kSlipWithoutLog = 9601;
    // Parent of the package and both controllers. It is declared outside the inner block, so they
    // outlive the viewer that uses them.
    QObject owner;
    auto* package = new platform::Package(&owner);
    package->setSession(ZYLFdmMain->mainSession);
    auto* metaController = new TZYL_DOAMetaController(&owner);
    auto* guiController = new TZYLStandardGUIController(&owner);
    metaController->SetApplicationID(96);
    metaController->SetSession(ZYLFdmMain->mainSession);
    metaController->SetGenericOperationsPackage(package);
    metaController->SetGUIController(guiController);
    // The two controllers need each other, so each is given the other before the meta controller
    // is made active.
    guiController->SetMetaController(metaController);
    metaController->SetActive(true);
    {
        // The block ends the viewer's life before the meta data is released below.
        TLeksCardViewer other(nullptr, metaController, kSlipWithoutLog);
        other.SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
        // The viewer has services of its own once it has a browser, so the browser is set before
        // anything is loaded.
        ASSERT_TRUE(other.OwnDBServices());
        EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(other.OwnDBServices())->GetCurrentSchema(),
                  QStringLiteral("ZYL_SETLARK_UTAN_LOGG"));
        other.ShowObject(QStringLiteral("1871"), {});
        platform::TreeListNode* slip = other.CardStructure()->topLevelNode(0);
        ASSERT_TRUE(slip);
        // One less than the ten parts the same slip number has in the ordinary schema. The flag,
        // which stands before the log there, is last here.
        EXPECT_EQ(slip->childCount(), 9);
        EXPECT_EQ(slip->child(slip->childCount() - 1)->caption(), QStringLiteral("korrekturlest"));
        // Lets go of the browser before the viewer is destroyed.
        other.SetBrowser({});
    }
    metaController->ReleaseMetaData();
}

// Destroying the viewer traces its beginning and end and rolls back what was pending;
// the program's trace client sends to the test's own trace window.
class SlipViewerDestroy : public SlipViewerOwnSlip {
protected:
    // Declared before the redirection that refers to it: members are built in this order and
    // destroyed in the reverse, so the server is there for as long as traces are sent to it.
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
};

TEST_F(SlipViewerDestroy, TracesItsBeginningAndEndAndRollsBackWhatWasPending)
{
    // If tracing were off, nothing would be sent and the wait below would only run out.
    ASSERT_TRUE(L1DebugWindow().Active());
    viewer->ClearObject(true);
    made_ = viewer->CurrentSetelId();
    // The slip is saved so that the word added next is the only pending change.
    viewer->Commit();
    viewer->NewWord();
    ASSERT_EQ(viewer->CardStructure()->topLevelNode(0)->childCount(), 1);
    // A QPointer does not own the viewer and becomes null when it is deleted. It is taken before
    // the fixture's reference is cleared, as it is then the only way left to reach the viewer.
    const QPointer<TLeksCardViewer> watched(viewer);
    // Cleared so that the fixture holds no pointer to a deleted viewer when it tears down.
    viewer = nullptr;
    // References never free a frame: the test owns it.
    made.reset();
    // Deleted by hand, so that the traces and the rollback can be checked while the case is still
    // running.
    delete watched.data();
    QStringList lines;
    // The lines reach the server after the destructor has sent them, so the case waits for both.
    // The filter drops whatever else was traced.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lines = server.received(0).filter(QStringLiteral("TLeksCardViewer.Destroy"));
        return lines.size() >= 2;
    }, testsupport::kPatienceMs));
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Print|TLeksCardViewer.Destroy"))) << line.toStdString();
    // Another session sees committed rows only, so a count of 0 shows that destroying the viewer
    // did not save the pending word.
    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
    EXPECT_EQ(other->execute(QStringLiteral("select count(*) from zyl_leks_setlark.v_ord where setel_id = %1").arg(made_))
                  .value(0, 0)
                  .toInt(),
              0);
}

} // namespace
