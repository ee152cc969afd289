// The reference-table editor on the demo word classes (ORDKLASSE, normalised, with a
// sequence) and statuses (STATUS): its own session, searching, editing with the
// sequence and callback, saving and undoing, the row count, merging duplicates, and
// closing with pending changes.
#include "schema/F_ReferanseTabellRedigering.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylInspector.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "foundation/L1StringList.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_MetaDataTable.h"
#include "foundation/ZylGridColumn.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace demoids;

// Table id of STATUS in the metadata, as open() expects it.
const int kStatuses = 105;

struct CallbackLog {
    QStringList calls;
};

// A free function, because the callback travels as a code pointer and a data pointer; data must
// point to a CallbackLog. It reads the id at the moment of the call, so a logged id shows that the
// sequence value was set before the callback ran.
void recordNewRow(void* data, platform::DataSet* dataSet) {
    static_cast<CallbackLog*>(data)->calls << dataSet->fieldByName("ORDKLASSE_ID")->asString();
}

class ReferenceTableEditor : public metatest::ControllerTest {
protected:
    void SetUp() override {
        // The query system is started before the controllers are made and the metadata is
        // activated.
        ZylInitializeQuerySystem();
        makeControllers(1);
        metaController->SetActive(true);
        // A second connection, which sees other sessions' changes only after they commit; the
        // tests use it to tell saved from pending.
        observer = testsupport::connectedSession();
    }
    void TearDown() override {
        // The editor goes first, while the controllers and the session it may work on still exist.
        // If a test has closed it the pointer is null and the delete does nothing.
        delete editor.data();
        observer.reset();
        ControllerTest::TearDown();
    }

    // Without services the editor works on a session of its own; with them it uses the one given.
    // The log is optional, and without it no callback is set.
    TfrmReferanseTabellRedigering* open(int tableId, const zyl::Ref<IZylDBServices>& services = {},
                                        CallbackLog* log = nullptr) {
        const zyl::Ref<IZylBrowseTableArguments> arguments(
            new TZylBrowseTableArguments(metaController->MetaData()->FindTableByID(tableId), services));
        // The function is passed as an untyped pointer, so the compiler cannot check it:
        // recordNewRow must keep the signature that the editor calls.
        if (log)
            arguments->SetCallback({reinterpret_cast<void*>(&recordNewRow), log});
        // If opening throws, the assignment is not reached and editor stays null.
        editor = ShowReferenceTableEditor(metaController, arguments);
        return editor;
    }
    // Queries here run inside the editor's transaction and so see its unsaved changes, unlike
    // those through observer.
    platform::Session* editorSession() const { return editor->DataSet()->session(); }
    QString value(platform::Session& s, const QString& sql) { return s.execute(sql).text(0, 0); }
    // Gives -1 for a field without a grid column; the name is compared with regard to case.
    int column(const char* field) const {
        for (int c = 0; c < editor->Grid()->columnCount(); ++c)
            if (editor->Grid()->column(c)->fieldName() == QLatin1String(field))
                return c;
        return -1;
    }
    int rowOfId(int id) const { return editor->Grid()->rowOfKey(id); }
    // The search inspector's row of NAMN, ORDKLASSE's primary search field.
    TZylInspectorRow* nameRow() const {
        // Goes from the metadata to the primary search field and from there to its inspector row
        // on the root node. The result is null if there is no such row, so tests that use it check
        // first.
        TZylMetaData_Table* table = metaController->MetaData()->FindTableByID(kWordClassTable);
        const zyl::Ref<IZylInspectorRow> row = editor->QueryInspector()->FindRowEx(
            editor->QueryBuilder()->GetRootNode().get(), table->GetPrimarySearchField(), false);
        return dynamic_cast<TZylInspectorRow*>(row.get());
    }
    // Bounded only against a hang: a loaded machine may take far longer than QTest's 5 s.
    void waitForSearch() { ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->Searching(); }, testsupport::kPatienceMs)); }

    std::unique_ptr<platform::Session> observer;
    // Turns null by itself when the editor is destroyed, which is how the closing tests notice
    // that it is gone.
    QPointer<TfrmReferanseTabellRedigering> editor;
};

