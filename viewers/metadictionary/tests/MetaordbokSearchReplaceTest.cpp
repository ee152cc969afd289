// The normaliser's search and replace on articles of this process: the preview, "&Bytt
// ut" behind a savepoint, "&Ok" asking to save (kept open on "&Avbryt", committed on
// "&Lagre"), a division with the grammar question and "&Avbryt" rolling back, "Bytt ut
// alle" stopping at an article of two forms, and an invalid expression.
#include "tests/support/QtPrinters.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliserReplace.h"
#include "viewers/metadictionary/tests/NormaliserFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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

} // namespace
