// The paradigm viewer on the demo lexicon: what it shows and counts, a new paradigm, the
// group picks that rebuild the pattern, the hand-built writes, deleting, and the full
// forms made again in the background after the changes are saved.
#include "viewers/tagger/tests/TaggerTestSupport.h"

#include "foundation/ZylDOABackgroundThread.h"
#include "foundation/ZylGrid.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerParadigmeViewer.h"
#include "tests/support/Patience.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives the viewer as a user would, through its actions, its group box and its grid cells, and
// then compares what it shows with what the database holds. open must come first, because it sets
// the viewer and main dataset that the other helpers read. Changes are looked at twice, through
// the viewer's own session and as committed data, so a test can tell a pending change from a saved
// one. Rows that have to be committed are planted and removed through second, under numbers
// derived from the process id.
class TaggerParadigmViewer : public taggertest::ViewerTest {
protected:
    void SetUp() override {
        taggertest::ViewerTest::SetUp();
        // Rows left by an earlier run that had the same process id would clash with the inserts in
        // plantOwnParadigm. When there are none, the deletes simply match nothing.
        removeOwnParadigm();
    }
    void TearDown() override {
        // A progress window is a top-level widget of its own, so it can outlive the viewer and has
        // to be deleted here. topLevelWidgets returns a list by value, so deleting a window does
        // not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TZylDOADBBackgroundThreadWindow*>(widget))
                delete widget;
        taggertest::ViewerTest::TearDown();
        if (second)
            removeOwnParadigm();
    }
    // Returns null when the window does not open, so tests wrap the call in ASSERT_TRUE and stop
    // before a helper uses the viewer. The id is the numeric key of the paradigm, not its text id:
    // 1 shows "m1" and 4 shows "n2".
    TZYLLeksTaggerParadigmeViewer* open(int id) {
        viewer = openWindow<TZYLLeksTaggerParadigmeViewer>("V_PARADIGME", "PARADIGME_ID");
        if (!viewer)
            return nullptr;
        mainData = viewer->Paradigm();
        viewer->ShowObject(QString::number(id), {});
        return viewer;
    }
    QString text(const char* name) const { return viewer->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    // Gives one field from all pattern lines, joined with commas. Empty values keep their place,
    // so six lines without a code read as five commas.
    QString pattern(const char* field) { return column(viewer->Pattern(), field); }
    // What the viewer's own session sees, uncommitted changes included.
    QString own(const QString& sql) { return mainData->session()->execute(sql).text(0, 0); }
    // The user's pick of a group in the box.
    void pick(const QString& group) {
        // Emitting the signal runs the connected handlers but does not move the box's current
        // index. What the box shows afterwards is therefore the viewer's own doing, which is what
        // the tests check after a refused or cancelled pick.
        QComboBox* box = viewer->GroupBox();
        emit box->activated(box->findText(group));
    }

    // A paradigm of the test's own: numbered 100000 + the process id, with three lemmas
    // linked and two more inflected by its second line; the lemmas are numbered from
    // the test's own lemma upwards.
    static int ownParadigm() { return taggertest::ownLemmaId(); }
    // The remainder keeps the id to at most five characters: process 123456 gets "q3456".
    static QString ownParadigmId() { return QStringLiteral("q%1").arg(getpid() % 10000); }
    // The step of ten million is larger than a process id on Linux plus the base, so the five
    // numbers of one process do not meet those of another. Process 4321 gets 104321, 10104321 and
    // so on up to 40104321.
    static int ownLemma(int n) { return taggertest::ownLemmaId() + n * 10000000; }
    void plantOwnParadigm() {
        second->execute(QStringLiteral("insert into zyl_leks_tagger.v_paradigme (id, paradigme_id, boy_gruppe, ordklasse) "
                                       "values (%1, '%2', 'subst mask', 'subst')")
                            .arg(ownParadigm())
                            .arg(ownParadigmId()));
        const QString codes[] = {"0+", "0+en", "0+ar", "0+ane"};
        for (int line = 1; line <= 4; ++line)
            second->execute(QStringLiteral("update zyl_leks_tagger.v_paradigme_boying set boy_uttrykk = '%1' "
                                           "where paradigme_id = '%2' and boy_nummer = %3")
                                .arg(codes[line - 1], ownParadigmId())
                                .arg(line));
        for (int n = 0; n < 5; ++n) {
            second->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma (lemma_id, grunnform, funksjon) "
                                           "values (%1, 'stein%2', 'lemma')")
                                .arg(ownLemma(n))
                                .arg(n));
            second->execute(n < 3 ? QStringLiteral("insert into zyl_leks_tagger.v_lemma_paradigme (lemma_id, paradigme_id) "
                                                   "values (%1, '%2')")
                                        .arg(ownLemma(n))
                                        .arg(ownParadigmId())
                                  : QStringLiteral("insert into zyl_leks_tagger.v_spesial_boying (lemma_id, paradigme_id, "
                                                   "boy_nummer) values (%1, '%2', 2)")
                                        .arg(ownLemma(n))
                                        .arg(ownParadigmId()));
        }
        // Without the commit the viewer, which works in another session, would not see these rows.
        second->commit();
    }
    // The order matters: the server refuses to delete a pattern line that a special inflection
    // still uses, so the lemmas go before the lines, and the paradigm goes last.
    void removeOwnParadigm() {
        for (int n = 0; n < 5; ++n)
            second->execute(QStringLiteral("delete from zyl_leks_tagger.v_lemma where lemma_id = %1").arg(ownLemma(n)));
        second->execute(QStringLiteral("delete from zyl_leks_tagger.v_paradigme_boying where paradigme_id = '%1'")
                            .arg(ownParadigmId()));
        second->execute(QStringLiteral("delete from zyl_leks_tagger.v_paradigme where id = %1").arg(ownParadigm()));
        second->commit();
    }

    // Null until open has run; text, pattern and pick use it without checking.
    TZYLLeksTaggerParadigmeViewer* viewer = nullptr;
};

