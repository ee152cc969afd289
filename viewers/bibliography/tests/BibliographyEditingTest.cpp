// Editing a record in the bibliography viewer: sub-fields renaming their node, new fields
// and records, leaving a record with changes, deleting, the lock, and the server's
// refusals. Everything happens on records the test plants; what commits is seen by a
// second session.
#include "viewers/bibliography/tests/BibliographyViewerTestSupport.h"

#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "schema/Zyl_ObjectLockAction.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/bibliography/Fra_BibliografiFelt.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One of the tests plants kRecord + 1 (990602) as well, so both ids must stay free. They keep
// clear of 990500 and 990501, which BibliographyDbTest uses.
constexpr int kRecord = 990601;

// Starts each test with a freshly planted record already open in the viewer. The tests below rely
// on its three fields, 100, 245 and 500, and on 245 having the sub-fields a "Norsk grammatik" and
// b "med tillæg".
class BibliographyEditing : public bibliographytest::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would run on a viewer that may not exist.
        if (HasFatalFailure())
            return;
        plant(kRecord);
        viewer->ShowObject(QString::number(kRecord), {});
    }
    // Moves the tree's focus as a user would and returns the frame that follows it. The viewer has
    // one field frame, so a pointer kept from an earlier call shows whichever field is in front
    // now. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    TFrameBibliografiFelt* showField(const char* prefix, int nth = 0) {
        platform::TreeListNode* node = fieldNode(QString::fromLatin1(prefix), nth);
        EXPECT_TRUE(node) << prefix;
        if (node)
            viewer->CardStructure()->setFocusedNode(node);
        return viewer->FrameFelt();
    }
    // Changes the text of the sub-field of that code in the field shown.
    void changeSubField(const char* code, const QVariant& text, bool post = true) {
        // A failed ASSERT here leaves only the helper; the calling test goes on.
        platform::DataSet* subFields = viewer->FrameFelt()->DataSetDelfelt();
        ASSERT_TRUE(subFields->locate(QStringLiteral("DELFELTKODE"), QString::fromLatin1(code)));
        subFields->edit();
        subFields->fieldByName(QStringLiteral("DELFELT_TEKST"))->setValue(text);
        // With post false the row stays in dsEdit, which is how the tests get typed but unposted
        // text.
        if (post)
            subFields->post();
    }
    // Gives the captions as they stand in the database outside the viewer's transaction, so text
    // that is only posted does not appear here. Several fields of one code would come joined by
    // '|'.
    QString committedCaption(const char* code) {
        return committed(QStringLiteral("select string_agg(delfelt_tekst, '|') from zyl_leks_setlark.v_bibl_litt_delfelt_forste "
                                        "where bibl_id = %1 and feltkode = '%2'")
                             .arg(kRecord)
                             .arg(QLatin1String(code)));
    }
    bool pending() { return services->HasPendingChanges(viewer, true); }
    // As the user does: once the idle cycle has enabled the action.
    void run(QAction* action) {
        // The wait is bounded by kPatienceMs, and its failure names the action. Triggering at once
        // would test a click that no user could make while the action is still disabled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bibliographytest::afterIdle([&] { return action->isEnabled(); }); }, testsupport::kPatienceMs))
            << action->objectName().toStdString();
        action->trigger();
    }
};

// Follows one change through its two steps: the post renames the node and leaves the saved caption
// alone, and the commit action then moves the same text into the database.
TEST_F(BibliographyEditing, APostedSubFieldRenamesItsNodeAndWaitsForLagreData) {
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    EXPECT_EQ(fieldNode(QStringLiteral("[245]"))->caption(), QStringLiteral("[245] Norsk grammatik, med døme"));
    EXPECT_EQ(committedCaption("245"), QStringLiteral("Norsk grammatik, med tillæg")) << "nothing committed on post";
    EXPECT_TRUE(pending());
    run(viewer->ActionCommit);
    EXPECT_FALSE(pending());
    EXPECT_EQ(committedCaption("245"), QStringLiteral("Norsk grammatik, med døme"));
}

