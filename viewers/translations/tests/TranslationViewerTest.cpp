// The translation viewer on the demo strings as DEMO, a developer: what it shows, its
// translations written through the package in the viewer's transaction, a string dropped
// and a new one made in the dialog. The viewer's transaction is rolled back; the test
// that saves removes what it saved.
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QuerySystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/tests/ViewerFixture.h"
#include "viewers/translations/ZYLF_NewStringDialog.h"
#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"
#include "viewers/translations/ZYLP_StaticLinkZYLTranslationPackage.h"
#include "viewers/translations/ZYLV_FrameZYLTranslationViewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using testsupport::afterIdle;

// Two connections are in play: the viewer's, which sees its own unsaved changes, and second, which
// sees only what is committed. Comparing them tells a change that is merely written from one that
// is saved.
class TranslationViewer : public viewertest::BrowsedViewerFixture<TZYLTranslationViewer> {
protected:
    // The base fixture gets the package's initialize, link and finalize functions in that order.
    TranslationViewer()
        : BrowsedViewerFixture({zyltranslation::InitializePackage, zyltranslation::LinkPackage,
                                zyltranslation::FinalizePackage}) {}

    void SetUp() override {
        // The lock timeout makes a statement on this session fail instead of hanging the test run
        // if the viewer still holds a row it needs.
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("demo"));
        BrowsedViewerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below could use a viewer that was never made.
        if (HasFatalFailure())
            return;
        browseTable("V_ZYL_TRANS_STRINGS", "ZYL_TRANSLATION", "ID");
        viewer->ShowObject(QStringLiteral("MENY_FIL"), {});
    }
    void TearDown() override {
        // First of all, since the viewer's open transaction may hold locks on the rows that second
        // changes below.
        if (viewer)
            viewer->DSetTrans->session()->rollback();
        closeWindow();
        if (second) {
            // Ends any transaction a failed test left open, so that the commit below covers the
            // cleanup and nothing else.
            second->rollback();
            // Runs after each test, also those that never saved a Swedish text, so it relies on
            // drop_translation accepting a translation that is not there.
            second->execute(QStringLiteral("select zyl_translation_admin.drop_translation('MENY_FIL', 'SWE')"));
            second->commit();
        }
        BrowsedViewerFixture::TearDown();
    }
    // The translations of the string as lang:text, by language, on the given session.
    static QString translations(platform::Session* session, const char* id) {
        // The session is a parameter so that the same query can be put to both sides and the
        // answers compared directly.
        return session
            ->execute(QStringLiteral("select coalesce(string_agg(lang_code || ':' || string, ',' order by lang_code), '') "
                                     "from zyl_translation.v_zyl_trans_translations where id = '%1'")
                          .arg(QString::fromLatin1(id)))
            .text(0, 0);
    }
    // The rollback ends the transaction the read began, so second keeps no open transaction
    // between checks.
    QString committedTranslations(const char* id) {
        const QString text = translations(second.get(), id);
        second->rollback();
        return text;
    }
    // Asks the server in the viewer's own transaction, so posted changes show before they are
    // saved. Compare rows(), which reads what the dataset holds in memory.
    QString viewed(const char* id) { return translations(viewer->DSetTrans->session(), id); }
    // Walks the dataset to its end and leaves the cursor there, so locate a row again before
    // editing. The texts are sorted because the order of the rows is not what is tested.
    QString rows() const {
        QStringList texts;
        platform::DataSet* d = viewer->DSetTranslations;
        for (d->first(); !d->eof(); d->next())
            texts << d->fieldByName(QStringLiteral("LANG_CODE"))->asString() + u':' + d->fieldByName(QStringLiteral("STRING"))->asString();
        texts.sort();
        return texts.join(u',');
    }
    // Posting writes the row to the server at once. On success the new row stays current, which
    // lets the caller read its ROWID; on failure the exception passes through and the dataset is
    // still inserting.
    void add(const char* language, const char* text) {
        viewer->DSetTranslations->append();
        viewer->DSetTranslations->fieldByName(QStringLiteral("LANG_CODE"))->setValue(QString::fromLatin1(language));
        viewer->DSetTranslations->fieldByName(QStringLiteral("STRING"))->setValue(QString::fromUtf8(text));
        viewer->DSetTranslations->post();
    }
    // Actions change state some time after the data does, so the state is polled through afterIdle
    // until it fits or the patience runs out. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void waitEnabled(QAction* action, bool enabled = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == enabled; }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
    }

    std::unique_ptr<platform::Session> second;
};