TEST_F(TaggerParadigmViewer, ShowsCountsAndKeepsAUsedParadigm) {
    ASSERT_TRUE(open(1));
    EXPECT_EQ(text("ed_paradigme_id"), QStringLiteral("m1"));
    EXPECT_EQ(text("ed_ordklasse"), QStringLiteral("subst"));
    EXPECT_EQ(text("ed_ordklasse_utdyping"), QStringLiteral("hankjønn, -ar i fleirtal"));
    EXPECT_EQ(text("ed_doeme"), QStringLiteral("gut"));
    // Each text field holds its text whole.
    for (const char* name : {"ed_paradigme_id", "ed_ordklasse", "ed_ordklasse_utdyping", "ed_forklaring", "ed_doeme"}) {
        const QLineEdit* edit = viewer->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        // The longest demo text is the yardstick for every field, whatever the field itself holds
        // at the moment.
        EXPECT_GE(edit->minimumWidth(), edit->fontMetrics().horizontalAdvance(QStringLiteral("hankjønn, -ar i fleirtal")))
            << name;
    }
    EXPECT_EQ(viewer->GroupBox()->currentText(), QStringLiteral("subst mask"));
    EXPECT_EQ(pattern("BOY_TEKST"),
              QStringLiteral("subst mask eint ub,subst mask eint be,subst mask fl ub,subst mask fl be"));
    EXPECT_EQ(pattern("BOY_UTTRYKK"), QStringLiteral("0+,0+en,0+ar,0+ane"));
    // The actions do not have to be enabled as soon as the object is shown, so the test waits.
    // Once deleting is possible, saving must still be off because nothing has changed.
    waitEnabled(viewer->RecordActions()->DeleteAction);
    EXPECT_FALSE(viewer->RecordActions()->SaveAction->isEnabled());
    // This recorder lives to the end of the test and its messages add up, so the indexes below run
    // on: 0 is the lemma count, 1 and 2 come from the delete, 3 and 4 from the group pick.
    testsupport::MessageRecorder boxes;
    viewer->CountAction()->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Det er 2 lemma knyttet til dette paradigmet")});

    // "n2" is the special inflection of "hus": the server keeps it and says why.
    viewer->ShowObject(QStringLiteral("4"), {});
    EXPECT_EQ(viewer->GroupBox()->currentText(), QString::fromUtf8("subst nøyt"));
    boxes.answerNext(QStringLiteral("&Slett"));
    viewer->RecordActions()->DeleteAction->trigger();
    ASSERT_EQ(boxes.messages().size(), 3);
    EXPECT_EQ(boxes.messages().at(1).text, QStringLiteral("Vil du slette objektet?"));
    EXPECT_TRUE(boxes.messages().at(2).text.contains(QStringLiteral("foreign key"))) << boxes.messages().at(2).text.toStdString();
    EXPECT_EQ(text("ed_paradigme_id"), QStringLiteral("n2"));
    // All four lines must remain: a delete that fails on the foreign key may not leave a
    // half-removed pattern behind.
    EXPECT_EQ(own(QStringLiteral("select count(*) from v_paradigme_boying where paradigme_id = 'n2'")), QStringLiteral("4"));

    // Picking a group while a special inflection uses a line is refused by the server:
    // the old group and pattern stay.
    boxes.answerNext(QStringLiteral("&Slett"));
    pick(QStringLiteral("subst mask"));
    ASSERT_EQ(boxes.messages().size(), 5);
    EXPECT_EQ(boxes.messages().at(3).caption, QString::fromUtf8("Slett bøyingsmønster"));
    EXPECT_EQ(boxes.messages().at(4).type, ZylMessageType::Error);
    EXPECT_EQ(viewer->GroupBox()->currentText(), QString::fromUtf8("subst nøyt"));
    // Back in browse state, the dataset holds no half-made edit of the group that a later save
    // could send again.
    EXPECT_EQ(mainData->state(), platform::dsBrowse);
    EXPECT_EQ(pattern("BOY_UTTRYKK"), QStringLiteral("0+,0+et,0+,0+i"));
}