// After "Lagre data" the record's lines and the tree are the saved record as the database
// gives it, the same field still in front and only that frame to be seen.
TEST_F(BibliographyEditing, SavingShowsTheSavedRecordOnTheSameLineWithOneFrameVisible) {
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    run(viewer->ActionCommit);
    // The node is asked for afresh and not kept from before the save, because saving shows the
    // record anew from the database.
    ASSERT_TRUE(viewer->CardStructure()->focusedNode());
    EXPECT_EQ(viewer->CardStructure()->focusedNode()->caption(), QStringLiteral("[245] Norsk grammatik, med døme"));
    // isVisibleTo asks whether the frame would show if the viewer did. The viewer is never shown
    // in this test, so isVisible would be false for both frames and prove nothing.
    EXPECT_FALSE(viewer->FrameHoved()->isVisibleTo(viewer));
    EXPECT_TRUE(viewer->FrameFelt()->isVisibleTo(viewer));

    // Focusing the top-level row swaps the frames, and the record's lines must already hold the
    // saved text without a further reload by the test.
    viewer->CardStructure()->setFocusedNode(viewer->CardStructure()->topLevelNode(0));
    EXPECT_TRUE(viewer->FrameHoved()->LineFormat()->toPlainText().contains(QStringLiteral("med døme")));
    EXPECT_TRUE(viewer->FrameHoved()->isVisibleTo(viewer));
    EXPECT_FALSE(viewer->FrameFelt()->isVisibleTo(viewer));
}

// A list read before another session deleted the record still offers its id.
TEST_F(BibliographyEditing, ARecordAnotherSessionDeletedIsReportedOnceAndNothingIsShown) {
    // Lets go of the record SetUp opened, without a question, so that an empty tree at the end can
    // only come from the failed ShowObject.
    viewer->CloseRecord(false);
    plant(kRecord + 1);
    // Deleted and committed by the other session, so the viewer holds an id that no longer leads
    // to a row.
    second->execute(QStringLiteral("delete from zyl_leks_setlark.v_bibliografi where bibl_id = %1").arg(kRecord + 1));
    second->commit();
    testsupport::MessageRecorder boxes;
    viewer->ShowObject(QString::number(kRecord + 1), {});
    // Comparing the whole list also catches a second message about the same record.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 0);
}

TEST_F(BibliographyEditing, ANewSubFieldStartsInGroupZeroAndTakesItsField) {
    TFrameBibliografiFelt* frame = showField("[245]");
    platform::DataSet* subFields = frame->DataSetDelfelt();
    // The asserts that follow come before the post: group number and record id must be filled in
    // as soon as the row is made, not by the server later.
    subFields->append();
    EXPECT_EQ(subFields->fieldByName(QStringLiteral("GRPNR_DELFELT"))->asInteger(), 0);
    EXPECT_EQ(subFields->fieldByName(QStringLiteral("BIBL_ID"))->asInteger(), kRecord);
    subFields->fieldByName(QStringLiteral("DELFELTKODE"))->setValue(QStringLiteral("c"));
    subFields->fieldByName(QStringLiteral("DELFELT_TEKST"))->setValue(QStringLiteral("ved Aasen"));
    subFields->post();
    run(viewer->ActionCommit);
    // Each item is code, field number and group number, so "c00" says that the new sub-field went
    // to the first 245 field, group 0, beside a and b.
    EXPECT_EQ(committed(QStringLiteral("select string_agg(delfeltkode || lpnr_felt || grpnr_delfelt, ' ' order by delfeltkode) "
                                       "from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = %1 and feltkode = '245'")
                            .arg(kRecord)),
              QStringLiteral("a00 b00 c00"));
}

