// The article header sub-editor in the editor of the articles' search window, as demo
// (person ASH): what it shows of "bok", the edits that stay in the article's transaction,
// and the comments, the flags and the editor change, which commit. Committing steps work
// on an article the test makes; the fixture's second session checks and removes them.

#include "BrimlexEditorTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "platform/Package.h"
#include "platform/Exception.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

using namespace brimlextest;

namespace {

// Each test makes its change through the header's datasets or actions, then compares two views of
// the result: what the editor's own widgets, nodes and datasets show, and what seen() reads on the
// second session. Since that session sees committed rows alone, an old value or a zero count there
// proves that a change is still pending, and a new value proves a commit. The helpers follow a
// chain: newArticle commits an article, addComment needs that article shown, and addRecipient
// needs that comment current. Tests that leave article edits pending end in a rollback, so the
// built-in articles keep their values.
class BrimlexArtikkelHeader : public EditorTest {
protected:
    TZylLeksBrimlexArtikkelViewer* header() { return editor->SubArtikkel(); }

    // A committed article of this process, shown in the editor.
    QString newArticle() {
        // Set up before the article is made, so that messages raised on the way can explain an
        // empty id in the failure text.
        testsupport::MessageRecorder recorder;
        const QString id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"),
                                                 QStringLiteral("prøveord") + suffix(), 0, 0);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_FALSE(id.isEmpty()) << recorder.texts().join('|').toStdString();
        editor->ShowObject(id, {});
        // Comments are written on a session of their own, which cannot see an uncommitted article;
        // without this commit their foreign key would fail.
        editor->Commit();
        return id;
    }
    // A new comment by demo on the shown article, posted (and so committed).
    QString addComment(const QString& title) {
        // Only the title is filled in here. The id is therefore read after the post, and the new
        // comment stays the current row for the recipients that follow.
        platform::DataSet* comments = header()->DataSetArtikkelKommentar;
        comments->append();
        comments->fieldByName(QStringLiteral("TITTEL"))->setAsString(title);
        comments->post();
        return comments->fieldByName(QStringLiteral("KOMMENTAR_ID"))->asString();
    }
    // Sets the person and no comment id: the row goes to the comment the header stands on, so call
    // this while that comment is current.
    void addRecipient(const QString& person) {
        platform::DataSet* recipients = header()->DataSetArtikkelKommentarDist;
        recipients->append();
        recipients->fieldByName(QStringLiteral("PERSON_ID"))->setAsString(person);
        recipients->post();
    }
    // Moves the dataset to the person's row, on which the enabling and the effect of "Kvittér"
    // depend; false means the comment has no such recipient.
    bool locateRecipient(const QString& person) {
        return header()->DataSetArtikkelKommentarDist->locate(QStringLiteral("PERSON_ID"), person);
    }
    // person:sent:acknowledged of each recipient, as the second session sees them.
    QString recipients(const QString& commentId) {
        // The casts turn "has a date" into 1 or 0, so ASH sent but not acknowledged reads
        // "ASH:1:0". Ordering by person inside the aggregate makes the text comparable whatever
        // order the rows were added in.
        return seen(QStringLiteral("select string_agg(person_id || ':' || (distribusjonsdato is not null)::int || ':' || "
                                   "(kvitteringsdato is not null)::int, ' ' order by person_id) "
                                   "from zyl_leks_brimlex.artikkel_kommentar_dist where kommentar_id = ")
                    + commentId);
    }
};

