// The operations on many articles run as the operation system runs them (mode 2, the
// objects without a source) on articles the test makes and commits as demo; a second
// session, as zyltest, sees what each run committed and removes the articles again.
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"

#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexRedaktorVelg.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexSettKommentar.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexStatusVelg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <map>

#include <unistd.h>

namespace {

using platform::BoundValue;

// No articles, but from the article table, as an empty selection of a list gives them.
class NoArticles final : public zyl::InterfacedObject, public IZylTableObjectIterator {
public:
    // The table is kept as a plain pointer that nothing here deletes, so it has to outlive the
    // iterator.
    explicit NoArticles(TZylMetaData_Table* table) : table_(table) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        // The iterator interface is answered here first; a request for another one falls through
        // to the base class.
        return zyl::answerInterfaces<IZylTableObjectIterator>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
    TZylMetaData_Table* GetTable() override { return table_; }
    TZylMetaData_Table* GetSingleTable() override { return table_; }
    QString GetObjectID() override { return {}; }
    // First and Next report no row and Eof is true from the start, so a caller ends its loop at
    // once whichever of them it tests.
    bool First() override { return false; }
    bool Next() override { return false; }
    bool Eof() override { return true; }

private:
    TZylMetaData_Table* table_;
};

// Stands for an article that does not exist. Placed between two real ids it gives a run one
// refusal in the middle, so a test can see what happens to the articles on both sides of it.
constexpr char Missing[] = "999999999";

// Tests write through session, logged on as demo, and read through check, a separate connection.
// What check reads of a run's work must therefore have been committed, not merely written. Each
// test makes its own articles with make() and hands their ids to run().
class ArticleOperations : public metatest::SessionTest {
protected:
    void SetUp() override {
        logOn(QStringLiteral("demo"));
        build(-1);
        articles = table(1000);
        check = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        check->commit();
    }
    // The comment form is released first because it keeps its fields between runs and would carry
    // them into the next test. check is rolled back before the deletes, since a test may leave it
    // with open work. The articles go before their lemmas. If SetUp failed before check was
    // connected, the database part is skipped.
    void TearDown() override {
        zylleksbrimlex::ReleaseKommentarForm();
        if (check) {
            check->rollback();
            check->execute(QStringLiteral("delete from zyl_leks_brimlex.artikkel where artikkel_id in (select artikkel_id "
                                          "from zyl_leks_brimlex.v_artikkel where strpos(ord, $1) > 0)"),
                           {BoundValue(suffix())});
            check->execute(QStringLiteral("delete from zyl_leks_brimlex.lemma where strpos(ord, $1) > 0"),
                           {BoundValue(suffix())});
            check->commit();
        }
        SessionTest::TearDown();
    }

    // Marks the words made by this process so that TearDown can find them: with process id 4711,
    // make("prøve1") creates the word "prøve1_o4711".
    static QString suffix() { return QStringLiteral("_o%1").arg(getpid()); }

    // A committed new article (status "Ny", demo's person "ASH" its editor); its id.
    QString make(const QString& word) {
        const platform::PgResult made = session->execute(
            QStringLiteral("select rediger.ny_artikkel(artikkeltype => 'NORMALARTIKKEL', ord => $1, homografnr => 0)"),
            {BoundValue(word + suffix())});
        session->commit();
        return made.text(0, 0);
    }

    // Takes the handler as an rvalue so a test can pass a temporary. The ids are added in the
    // order given, with no check here for blanks, duplicates or existence; tests rely on that to
    // feed in odd lists.
    void run(IZylOperationHandler&& handler, const QStringList& ids) {
        const zyl::Ref<TZylSimpleTableObjectIterator> objects(new TZylSimpleTableObjectIterator);
        for (const QString& id : ids)
            objects->Add(articles, id);
        runOn(handler, zyl::Ref<IZylTableObjectIterator>(objects.get()));
    }
    // Builds the arguments with an empty first iterator and the objects as the second. Called
    // directly when a test needs an iterator other than the id list run() makes.
    void runOn(IZylOperationHandler& handler, const zyl::Ref<IZylTableObjectIterator>& objects) {
        handler.Execute(zyl::Ref<IZylOperationArguments>(
            new TZylOperationArguments(ZylModeOperationOnRow, zyl::Ref<IZylTableObjectIterator>(), objects)));
    }