TEST_F(ReferenceTableEditor, OpensOnItsOwnCloneWithEveryRowAndItsPages) {
    open(kWordClassTable);
    // Different backend process ids prove two separate server connections.
    EXPECT_NE(editorSession()->backendPid(), session->backendPid());
    // The clone has its own lock timeout, while its current schema is taken from the session it
    // was made from.
    EXPECT_EQ(value(*editorSession(), "select current_setting('lock_timeout')"), "5s");
    EXPECT_EQ(value(*editorSession(), "select current_schema()"), value(*session, "select current_schema()"));
    EXPECT_EQ(editor->windowTitle(), "Ordklasse");
    EXPECT_EQ(editor->Grid()->dataRowCount(), value(*observer, "select count(*) from zyl_demo_ordbok.ordklasse").toInt());
    EXPECT_EQ(column("ROWID"), -1);
    EXPECT_EQ(editor->Grid()->keyField(), "ORDKLASSE_ID");
    EXPECT_TRUE(editor->pgMain->isTabVisible(editor->pgMain->indexOf(editor->tshSoeke)));
    EXPECT_TRUE(editor->pgMain->isTabVisible(editor->pgMain->indexOf(editor->tshNormalisering)));
    // The primary search field is the focused row of the search inspector.
    EXPECT_EQ(editor->SearchInspector()->focusedRow(), nameRow());

    // The first editor must go before open() overwrites the pointer, or TearDown() would no longer
    // reach it.
    delete editor.data();
    // With services given there is no clone, so both sides are the very same session object.
    const zyl::Ref<IZylDBServices> given(new TZYLDOADBServices(session.get(), false));
    open(kStatuses, given);
    EXPECT_EQ(editorSession(), session.get());
    EXPECT_FALSE(editor->pgMain->isTabVisible(editor->pgMain->indexOf(editor->tshNormalisering)));
}

TEST_F(ReferenceTableEditor, SearchesWithTheInspectorsValues) {
    open(kWordClassTable);
    TZylInspectorRow* row = nameRow();
    ASSERT_TRUE(row);
    // Sets the text through the row's interface, as a user's entry in the inspector would be,
    // before the search is started.
    dynamic_cast<IZylInspectorRow*>(row)->SetSearchText("subst%");
    editor->acExecuteSearchExecute();
    // The search runs in the background: it is still under way when the action returns, so rows
    // may be counted only after waitForSearch().
    EXPECT_TRUE(editor->Searching());
    waitForSearch();
    EXPECT_EQ(editor->Grid()->dataRowCount(),
              value(*observer, "select count(*) from zyl_demo_ordbok.ordklasse where namn like 'subst%'").toInt());
}

// Follows one row from insert through save to delete, so the demo table ends as it began.
TEST_F(ReferenceTableEditor, EditsOnlyWithEditingOnAndNewRowsTakeTheSequenceAndTheCallback) {
    CallbackLog log;
    open(kWordClassTable, {}, &log);
    const QModelIndex name = editor->Grid()->model()->index(0, column("NAMN"));
    EXPECT_FALSE(editor->Grid()->model()->flags(name) & Qt::ItemIsEditable);
    // The data set itself refuses the edit, not just the grid.
    EXPECT_THROW(editor->DataSet()->edit(), platform::Exception);
    EXPECT_FALSE(editor->acLagre->isEnabled());

    // Adding a row switches editing on by itself, with no click on the edit button first.
    editor->acNyRad->trigger();
    EXPECT_TRUE(editor->btnEnableEditMode->isChecked());
    EXPECT_EQ(editor->DataSet()->state(), platform::dsInsert);
    const QString id = editor->DataSet()->fieldByName("ORDKLASSE_ID")->asString();
    // currval is kept per session, so it has to be asked on the editor's session; another one
    // would not know the value.
    EXPECT_EQ(id, value(*editorSession(), "select currval('zyl_demo_ordbok.ordklasse_seq')"));
    EXPECT_EQ(log.calls, QStringList{id});
    editor->DataSet()->fieldByName("NAMN")->setAsString("prøveklasse");
    editor->acLagre->trigger();
    // Found through the other session, so the save has committed and not merely posted.
    EXPECT_EQ(value(*observer, "select namn from zyl_demo_ordbok.ordklasse where ordklasse_id = " + id), "prøveklasse");
    EXPECT_FALSE(editor->acLagre->isEnabled());

    ASSERT_TRUE(editor->DataSet()->locate("ORDKLASSE_ID", id.toInt()));
    editor->DataSet()->deleteRecord();
    // A delete alone counts as a pending change, and it needs its own save before the observer can
    // see it.
    EXPECT_TRUE(editor->acLagre->isEnabled());
    editor->acLagre->trigger();
    EXPECT_EQ(value(*observer, "select count(*) from zyl_demo_ordbok.ordklasse where ordklasse_id = " + id), "0");
}