TEST_F(BrimlexArtikkelHeader, ShowsBokWithItsTypesCommentsAndRecipientRules) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    TZylLeksBrimlexArtikkelViewer* h = header();
    // Focusing the article's node is what brings the header's tab to the front, which the next
    // check relies on.
    editor->GetTreeview()->SetFocusedNode(editor->ArticleNode());
    EXPECT_EQ(frontTab(), QStringLiteral("Artikkel"));
    EXPECT_EQ(h->DBEditArtikkelId->text(), QStringLiteral("1"));
    EXPECT_EQ(h->DBEditRedaktor->text(), QStringLiteral("ASH"));
    EXPECT_EQ(h->DBEditStatus->text(), QStringLiteral("Under arbeid"));
    EXPECT_EQ(h->PageControl->tabText(h->PageControl->currentIndex()), QStringLiteral("Merknad"));
    QStringList types;
    for (int i = 0; i < h->dbPickArtikkelType->count(); ++i)
        types << h->dbPickArtikkelType->itemText(i);
    EXPECT_EQ(types, (QStringList{"ETTERLEDDARTIKKEL", "FØRELEDDARTIKKEL", "NORMALARTIKKEL", "TILVISINGSARTIKKEL",
                                  "UNDERARTIKKEL"}));

    // Loading again with the same services neither clones nor reads the list again.
    const zyl::Ref<IZylDBServices> clone = h->GetCommentServices();
    ASSERT_TRUE(clone);
    // A marker no reading of the list would produce. Five types plus this one make six, so a count
    // of six after two more loads shows the list was left alone; a refill would have lost it.
    h->dbPickArtikkelType->addItem(QStringLiteral("MERKE"));
    editor->ShowObject(QStringLiteral("2"), {});
    editor->ShowObject(QStringLiteral("1"), {});
    EXPECT_EQ(h->GetCommentServices().get(), clone.get());
    EXPECT_EQ(h->dbPickArtikkelType->count(), 6);

    platform::DataSet* comments = h->DataSetArtikkelKommentar;
    // Makes this comment current, so that the recipient rows looked up below are its own.
    ASSERT_TRUE(comments->locate(QStringLiteral("TITTEL"), QStringLiteral("Tyding 2 treng eit døme til")));
    EXPECT_EQ(comments->fieldByName(QStringLiteral("PERSON_ID"))->asString(), QStringLiteral("KNU"));
    // Enable rules: Kvittér on demo's own recipient row only; Send and the groups only
    // for the comment's author, which demo is not.
    const struct {
        const char* person;
        bool kvitter;
    } rows[] = {{"ASH", true}, {"INO", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.person);
        ASSERT_TRUE(locateRecipient(QString::fromLatin1(row.person)));
        // The enabled states are worked out from the current recipient row, so this has to run
        // after each locate and before the checks.
        h->UpdateActions();
        EXPECT_EQ(h->ActionKvitterKommentar->isEnabled(), row.kvitter);
        EXPECT_FALSE(h->ActionSendKommentar->isEnabled());
        for (const auto& [action, routine] : h->GroupActions())
            EXPECT_FALSE(action->isEnabled()) << routine.toStdString();
    }
    // With the recipients closed there is no current row to judge by: the update must cope with
    // that and switch the action off.
    h->DataSetArtikkelKommentarDist->close();
    h->UpdateActions();
    EXPECT_FALSE(h->ActionKvitterKommentar->isEnabled());
    h->DataSetArtikkelKommentarDist->open();
}

TEST_F(BrimlexArtikkelHeader, EditsStayInTheArticlesTransactionAndTheTypeReachesTheNodeAtOnce) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    platform::DataSet* article = header()->DataSetArtikkel;
    article->edit();
    article->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("bok2"));
    article->fieldByName(QStringLiteral("ARTIKKELTYPE"))->setAsString(QStringLiteral("ETTERLEDDARTIKKEL"));
    article->post();
    // The tree's node takes the new type from the post itself, with no commit and no reload.
    EXPECT_EQ(editor->ArticleNode()->GetProperties()->GetValue(QStringLiteral("ARTIKKELTYPE")).toString(),
              QStringLiteral("ETTERLEDDARTIKKEL"));
    // Sort form and type are joined into one text, "bok" and "NORMALARTIKKEL": both old values, as
    // the post has not left the editor's transaction.
    EXPECT_EQ(seen(QStringLiteral("select sortform || artikkeltype from zyl_leks_brimlex.artikkel where artikkel_id = 1")),
              QStringLiteral("bokNORMALARTIKKEL"));
    // The commit action is brought up to date when the application is idle, so the test polls
    // after idle passes instead of checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionRollback()->trigger();
    EXPECT_EQ(header()->DBEditSortform->text(), QStringLiteral("bok"));

    // A post the database refuses keeps the edit and leaves the node as it was.
    article->edit();
    // Not one of the five article types, so the refusal comes from the database when the row is
    // posted, not when the field is set.
    article->fieldByName(QStringLiteral("ARTIKKELTYPE"))->setAsString(QStringLiteral("UKJEND"));
    EXPECT_ANY_THROW(article->post());
    EXPECT_EQ(article->state(), platform::dsEdit);
    EXPECT_EQ(editor->ArticleNode()->GetProperties()->GetValue(QStringLiteral("ARTIKKELTYPE")).toString(),
              QStringLiteral("NORMALARTIKKEL"));
    // The refused row is still in edit state; the pending edit is dropped before the transaction
    // is rolled back.
    article->cancel();
    editor->Rollback();
}

