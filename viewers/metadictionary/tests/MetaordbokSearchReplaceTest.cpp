// The normaliser's search and replace on articles of this process: the preview, "&Bytt
// ut" behind a savepoint, "&Ok" asking to save (kept open on "&Avbryt", committed on
// "&Lagre"), a division with the grammar question and "&Avbryt" rolling back, "Bytt ut
// alle" stopping at an article of two forms and asking no analysis of undivided
// articles, an invalid expression, a division replacing
// an old one with "*" as a grammar, an empty word, "&Avbryt" reloading every changed
// article, a form changed elsewhere left alone, the backward search and "&Tøm skjema";
// grammar rows typed through the navigator and the drop-down, given to the elements by
// each synchronisation, and the progress of "&Avbryt" while it reads the articles again.
#include "foundation/ZYL_DOABasis.h"
#include "platform/SentStatement.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliserReplace.h"
#include "viewers/metadictionary/NormaliserGrammarTable.h"
#include "viewers/metadictionary/tests/NormaliserFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <vector>

namespace {

using platform::TreeListNode;

class MetaordbokSearchReplace : public normalisertest::NormaliserFixture {
protected:
    QString formsSeenElsewhere() const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
            ->execute(QStringLiteral("select string_agg(o.oppslagsform || ' ' || (select count(*) from "
                                     "zyl_leks_metaordbok.v_leddanalyse l where l.forelder_id = o.ledd_id), ', ' order by "
                                     "o.oppslagsform) from zyl_leks_metaordbok.v_oppslagsform o where o.oppslagsform like '%1%'")
                          .arg(prefix))
            .text(0, 0);
    }
    TDlgSearchReplace* open(const char* find, const char* with)
    {
        setSearch(QStringLiteral("Oppslag (%)"), prefix + u'%');
        search();
        TDlgSearchReplace* dialog = window->PrepareSearchReplace();
        dialog->TextToFind()->setEditText(QString::fromUtf8(find));
        dialog->ReplaceWithText()->setEditText(QString::fromUtf8(with));
        return dialog;
    }
    // The elements of the prefix's forms with their grammar, and the elements no form holds.
    QString elementsSeenElsewhere() const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        return other
            ->execute(QStringLiteral(
                          "select coalesce(string_agg(l.ordform || '/' || coalesce((select string_agg(g.grammatikk, ',') "
                          "from zyl_leks_metaordbok.v_leddanalyse_grammatikk g where g.ledd_id = l.ledd_id), '-'), ' ' "
                          "order by l.rekkefolge), '') || ' orphans=' || (select count(*) from "
                          "zyl_leks_metaordbok.v_leddanalyse r where r.rekkefolge = 0 and r.ordform like '%1%' and not "
                          "exists (select 1 from zyl_leks_metaordbok.v_oppslagsform o where o.ledd_id = r.ledd_id)) from "
                          "zyl_leks_metaordbok.v_oppslagsform o join zyl_leks_metaordbok.v_leddanalyse l on "
                          "l.forelder_id = o.ledd_id where o.oppslagsform like '%1%'")
                          .arg(prefix))
            .text(0, 0);
    }
    // Each form under the stem with its elements and their grammar: "form=elem/gram elem/gram".
    QStringList analysesSeenElsewhere(const QString& stem) const
    {
        const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("demo"));
        const platform::PgResult result = other->execute(
            QStringLiteral("select o.oppslagsform || '=' || string_agg(l.ordform || '/' || coalesce((select "
                           "string_agg(g.grammatikk, ',') from zyl_leks_metaordbok.v_leddanalyse_grammatikk g where "
                           "g.ledd_id = l.ledd_id), '-'), ' ' order by l.rekkefolge) from zyl_leks_metaordbok.v_oppslagsform o "
                           "join zyl_leks_metaordbok.v_leddanalyse l on l.forelder_id = o.ledd_id where o.oppslagsform "
                           "like '%1%' group by o.oppslagsform order by o.oppslagsform")
                .arg(stem));
        QStringList out;
        for (int r = 0; r < result.rowCount(); ++r)
            out << result.text(r, 0);
        return out;
    }
    // A new row through the navigator, its word typed and its grammar picked from the drop-down.
    static void addGrammarRow(TNormaliserGrammarTable* editor, const QString& word, const QString& grammar)
    {
        QTableWidget* table = editor->Table();
        editor->InsertButton()->click();
        const int row = table->currentRow();
        ASSERT_GE(row, 0);
        if (!word.isEmpty()) {
            table->edit(table->model()->index(row, 0));
            auto* line = table->viewport()->findChild<QLineEdit*>();
            ASSERT_TRUE(line);
            line->setText(word);
            QTest::keyClick(line, Qt::Key_Return);
            // The delegate takes the text and closes its editor on the next turn of the loop.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !table->viewport()->findChild<QLineEdit*>(); },
                                        testsupport::kPatienceMs));
            ASSERT_TRUE(table->item(row, 0));
            EXPECT_EQ(table->item(row, 0)->text(), word);
        }
        table->edit(table->model()->index(row, 1));
        auto* box = table->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->itemText(0), QStringLiteral("*"));
        const int index = box->findText(grammar);
        ASSERT_GE(index, 0) << grammar.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !table->viewport()->findChild<QComboBox*>(); }, testsupport::kPatienceMs));
        ASSERT_TRUE(table->item(row, 1));
        EXPECT_EQ(table->item(row, 1)->text(), grammar);
    }

    QStringList headwords() const
    {
        QStringList out;
        for (int i = 0; i < window->Tree()->topLevelCount(); ++i)
            out << window->Tree()->topLevelNode(i)->text(0);
        return out;
    }
};

