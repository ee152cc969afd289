// "Ny artikkel" on the demo database: which types it offers and when OK is on, the reset
// at each showing, and the meta-dictionary search with texts as typed.
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Drives the real dialog as a user would, through child widgets looked up by caption or object
// name, over a database session opened as demo. A test calls show() to choose the mode and trigger
// the dialog's reset, fills the fields, and then reads the getters or the OK action. Searches go
// through find(), which starts the blocking FindMetaArticle and acts inside its window from a
// timer; found() builds on it to turn the hits into strings. The dialog, its services and the
// session are made anew for each fixture test, and the session is rolled back afterwards.
class BrimlexNyArtikkel : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        dialog = std::make_unique<TZylLeksBrimlexNyArtikkelDialog>();
        dialog->SetDBServices(services);
    }
    void TearDown() override {
        // The dialog goes first, while the services and the session it was given still exist; the
        // rollback then drops whatever the test did in the transaction.
        dialog.reset();
        if (session)
            session->rollback();
    }

    // Captions are compared exactly after decoding from UTF-8, so names with Norwegian letters
    // such as "Føreleddartikkel" match. A caption that is not found is reported as a failure by
    // name.
    QRadioButton* radio(const char* caption) const {
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
            if (r->text() == QString::fromUtf8(caption))
                return r;
        ADD_FAILURE() << "no radio button " << caption;
        return nullptr;
    }
    QLineEdit* edit(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QSpinBox* spin() const { return dialog->findChild<QSpinBox*>(QStringLiteral("SpinHomografnr")); }
    void show(bool subArticle) {
        // Showing a window that is already visible does nothing in Qt, so the dialog is hidden
        // first to make every call a new showing. The mode is set before show(), so that the reset
        // already works with it.
        dialog->hide();
        dialog->SetSubArticleMode(subArticle);
        dialog->show();
    }

    // Runs FindMetaArticle; `inWindow` runs once the search window shows, which is then
    // cancelled unless inWindow closed it.
    void find(const std::function<void(TZylSearchDialog*)>& inWindow) {
        TZylSearchDialog* search = dialog->SearchDialog();
        bool came = false;
        // FindMetaArticle does not return until the search window closes, so the test can reach
        // the window only from an event handler. The timer fires in the event loop that runs
        // meanwhile.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (!search->window()->isVisible())
                return;
            // Stopped before inWindow runs, because inWindow may itself process events, as the
            // wait for an active window does, and the timer would then enter this lambda again
            // every 10 ms.
            poll.stop();
            came = true;
            inWindow(search);
            // An ASSERT that fails in inWindow leaves just that lambda, with the window still
            // open. Cancelling here lets FindMetaArticle return, so the test fails instead of
            // hanging.
            if (search->window()->isVisible())
                search->window()->done(kSearchDialogResultCancel);
        });
        poll.start(10);
        dialog->FindMetaArticle();
        EXPECT_TRUE(came) << "the search window did not show";
    }
    // The forms and meta articles the search lists for a headword, as "form/article".
    QStringList found(const QString& headword) {
        edit("EditOppslagsform")->setText(headword);
        QStringList rows;
        find([&](TZylSearchDialog* search) {
            platform::DataSet* data = search->dataSet();
            // No query was run, so the list stays empty. The result is the same as for a search
            // without hits; a test that must tell them apart looks at isActive() itself.
            if (!data->isActive())
                return;
            for (data->first(); !data->eof(); data->next())
                rows << data->fieldByName(QStringLiteral("OPPSLAGSFORM"))->asString() + u'/' +
                            data->fieldByName(QStringLiteral("ARTIKKEL"))->asString();
        });
        return rows;
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZylLeksBrimlexNyArtikkelDialog> dialog;
};