TEST_F(BrimlexArtikkelHeader, ReadOnlyDisablesExactlyTheFourArticleActions) {
    ASSERT_TRUE(open());
    const struct {
        const char* id;
        bool readOnly;
    } cases[] = {{"3", true}, {"1", false}};
    // The read-only article comes first, so the second round also shows that the actions are
    // switched on again and do not stay disabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        editor->ShowObject(QString::fromLatin1(c.id), {});
        header()->UpdateActions();
        for (QAction* action : {header()->ActionNormaliser, header()->ActionLoggArtikkel,
                                header()->ActionOppdaterDimRamme, header()->ActionOppdaterDimStorleik})
            EXPECT_EQ(action->isEnabled(), !c.readOnly) << action->objectName().toStdString();
        // Changing the editor stays possible in both rounds, also on an article that is read-only
        // for the user.
        EXPECT_TRUE(header()->ActionEndreRedaktor->isEnabled());
    }
}

TEST_F(BrimlexArtikkelHeader, LogAndDimensionsGoIntoTheOpenTransaction) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    header()->ActionLoggArtikkel->trigger();
    platform::DataSet* log = header()->DataSetArtikkelLogg;
    ASSERT_GE(log->recordCount(), 1);
    EXPECT_EQ(log->fieldByName(QStringLiteral("PERSON_ID"))->asString(), QStringLiteral("ASH"));
    // The log row holds the article as XML, recognised here by its headword element.
    EXPECT_TRUE(header()->DBMemoLoggData->toPlainText().contains(QStringLiteral("<ord>bok</ord>")));
    header()->ActionOppdaterDimRamme->trigger();
    header()->ActionOppdaterDimStorleik->trigger();
    EXPECT_EQ(header()->DBEditDimRammeAuto->text(), QStringLiteral("2"));
    EXPECT_GT(header()->DBEditDimStorleikAuto->text().toInt(), 100);
    // A log row reaches its article through status_id, hence the join. Zero rows on the second
    // session while the header shows at least one means the log is not committed.
    EXPECT_EQ(seen(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel_logg l join "
                                  "zyl_leks_brimlex.status_historie s using (status_id) where s.artikkel_id = 1")),
              QStringLiteral("0"));
    editor->Rollback();
}

TEST_F(BrimlexArtikkelHeader, AFlagIsWrittenThroughTheUpdateStatementAndOnlyAsZeroOrOne) {
    ASSERT_TRUE(open());
    const QString id = newArticle();
    platform::DataSet* flags = header()->DataSetPublisering;
    ASSERT_TRUE(flags->locate(QStringLiteral("PUBLISERING"), QStringLiteral("Papir")));
    flags->edit();
    flags->fieldByName(QStringLiteral("VERDI"))->setValue(0);
    flags->post();
    editor->Commit();
    // Read back on the second session after the commit, so the 0 is known to be in the table and
    // not just in the dataset.
    EXPECT_EQ(seen(QStringLiteral("select verdi from zyl_leks_brimlex.artikkel_publisering where publisering = 'Papir' "
                                  "and artikkel_id = ")
                   + id),
              QStringLiteral("0"));

    flags->edit();
    // The dataset accepts 2 as a field value; the post is where it fails, and the cancel below
    // takes the row out of edit state.
    flags->fieldByName(QStringLiteral("VERDI"))->setValue(2);
    EXPECT_ANY_THROW(flags->post());
    flags->cancel();
    editor->Rollback();
}