TEST_F(MetaordbokSearchReplace, ReplacesShowsAndSavesOnlyWhenAsked)
{
    makeArticle({QStringLiteral("kaste/4")}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Søk/Erstatt"));
    EXPECT_EQ(dialog->OriginalWord()->text(), prefix + QStringLiteral("kaste"));
    EXPECT_EQ(dialog->ChangeToWord()->text(), prefix + QStringLiteral("kasta"));
    ASSERT_TRUE(dialog->ReplaceButton()->isEnabled());
    dialog->Replace();
    EXPECT_EQ(headwords(), QStringList{prefix + QStringLiteral("kasta")});
    EXPECT_EQ(dialog->CurrentArticle(), nullptr);
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("kaste 0"));

    boxes.answerNext(QStringLiteral("&Avbryt"));
    dialog->OkClicked();
    EXPECT_EQ(boxes.texts(),
              QStringList{"Du har gjort 1 endringer. Denne operasjonen kan ikke gjøres om. Vil du lagre endringene?"});
    EXPECT_EQ(dialog->ChangedCount(), 1);
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("kaste 0"));
    boxes.answerNext(QStringLiteral("&Lagre"));
    dialog->OkClicked();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("kasta 0"));
}

TEST_F(MetaordbokSearchReplace, ADivisionAsksForMissingGrammarAndAvbrytRollsAllBack)
{
    makeArticle({QStringLiteral("husvegg/2")}, {});
    TDlgSearchReplace* dialog = open("vegg$", "*vegg");
    EXPECT_EQ(dialog->ChangeToWord()->text(), prefix + QStringLiteral("hus*vegg"));
    QTableWidget* elements = dialog->WordElements();
    ASSERT_EQ(elements->rowCount(), 2);
    EXPECT_EQ(elements->item(0, 0)->text(), prefix + QStringLiteral("hus"));
    EXPECT_EQ(elements->item(1, 0)->text(), QStringLiteral("vegg"));
    // The last element takes the article's grammar; the first has none.
    EXPECT_EQ(elements->item(1, 3)->text(), QStringLiteral("f"));
    EXPECT_EQ(elements->item(0, 3)->text(), QString());
    boxes.answerNext(QStringLiteral("&Ok"));
    dialog->Replace();
    EXPECT_EQ(boxes.texts(), QStringList{"Mangler grammatikk for ett ledd. Vil du likevel fortsette?"});
    EXPECT_EQ(headwords(), QStringList{prefix + QStringLiteral("hus*vegg")});

    dialog->CancelClicked();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(headwords(), QStringList{prefix + QStringLiteral("husvegg")});
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("husvegg 0"));
}