// Leaves two kinds of change behind: row 2 is posted to the transaction, and row 3 is still in the
// edit buffer. Undo has to drop the buffer and roll back the transaction.
TEST_F(ReferenceTableEditor, AngreDropsUnpostedEditsAndRollsBack) {
    open(kWordClassTable);
    editor->btnEnableEditMode->trigger();
    ASSERT_TRUE(editor->DataSet()->locate("ORDKLASSE_ID", 2));
    editor->DataSet()->edit();
    editor->DataSet()->fieldByName("NAMN")->setAsString("postet");
    editor->DataSet()->post();
    ASSERT_TRUE(editor->DataSet()->locate("ORDKLASSE_ID", 3));
    editor->DataSet()->edit();
    editor->DataSet()->fieldByName("NAMN")->setAsString("ikkje postet");
    // The fields were set from code, so the state of the actions is brought up to date by hand
    // before it is checked.
    editor->UpdateSaveActions();
    ASSERT_TRUE(editor->acAngre->isEnabled());
    editor->acAngre->trigger();
    EXPECT_EQ(editor->DataSet()->state(), platform::dsBrowse);
    // Undo keeps the cursor on the row that was being edited, now showing its stored value.
    EXPECT_EQ(editor->DataSet()->fieldByName("ORDKLASSE_ID")->asInteger(), 3);
    EXPECT_EQ(editor->DataSet()->fieldByName("NAMN")->asString(), "adjektiv");
    // Asked on the editor's own session, where a posted change that was not rolled back would
    // still be visible.
    EXPECT_EQ(value(*editorSession(), "select string_agg(namn, ',' order by ordklasse_id) from zyl_demo_ordbok.ordklasse "
                                      "where ordklasse_id in (2, 3)"),
              "verb,adjektiv");
    EXPECT_FALSE(editor->acAngre->isEnabled());
}

TEST_F(ReferenceTableEditor, ARowAnotherSessionHoldsIsRefusedAtOnce) {
    open(kWordClassTable);
    editor->btnEnableEditMode->trigger();
    // Sets the column to its own value: nothing changes, but the row stays locked until the
    // observer's transaction ends.
    observer->execute("update zyl_demo_ordbok.ordklasse set namn = namn where ordklasse_id = 4");
    testsupport::MessageRecorder recorder;
    EXPECT_FALSE(editor->Grid()->model()->setData(editor->Grid()->model()->index(rowOfId(4), column("NAMN")), "x",
                                                 Qt::EditRole));
    // This is PostgreSQL's message for a lock request that does not wait; running into the lock
    // timeout would give a different text.
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains("could not obtain lock")) << recorder.texts().first().toStdString();
    // Releases the row lock and leaves no transaction open on the observer.
    observer->rollback();
}

TEST_F(ReferenceTableEditor, CountsTheCommittedRows) {
    open(kWordClassTable);
    testsupport::MessageRecorder recorder;
    // The expected number comes from the observer, which counts committed rows only.
    editor->btnTellAntallClick();
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(recorder.texts().first(), QStringLiteral("Antall rader i tabellen: %1")
                                            .arg(value(*observer, "select count(*) from zyl_demo_ordbok.ordklasse")));
}