TEST_F(BrimlexArtikkelHeader, CommentsCommitOnTheirOwnSessionAndSurviveAngre) {
    ASSERT_TRUE(open());
    const QString id = newArticle();
    // An unsaved change of the article itself.
    header()->DataSetArtikkel->edit();
    // Left pending on purpose: the comment commits that follow must not carry this value along,
    // and the rollback at the end must remove it.
    header()->DataSetArtikkel->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("ulagra"));
    header()->DataSetArtikkel->post();

    const QString comment = addComment(QStringLiteral("Sjå på tydingane"));
    // The test never set a person, so ASH here shows that the author is filled in from the
    // logged-in user.
    EXPECT_EQ(seen(QStringLiteral("select person_id from zyl_leks_brimlex.artikkel_kommentar where kommentar_id = ")
                   + comment),
              QStringLiteral("ASH"));
    addRecipient(QStringLiteral("ASH"));
    addRecipient(QStringLiteral("KNU"));
    EXPECT_EQ(recipients(comment), QStringLiteral("ASH:0:0 KNU:0:0"));
    header()->UpdateActions();
    ASSERT_TRUE(header()->ActionSendKommentar->isEnabled());
    header()->ActionSendKommentar->trigger();
    // One trigger marks every recipient of the comment as sent, not just the current row.
    EXPECT_EQ(recipients(comment), QStringLiteral("ASH:1:0 KNU:1:0"));

    ASSERT_TRUE(locateRecipient(QStringLiteral("ASH")));
    header()->UpdateActions();
    ASSERT_TRUE(header()->ActionKvitterKommentar->isEnabled());
    header()->ActionKvitterKommentar->trigger();
    EXPECT_FALSE(header()->DataSetArtikkelKommentarDist->fieldByName(QStringLiteral("KVITTERINGSDATO"))->isNull());
    // The time is kept as text, so that a second acknowledgement that wrote a new time would show
    // as a difference.
    const QString first = seen(QStringLiteral("select kvitteringsdato::text from zyl_leks_brimlex.artikkel_kommentar_dist "
                                              "where person_id = 'ASH' and kommentar_id = ")
                               + comment);
    // Acknowledging again must leave the first time standing.
    header()->ActionKvitterKommentar->trigger();
    EXPECT_EQ(seen(QStringLiteral("select kvitteringsdato::text from zyl_leks_brimlex.artikkel_kommentar_dist "
                                  "where person_id = 'ASH' and kommentar_id = ")
                   + comment),
              first);
    EXPECT_EQ(recipients(comment), QStringLiteral("ASH:1:1 KNU:1:0"));

    // "Send" again marks only rows neither sent nor acknowledged: a new one.
    addRecipient(QStringLiteral("INO"));
    header()->UpdateActions();
    header()->ActionSendKommentar->trigger();
    EXPECT_EQ(recipients(comment), QStringLiteral("ASH:1:1 INO:1:0 KNU:1:0"));
    EXPECT_EQ(seen(QStringLiteral("select kvitteringsdato::text from zyl_leks_brimlex.artikkel_kommentar_dist "
                                  "where person_id = 'ASH' and kommentar_id = ")
                   + comment),
              first);

    editor->ActionRollback()->trigger();
    // The sort form is back to the headword the article was made with, not "ulagra", while the
    // comment's recipients below keep their marks.
    EXPECT_EQ(seen(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = ") + id),
              QStringLiteral("prøveord") + suffix());
    EXPECT_EQ(recipients(comment), QStringLiteral("ASH:1:1 INO:1:0 KNU:1:0"));
}

TEST_F(BrimlexArtikkelHeader, TheSixGroupButtonsAddAndSendTheirRecipients) {
    ASSERT_TRUE(open());
    newArticle();
    // demo (ASH) edits the article; ASH and KNU form KNU's group; INO, chief editor, leads her own.
    const struct {
        const char* routine;
        const char* recipients;
    } cases[] = {
        {"kommentar_send_til_redaktor", "ASH:1:0"},        {"kommentar_send_til_min_grpleir", "KNU:1:0"},
        {"kommentar_send_til_red_grp", "ASH:1:0 KNU:1:0"}, {"kommentar_send_til_h_redaktor", "INO:1:0"},
        {"kommentar_send_til_red_grpleir", "KNU:1:0"},     {"kommentar_send_til_min_grp", "ASH:1:0 KNU:1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // A fresh comment for each routine, so the recipients of one round cannot be counted in
        // the next.
        const QString comment = addComment(QString::fromLatin1(c.routine));
        header()->UpdateActions();
        QAction* action = nullptr;
        for (const auto& [candidate, routine] : header()->GroupActions())
            if (routine == QLatin1String(c.routine))
                action = candidate;
        // Stops if no action is tied to this routine's name, before the null pointer would be
        // used.
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(recipients(comment), QString::fromLatin1(c.recipients));
        // The expected text has one blank between recipients, so blanks plus one is the row count:
        // "ASH:1:0 KNU:1:0" gives 2. It also shows that the header's own dataset has been read
        // again after the routine ran.
        EXPECT_EQ(header()->DataSetArtikkelKommentarDist->recordCount(), int(QString::fromLatin1(c.recipients).count(u' ') + 1));
    }
}

TEST_F(BrimlexArtikkelHeader, ACommentOnAnUnsavedArticleFailsAndTouchesNothingElse) {
    ASSERT_TRUE(open());
    // Made but not committed, so the editor's session sees the article and the comments' session
    // does not.
    const QString id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"), QStringLiteral("ulagra") + suffix(), 0, 0);
    ASSERT_FALSE(id.isEmpty());
    editor->ShowObject(id, {});
    platform::DataSet* comments = header()->DataSetArtikkelKommentar;
    comments->append();
    comments->fieldByName(QStringLiteral("TITTEL"))->setAsString(QStringLiteral("for tidleg"));
    try {
        comments->post();
        ADD_FAILURE() << "the post went through";
    } catch (const platform::Exception& e) {
        // The server words the error in its own language, so either the English or the Norwegian
        // text is accepted.
        EXPECT_TRUE(e.message().contains(QStringLiteral("foreign key")) || e.message().contains(QStringLiteral("framand")))
            << e.message().toStdString();
    }
    comments->cancel();
    // Asked on the editor's session: the count of 1 shows that the failed post neither removed the
    // pending article nor broke the transaction it lives in.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ")
                                       + id).text(0, 0),
              QStringLiteral("1"));
    editor->Rollback();
}