    QString value(const QString& sql, const QString& id) {
        const platform::PgResult r = check->execute(sql, {BoundValue(id)});
        return r.rowCount() ? r.text(0, 0) : QStringLiteral("<none>");
    }
    QString statusOf(const QString& id) {
        return value(QStringLiteral("select status from zyl_leks_brimlex.v_status_gjeldande where artikkel_id = $1::bigint"), id);
    }
    QString editorOf(const QString& id) {
        return value(QStringLiteral("select r.person_id from zyl_leks_brimlex.artikkel a join zyl_leks_brimlex.artikkel_redaktor r "
                                    "on r.redaktor_id = a.redaktor_id where a.artikkel_id = $1::bigint"),
                     id);
    }
    // Each comment of the article as "title: recipients sent", oldest first.
    QStringList commentsOf(const QString& id) {
        // The left join keeps a comment that has no recipients, and coalesce turns its missing
        // list into an empty string, so it reads "Til ingen: ". A recipient whose
        // distribusjonsdato is null gets a question mark: "INO?,KNU" would mean that INO's is not
        // set.
        const platform::PgResult r = check->execute(
            QStringLiteral("select k.tittel || ': ' || coalesce(string_agg(d.person_id || case when d.distribusjonsdato "
                           "is null then '?' else '' end, ',' order by d.person_id), '') "
                           "from zyl_leks_brimlex.artikkel_kommentar k "
                           "left join zyl_leks_brimlex.artikkel_kommentar_dist d on d.kommentar_id = k.kommentar_id "
                           "where k.artikkel_id = $1::bigint group by k.kommentar_id, k.tittel order by k.kommentar_id"),
            {BoundValue(id)});
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i)
            rows << r.text(i, 0);
        return rows;
    }