TEST_F(TranslationViewer, ShowsTheStringAndWritesItsTranslationsThroughThePackage) {
    const auto edit = [&](const char* name) { return viewer->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(edit("ed_id"), QStringLiteral("MENY_FIL"));
    EXPECT_EQ(edit("ed_default_lang_code"), QStringLiteral("NOR"));
    EXPECT_EQ(edit("ed_category"), QStringLiteral("Meny"));
    EXPECT_EQ(edit("ed_creator"), QStringLiteral("DEMO"));
    EXPECT_EQ(rows(), QStringLiteral("ENG:&File,NOR:&Fil"));
    // Showing a string must not count as a change, so there is nothing to save yet.
    waitEnabled(viewer->RecordActions()->SaveAction, false);

    // Inserted, then edited again before saving: added once, then replaced, the row found
    // again by the rowid read back.
    add("SWE", "&Arkiv");
    const QString rowId = viewer->DSetTranslations->fieldByName(QStringLiteral("ROWID"))->asString();
    EXPECT_FALSE(rowId.isEmpty());
    viewer->DSetTranslations->edit();
    viewer->DSetTranslations->fieldByName(QStringLiteral("STRING"))->setValue(QStringLiteral("&Arkivet"));
    viewer->DSetTranslations->post();
    // The replacement must keep the row's identity: were the rowid changed or lost, a further edit
    // could not find the row.
    EXPECT_EQ(viewer->DSetTranslations->fieldByName(QStringLiteral("ROWID"))->asString(), rowId);
    EXPECT_EQ(viewed("MENY_FIL"), QStringLiteral("ENG:&File,NOR:&Fil,SWE:&Arkivet"));
    // The Swedish text is on the server but not committed, so the other session still sees two
    // translations.
    EXPECT_EQ(committedTranslations("MENY_FIL"), QStringLiteral("ENG:&File,NOR:&Fil"));

    // A second Norwegian one: the server's duplicate error, the row kept for correction.
    try {
        add("NOR", "Fil");
        // ADD_FAILURE lets the test go on, where FAIL would leave it.
        ADD_FAILURE() << "no duplicate error";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    EXPECT_EQ(viewer->DSetTranslations->state(), platform::dsInsert);
    EXPECT_EQ(viewer->DSetTranslations->fieldByName(QStringLiteral("STRING"))->asString(), QStringLiteral("Fil"));
    // Gives up the refused row and leaves insert mode, so that the locate below starts from a
    // dataset without pending input.
    viewer->DSetTranslations->cancel();

    // A language code changed in the grid is refused and changes nothing.
    ASSERT_TRUE(viewer->DSetTranslations->locate(QStringLiteral("LANG_CODE"), QStringLiteral("ENG")));
    viewer->DSetTranslations->edit();
    viewer->DSetTranslations->fieldByName(QStringLiteral("LANG_CODE"))->setValue(QStringLiteral("NOR"));
    // The kind of exception is left open; what counts is that the post is refused and, after the
    // cancel, that all three translations are as before.
    EXPECT_THROW(viewer->DSetTranslations->post(), std::exception);
    viewer->DSetTranslations->cancel();
    EXPECT_EQ(viewed("MENY_FIL"), QStringLiteral("ENG:&File,NOR:&Fil,SWE:&Arkivet"));

    // Updated and deleted.
    ASSERT_TRUE(viewer->DSetTranslations->locate(QStringLiteral("LANG_CODE"), QStringLiteral("ENG")));
    viewer->DSetTranslations->edit();
    viewer->DSetTranslations->fieldByName(QStringLiteral("STRING"))->setValue(QStringLiteral("F&ile"));
    viewer->DSetTranslations->post();
    ASSERT_TRUE(viewer->DSetTranslations->locate(QStringLiteral("LANG_CODE"), QStringLiteral("NOR")));
    // Deleting needs no post: the next check finds NOR gone from the viewer's transaction before
    // anything is saved.
    viewer->DSetTranslations->deleteRecord();
    EXPECT_EQ(viewed("MENY_FIL"), QStringLiteral("ENG:F&ile,SWE:&Arkivet"));

    // Saved: another session sees it.
    waitEnabled(viewer->RecordActions()->SaveAction);
    viewer->RecordActions()->SaveAction->trigger();
    EXPECT_EQ(committedTranslations("MENY_FIL"), QStringLiteral("ENG:F&ile,SWE:&Arkivet"));
    // The save committed changes to demo data that other tests compare with, so ENG and NOR get
    // their first texts back here. The Swedish one is left to TearDown.
    second->execute(QStringLiteral("select zyl_translation_admin.replace_translation('MENY_FIL', 'ENG', '&File')"));
    second->execute(QStringLiteral("select zyl_translation_admin.add_translation('MENY_FIL', 'NOR', '&Fil')"));
    second->commit();
}

TEST_F(TranslationViewer, DeletesAStringAndMakesANewOneInTheDialog) {
    // "Slett" drops the string in the transaction; the datasets stay until the next load.
    viewer->ShowObject(QStringLiteral("MENY_REDIGER"), {});
    waitEnabled(viewer->RecordActions()->DeleteAction);
    // Set up before the trigger, because the question is modal and trigger() does not return until
    // it is answered.
    testsupport::answerNextMessage(QStringLiteral("&Slett"));
    viewer->RecordActions()->DeleteAction->trigger();
    EXPECT_EQ(viewer->DSetTrans->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("MENY_REDIGER"));
    // The rows are still in memory although the next check finds none on the server.
    EXPECT_EQ(rows(), QStringLiteral("ENG:&Edit,NOR:&Rediger"));
    EXPECT_EQ(viewed("MENY_REDIGER"), QString());
    EXPECT_EQ(viewer->DSetTrans->session()
                  ->execute(QStringLiteral("select count(*) from zyl_translation.v_zyl_trans_strings where id = 'MENY_REDIGER'"))
                  .text(0, 0),
              QStringLiteral("0"));
    // Brings MENY_REDIGER back on the server, so the next part starts from unchanged strings.
    viewer->DSetTrans->session()->rollback();

    // "Ny": the dialog makes the string, the viewer shows it; "Angre" takes it away.
    viewer->ShowObject(QStringLiteral("MENY_FIL"), {});
    QString language;
    // Registered ahead of the trigger, as the dialog blocks it. The lambda runs while the dialog
    // is open, so the proposed language is copied out and compared afterwards.
    testsupport::inNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TfrmNewStringDialog*>(widget);
        ASSERT_TRUE(dialog);
        language = dialog->cboSprak->currentText();
        dialog->StringID->setText(QStringLiteral("MENY_HJELP"));
        dialog->cboKategori->setEditText(QStringLiteral("Meny"));
        dialog->memoText->setPlainText(QStringLiteral("&Hjelp"));
        // Accepts the dialog, which lets the trigger of NewAction return with the string made.
        dialog->OkButton->click();
    });
    waitEnabled(viewer->RecordActions()->NewAction);
    viewer->RecordActions()->NewAction->trigger();
    EXPECT_EQ(language, QStringLiteral("NOR"));
    EXPECT_EQ(viewer->CurrentObjectID(), QStringLiteral("MENY_HJELP"));
    // The dialog's text became the first translation, in the NOR it proposed.
    EXPECT_EQ(rows(), QStringLiteral("NOR:&Hjelp"));
    waitEnabled(viewer->RecordActions()->UndoAction);
    viewer->RecordActions()->UndoAction->trigger();
    // The undo also loads again: the string was never committed, so nothing is left to show,
    // unlike after the deletion above, where the old rows stayed.
    EXPECT_TRUE(viewer->DSetTrans->isEmpty());
    EXPECT_EQ(viewed("MENY_HJELP"), QString());

    // Cancelled: no string, nothing shown.
    waitEnabled(viewer->RecordActions()->NewAction);
    testsupport::clickInNextModal(QStringLiteral("Cancel"));
    viewer->RecordActions()->NewAction->trigger();
    // The undo had already emptied the viewer, and a cancelled dialog must leave it so.
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
}

} // namespace