TEST_F(BrimlexArtikkelHeader, EndreRedaktorListsTheEditorsCommitsAndTurnsTheArticleReadOnly) {
    ASSERT_TRUE(open());
    const QString id = newArticle();
    TZylSearchDialog* dialog = header()->ZylSearchDialogFinnRedaktor;
    QStringList listed;
    // Must be arranged before the trigger, since the dialog opens while the action runs; it picks
    // KNU and fills the list with the persons offered.
    chooseInNextSearchDialog(dialog, QStringLiteral("KNU"), listed);
    header()->ActionEndreRedaktor->trigger();
    EXPECT_EQ(listed, (QStringList{"ASH", "INO", "KNU"}));
    // KNU is visible to the second session without any commit by the test, so the action committed
    // by itself.
    EXPECT_EQ(seen(QStringLiteral("select redaktor from zyl_leks_brimlex.v_artikkel where artikkel_id = ") + id),
              QStringLiteral("KNU"));
    EXPECT_EQ(header()->OracleDataSetArtikkelRedaktorHistorie->recordCount(), 2);
    // The article now belongs to KNU, and the editor has taken up the new read-only state without
    // the article being shown again.
    EXPECT_TRUE(editor->IsReadOnly());
    header()->UpdateActions();
    EXPECT_FALSE(header()->ActionNormaliser->isEnabled());
    EXPECT_FALSE(header()->ActionLoggArtikkel->isEnabled());
    EXPECT_TRUE(header()->ActionEndreRedaktor->isEnabled());

    // Now demo is neither the editor nor a chief editor: the server refuses, the posted
    // edits stay in the transaction.
    EXPECT_THROW(header()->OraclePackageRediger->callProcedure(
                     QStringLiteral("sett_redaktor"),
                     platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), id.toInt()}, {QStringLiteral("REDAKTOR"), "ASH"}}),
                 platform::Exception);
    editor->Rollback();
}

TEST_F(BrimlexArtikkelHeader, SearchTextsAreQuotedAndIdsMustBeWholeNumbers) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    // The apostrophe would end an SQL literal. Doubled it stays part of the text, so O'B% must
    // appear in the query as 'O''B%'.
    QString text = QStringLiteral("O'B%");
    QString query;
    header()->ZylSearchDialogFinnRedaktor->OnQueryRequest(text, query);
    EXPECT_TRUE(query.contains(QStringLiteral("'O''B%'"))) << query.toStdString();
    // Opening the query shows that the server accepts the quoted text as valid SQL, beyond the
    // match on its wording.
    EXPECT_NO_THROW(header()->GetDBServices()->OpenDataSet(query));
    // The id is converted to a number first, so text with anything after the digits raises instead
    // of reaching a statement.
    EXPECT_THROW(header()->SetArtikkelId(QStringLiteral("1 or 1=1")), EConvertError);
    header()->SetArtikkelId(QStringLiteral("1"));
}

} // namespace