// A form another session changed since the dialog read it is left as the other wrote it,
// and the list shows it.
TEST_F(MetaordbokSearchReplace, AFormChangedElsewhereIsNotReplaced)
{
    const QString id = makeArticle({QStringLiteral("kaste/4")}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    ASSERT_EQ(dialog->ChangeToWord()->text(), prefix + QStringLiteral("kasta"));
    demo->execute(QStringLiteral("update zyl_leks_metaordbok.v_oppslagsform set oppslagsform = '%1kastet' where artikkel = %2")
                      .arg(prefix, id));
    demo->commit();
    dialog->Replace();
    EXPECT_EQ(boxes.texts(), QStringList{"Artikkelen er endra eller sletta av nokon annan sidan han vart lesen. Les "
                                         "artikkelen på nytt."});
    EXPECT_EQ(dialog->ChangedCount(), 0);
    EXPECT_EQ(headwords(), QStringList{prefix + QStringLiteral("kastet")});
    dialog->CancelClicked();
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("kastet 0"));
}

TEST_F(MetaordbokSearchReplace, ReplaceAllStopsAtAnArticleOfTwoForms)
{
    makeArticle({QStringLiteral("ae/1")}, {});
    makeArticle({QStringLiteral("be/1"), QStringLiteral("bfe/1")}, {});
    makeArticle({QStringLiteral("ce/1")}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    dialog->ReplaceAll();
    EXPECT_EQ(boxes.texts(), QStringList{"Kan ikkje redigere multiple oppslag (trykk Esc for å avbryte)"});
    EXPECT_EQ(headwords(), (QStringList{prefix + QStringLiteral("aa"), prefix + QStringLiteral("be, ") + prefix +
                                                                        QStringLiteral("bfe"),
                                        prefix + QStringLiteral("ce")}));
    dialog->CancelClicked();
    EXPECT_EQ(headwords().first(), prefix + QStringLiteral("ae"));
}

// "Bytt ut alle" looks an element's grammar up in the analysis only of an article read with
// a division (the one divided is covered above), and ends with the article it replaced last
// selected in the list and the preview empty.
TEST_F(MetaordbokSearchReplace, ReplaceAllAsksNoAnalysisOfUndividedArticlesAndEndsOnTheLastReplaced)
{
    for (const char* form : {"ae/1", "be/1", "ce/1"})
        makeArticle({QString::fromLatin1(form)}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    platform::Session* session = zyl::queryInterface<IZylOracleDOADBServices>(window->DBServices())->GetSession();
    int lookups = 0;
    session->setStatementLog(
        [&](const platform::SentStatement& s) { lookups += s.sql.contains("from v_leddanalyse_grammatikk t1") ? 1 : 0; });
    dialog->ReplaceAll();
    session->setStatementLog({});
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(dialog->ChangedCount(), 3);
    EXPECT_EQ(headwords(), (QStringList{prefix + "aa", prefix + "ba", prefix + "ca"}));
    const std::vector<TreeListNode*> selected = window->Tree()->selectedNodes();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->text(0), prefix + QStringLiteral("ca"));
    EXPECT_EQ(dialog->CurrentArticle(), nullptr);
    EXPECT_EQ(dialog->OriginalWord()->text(), QString());
    dialog->CancelClicked();
    EXPECT_EQ(headwords(), (QStringList{prefix + "ae", prefix + "be", prefix + "ce"}));
}

TEST_F(MetaordbokSearchReplace, AnInvalidExpressionMatchesNothingAndSaysWhy)
{
    makeArticle({QStringLiteral("kaste/4")}, {});
    TDlgSearchReplace* dialog = open("(e", "a");
    dialog->UpdatePreview();
    EXPECT_FALSE(dialog->RegExpError()->text().isEmpty());
    EXPECT_FALSE(dialog->ReplaceButton()->isEnabled());
    EXPECT_FALSE(dialog->ReplaceAllButton()->isEnabled());
    dialog->TextToFind()->setEditText(QStringLiteral("e$"));
    EXPECT_TRUE(dialog->RegExpError()->text().isEmpty());
    EXPECT_TRUE(dialog->ReplaceButton()->isEnabled());
    dialog->CancelClicked();
}

TEST_F(MetaordbokSearchReplace, ANewDivisionReplacesTheOldOneAndAStarIsTheUnknownGrammar)
{
    makeArticle({QStringLiteral("husvegg/2")}, {});
    TDlgSearchReplace* dialog = open("vegg$", "*vegg");
    dialog->UpdatePreview();
    ASSERT_EQ(dialog->WordElements()->rowCount(), 2);
    dialog->WordElements()->item(0, 3)->setText(QStringLiteral("*"));
    dialog->Replace();
    EXPECT_TRUE(boxes.texts().isEmpty());
    boxes.answerNext(QStringLiteral("&Lagre"));
    dialog->OkClicked();
    EXPECT_EQ(elementsSeenElsewhere(), prefix + QStringLiteral("hus/ukjend vegg/subst. f orphans=0"));

    // Divided anew: the old elements go with their root.
    dialog = open("^(.*)\\*vegg$", "$1e*vegg");
    dialog->UpdatePreview();
    EXPECT_EQ(dialog->ChangeToWord()->text(), prefix + QStringLiteral("huse*vegg"));
    ASSERT_EQ(dialog->WordElements()->rowCount(), 2);
    dialog->WordElements()->item(0, 3)->setText(QStringLiteral("subst. m"));
    dialog->Replace();
    boxes.answerNext(QStringLiteral("&Lagre"));
    dialog->OkClicked();
    EXPECT_EQ(elementsSeenElsewhere(), prefix + QStringLiteral("huse/subst. m vegg/subst. f orphans=0"));
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("husevegg 2"));

    // A replacement that leaves no word is refused and changes nothing.
    dialog = open(".*", "");
    dialog->Replace();
    EXPECT_EQ(boxes.texts().constLast(), QStringLiteral("Kan ikkje registrere blankt ord (trykk Esc for å avbryte)"));
    EXPECT_EQ(dialog->ChangedCount(), 0);
    dialog->CancelClicked();
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("husevegg 2"));
}