struct EmptyCase {
    const char* name;
    QVariant text;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class BibliographyEmptyText : public BibliographyEditing, public ::testing::WithParamInterface<EmptyCase> {};

// The Down key would move from [245] to [500], but leaving the field has to post the row first,
// and that post is refused. Focus, message and the row's state are then checked together, since a
// refusal that lost the typed row would be no help to the user.
TEST_P(BibliographyEmptyText, IsRefusedAndTheFocusStays) {
    showField("[245]");
    platform::TreeListNode* title = viewer->CardStructure()->focusedNode();
    changeSubField("b", GetParam().text, false);
    testsupport::MessageRecorder boxes;
    // Keyboard focus needs a window that is really on screen, so this test shows the viewer and
    // waits for it before sending the key.
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, testsupport::kPatienceMs));
    viewer->CardStructure()->setFocus();
    QTest::keyClick(viewer->CardStructure(), Qt::Key_Down);
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), title);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Feltet «Tekst» må ha en verdi.")}));
    EXPECT_EQ(viewer->FrameFelt()->DataSetDelfelt()->state(), platform::dsEdit) << "the user's edit kept";
}

// Null, "" and two blanks reach the check as different values but must give the same message.
INSTANTIATE_TEST_SUITE_P(Texts, BibliographyEmptyText,
                         ::testing::Values(EmptyCase{"null", QVariant()}, EmptyCase{"empty", QStringLiteral("")},
                                           EmptyCase{"blank", QStringLiteral("  ")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaving the grid and leaving the node differ. On leaving the grid an untouched new row goes
// away, taking the count back to 2, while typed text stays in dsEdit. Moving to another node is
// what posts it.
TEST_F(BibliographyEditing, LeavingTheGridDropsOnlyARowNobodyTypedInto) {
    TFrameBibliografiFelt* frame = showField("[245]");
    platform::DataSet* subFields = frame->DataSetDelfelt();
    subFields->append();
    // The signal is sent directly, so the test needs neither a shown window nor a real change of
    // focus.
    emit frame->DBGridSubFields()->gridExited();
    EXPECT_EQ(subFields->state(), platform::dsBrowse);
    EXPECT_EQ(subFields->recordCount(), 2);
    changeSubField("b", QStringLiteral("med døme"), false);
    emit frame->DBGridSubFields()->gridExited();
    EXPECT_EQ(subFields->state(), platform::dsEdit) << "the typed text kept";
    // Here the row is posted: the state goes back to dsBrowse and the node takes the new caption.
    viewer->CardStructure()->setFocusedNode(viewer->CardStructure()->topLevelNode(0));
    EXPECT_EQ(subFields->state(), platform::dsBrowse);
    EXPECT_EQ(fieldNode(QStringLiteral("[245]"))->caption(), QStringLiteral("[245] Norsk grammatik, med døme"));
}

// The same key has two meanings, and the focused widget decides. In the grid it asks and then
// deletes one sub-field, so 2 rows become 1; in the tree it deletes the whole field without
// asking.
TEST_F(BibliographyEditing, CtrlDeleteDeletesTheFocusedNodeInTheTreeAndTheRowInTheGrid) {
    TFrameBibliografiFelt* frame = showField("[245]");
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, testsupport::kPatienceMs));
    testsupport::MessageRecorder boxes;
    frame->DBGridSubFields()->setFocus();
    QTest::keyClick(frame->DBGridSubFields(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Slette posten?")}));
    EXPECT_TRUE(fieldNode(QStringLiteral("[245]"))) << "the field stays";
    EXPECT_EQ(frame->DataSetDelfelt()->recordCount(), 1);
    viewer->CardStructure()->setFocus();
    QTest::keyClick(viewer->CardStructure(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(fieldNode(QStringLiteral("[245]")));
    // Still 1, the question from the grid; the tree's delete added none.
    EXPECT_EQ(boxes.texts().size(), 1) << "no question before deleting a field";
}

TEST_F(BibliographyEditing, NewFieldsOfOneCodeGetRunningNumbersFromZero) {
    QMenu* menu = viewer->TreePopupMenu();
    QAction* added = nullptr;
    // A menu entry carries its field code as data, so the search does not depend on the text,
    // which also holds the field's name.
    for (QAction* item : menu->actions())
        if (item->data().toString() == QStringLiteral("700"))
            added = item;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text(), QStringLiteral("[700] Biinnførsel - personnamn"));
    added->trigger();
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), fieldNode(QStringLiteral("[700]"), 0));
    // The second field has the same code as the first, so only its running number keeps the two
    // rows apart.
    added->trigger();
    platform::TreeListNode* second700 = fieldNode(QStringLiteral("[700]"), 1);
    ASSERT_TRUE(second700);
    // With no sub-fields there is nothing to build a caption from, and the node shows "Nytt felt"
    // in its place.
    EXPECT_EQ(second700->caption(), QStringLiteral("[700] Nytt felt"));
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), second700);
    // Both nodes have the same caption, so comparing the objects is what shows that the frame
    // moved on to the second.
    EXPECT_EQ(viewer->FrameFelt()->CurrentObject(), ZylNodeObject(second700));
    run(viewer->ActionCommit);
    // Field number and both indicators, run together: "0BB" is the first new field and "1BB" the
    // second, with the blank indicator B filled in.
    EXPECT_EQ(committed(QStringLiteral("select string_agg(lpnr_felt || ind1 || ind2, ' ' order by lpnr_felt) "
                                       "from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = %1 and feltkode = '700'")
                            .arg(kRecord)),
              QStringLiteral("0BB 1BB"));
}