TEST_F(TaggerParadigmViewer, ANewParadigmAndItsGroupPicks) {
    ASSERT_TRUE(open(1));
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus check below needs this.
    window->activateWindow();
    waitEnabled(viewer->RecordActions()->NewAction);
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(text("ed_paradigme_id"), QStringLiteral("???"));
    EXPECT_EQ(text("ed_ordklasse"), QStringLiteral("adjektiv"));
    EXPECT_EQ(viewer->GroupBox()->currentText(), QStringLiteral("adjektiv"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == viewer->findChild<QLineEdit*>("ed_paradigme_id"); }, testsupport::kPatienceMs));
    EXPECT_EQ(pattern("BOY_NUMMER"), QStringLiteral("1,2,3,4,5,6"));
    // Six lines exist at once for the default group, but their codes are still empty.
    EXPECT_EQ(pattern("BOY_UTTRYKK"), QStringLiteral(",,,,,"));
    waitEnabled(viewer->RecordActions()->SaveAction);
    EXPECT_FALSE(viewer->RecordActions()->NewAction->isEnabled());

    struct Case {
        const char* group;
        const char* answer;   // nullptr: no question
        const char* shown;    // the box afterwards
        const char* numbers;  // the pattern's lines afterwards
    };
    // The cases build on each other, each starting from the group the one before left. Picking the
    // current group asks nothing, cancelling keeps the six lines, and only the confirmed pick
    // swaps them for the five of "verb".
    const Case cases[] = {
        {"adjektiv", nullptr, "adjektiv", "1,2,3,4,5,6"},
        {"verb", "&Avbryt", "adjektiv", "1,2,3,4,5,6"},
        {"verb", "&Slett", "verb", "1,2,3,4,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + ' ' + (c.answer ? c.answer : "-"));
        // A fresh recorder for each case, so the texts compared are those of this pick alone.
        testsupport::MessageRecorder boxes;
        if (c.answer)
            boxes.answerNext(QString::fromLatin1(c.answer));
        pick(QString::fromLatin1(c.group));
        EXPECT_EQ(boxes.texts(), c.answer ? QStringList{QStringLiteral("Denne operasjonen vil slette hele bøyingsmønsteret for "
                                                                       "paradigmet! Vil du fortsette?")}
                                          : QStringList());
        EXPECT_EQ(viewer->GroupBox()->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(pattern("BOY_NUMMER"), QString::fromLatin1(c.numbers));
    }
    EXPECT_EQ(pattern("BOY_TEKST").section(u',', 0, 0), QStringLiteral("verb inf"));

    // User text reaches the server as it was typed; an emptied field becomes NULL.
    mainData->edit();
    // The quote and the backslash would break or alter a statement that pasted the text in
    // unescaped. The new id must also reach the pattern lines, which the count of five below
    // confirms.
    mainData->fieldByName(QStringLiteral("PARADIGME_ID"))->setValue(QStringLiteral("a'b\\"));
    mainData->fieldByName(QStringLiteral("ORDKLASSE_UTDYPING"))->setValue(QStringLiteral("x' or '1'='1"));
    mainData->fieldByName(QStringLiteral("DOEME"))->setValue(QString());
    mainData->post();
    const QString id = viewer->CurrentObjectID();
    EXPECT_EQ(own(QStringLiteral("select paradigme_id || '|' || ordklasse_utdyping || '|' || (doeme is null) from v_paradigme "
                                 "where id = %1")
                      .arg(id)),
              QStringLiteral("a'b\\|x' or '1'='1|true"));
    EXPECT_EQ(own(QStringLiteral("select count(*) from v_paradigme_boying where paradigme_id = 'a''b\\'")), QStringLiteral("5"));
    // The post has reached the server but not been committed, so the viewer's session finds the
    // row while the committed data has none.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from zyl_leks_tagger.v_paradigme where id = %1").arg(id)),
              QStringLiteral("0"));

    // An id and a group changed in one post: the new lines clash with the renamed ones.
    // The count asks for lines of the new id, which has none: no question.
    testsupport::MessageRecorder boxes;
    // The new id is left unposted on purpose, so that the pick sends the id and the group
    // together.
    mainData->edit();
    mainData->fieldByName(QStringLiteral("PARADIGME_ID"))->setValue(QStringLiteral("zz9"));
    pick(QStringLiteral("adjektiv"));
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages().at(0).text.contains(QStringLiteral("duplicate key"))) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(viewer->GroupBox()->currentText(), QStringLiteral("verb"));
    // Neither half of the failed post may stick: the id is still the old one, not "zz9", and the
    // group is still "verb".
    EXPECT_EQ(own(QStringLiteral("select paradigme_id || boy_gruppe from v_paradigme where id = %1").arg(id)),
              QStringLiteral("a'b\\verb"));

    // Deleting an unused paradigm takes its pattern along.
    waitEnabled(viewer->RecordActions()->DeleteAction);
    boxes.answerNext(QStringLiteral("&Slett"));
    viewer->RecordActions()->DeleteAction->trigger();
    EXPECT_EQ(own(QStringLiteral("select count(*) from v_paradigme where id = %1").arg(id)), QStringLiteral("0"));
    EXPECT_EQ(own(QStringLiteral("select count(*) from v_paradigme_boying where paradigme_id = 'a''b\\'")), QStringLiteral("0"));
    // With the paradigm gone the box must show no group at all, rather than keep the last one.
    EXPECT_EQ(viewer->GroupBox()->currentIndex(), -1);
}