TEST_F(BrimlexNyArtikkel, ModeHeadwordAndTypeDecideOkAndCode) {
    const struct {
        const char* name;
        bool subArticle;
        const char* check;   // a type checked by the user, or none
        QString headword;
        bool ok;
        QString code;
    } cases[] = {
        {"sub-article without headword", true, nullptr, "", false, "UNDERARTIKKEL"},
        {"sub-article with headword", true, nullptr, "lese opp", true, "UNDERARTIKKEL"},
        {"article, nothing checked", false, nullptr, "bok", false, ""},
        {"article, Normal without headword", false, "Normal", "", false, "NORMALARTIKKEL"},
        {"article, Normal", false, "Normal", "bok", true, "NORMALARTIKKEL"},
        {"article, Tilvisingsartikkel", false, "Tilvisingsartikkel", "bok", true, "TILVISINGSARTIKKEL"},
        {"article, Føreleddartikkel", false, "Føreleddartikkel", "bok", true, "FØRELEDDARTIKKEL"},
        {"article, Etterleddartikkel", false, "Etterleddartikkel", "bok", true, "ETTERLEDDARTIKKEL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one dialog and the typing below adds to what the field holds, so each
        // case relies on this showing to clear the text and the type left by the one before.
        show(c.subArticle);
        EXPECT_EQ(radio("Underoppslag")->isChecked(), c.subArticle);
        EXPECT_EQ(radio("Underoppslag")->isEnabled(), c.subArticle);
        for (const char* other : {"Normal", "Tilvisingsartikkel", "Føreleddartikkel", "Etterleddartikkel"}) {
            EXPECT_EQ(radio(other)->isEnabled(), !c.subArticle) << other;
            EXPECT_FALSE(radio(other)->isChecked()) << other;
        }
        // Off right after showing in both modes. A sub-article already has its type then, but
        // still lacks a headword.
        EXPECT_FALSE(dialog->OkAction()->isEnabled());
        if (c.check)
            radio(c.check)->click();
        // Types key by key, so OK has to follow the edits as they happen. With "bok" and Normal
        // checked it ends up on; with "bok" and no type it stays off.
        QTest::keyClicks(edit("EditOppslagsform"), c.headword);
        EXPECT_EQ(dialog->OkAction()->isEnabled(), c.ok);
        // The code follows the checked type whether or not OK is on: Normal without a headword
        // already gives NORMALARTIKKEL.
        EXPECT_EQ(dialog->GetArticleType(), c.code);
        EXPECT_EQ(dialog->GetOppslagsform(), c.headword);
    }
    // ClickFocus takes the field out of the Tab order, while a click can still put the focus
    // there.
    EXPECT_EQ(edit("EditMetaordbok")->focusPolicy(), Qt::ClickFocus);
    EXPECT_GE(dialog->minimumWidth(), 480);
    EXPECT_GE(dialog->minimumHeight(), 230);
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
}

TEST_F(BrimlexNyArtikkel, EachShowingStartsEmpty) {
    show(false);
    radio("Normal")->click();
    edit("EditOppslagsform")->setText(QStringLiteral("bok"));
    spin()->setValue(3);
    // Triggering a disabled action does nothing, so the Accepted result also shows that OK was on.
    dialog->OkAction()->trigger();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetHomografnr(), 3);
    show(false);
    EXPECT_EQ(dialog->GetArticleType(), QString());
    EXPECT_EQ(dialog->GetOppslagsform(), QString());
    EXPECT_EQ(dialog->GetHomografnr(), 0);
    EXPECT_EQ(dialog->GetMetaordbokId(), 0);
    show(true);
    EXPECT_EQ(dialog->GetArticleType(), QStringLiteral("UNDERARTIKKEL"));
}

