// The etymology's cross references copied and pasted through the shared commands: a grid
// over the demo article's references (rolled back), the clipboard's tables against the
// pasteable ones, duplicates skipped, a bad key refused before any row, and the round
// trip into another article.
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "viewers/dictionary/tests/BrimlexOfferAction.h"
#include "viewers/dictionary/tests/BrimlexTestEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using Objects = std::initializer_list<std::pair<int, const char*>>;

// Everything hangs on one uncommitted transaction: SetUp opens articles as master and references
// as its detail, the tests paste through the handler and compare what stored() reads back, and
// TearDown rolls it all back. The expected strings start from what the demo data holds for article
// 1, the single row "1000:3@0".
class BrimlexEtymTilvising : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        // A statement blocked by another session's lock then fails after five seconds instead of
        // hanging the run.
        session->execute(QStringLiteral("set lock_timeout = '5s'"));
        session->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
        // "lese" (4), where rows are pasted, is finished; its editor takes it back.
        session->execute(QStringLiteral("select rediger.sett_status(4, 'Under arbeid')"));
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        for (platform::DataSet* d : {&articles, &references}) {
            // Both datasets must share the session, and with commit on post off, for TearDown's
            // rollback to be able to undo what a test pasted.
            d->setSession(session.get());
            d->setCommitOnPost(false);
        }
        // "bok" (1) refers to "bokstav"; "lese" (4) has no cross reference.
        articles.setSql(QStringLiteral("select artikkel_id, rowid from v_artikkel where artikkel_id in (1, 4) order by artikkel_id"));
        // ARTIKKEL_ID is filled from the current row of articles, so moving the master swaps the
        // whole list. Test 4 relies on this when it locates article 4.
        references.setSql(QStringLiteral(
            "select ref_id,artikkel_id, rekkefolge, innleiing, spesifisering, ref_tabell_id, ref_tittel, ref_objekt, rowid "
            "from v_hp_etymologi_tilvising where artikkel_id = :ARTIKKEL_ID order by rekkefolge"));
        references.setMaster(&articles);
        references.setDetailFields(QStringLiteral("ARTIKKEL_ID"));
        // Pasted rows get their key from the sequence, so no test can predict a REF_ID; stored()
        // leaves it out.
        references.setSequenceField(QStringLiteral("REF_ID"), QStringLiteral("SEQ_HP_ETYM_TILV_REFID"));
        references.setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
        source.setDataSet(&references);
        grid = new TZylGrid(&window);
        grid->setDataSource(&source);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        // A second widget that can take the focus, for the case where the grid must not have it.
        layout->addWidget(new QLineEdit(&window));
        handler = std::make_unique<TZylLeksBrimlexEtymTilvisingHandler>(grid, &references, nullptr);
        // Which tables may be pasted comes from the database, not from the test. The cases below
        // count on 1000 being among them and on 1200 and 100 not being so.
        handler->SetDBServices(services, services->SelectString(QStringLiteral("select referanse.tabell_stotter("
                                                                               "'def_tyding_kryssref') stotter from dual"),
                                                                {}));
        articles.open();
        references.open();
        // The columns are made from the dataset's fields, hence only after it has been opened.
        L1ExpressGrid_CreateColumnsFromDataset(grid, &references, false);
        grid->setMultiSelect(true);
        grid->refresh();
        window.show();
        window.activateWindow();
        // Keyboard focus reaches a widget only in the active window, so this wait has to come
        // before the grid is given the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, testsupport::kPatienceMs));
    }
    void TearDown() override {
        // The handler was given the grid and the dataset as plain pointers, so it goes first. The
        // datasets close before the rollback, and the session is null if connecting failed, since
        // TearDown runs even after a failed SetUp.
        handler.reset();
        references.close();
        articles.close();
        if (session) session->rollback();
    }

    static void copy(Objects objects) {
        // Keys travel as text, which is what lets a test put a key such as "4x" on the clipboard.
        TZylTableObjectsClipboardObject set;
        for (const auto& [table, key] : objects)
            set.AddObject(table, QString::fromLatin1(key));
        set.SaveToClipboard();
    }
    // The article's references as "table:object@order", in order.
    QString stored(int article) {
        // Reads through the fixture's own session, so rows posted but not committed are seen,
        // while an edit still pending in the dataset is not.
        return session
            ->execute(QStringLiteral("select string_agg(ref_tabell_id || ':' || ref_objekt || '@' || rekkefolge, ',' "
                                     "order by rekkefolge) from v_hp_etymologi_tilvising where artikkel_id = %1")
                          .arg(article))
            .text(0, 0);
    }
    // Offers the action to the focused grid as the main window does.
    std::pair<bool, bool> offer(TZylAction& action) { return brimlextest::offerAction(action, grid); }

    // Members are destroyed in reverse order: the session is declared first so that it outlives
    // the datasets using it, and the window goes before the source its grid is bound to.
    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
    platform::DataSet articles;
    platform::DataSet references;
    TZylDataSource source;
    QWidget window;
    // Owned by window, its Qt parent.
    TZylGrid* grid = nullptr;
    std::unique_ptr<TZylLeksBrimlexEtymTilvisingHandler> handler;
    TZylActionPaste paste{nullptr};
    TZylActionCopy copyAction{nullptr};
};