// Committing: the paradigm and its lemmas are the test's own, planted by the second session.
TEST_F(TaggerParadigmViewer, FullFormsAreMadeInTheBackgroundFromWhatIsSaved) {
    // Must come before open, which shows the paradigm by its number.
    plantOwnParadigm();
    ASSERT_TRUE(open(ownParadigm()));
    EXPECT_EQ(viewer->CountLemmas(), 5);

    // A changed code waits unsaved: the save question comes first, then the count.
    // The code is typed into its cell; the line's number takes no typing.
    auto* pattern = viewer->findChild<TZylGrid*>(QStringLiteral("ZylDBGridBoying"));
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->model()->flags(pattern->model()->index(1, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(pattern->model()->setData(pattern->model()->index(1, 2), QStringLiteral("0+i"), Qt::EditRole));
    // Writing to a cell must first move the dataset to that cell's line, or the code would land on
    // whichever line was current.
    EXPECT_EQ(viewer->Pattern()->fieldByName(QStringLiteral("BOY_NUMMER"))->asString(), QStringLiteral("2"));
    testsupport::MessageRecorder boxes;
    // Answers are used in the order they are queued: the first goes to the save question, the
    // second to the warning about the five lemmas.
    boxes.answerNext(QStringLiteral("&Lagre"));
    boxes.answerNext(QStringLiteral("&Avbryt"));
    viewer->RebuildFullformAction()->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Objektet er endret. Vil du lagre endringer?"),
                                          QStringLiteral("Denne operasjonen vil regenerere fullformer for 5 lemma. Dette kan ta "
                                                         "lang tid. Vil du fortsette?")}));
    // Saving stands even though the rebuild was then cancelled, so the new code is already
    // committed here.
    EXPECT_EQ(committed(QStringLiteral("select boy_uttrykk from zyl_leks_tagger.v_paradigme_boying where paradigme_id = '%1' "
                                       "and boy_nummer = 2")
                            .arg(ownParadigmId())),
              QStringLiteral("0+i"));
    const QString forms = QStringLiteral("select count(*) from zyl_leks_tagger.v_generert_fullform where lemma_id between %1 and %2")
                              .arg(ownLemma(0))
                              .arg(ownLemma(4));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TZylDOADBBackgroundThreadWindow*>(widget)) << "nothing started";
    EXPECT_EQ(committed(forms), QStringLiteral("0"));

    // One answer is enough this time, because the change was saved above and only the warning
    // appears. The recorder then holds three texts in all.
    boxes.answerNext(QStringLiteral("&Fortsett"));
    viewer->RebuildFullformAction()->trigger();
    EXPECT_EQ(boxes.texts().size(), 3) << "nothing left to save";
    TZylDOADBBackgroundThreadWindow* work = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TZylDOADBBackgroundThreadWindow*>(widget))
            work = found;
    ASSERT_TRUE(work);
    QStringList labels;
    for (QLabel* label : work->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Regenerer fullformer for alle lemma som bøyes etter paradigme [%1]")
                                    .arg(ownParadigmId())))
        << labels.join(u'|').toStdString();
    // The wait keeps the event loop turning while the work runs, and gives up once the patience
    // limit is reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !work->IsRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(work->windowTitle(), QStringLiteral("Ferdig - Regenerer alle"));
    // Three linked lemmas with four forms each, two with their special line.
    EXPECT_EQ(committed(forms), QStringLiteral("14"));
    // "0+i" applied to "stein0" gives "stein0i". The planted code "0+en" would have given
    // "stein0en", so this shows that the work read the saved change.
    EXPECT_EQ(committed(QStringLiteral("select oppslag from zyl_leks_tagger.v_generert_fullform where lemma_id = %1 "
                                       "and boy_nummer = 2")
                            .arg(ownLemma(0))),
              QStringLiteral("stein0i"));
}

} // namespace