// The menu has as many entries as catalogue_order in BibliographyDbTest lists codes, seven.
// Building it again on the second SetBrowser without clearing it would give 14.
TEST_F(BibliographyEditing, ASecondAttachmentBuildsTheNewFieldMenuOnce) {
    EXPECT_EQ(viewer->TreePopupMenu()->actions().size(), 7);
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new bibliographytest::CountingBrowser(services)));
    EXPECT_EQ(viewer->TreePopupMenu()->actions().size(), 7);
}

// Another user holds an unsaved record with the id after the highest: the new record gets
// an id of its own instead of waiting on that row and then failing.
TEST_F(BibliographyEditing, ANewRecordIsShownWithoutAskingToSaveItUnderAnIdOfItsOwn) {
    const qint64 highest = committed(QStringLiteral("select max(bibl_id) from zyl_leks_setlark.v_bibliografi")).toLongLong();
    // Left uncommitted on purpose. The viewer's session cannot see the row, so max(bibl_id) still
    // gives the old highest, yet an insert of highest + 1 would wait on it in the unique index.
    second->execute(QStringLiteral("insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (%1)").arg(highest + 1));
    testsupport::MessageRecorder boxes;
    viewer->ActionNewBook->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    const qint64 made = viewer->CurrentBiblId();
    EXPECT_NE(made, highest + 1);
    // The new record exists only in the viewer's transaction, which is also why changes are
    // pending at the end.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_leks_setlark.v_bibliografi where bibl_id = %1").arg(made)),
              "0");
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 1);
    EXPECT_EQ(viewer->CardStructure()->focusedNode(), viewer->CardStructure()->topLevelNode(0));
    EXPECT_TRUE(pending());
}