// In the first case 1000:3 is already there at 0 and is skipped, so only 1000:2 is added, at 0 + 1
// = 1. Table 1200 alone leaves the action disabled, yet beside a pasteable object it is inserted
// too, in clipboard order: 1200:1871 at 1, then 1000:4 at 2.
TEST_F(BrimlexEtymTilvising, PasteInsertsTheClipboardsReferencesAfterTheLastAndSkipsDuplicates) {
    const struct {
        const char* name;
        Objects clipboard;
        bool readOnly;
        bool enabled;
        const char* rows;   // of "bok" afterwards
    } cases[] = {
        {"one already referenced", {{1000, "2"}, {1000, "3"}}, false, true, "1000:3@0,1000:2@1"},
        {"only tables that are not pasteable", {{1200, "1871"}}, false, false, "1000:3@0"},
        {"a table whose id lies inside a pasteable one", {{100, "1"}}, false, false, "1000:3@0"},
        {"mixed: every object goes in", {{1200, "1871"}, {1000, "4"}}, false, true, "1000:3@0,1200:1871@1,1000:4@2"},
        {"read-only", {{1000, "2"}}, true, false, "1000:3@0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        references.setReadOnly(c.readOnly);
        copy(c.clipboard);
        EXPECT_EQ(offer(paste), std::make_pair(true, c.enabled));
        EXPECT_EQ(stored(1), c.rows);
        EXPECT_EQ(references.state(), platform::dsBrowse);
        // The grid shows what was posted, each row read back with its title.
        EXPECT_EQ(references.recordCount(), QString::fromLatin1(c.rows).count(u',') + 1);
        // Puts article 1 back to its demo row, ref_id 1, for the next case. The delete bypasses
        // the dataset, so the refresh below is needed to drop the deleted rows from it.
        session->execute(QStringLiteral("delete from v_hp_etymologi_tilvising where artikkel_id = 1 and ref_id <> 1"));
        references.setReadOnly(false);
        references.refresh();
    }
}

TEST_F(BrimlexEtymTilvising, AnEditedRowIsPostedFirstAndAKeyThatIsNoNumberStopsThePasteBeforeAnyRow) {
    references.edit();
    // Left unposted on purpose: the refused paste must leave it pending, and the later one must
    // post it before numbering its own row.
    references.fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(7);
    // The good key comes first, so a paste that checked keys one by one while inserting would
    // leave 1000:2 behind.
    copy({{1000, "2"}, {1000, "4x"}});
    try {
        offer(paste);
        ADD_FAILURE() << "the key is refused";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains("4x")) << e.message().toStdString();
    }
    EXPECT_EQ(stored(1), "1000:3@0");
    EXPECT_EQ(references.state(), platform::dsEdit) << "nothing posted before the keys are checked";

    // The frame's scope around a paste, where it may join the refreshes the posts ask for.
    QStringList scoped;
    // The handler passes the paste in as run, and nothing is pasted unless the scope calls it. The
    // first text still has order 0, so the pending edit is posted inside the scope; afterwards it
    // stands at 7 and the new row at 7 + 1 = 8.
    handler->PasteScope = [&](const std::function<void()>& run) {
        scoped << stored(1);
        run();
        scoped << stored(1);
    };
    copy({{1000, "2"}});
    EXPECT_EQ(offer(paste), std::make_pair(true, true));
    EXPECT_EQ(scoped, (QStringList{"1000:3@0", "1000:3@7,1000:2@8"}));
}