// Goes through no destination, a declined merge, a confirmed merge and its undo, and after the
// last three checks which word class article 2 refers to.
TEST_F(ReferenceTableEditor, MergesTheSelectedRowsIntoTheDestinationOnItsSessionOnly) {
    open(kWordClassTable);
    testsupport::MessageRecorder recorder;
    EXPECT_THROW(editor->btnSlaaSammenClick(), platform::Exception);   // no destination

    ASSERT_TRUE(editor->DataSet()->locate("ORDKLASSE_ID", 1));
    editor->btnDestinasjonClick();
    // The destination is shown as the row's values joined by bars, with the key first.
    EXPECT_EQ(editor->txtDestinasjon->text(), "1 | SUBST | substantiv");
    EXPECT_EQ(editor->Destination().toInt(), 1);
    TZylGrid* grid = editor->Grid();
    // Replaces the previous selection with the whole row of id 5, the duplicate to be merged away.
    grid->selectionModel()->select(grid->model()->index(rowOfId(5), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QString articles = "select ordklasse_id from zyl_demo_ordbok.artikkel where artikkel_id = 2";

    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    recorder.answerNext("Nei");
    editor->btnSlaaSammenClick();
    EXPECT_EQ(value(*editorSession(), articles), "5");

    recorder.answerNext("Ja");
    grid->selectionModel()->select(grid->model()->index(rowOfId(5), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    editor->btnSlaaSammenClick();
    // After the merge the duplicate has left the grid and article 2 has moved from 5 to 1, but
    // only on the editor's session: the observer still reads 5, so nothing is committed.
    EXPECT_EQ(rowOfId(5), -1);
    EXPECT_EQ(value(*editorSession(), articles), "1");
    EXPECT_EQ(value(*observer, articles), "5");
    EXPECT_TRUE(editor->acAngre->isEnabled());
    // Undo must bring back both halves of the merge, the row in the grid and the article's
    // reference to it.
    editor->acAngre->trigger();
    EXPECT_GE(rowOfId(5), 0);
    EXPECT_EQ(value(*editorSession(), articles), "5");
}

TEST_F(ReferenceTableEditor, DraggedRowsCarryTheTableAndTheirKeysInSelectionOrder) {
    open(kWordClassTable);
    TZylGrid* grid = editor->Grid();
    // Id 4 is selected before id 2, against the key order, so the result can tell selection order
    // from sorted order. Select without Clear adds to the selection.
    for (const int id : {4, 2})
        grid->selectionModel()->select(grid->model()->index(rowOfId(id), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TZylTableObjectsDragObject* drag = editor->grid1StartDrag();
    EXPECT_EQ(drag->GetSourceTable()->TableID(), kWordClassTable);
    QStringList ids;
    for (int i = 0; i < drag->GetObjectIDs()->count(); ++i)
        ids << (*drag->GetObjectIDs())[i];
    EXPECT_EQ(ids, (QStringList{"4", "2"}));
}

TEST_F(ReferenceTableEditor, ClosingWithPendingChangesAsks) {
    open(kWordClassTable);
    editor->show();
    editor->btnEnableEditMode->trigger();
    // The assertion returns from the lambda only, so a failed locate does not stop the test
    // itself.
    const auto change = [&] {
        ASSERT_TRUE(editor->DataSet()->locate("ORDKLASSE_ID", 2));
        editor->DataSet()->edit();
        editor->DataSet()->fieldByName("NAMN")->setAsString("endra");
    };
    testsupport::MessageRecorder recorder;
    change();
    // Cancelling keeps the window open and the transaction with its change intact, so the next
    // close can ask again.
    recorder.answerNext("Avbryt");
    EXPECT_FALSE(editor->close());
    EXPECT_EQ(recorder.texts(), QStringList{"Lagre endringer?"});
    EXPECT_TRUE(editorSession()->inTransaction());

    recorder.answerNext("Nei");
    platform::Session* s = editorSession();
    EXPECT_TRUE(editor->close());
    // close() returns before the editor is destroyed, so the test lets events run until the
    // pointer is null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, testsupport::kPatienceMs));
    (void)s;
    EXPECT_EQ(value(*observer, "select namn from zyl_demo_ordbok.ordklasse where ordklasse_id = 2"), "verb");
}

// Application 5: PAR's key has two columns (the metadata names none), UTAN has a
// sequence but no schema in the metadata.
class ReferenceTableEditorFixtures : public ReferenceTableEditor {
protected:
    // Replaces the base SetUp() instead of calling it, since the controllers must be made for
    // another application; TearDown() is inherited.
    void SetUp() override {
        ZylInitializeQuerySystem();
        makeControllers(5);
        metaController->SetActive(true);
        observer = testsupport::connectedSession();
    }
};

TEST_F(ReferenceTableEditorFixtures, ATwoColumnKeyEditsButHasNoKeyFieldNorDestination) {
    open(501);
    EXPECT_EQ(editor->Grid()->dataRowCount(), 2);
    // The grid's key field can name a single column, so with two key columns it stays empty;
    // editing and saving must work without it.
    EXPECT_TRUE(editor->Grid()->keyField().isEmpty());
    editor->btnEnableEditMode->trigger();
    int row = 0;   // the rows come in the table's own order
    while (row < editor->Grid()->rowCount() && editor->Grid()->cellValue(row, column("TEKST")).toString() != "ein")
        ++row;
    // Edits through the grid's model, the same way as a user typing in the cell.
    ASSERT_TRUE(editor->Grid()->model()->setData(editor->Grid()->model()->index(row, column("TEKST")), "EIN", Qt::EditRole));
    editor->acLagre->trigger();
    EXPECT_EQ(value(*observer, "select tekst from zyl_test_ref.par where (a, b) = (1, 1)"), "EIN");
    // The save was committed, so the old text is put back and committed too; otherwise the next
    // run would not find "ein".
    observer->execute("update zyl_test_ref.par set tekst = 'ein' where (a, b) = (1, 1)");
    observer->commit();
    // A merge destination is identified by one key value, so the two-column key is refused with a
    // message and no destination is set.
    const QString refused = metatest::messageOf([&] { editor->btnDestinasjonClick(); });
    EXPECT_TRUE(refused.contains("Referansetabellen må ha en primærnøkkel (med nøyaktig ett felt) (i Skjema__tabell)"))
        << refused.toStdString();
    EXPECT_TRUE(editor->Destination().isNull());
}

TEST_F(ReferenceTableEditorFixtures, ASequenceWithoutSchemaIsRefused) {
    // The refusal comes while opening, before open() has assigned the pointer, so no editor is
    // left behind.
    const QString refused = metatest::messageOf([&] { open(502); });
    EXPECT_TRUE(refused.contains("Tabellen: UTAN mangler skjemanavn i metadatabasen")) << refused.toStdString();
    EXPECT_TRUE(editor.isNull());
}

TEST_F(ReferenceTableEditorFixtures, StoppBreaksTheRunningSearch) {
    open(503);
    testsupport::MessageRecorder recorder;
    // Set on the editor's session because the search runs there. The last argument, false, makes
    // the setting last for the session and not just for the current transaction.
    editorSession()->execute("select set_config('zyl.test_slow', 'on', false)");
    editor->acExecuteSearchExecute();
    // Must hold before stopping: with a search that had already ended, the rest would prove
    // nothing.
    ASSERT_TRUE(editor->Searching());
    EXPECT_TRUE(editor->acTerminateQuery->isEnabled());
    editor->acTerminateQuery->trigger();
    waitForSearch();
    EXPECT_FALSE(editor->acTerminateQuery->isEnabled());
    // The stopped search's message: a search left to run its 30 s would end without one.
    EXPECT_EQ(recorder.texts().size(), 1);
    // Turned off again so that later statements on this session run at normal speed.
    editorSession()->execute("select set_config('zyl.test_slow', 'off', false)");
}

TEST_F(ReferenceTableEditor, ClosingDuringASearchBreaksItAndClosesAfterItsCompletion) {
    open(kWordClassTable);
    editor->show();
    testsupport::MessageRecorder recorder;
    editor->acExecuteSearchExecute();
    ASSERT_TRUE(editor->Searching());
    // The first close is refused because a search is running, but it is remembered: the window
    // goes by itself once the search has ended, without a second close().
    EXPECT_FALSE(editor->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, testsupport::kPatienceMs));
    EXPECT_LE(recorder.texts().size(), 1);   // the stopped search, when the break reached it
}

} // namespace