// One answer to the save question and what must follow from it: whether the record closes, and
// which text the database then holds.
struct CloseCase {
    const char* name;
    // Given with the button's & as it stands in the button text.
    const char* answer;   // nullptr: not asking
    bool closed;
    const char* committedText;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class BibliographyCloseRecord : public BibliographyEditing, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(BibliographyCloseRecord, FollowsTheAnswer) {
    const CloseCase& c = GetParam();
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    testsupport::MessageRecorder boxes;
    if (c.answer)
        boxes.answerNext(QString::fromUtf8(c.answer));
    // The argument decides whether the question is put, and the result says whether the record was
    // closed; only &Avbryt gives false.
    EXPECT_EQ(viewer->CloseRecord(c.answer != nullptr), c.closed);
    if (c.answer) {
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages().at(0).caption, QStringLiteral("Seddel er endret"));
        EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Seddel er endret. Vil du lagre endringer?")}));
    } else {
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    // CurrentBiblId gives -1 when no record is open. A refused close must leave id, tree and
    // pending changes as they were.
    EXPECT_EQ(viewer->CurrentBiblId(), c.closed ? -1 : kRecord);
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), c.closed ? 0 : 1);
    EXPECT_EQ(pending(), !c.closed);
    EXPECT_EQ(committedCaption("245"), QString::fromUtf8(c.committedText));
}