TEST_F(BrimlexEtymTilvising, OnlyTheFocusedGridOfAnOpenListWithAnArticleTakesTheCommands) {
    copy({{1000, "2"}});
    QWidget* elsewhere = window.findChild<QLineEdit*>();
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
    } cases[] = {
        {"focus elsewhere", [&] { elsewhere->setFocus(); }, [&] { grid->setFocus(); }},
        {"list closed", [&] { references.close(); }, [&] { references.open(); }},
        {"no article row", [&] { articles.close(); articles.setSql(articles.sql() + QStringLiteral(" limit 0")); articles.open(); },
         [] {}},
    };
    // The last case restores nothing and leaves articles empty, so a case added after it would
    // start without an article.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // True when exactly one of the two widgets has the focus, which covers both the case that
        // moves it and those that leave it on the grid.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus() != (QApplication::focusWidget() == elsewhere); }, testsupport::kPatienceMs));
        // The grid is passed as target even when the focus is elsewhere, so the refusal has to
        // come from the handler's own look at focus and data.
        EXPECT_FALSE(handler->HandlesAction(&paste, grid));
        EXPECT_FALSE(handler->HandlesAction(&copyAction, grid));
        c.restore();
    }
    // Another command is never the handler's.
    TZylActionSelectAll selectAll(nullptr);
    EXPECT_FALSE(handler->HandlesAction(&selectAll, grid));
    EXPECT_EQ(stored(1), "1000:3@0");
}

TEST_F(BrimlexEtymTilvising, AnOpenCellEditorKeepsItsTextCommandsButTakesPastedReferences) {
    grid->setEditing(true);
    int column = 0;
    // The loop has no end check and depends on SetUp having made a column for REKKEFOLGE.
    while (grid->column(column)->fieldName() != QLatin1String("REKKEFOLGE"))
        ++column;
    grid->setCurrentIndex(grid->model()->index(0, column));
    grid->edit(grid->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->cellEditorColumn() >= 0; }, testsupport::kPatienceMs));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(grid->isAncestorOf(editor));
    // With a row selected there is something to copy, so the refusal below is due to the open cell
    // editor and not to an empty selection.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QApplication::clipboard()->setText(QStringLiteral("fritekst"));
    EXPECT_FALSE(handler->HandlesAction(&paste, grid)) << "plain text is the editor's";
    EXPECT_FALSE(handler->HandlesAction(&copyAction, grid)) << "so is copying its text";
    copy({{1000, "2"}});
    // The steps are made by hand because offer() targets the grid, while here the target is the
    // editor widget inside it.
    EXPECT_TRUE(paste.HandlesTarget(editor));
    paste.UpdateTarget(editor);
    ASSERT_TRUE(paste.isEnabled());
    paste.ExecuteTarget(editor);
    EXPECT_EQ(stored(1), "1000:3@0,1000:2@1");
}

TEST_F(BrimlexEtymTilvising, SelectedRowsCopiedFromOneArticleArePastedIntoAnother) {
    copy({{1000, "2"}});
    offer(paste);
    ASSERT_EQ(stored(1), "1000:3@0,1000:2@1");
    grid->clearSelection();
    EXPECT_EQ(offer(copyAction), std::make_pair(true, false)) << "nothing selected";
    // Row 1 is selected before row 0, and the paste into article 4 gives 1000:2 before 1000:3: the
    // copy follows this order, not the grid's.
    for (int row : {1, 0})
        grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(offer(copyAction), std::make_pair(true, true));
    // Two objects of the same table give its id once.
    EXPECT_EQ(ZylClipboardTableIds(), QList<int>{1000});

    // Moving the master empties the detail list, as article 4 has no references, so the pasted
    // rows are numbered from 0.
    ASSERT_TRUE(articles.locate(QStringLiteral("ARTIKKEL_ID"), 4));
    ASSERT_EQ(references.recordCount(), 0);
    EXPECT_EQ(offer(paste), std::make_pair(true, true));
    EXPECT_EQ(stored(4), "1000:2@0,1000:3@1");
    EXPECT_EQ(stored(1), "1000:3@0,1000:2@1");
}

TEST_F(BrimlexEtymTilvising, TheTitleButtonShowsTheReferencedObjectOfARowThatHasOne) {
    brimlextest::TestEditor editor;
    ShowReferencedObjectOfRow(&editor, &references, 1);
    ShowReferencedObjectOfRow(&editor, &references, 0);
    references.append();
    ShowReferencedObjectOfRow(&editor, &references, 0);
    // Three calls but one object: on the demo row only one of the two last arguments shows it, and
    // the appended row, which refers to nothing yet, adds none.
    EXPECT_EQ(editor.shownObjects, QStringList{QStringLiteral("1000:3:")});
    EXPECT_EQ(references.state(), platform::dsInsert) << "the row is left as it was";
}

} // namespace