    // Answers the status dialog: records its buttons, checks the caption given (none for
    // an empty one) and presses the button.
    void answerStatus(const QString& status, const QString& button = QStringLiteral("OK")) {
        // Must be called before the run, because the answer is given while the dialog is open
        // inside it. The arguments are captured by value since the lambda runs after answerStatus
        // has returned.
        testsupport::inNextModal([this, status, button](QWidget* modal) {
            auto* form = qobject_cast<TZYLV_BrimlexArtikkelStatusForm*>(modal);
            ASSERT_TRUE(form);
            // Cleared for each dialog, so offered describes the last one answered.
            offered.clear();
            for (QRadioButton* radio : form->findChildren<QRadioButton*>()) {
                offered[radio->text()] = radio->isEnabled();
                if (radio->text() == status)
                    radio->setChecked(true);
            }
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
    }

    TZylMetaData_Table* articles = nullptr;
    std::unique_ptr<platform::Session> check;
    // Button caption to whether it was enabled. The map sorts by caption, which drops the order
    // the buttons had in the dialog.
    std::map<QString, bool> offered;
};

// The missing article stands between two real ones. With "Forsøk neste" the run goes on and both
// real articles end as "Under arbeid". With "Avbryt" it raises EAbort, and the first article,
// which came before the refusal, is still "Ny": stopping undoes the whole run, not just the rest
// of it.
TEST_F(ArticleOperations, StatusRunsCommitWhatWasDoneUnlessStopped) {
    struct Case {
        const char* name;
        const char* answer;   // to the one refusal, of the missing article
        const char* expected; // status of the first and third article afterwards
        // Whether the run is expected to end in EAbort.
        bool aborted;
    };
    const Case cases[] = {
        {"go on", "Forsøk neste", "Under arbeid", false},
        {"stop", "Avbryt", "Ny", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two letters of the case name keep the words of the two cases apart:
        // "prøveA_go" and "prøveA_st", each followed by the suffix.
        const QString first = make(QStringLiteral("prøveA_") + QString::fromUtf8(c.name).left(2));
        const QString third = make(QStringLiteral("prøveC_") + QString::fromUtf8(c.name).left(2));
        testsupport::MessageRecorder boxes;
        // Queued before the run, which opens the box and needs the answer while it is still
        // executing.
        boxes.answerNext(QString::fromUtf8(c.answer));
        answerStatus(QStringLiteral("Under arbeid"));
        if (c.aborted)
            EXPECT_THROW(run(TZYLLeksBrimlexSetStatusOperations(), {first, QLatin1String(Missing), third}), platform::EAbort);
        else
            run(TZYLLeksBrimlexSetStatusOperations(), {first, QLatin1String(Missing), third});
        // One box means that the two real articles met no refusal. ASSERT is used because the next
        // lines index the first message.
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages()[0].caption, "Ulovleg status");
        EXPECT_TRUE(boxes.messages()[0].text.contains(QLatin1String(Missing))) << boxes.messages()[0].text.toStdString();
        EXPECT_EQ(statusOf(first), c.expected);
        EXPECT_EQ(statusOf(third), c.expected);
    }
    // Server order is not asserted; "Sletta" is never offered, what no article may reach is disabled.
    const std::map<QString, bool> expected{{"Ny", false},       {"Under arbeid", true}, {"Til korrektur", false},
                                           {"Ferdig", false},   {"Publisert", false}};
    // These are the buttons of the last case. Its articles were freshly made and stood at "Ny", so
    // "Under arbeid" is the one status enabled.
    EXPECT_EQ(offered, expected);
}

// Three ways of changing nothing (cancel, OK without a choice, no articles) and one list that
// names the same article three times.
TEST_F(ArticleOperations, StatusRunTreatsAnArticleOnceAndWritesNothingWithoutAChoice) {
    const QString id = make(QStringLiteral("prøve1"));
    // Counts the article's history rows. The final 2 is one row from its creation and one from the
    // single change, so it also shows that the two runs without a choice left nothing behind.
    const auto history = [&] {
        return value(QStringLiteral("select count(*) from zyl_leks_brimlex.status_historie where artikkel_id = $1::bigint"), id);
    };
    testsupport::MessageRecorder boxes;
    answerStatus(QStringLiteral("Under arbeid"), QStringLiteral("Avbryt"));
    run(TZYLLeksBrimlexSetStatusOperations(), {id});
    // An empty caption matches no radio button, so OK is pressed with nothing chosen.
    answerStatus(QString());
    run(TZYLLeksBrimlexSetStatusOperations(), {id});
    EXPECT_EQ(statusOf(id), "Ny");

    answerStatus(QStringLiteral("Under arbeid"));
    // The id with a leading blank differs as text but is the same number, so duplicates have to be
    // recognised after conversion and not by comparing strings.
    run(TZYLLeksBrimlexSetStatusOperations(), {id, QStringLiteral(" ") + id, id});
    EXPECT_EQ(statusOf(id), "Under arbeid");
    EXPECT_EQ(history(), "2");
    EXPECT_TRUE(boxes.messages().isEmpty());

    // No articles: no dialog, nothing raised.
    bool shown = false;
    // Fires inside the dialog's event loop if one opens, notes it and closes it, so that an
    // unexpected dialog fails the test instead of hanging it.
    QTimer::singleShot(0, qApp, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    // runOn takes an lvalue reference, so the handler needs a name here.
    TZYLLeksBrimlexSetStatusOperations handler;
    runOn(handler, zyl::Ref<IZylTableObjectIterator>(new NoArticles(articles)));
    // Lets the timer fire now if no dialog ran an event loop. Left pending, it would fire after
    // the test and write to shown, a local that is gone by then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);

    // An id that is not a number must raise the conversion error. No dialog answer is queued for
    // this run, so the error has to come before a dialog is opened.
    EXPECT_THROW(run(TZYLLeksBrimlexSetStatusOperations(), {QStringLiteral("1 or 1=1")}), platform::EConvertError);
}

// check holds the row of the first article through an uncommitted update. The run gets one refusal
// for it, is told to go on, and still changes the second article.
TEST_F(ArticleOperations, AnArticleLockedByAnotherSessionFailsAfterTheTimeOutLikeARefusal) {
    const QString locked = make(QStringLiteral("prøveL"));
    const QString free = make(QStringLiteral("prøveF"));
    // Deliberately not committed: the open transaction is what keeps the row locked during the
    // run.
    check->execute(QStringLiteral("update zyl_leks_brimlex.artikkel set sortform = 'låst' where artikkel_id = $1::bigint"),
                   {BoundValue(locked)});
    testsupport::MessageRecorder boxes;
    boxes.answerNext(QStringLiteral("Forsøk neste"));
    answerStatus(QStringLiteral("Under arbeid"));
    run(TZYLLeksBrimlexSetStatusOperations(), {locked, free});
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(boxes.messages()[0].caption, "Ulovleg status");
    EXPECT_EQ(statusOf(free), "Under arbeid");
    // The other session's work is untouched and still its own.
    EXPECT_EQ(value(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = $1::bigint"), locked),
              "låst");
    // Gives up the update and its lock. The status read afterwards comes from a new transaction
    // and shows that the refused article was not changed.
    check->rollback();
    EXPECT_EQ(statusOf(locked), "Ny");
}

// Four runs over the same three articles, the middle one refusing a new editor: cancel, OK without
// a person, stop at the refusal, go on after it. The first two must not get as far as a refusal,
// hence no boxes.
TEST_F(ArticleOperations, EditorRunOffersEveryPersonAndAsksAtARefusal) {
    const QString first = make(QStringLiteral("prøve1"));
    const QString second = make(QStringLiteral("prøve2"));
    const QString bokstav = QStringLiteral("3"); // the demo's article whose editor is KNU
    QStringList items;
    // Queues an answer to the editor dialog and must be called before the run. items is captured
    // by reference, as the list is read after the run; person and button are copied because choose
    // has returned by the time the dialog opens.
    const auto choose = [&](const QString& person, const QString& button) {
        testsupport::inNextModal([&items, person, button](QWidget* modal) {
            auto* form = qobject_cast<TZYLV_BrimlexVelgRedaktorForm*>(modal);
            ASSERT_TRUE(form);
            items = form->GetItems();
            EXPECT_EQ(form->GetItemIndex(), -1);
            // A person not in the list gives index -1, which leaves the combo box without a
            // choice. The run with an empty person relies on this.
            form->findChild<QComboBox*>(QStringLiteral("ComboBoxRedaktor"))->setCurrentIndex(items.indexOf(person));
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
    };

    testsupport::MessageRecorder boxes;
    choose(QStringLiteral("INO"), QStringLiteral("Avbryt"));
    run(TZYLLeksBrimlexSetRedaktorOperations(), {first, bokstav, second});
    choose(QString(), QStringLiteral("OK"));
    run(TZYLLeksBrimlexSetRedaktorOperations(), {first, bokstav, second});
    EXPECT_TRUE(boxes.messages().isEmpty());
    EXPECT_EQ(editorOf(first), "ASH");

    boxes.answerNext(QStringLiteral("Avbryt"));
    choose(QStringLiteral("INO"), QStringLiteral("OK"));
    // The first article was ahead of the refused one in the list and still has ASH afterwards, so
    // stopping undoes the changes already made.
    EXPECT_THROW(run(TZYLLeksBrimlexSetRedaktorOperations(), {first, bokstav, second}), platform::EAbort);
    EXPECT_EQ(editorOf(first), "ASH");
    EXPECT_EQ(editorOf(second), "ASH");

    boxes.answerNext(QStringLiteral("Forsøk neste"));
    choose(QStringLiteral("INO"), QStringLiteral("OK"));
    run(TZYLLeksBrimlexSetRedaktorOperations(), {first, bokstav, second});
    // The recorder spans all the runs: one box comes from the stopped run and one from the run
    // that went on.
    ASSERT_EQ(boxes.messages().size(), 2) << boxes.texts().join(" / ").toStdString();
    for (const ZylMessageRequest& box : boxes.messages()) {
        EXPECT_EQ(box.caption, "Ulovleg redaktør");
        EXPECT_TRUE(box.text.contains(QStringLiteral("KNU"))) << box.text.toStdString();
    }
    EXPECT_EQ(editorOf(first), "INO");
    EXPECT_EQ(editorOf(bokstav), "KNU");
    EXPECT_EQ(editorOf(second), "INO");
    EXPECT_EQ(items, QStringList({"ASH", "INO", "KNU", "TOR"}));
}

// Both values contain quotes, so a statement that pasted them in as text would break or match
// another value. They are chosen in the dialogs and must come back unchanged from the database.
TEST_F(ArticleOperations, AStatusAndAPersonHoldingQuotesGoThroughBound) {
    const QString status = QStringLiteral("Klar 'a' \"b\"");
    const QString person = QStringLiteral("O'N");
    // Planted as zyltest and committed, so the run's clone sees them; removed again
    // whatever happens, the article first.
    struct Planted {
        // A reference to check, which the fixture still holds when this object is destroyed at the
        // end of the test body, before TearDown.
        platform::Session& s;
        QString status, person, article;
        // Runs on an early return from ASSERT and on an exception too. The rollback ends whatever
        // the test left open on the session. Rows that refer to others go first: the article, the
        // transition before its status, the group membership before its person.
        ~Planted() {
            s.rollback();
            if (!article.isEmpty())
                s.execute(QStringLiteral("delete from zyl_leks_brimlex.artikkel where artikkel_id = $1::bigint"),
                          {BoundValue(article)});
            s.execute(QStringLiteral("delete from zyl_leks_brimlex.status_overgang where til_status = $1"),
                      {BoundValue(status)});
            s.execute(QStringLiteral("delete from zyl_leks_brimlex.status where status = $1"), {BoundValue(status)});
            s.execute(QStringLiteral("delete from zyl_leks_brimlex.person_redaksjonsgruppe where person_id = $1"),
                      {BoundValue(person)});
            s.execute(QStringLiteral("delete from zyl_leks_brimlex.person where person_id = $1"), {BoundValue(person)});
            s.commit();
        }
    } planted{*check, status, person, {}};
    // planted exists before the first insert, so a failure halfway through the inserts is cleaned
    // up as well.
    check->execute(QStringLiteral("insert into zyl_leks_brimlex.status (status, rekkefolge) values ($1, 99)"),
                   {BoundValue(status)});
    // A new article stands at "Ny"; this transition is what lets the dialog offer the planted
    // status as one it can reach.
    check->execute(QStringLiteral("insert into zyl_leks_brimlex.status_overgang (fra_status, til_status) values ('Ny', $1)"),
                   {BoundValue(status)});
    check->execute(QStringLiteral("insert into zyl_leks_brimlex.person (person_id, brukarnamn, aktiv) "
                                  "values ($1, 'O''NEILL', 1)"),
                   {BoundValue(person)});
    // An editor belongs to an editorial group.
    check->execute(QStringLiteral("insert into zyl_leks_brimlex.person_redaksjonsgruppe (gruppe_id, person_id) values (1, $1)"),
                   {BoundValue(person)});
    check->commit();
    const QString id = make(QStringLiteral("prøveQ"));
    // Until this assignment the article id is empty and the clean-up skips the article. Set right
    // after make(), before a later step can fail.
    planted.article = id;
    answerStatus(status);
    run(TZYLLeksBrimlexSetStatusOperations(), {id});
    testsupport::inNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TZYLV_BrimlexVelgRedaktorForm*>(modal);
        ASSERT_TRUE(form);
        // The person is picked by position in the dialog's own list, and accept() closes the
        // dialog without going through the OK button.
        form->findChild<QComboBox*>(QStringLiteral("ComboBoxRedaktor"))->setCurrentIndex(form->GetItems().indexOf(person));
        form->accept();
    });
    run(TZYLLeksBrimlexSetRedaktorOperations(), {id});
    EXPECT_EQ(statusOf(id), status);
    EXPECT_EQ(editorOf(id), person);
}

// Three runs share one form: the first fills it in, the second finds the fields as they were and
// cancels, the third resets them. The order matters, as each run starts from what the one before
// left.
TEST_F(ArticleOperations, CommentDialogKeepsItsStateAcrossRunsAndStoresOneCommentPerArticle) {
    const QString first = make(QStringLiteral("prøve1"));
    const QString second = make(QStringLiteral("prøve2"));
    // Queues act for the next dialog, once its type has been checked. act is copied into the
    // lambda because inForm returns before the dialog opens.
    const auto inForm = [](const std::function<void(TZYLV_BrimlexSettKommentarForm*)>& act) {
        testsupport::inNextModal([act](QWidget* modal) {
            auto* form = qobject_cast<TZYLV_BrimlexSettKommentarForm*>(modal);
            ASSERT_TRUE(form);
            act(form);
        });
    };
    // Looks up the list item with exactly this id; nullptr if there is none, so callers that use
    // the result directly depend on the user being in the list.
    const auto user = [](TZYLV_BrimlexSettKommentarForm* form, const QString& id) {
        const QList<QListWidgetItem*> found =
            form->findChild<QListWidget*>(QStringLiteral("CheckListBoxEinskildBrukarar"))->findItems(id, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };

    inForm([&](TZYLV_BrimlexSettKommentarForm* form) {
        EXPECT_EQ(form->GetBrukarar(), QStringList({"ASH", "INO", "KNU"}));
        // OK stays disabled until there is a title; the text field is not needed for it.
        EXPECT_FALSE(form->ActionOK()->isEnabled());
        form->findChild<QLineEdit*>(QStringLiteral("EditTittel"))->setText(QStringLiteral("Sjå på tydingane"));
        EXPECT_TRUE(form->ActionOK()->isEnabled());
        // Only KNU is ticked by name, yet the stored recipients are INO and KNU: INO comes from
        // this check box.
        form->findChild<QCheckBox*>(QStringLiteral("CheckBoxHovudredaktor"))->setChecked(true);
        user(form, QStringLiteral("KNU"))->setCheckState(Qt::Checked);
        form->ActionOK()->trigger();
    });
    // The first article is listed twice and still gets a single comment. The expected lines carry
    // no question mark, so both recipients have their distribution date set.
    run(TZYLLeksBrimlexSetKommentarOperations(), {first, second, first});
    EXPECT_EQ(commentsOf(first), QStringList({"Sjå på tydingane: INO,KNU"}));
    EXPECT_EQ(commentsOf(second), QStringList({"Sjå på tydingane: INO,KNU"}));

    // The next run finds what the last one left; cancel writes nothing.
    inForm([&](TZYLV_BrimlexSettKommentarForm* form) {
        EXPECT_EQ(form->GetTittel(), "Sjå på tydingane");
        EXPECT_TRUE(form->IsHovudredaktorChecked());
        EXPECT_TRUE(form->IsBrukarChecked(form->GetBrukarar().indexOf(QStringLiteral("KNU"))));
        form->reject();
    });
    run(TZYLLeksBrimlexSetKommentarOperations(), {first});
    // Still the one comment from the first run; the cancelled run added none.
    EXPECT_EQ(commentsOf(first).size(), 1);

    // "Tøm alle felt" clears all; a comment to nobody binds one empty entry.
    inForm([&](TZYLV_BrimlexSettKommentarForm* form) {
        form->findChild<QPushButton*>(QStringLiteral("ButtonReset"))->click();
        EXPECT_TRUE(form->GetTittel().isEmpty());
        EXPECT_TRUE(form->GetTekst().isEmpty());
        EXPECT_FALSE(form->IsHovudredaktorChecked());
        EXPECT_FALSE(form->IsBrukarChecked(form->GetBrukarar().indexOf(QStringLiteral("KNU"))));
        EXPECT_FALSE(form->ActionOK()->isEnabled());
        form->findChild<QLineEdit*>(QStringLiteral("EditTittel"))->setText(QStringLiteral("Til ingen"));
        form->ActionOK()->trigger();
    });
    run(TZYLLeksBrimlexSetKommentarOperations(), {first});
    // The earlier comment is untouched by the reset, which clears the form and not the stored
    // rows.
    EXPECT_EQ(commentsOf(first), QStringList({"Sjå på tydingane: INO,KNU", "Til ingen: "}));
}

} // namespace