// Only &Lagre changes the committed text. Closing without asking ends like &Forkast: the posted
// change is dropped, not saved.
INSTANTIATE_TEST_SUITE_P(
    Answers, BibliographyCloseRecord,
    ::testing::Values(CloseCase{"lagre", "&Lagre", true, "Norsk grammatik, med døme"},
                      CloseCase{"forkast", "&Forkast", true, "Norsk grammatik, med tillæg"},
                      CloseCase{"avbryt", "&Avbryt", false, "Norsk grammatik, med tillæg"},
                      CloseCase{"not_asking", nullptr, true, "Norsk grammatik, med tillæg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three ways out of the record put the same question, and &Avbryt stops each in its own manner:
// ShowObject stays on the old record, CloseQuery turns the action into caNone, and ClearObject
// throws.
TEST_F(BibliographyEditing, AvbrytKeepsTheRecordWhenAnotherIsAskedForOrTheWindowCloses) {
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    testsupport::MessageRecorder boxes;
    boxes.answerNext(QStringLiteral("&Avbryt"));
    viewer->ShowObject(QStringLiteral("1"), {});
    EXPECT_EQ(viewer->CurrentBiblId(), kRecord);
    boxes.answerNext(QStringLiteral("&Avbryt"));
    // Starts as caFree so that caNone can only have been set by CloseQuery.
    TCloseAction action = caFree;
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caNone);
    boxes.answerNext(QStringLiteral("&Avbryt"));
    // ClearObject has no result through which to report the refusal, so EAbort is what keeps the
    // caller from going on.
    EXPECT_THROW(viewer->ClearObject(false), platform::EAbort);
    EXPECT_EQ(viewer->CurrentBiblId(), kRecord);
    EXPECT_EQ(fieldNode(QStringLiteral("[245]"))->caption(), QStringLiteral("[245] Norsk grammatik, med døme"));
    EXPECT_EQ(boxes.texts().size(), 3);
    // Dropping the changes lets both go on.
    boxes.answerNext(QStringLiteral("&Forkast"));
    viewer->ClearObject(false);
    EXPECT_EQ(viewer->CurrentBiblId(), -1);
    // With no record left there is nothing to ask about, and caFree has to come back unchanged.
    action = caFree;
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caFree);
    // Refused by an exception even though no record is open and no changes are pending.
    EXPECT_THROW(viewer->ClearObject(true), platform::Exception);
}

// Undoing puts no question. The record stays open, and its node is looked up again because the
// tree is filled anew with the saved text.
TEST_F(BibliographyEditing, RollbackReloadsTheSameRecord) {
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    testsupport::MessageRecorder boxes;
    run(viewer->ActionRollback);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(viewer->CurrentBiblId(), kRecord);
    EXPECT_EQ(fieldNode(QStringLiteral("[245]"))->caption(), QStringLiteral("[245] Norsk grammatik, med tillæg"));
    EXPECT_FALSE(pending());
}

// The node to delete, where the focus must land, which fields the open transaction still holds,
// and how often the browser must have been asked for its next object.
struct DeleteCase {
    const char* name;
    const char* node;      // caption prefix; "" the record
    const char* focused;   // caption prefix of the node focused after; "" none
    const char* fieldsLeft;
    int nexts;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class BibliographyDelete : public BibliographyEditing, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(BibliographyDelete, MovesToTheNextNodeElseThePreviousElseTheNextObject) {
    const DeleteCase& c = GetParam();
    // For "" the focus stays where SetUp's ShowObject left it, on the record's own row, so the
    // delete takes the whole record.
    if (*c.node)
        showField(c.node);
    testsupport::MessageRecorder boxes;
    viewer->ActionDelete->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    platform::TreeListNode* focused = viewer->CardStructure()->focusedNode();
    if (*c.focused) {
        ASSERT_TRUE(focused);
        EXPECT_TRUE(focused->caption().startsWith(QString::fromLatin1(c.focused))) << focused->caption().toStdString();
    }
    EXPECT_EQ(browser->nexts, c.nexts);
    // The viewer's own session is needed here: it alone sees the uncommitted delete, while
    // committed() below must still count all 3 fields.
    platform::Session* session = viewer->FrameFelt()->DataSet()->session();
    // string_agg over no rows is null, which coalesce turns into the "" expected after the
    // record's delete.
    EXPECT_EQ(session->execute(QStringLiteral("select coalesce(string_agg(feltkode, ' ' order by feltkode::int), '') "
                                              "from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = %1")
                                   .arg(kRecord))
                  .text(0, 0),
              QString::fromLatin1(c.fieldsLeft));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_leks_setlark.v_bibl_litt_felt where bibl_id = %1").arg(kRecord)),
              QStringLiteral("3"))
        << "deleted only in the open transaction";
}

// Deleting [245] moves on to [500]. Deleting [500], with nothing after it, goes back to [245].
// Deleting the record leaves no node to go to, so the browser is asked once for the next object.
INSTANTIATE_TEST_SUITE_P(Nodes, BibliographyDelete,
                         ::testing::Values(DeleteCase{"middle_field", "[245]", "[500]", "100 500", 0},
                                           DeleteCase{"last_field", "[500]", "[245]", "100 245", 0},
                                           DeleteCase{"record", "", "", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Works on demo record 1, since the planted record is not cited by the dictionary. Nothing here
// may be committed: the dictionary cases of BibliographyDbTest read the same record.
TEST_F(BibliographyEditing, ARecordTheDictionaryCitesIsNotDeletedAndTheChangesBeforeStay) {
    viewer->ShowObject(QStringLiteral("1"), {});
    ASSERT_EQ(viewer->CurrentBiblId(), 1);
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"));
    viewer->CardStructure()->setFocusedNode(viewer->CardStructure()->topLevelNode(0));
    testsupport::MessageRecorder boxes;
    viewer->ActionDelete->trigger();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("def_tyding_litteratur"))) << boxes.texts().at(0).toStdString();
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 1);
    EXPECT_EQ(viewer->CardStructure()->topLevelNode(0)->childCount(), 5);
    EXPECT_EQ(browser->nexts, 0);
    platform::Session* session = viewer->FrameFelt()->DataSet()->session();
    // PostgreSQL refuses further statements after an error until the transaction goes back, wholly
    // or to a savepoint. An answer with all 9 sub-fields and the changed b shows that only the
    // delete was undone, not the change made before it.
    EXPECT_EQ(session->execute(QStringLiteral("select count(*) || ' ' || max(delfelt_tekst) filter (where feltkode = '245' "
                                              "and delfeltkode = 'b') from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = 1"))
                  .text(0, 0),
              QStringLiteral("9 med døme"))
        << "the whole delete undone, the change before it kept";
    EXPECT_TRUE(pending());
}

// Locking and unlocking are not symmetric: the lock waits in the transaction like any other
// change, whereas unlocking first posts the open row and then commits everything.
TEST_F(BibliographyEditing, TheLockPostsBeforeUnlockingAndUnlockingCommits) {
    TZylObjectLockAction* lock = viewer->LockAction();
    EXPECT_EQ(lock->ObjectId(), QString::number(kRecord));
    EXPECT_EQ(lock->AutoRefreshInterval(), 1000);
    ASSERT_TRUE(lock->isEnabled());
    EXPECT_FALSE(lock->isChecked());
    lock->trigger();
    EXPECT_TRUE(lock->isChecked());
    // The mark is still null for the other session, and coalesce shows that as '-'.
    EXPECT_EQ(committed(QStringLiteral("select coalesce(\"logg#laast\", '-') from zyl_leks_setlark.v_bibliografi where bibl_id = %1")
                            .arg(kRecord)),
              QStringLiteral("-"))
        << "locking stays in the transaction";
    showField("[245]");
    // Left unposted, so the committed text at the end proves that the unlock posted the row before
    // committing.
    changeSubField("b", QStringLiteral("med døme"), false);
    lock->trigger();
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(pending());
    EXPECT_EQ(committedCaption("245"), QStringLiteral("Norsk grammatik, med døme"));
}

// What the server refuses reaches the user and loses nothing.
TEST_F(BibliographyEditing, ARowAnotherSessionEditsIsRefusedAtTheEdit) {
    showField("[245]");
    // The other session locks just this one row and keeps its transaction open; the record itself
    // carries no 'J'. The refusal therefore comes from a row lock, which edit() meets before the
    // user has typed anything.
    second->execute(QStringLiteral("select 1 from zyl_leks_setlark.v_bibl_litt_delfelt where bibl_id = %1 "
                                   "and feltkode = '245' and delfeltkode = 'b' for update")
                        .arg(kRecord));
    platform::DataSet* subFields = viewer->FrameFelt()->DataSetDelfelt();
    ASSERT_TRUE(subFields->locate(QStringLiteral("DELFELTKODE"), QStringLiteral("b")));
    try {
        subFields->edit();
        ADD_FAILURE() << "edited a row another session holds";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
    }
    // The failed edit must not leave the row half open, so the data set is back in dsBrowse.
    EXPECT_EQ(subFields->state(), platform::dsBrowse);
    second->rollback();
}

// Unlike the test above, no row lock is held here, because the other user's 'J' is committed.
// edit() therefore succeeds, and the refusal comes only when the row is written at post.
TEST_F(BibliographyEditing, ARecordAnotherUserHoldsRefusesItsFields) {
    second->execute(QStringLiteral("update zyl_leks_setlark.v_bibliografi set \"logg#laast\" = 'J' where bibl_id = %1").arg(kRecord));
    second->commit();
    // Refreshed by hand so that the test need not wait for the action's own interval. Checked but
    // disabled is how the action shows a lock held by someone else.
    viewer->LockAction()->Refresh();
    EXPECT_TRUE(viewer->LockAction()->isChecked());
    EXPECT_FALSE(viewer->LockAction()->isEnabled());
    showField("[245]");
    changeSubField("b", QStringLiteral("med døme"), false);
    try {
        viewer->FrameFelt()->DataSetDelfelt()->post();
        ADD_FAILURE() << "wrote a field of a record another user holds";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Objektet er låst av ZYLTEST"))) << e.message().toStdString();
    }
    // The row stays in dsEdit after the failed post, so what was typed can still be seen and
    // copied.
    EXPECT_EQ(viewer->FrameFelt()->DataSetDelfelt()->state(), platform::dsEdit) << "the user's text kept";
    EXPECT_EQ(viewer->CardStructure()->topLevelCount(), 1);
    EXPECT_THROW(viewer->NewField(QStringLiteral("700")), platform::DatabaseError) << "not even a new field";
}

} // namespace