TEST_F(MetaordbokSearchReplace, AvbrytReloadsEveryChangedArticleAndTheSearchGoesBothWays)
{
    makeArticle({QStringLiteral("ae/1")}, {});
    makeArticle({QStringLiteral("be/1")}, {});
    makeArticle({QStringLiteral("ce/1")}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    EXPECT_EQ(dialog->OriginalWord()->text(), prefix + QStringLiteral("ae"));
    dialog->Replace();
    EXPECT_EQ(dialog->OriginalWord()->text(), prefix + QStringLiteral("be"));
    dialog->Replace();
    EXPECT_EQ(headwords(), (QStringList{prefix + "aa", prefix + "ba", prefix + "ce"}));
    EXPECT_EQ(dialog->ChangedCount(), 2);

    // Backward from "ce": the changed articles no longer match, so none is left.
    dialog->Backward()->setChecked(true);
    dialog->FindNext();
    EXPECT_EQ(dialog->CurrentArticle(), nullptr);
    dialog->TextToFind()->setEditText(QStringLiteral("a$"));
    dialog->FindNext();
    EXPECT_EQ(dialog->OriginalWord()->text(), prefix + QStringLiteral("ba"));

    dialog->Reset();
    EXPECT_EQ(dialog->TextToFind()->currentText(), QString());
    EXPECT_EQ(dialog->ReplaceWithText()->currentText(), QString());
    EXPECT_FALSE(dialog->Backward()->isChecked());
    EXPECT_EQ(dialog->OriginalWord()->text(), QString());
    EXPECT_EQ(dialog->WordElements()->rowCount(), 0);

    dialog->CancelClicked();
    EXPECT_EQ(headwords(), (QStringList{prefix + "ae", prefix + "be", prefix + "ce"}));
    EXPECT_EQ(formsSeenElsewhere(), prefix + QStringLiteral("ae 0, ") + prefix + QStringLiteral("be 0, ") + prefix +
                                        QStringLiteral("ce 0"));
}

// Two grammar rows added through the navigator give the elements of three articles their
// grammar by each synchronisation; "Bytt ut alle", "&Ok" and "&Lagre" store it.
TEST_F(MetaordbokSearchReplace, TwoGrammarRowsGiveTheElementsTheirGrammarByEachSynchronisation)
{
    struct Case {
        const char* tag;
        QRadioButton* (TDlgSearchReplace::*sync)() const;
        const char* words[2];   // "Ord" of the rows, for the grammar table's synchronisation
        QStringList stored;     // the stem's forms after saving, the stem left out
    };
    const Case cases[] = {
        {"f", &TDlgSearchReplace::SyncFirst, {"", ""},
         {"gamal=ga/subst. f mal/verb", "gammal=ga/subst. f mmal/verb", "gard=ga/subst. f rd/verb"}},
        {"s", &TDlgSearchReplace::SyncLast, {"", ""},
         {"gamal=ga/subst. f mal/verb", "gammal=ga/subst. f mmal/verb", "gard=ga/subst. f rd/verb"}},
        // An element no row names keeps what it had; the last one takes the article's grammar.
        {"t", &TDlgSearchReplace::SyncGrid, {"GA", "mal"},
         {"gamal=ga/subst. f mal/verb", "gammal=ga/subst. f mmal/adj.", "gard=ga/subst. f rd/subst. m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString stem = prefix + QLatin1String(c.tag);
        makeArticle({QLatin1String(c.tag) + QStringLiteral("gamal/5")}, {});
        makeArticle({QLatin1String(c.tag) + QStringLiteral("gammal/5")}, {});
        makeArticle({QLatin1String(c.tag) + QStringLiteral("gard/1")}, {});
        setSearch(QStringLiteral("Oppslag (%)"), stem + u'%');
        search();
        TDlgSearchReplace* dialog = window->PrepareSearchReplace();
        dialog->show();
        dialog->Reset();
        (dialog->*c.sync)()->setChecked(true);
        // The list shows the short forms; the word is compared in upper case.
        const QString first = *c.words[0] ? stem.toUpper() + QLatin1String(c.words[0]) : QString();
        addGrammarRow(dialog->ReplaceGrammarEditor(), first, QStringLiteral("f"));
        addGrammarRow(dialog->ReplaceGrammarEditor(), QString::fromUtf8(c.words[1]), QStringLiteral("v"));
        ASSERT_EQ(dialog->ReplaceGrammar()->rowCount(), 2);
        EXPECT_EQ(dialog->ReplaceGrammar()->item(0, 1)->text(), QStringLiteral("f"));
        EXPECT_EQ(dialog->ReplaceGrammar()->item(1, 1)->text(), QStringLiteral("v"));
        dialog->TextToFind()->setEditText(QStringLiteral("^(%1ga)").arg(stem));
        dialog->ReplaceWithText()->setEditText(QStringLiteral("$1*"));
        EXPECT_EQ(dialog->ChangeToWord()->text(), stem + QStringLiteral("ga*mal"));
        ASSERT_TRUE(dialog->ReplaceAllButton()->isEnabled());
        dialog->ReplaceAllButton()->click();
        EXPECT_EQ(dialog->ChangedCount(), 3);
        boxes.answerNext(QStringLiteral("&Lagre"));
        dialog->OkClicked();
        QStringList expected;
        for (const QString& form : c.stored)
            expected << stem + QString(form).replace(QStringLiteral("="), QStringLiteral("=") + stem);
        EXPECT_EQ(analysesSeenElsewhere(stem), expected);
    }
    EXPECT_TRUE(boxes.texts().filter(QStringLiteral("Mangler grammatikk")).isEmpty());
}

// "&Avbryt" reads every changed article again under its progress dialog, then hides it.
TEST_F(MetaordbokSearchReplace, AvbrytShowsItsProgressWhileReadingTheArticlesAgain)
{
    makeArticle({QStringLiteral("ae/1")}, {});
    makeArticle({QStringLiteral("be/1")}, {});
    TDlgSearchReplace* dialog = open("e$", "a");
    dialog->ReplaceAll();
    ASSERT_EQ(dialog->ChangedCount(), 2);
    TZylProgressDialog* progress = dialog->ProgressDialog();
    EXPECT_FALSE(progress->Visible());
    QList<int> shownAt;
    QObject context;
    QObject::connect(window->Tree()->model(), &QAbstractItemModel::dataChanged, &context, [&] {
        if (progress->Visible())
            shownAt << progress->Position();
    });
    dialog->CancelClicked();
    EXPECT_FALSE(shownAt.isEmpty()) << "shown while the articles are read";
    EXPECT_EQ(progress->Window()->windowTitle(), QStringLiteral("Søk/Erstatt"));
    EXPECT_EQ(progress->Message(), QStringLiteral("Henter tilbake orginaldata"));
    EXPECT_EQ(progress->Max(), 2);
    EXPECT_EQ(progress->Position(), 2);
    EXPECT_FALSE(progress->Visible());
    EXPECT_EQ(headwords(), (QStringList{prefix + "ae", prefix + "be"}));
}

} // namespace