TEST_F(BrimlexNyArtikkel, TheChosenMetaArticleSurvivesTheReturnToTheDialog) {
    show(false);
    edit("EditOppslagsform")->setText(QStringLiteral("bank"));
    spin()->setValue(2);
    radio("Normal")->click();
    QString chosenArticle;
    find([&](TZylSearchDialog* search) {
        // The grid is used only once the window is active, since setFocus() takes effect in an
        // active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(search->window(), testsupport::kPatienceMs));
        EXPECT_EQ(search->Caption(), QStringLiteral("Finn metaordboksartikkel"));
        TZylGrid* grid = search->grid();
        ASSERT_EQ(grid->rowCount(), 2);
        QStringList headers;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Sorted, so that the check covers which columns are visible and not the order they stand
        // in.
        headers.sort();
        EXPECT_EQ(headers, (QStringList{"Frå-dato", "Målform", "Normering", "Oppslagsform", "Ordklasse", "Til-dato"}));
        grid->setFocus();
        // Row 1 is the second of the two hits, so the test would notice if the first were taken
        // regardless of the choice. The data set follows the focused row, which is why the key can
        // be read from it next.
        grid->setFocusedRow(1);
        chosenArticle = search->dataSet()->fieldByName(QStringLiteral("ARTIKKEL"))->asString();
        auto* choose = search->window()->findChild<QPushButton*>(QStringLiteral("ButtonOK"));
        ASSERT_TRUE(choose);
        EXPECT_EQ(choose->text(), QStringLiteral("&Velge"));
        choose->click();
    });
    // The dialog is active again: what the search stored stays.
    QApplication::setActiveWindow(dialog.get());
    QTest::qWait(20);
    // Guards the comparison below: had the lambda stopped early, the empty string would convert to
    // 0 and match a dialog with no meta article stored.
    ASSERT_FALSE(chosenArticle.isEmpty());
    EXPECT_EQ(dialog->GetMetaordbokId(), chosenArticle.toInt());
    EXPECT_EQ(edit("EditOppslagsform")->text(), QStringLiteral("bank"));
    EXPECT_EQ(edit("EditMetaordbok")->text(), QStringLiteral("bank"));
    EXPECT_EQ(dialog->GetHomografnr(), 2);
    EXPECT_TRUE(radio("Normal")->isChecked());

    // Cancelled: nothing changes.
    edit("EditOppslagsform")->setText(QStringLiteral("bok"));
    // The empty function leaves the window open, so find() cancels it. The headword is now "bok",
    // but the id chosen for "bank" must still be there.
    find([](TZylSearchDialog*) {});
    EXPECT_EQ(dialog->GetOppslagsform(), QStringLiteral("bok"));
    EXPECT_EQ(dialog->GetMetaordbokId(), chosenArticle.toInt());
    EXPECT_EQ(dialog->GetHomografnr(), 2);
}

TEST_F(BrimlexNyArtikkel, TheSearchTakesTheHeadwordAsTyped) {
    testsupport::MessageRecorder boxes;
    show(false);
    const QString forms = QStringLiteral("select count(*) from zyl_leks_metaordbok.oppslagsform");
    // Counted in the session the dialog searches with, so a delete run by the search would show in
    // the second count even though nothing is committed.
    const QString before = session->execute(forms).text(0, 0);
    const struct {
        QString headword;
        QStringList forms;   // "form/article", "*" for any article
    } cases[] = {
        {"bok%", {"bok/1", "bokhandel/2", "bokstav/3"}},
        {"les_", {"lesa/4", "lese/4"}},
        {"BOK", {}},
        {"bo\\k", {}},
        {"rock'n'roll", {"rock'n'roll/*"}},
        {"x'; delete from zyl_leks_metaordbok.oppslagsform; --", {}},
    };
    // The headword works as a case-sensitive pattern: "les_" finds "lesa" and "lese", "bok%" finds
    // whatever starts with "bok", and "BOK" finds nothing. Quotes and semicolons are plain text in
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headword.toStdString());
        QStringList rows = found(c.headword);
        // Where the expected entry ends in "*", the found article number is replaced by "*" before
        // comparing. The loop stops at the shorter list, so a missing or extra row is left for the
        // comparison to report.
        for (int i = 0; i < rows.size() && i < c.forms.size(); ++i)
            if (c.forms[i].endsWith(u'*'))
                rows[i] = rows[i].section(u'/', 0, 0) + QStringLiteral("/*");
        EXPECT_EQ(rows, c.forms);
    }
    EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(session->execute(forms).text(0, 0), before);
}

TEST_F(BrimlexNyArtikkel, AnEmptyHeadwordRunsNoQuery) {
    show(false);
    // Starts as true, so the test also fails if the lambda is never run.
    bool active = true;
    find([&](TZylSearchDialog* search) { active = search->dataSet()->isActive(); });
    EXPECT_FALSE(active);
}

TEST(BrimlexNyArtikkelShared, OneDialogUntilReleased) {
    TZylLeksBrimlexNyArtikkelDialog* first = GetNyArtikkelDialog();
    EXPECT_EQ(GetNyArtikkelDialog(), first);
    // Without a parent no other widget deletes the shared dialog; it lives until
    // ReleaseNyArtikkelDialog.
    EXPECT_EQ(first->parent(), nullptr);
    ReleaseNyArtikkelDialog();
    // A QPointer turns null when its object is destroyed, so the last check proves that the
    // release deleted the dialog and did not merely forget it.
    QPointer<TZylLeksBrimlexNyArtikkelDialog> again = GetNyArtikkelDialog();
    EXPECT_TRUE(again);
    ReleaseNyArtikkelDialog();
    EXPECT_FALSE(again);
}

} // namespace
