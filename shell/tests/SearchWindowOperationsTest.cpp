// The search window's operations on the demo dictionary: the grid's menu of operations
// on selected or all rows, and what a drop of articles on the grid leads to.
#include "shell/tests/SearchWindowEditingSupport.h"

#include "foundation/ZylDataSource.h"
#include "platform/DragEngine.h"
#include "platform/KeyboardState.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "shell/Units/ZYL_ObjectViewerBrowser.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

using testsupport::MemoryList;
using testsupport::RecordingOperation;

// Compared whole with the recorded message, so any change of the question's wording, the asterisks
// included, fails the test of the rows menu.
const QString kAllRowsQuestion = QStringLiteral(
    "Utføre operasjonen på alle radene i resultatsettet? (Det kan ta *LANG* tid, om det er mange rader)");

// Adds what the user's hands do in these tests: a drag from one grid to another, and the answer to
// a modal dialog that opens while the test itself is held inside a call.
class SearchWindowOperations : public testsupport::SearchWindowEditing {
protected:
    // Drags the selected rows of the source onto the target's grid and drops them there.
    static bool dragRows(TfrmObjektRedigering* source, TfrmObjektRedigering* target) {
        // The engine is shared, so the drag that grid1StartDrag begins is the one moved and
        // dropped here.
        platform::DragEngine& engine = platform::DragEngine::instance();
        source->grid1StartDrag();
        QWidget* viewport = target->Grid()->viewport();
        engine.moveTo(viewport, viewport->rect().center());
        // Read between the move and the drop, as it is the answer to the hover. The drop follows
        // even after a refusal, so the refused cases also go through it.
        const bool accepted = engine.isAccepted();
        engine.drop();
        return accepted;
    }
    // Records the title of the next modal dialog and clicks its button.
    QString answerNextModal(const QString& button) {
        // Must be set up before the action that opens the dialog: a modal dialog runs its own
        // event loop inside that action, and only there do the timer's ticks find it.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalTitle = modal->windowTitle();
                // The timer is in the middle of emitting its own signal here, so it can't be
                // deleted at once; deleteLater waits until control is back in an event loop.
                timer->deleteLater();
            }
        });
        timer->start(5);
        testsupport::clickInNextModal(button);
        return {};
    }
    // Filled while the dialog is open, so it is read only after the call that opened the dialog
    // has returned. The return value of answerNextModal does not carry the title.
    QString modalTitle;
};

// Picks an item by its scope, since the caption begins with the operation's title: "(Alle rader)"
// finds "Set status på artiklar  (Alle rader)". The first match wins, so this is precise only
// while the menu holds one operation; null when none matches.
QAction* itemEndingWith(QMenu* menu, const QString& ending) {
    for (QAction* item : menu->actions())
        if (item->text().endsWith(ending))
            return item;
    return nullptr;
}

TEST_F(SearchWindowOperations, RowsMenuRunsOnSelectedRowsOrAfterAskingOnAllRowsKeepingTheCurrentRow) {
    const zyl::Ref<RecordingOperation> handler(new RecordingOperation);
    // Set before the window opens, since a window opened while no operation has a handler gets no
    // rows menu, as the next test shows.
    ASSERT_TRUE(ZYLFdmMain->SetOperationHandler(QStringLiteral("SET_STATUS"), handler));
    TfrmObjektRedigering* form = open("ARTIKKEL", false);
    ASSERT_TRUE(form->popmOperationsOnRows);
    QStringList captions;
    for (QAction* item : form->popmOperationsOnRows->actions())
        captions << item->text();
    // One operation gives two items, one for each scope. The two spaces before the bracket are
    // part of the caption.
    EXPECT_EQ(captions, (QStringList{"Set status på artiklar  (Markerte rader)", "Set status på artiklar  (Alle rader)"}));
    EXPECT_EQ(form->Grid()->contextMenuPolicy(), Qt::CustomContextMenu);
    QAction* selected = itemEndingWith(form->popmOperationsOnRows, QStringLiteral("(Markerte rader)"));
    QAction* all = itemEndingWith(form->popmOperationsOnRows, QStringLiteral("(Alle rader)"));

    testsupport::MessageRecorder recorder;
    // The window was opened without a search, so there are no rows to work on: the click gives a
    // message and must not reach the handler.
    selected->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{"Du må først utføre et søk."});
    EXPECT_EQ(handler->runs, 0);

    form->acExecuteSearch->trigger();
    waitForSearch(form);
    const QStringList ids = shownIds(form);
    ASSERT_EQ(ids.size(), 5);
    // Selected against the grid's order, index 3 before index 1, to show that the handler gets the
    // objects in the order of selection.
    select(form, {ids.at(3), ids.at(1)});
    selected->trigger();
    EXPECT_EQ(handler->runs, 1);
    EXPECT_EQ(handler->mode, int(ZylModeOperationOnRow));
    EXPECT_EQ(handler->objects, (QStringList{ids.at(3), ids.at(1)}));
    EXPECT_EQ(handler->source, QStringList{"<none>"});

    TZylDataSource* source = form->Grid()->dataSource();
    // Starts true and is and-ed at each call, so a single step of a walk with the controls enabled
    // turns it false for good.
    bool frozenWhileWalking = true;
    handler->duringWalk = [&] { frozenWhileWalking = frozenWhileWalking && source->controlsDisabled(); };
    // "Nei" and "Avbryt" must both leave the handler alone; only "Ja" adds a run.
    const struct {
        const char* answer;
        int runs;
    } answers[] = {{"Nei", 0}, {"Avbryt", 0}, {"Ja", 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        // Set anew for each answer, so that every round starts from the same row and a row moved
        // by one round can't hide in the next.
        form->Grid()->setFocusedRow(2);
        const int before = handler->runs;
        recorder.answerNext(QString::fromUtf8(a.answer));
        // The recorder keeps the messages of earlier rounds too; taking the texts from this count
        // on leaves just those of the present click.
        const qsizetype shown = recorder.texts().size();
        all->trigger();
        EXPECT_EQ(recorder.texts().mid(shown), QStringList{kAllRowsQuestion});
        EXPECT_EQ(handler->runs - before, a.runs);
        EXPECT_EQ(form->Grid()->focusedRow(), 2);
        EXPECT_EQ(form->GetCurrentID(), ids.at(2));
    }
    // The last answer was "Ja", so what the handler holds now is from the walk over all rows: the
    // five ids in the order the grid shows them.
    EXPECT_EQ(handler->objects, ids);
    EXPECT_TRUE(frozenWhileWalking);

    // A handler that raises leaves the grid working and the current row where it was.
    handler->failure = QStringLiteral("Handsamaren feila");
    // The question still comes first and must be answered; the handler's error is a later message,
    // hence last() below.
    recorder.answerNext(QStringLiteral("Ja"));
    all->trigger();
    EXPECT_EQ(recorder.texts().last(), QStringLiteral("Handsamaren feila"));
    // The controls were disabled for the walk. Had the exception skipped the enabling, the grid
    // would stay frozen after the error.
    EXPECT_FALSE(source->controlsDisabled());
    EXPECT_EQ(form->GetCurrentID(), ids.at(2));
    EXPECT_EQ(form->Grid()->focusedRow(), 2);

    // An item whose operation has gone.
    QAction stale(QStringLiteral("Borte  (Markerte rader)"));
    // An item's data holds the internal ID by which its operation is looked up, as the message
    // below shows. No operation has -77, so the lookup must fail.
    stale.setData(-77);
    EXPECT_THROW(form->HandleOperationOnRowsPopupMenuClick(&stale), platform::Exception);
    // Called a second time because EXPECT_THROW swallows the exception, and its text is to be
    // examined as well.
    try {
        form->HandleOperationOnRowsPopupMenuClick(&stale);
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Klarte ikke finne operasjon med intern-ID=-77")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("TfrmObjektRedigering.HandleOperationOnRowsPopupMenuClick")));
    }
}

TEST_F(SearchWindowOperations, WithoutHandlersTheGridKeepsItsOwnMenuAndAListWindowFillsTheRowsMenuOnce) {
    TfrmObjektRedigering* plain = open("ARTIKKEL", false);
    EXPECT_FALSE(plain->popmOperationsOnRows);
    // The policy tells the two cases apart: with a rows menu it is CustomContextMenu, without one
    // the grid goes on showing its own actions.
    EXPECT_EQ(plain->Grid()->contextMenuPolicy(), Qt::ActionsContextMenu);

    ASSERT_TRUE(ZYLFdmMain->SetOperationHandler(QStringLiteral("SET_STATUS"), zyl::Ref<RecordingOperation>(new RecordingOperation)));
    TfrmObjektRedigering* listed = openList(zyl::Ref<IZylDBList>(new MemoryList(QStringLiteral("L"), {"1"}, true)));
    ASSERT_TRUE(listed->popmOperationsOnRows);
    // One operation in two scopes makes two items; four would mean that opening on a list had
    // filled the menu twice.
    EXPECT_EQ(listed->popmOperationsOnRows->actions().size(), 2);
}

// Dropping articles of another window on a grid: one table of situations.
TEST_F(SearchWindowOperations, ADropRunsTheOperationSearchesAddsToTheListOrFails) {
    // Shared by all the cases, so its run count keeps growing and each case compares it with the
    // count taken just before its own drag.
    const zyl::Ref<RecordingOperation> merge(new RecordingOperation);
    enum Target { Plain, WritableList, ReadOnlyList, FailingList };
    // Each case tells two stages apart: the hover may be accepted and the drop still fail, as when
    // the confirmation is refused or the list raises on adding.
    const struct {
        const char* name;
        bool handler;                // SLAA_SAMAN has the recording handler
        Target target;
        const char* sourceTable;     // none: the target's own grid
        const char* dialogButton;    // answers the drastic confirmation; none: no dialog
        // The engine's answer while the drag is over the target's grid, before the drop.
        bool accepted;
        int runs;
        // Compared only when the hover was accepted; in the other cases the value has no effect.
        bool dropFailed;
        // With no handler and no list, the drop makes the window search for the dropped articles,
        // so 1 and 3 replace what it showed.
        QStringList shownAfter;      // the target's rows afterwards; empty: as before
        // Kept in order of addition, unlike the grid's rows: the writable list starts with 2,
        // takes 3 and 1 in the order they were selected and ends as 2, 3, 1, while the grid shows
        // the same articles as 3, 1, 2.
        QStringList listAfter;       // the target list's ids afterwards
        int messages;
        QString failure;             // the handler raises this
    } cases[] = {
        {"own grid", true, Plain, nullptr, nullptr, false, 0, false, {}, {}, 0, {}},
        {"one operation, confirmed", true, Plain, "ARTIKKEL", "OK", true, 1, false, {}, {}, 0, {}},
        {"one operation, refused", true, Plain, "ARTIKKEL", "Avbryt", true, 0, true, {}, {}, 0, {}},
        {"one operation, raising", true, Plain, "ARTIKKEL", "OK", true, 1, true, {}, {}, 1, "Handsamaren feila"},
        {"same table, no list", false, Plain, "ARTIKKEL", nullptr, true, 0, false, {"1", "3"}, {}, 0, {}},
        {"writable list", false, WritableList, "ARTIKKEL", nullptr, true, 0, false, {"3", "1", "2"}, {"2", "3", "1"}, 0, {}},
        {"read-only list", false, ReadOnlyList, "ARTIKKEL", nullptr, false, 0, true, {}, {"2"}, 0, {}},
        {"failing add", false, FailingList, "ARTIKKEL", nullptr, true, 0, true, {}, {"2"}, 1, {}},
        {"foreign table on a list", true, WritableList, "TYDING", nullptr, false, 0, false, {}, {"2"}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the messages counted at the end belong to this drop alone.
        testsupport::MessageRecorder recorder;
        // Assigned in every case, also when empty, which clears the error left by the case before.
        merge->failure = c.failure;
        // An empty reference takes the handler away. With no operation to run, the drop falls
        // through to the target's list or to a search.
        operation("SLAA_SAMAN")->SetHandler(c.handler ? zyl::Ref<IZylOperationHandler>(merge) : zyl::Ref<IZylOperationHandler>());
        // Only the read-only case refuses writing. The failing list counts as writable, so its
        // hover is accepted and the error comes with the adding.
        const zyl::Ref<MemoryList> list(new MemoryList(QStringLiteral("Mål"), {"2"}, c.target != ReadOnlyList));
        if (c.target == FailingList)
            list->failure = QStringLiteral("Lista er låst");
        // The window gets a reference of its own to the list, while the test keeps one to read the
        // ids after the drop.
        TfrmObjektRedigering* target = c.target == Plain ? open("ARTIKKEL") : openList(zyl::Ref<IZylDBList>(list.get()));
        TfrmObjektRedigering* source = c.sourceTable ? open(c.sourceTable) : target;
        // The ids 3 and 1 are articles, so they can be selected only in another article window. A
        // window of another table, and the target's own grid, drag all their rows instead.
        if (source->GetTableID() == target->GetTableID() && source != target)
            select(source, {"3", "1"});
        else
            source->Grid()->selectAll();
        // Row 2 is what the operation must receive as its source. When the target drags to itself,
        // its selection is the dragged rows and must be left as it is.
        if (source != target)
            select(target, {"2"});
        const QStringList before = shownIds(target);
        const int runsBefore = merge->runs;
        // Prepared before the drag, because the drop doesn't return until the dialog has been
        // answered.
        if (c.dialogButton)
            answerNextModal(QString::fromUtf8(c.dialogButton));
        EXPECT_EQ(dragRows(source, target), c.accepted);
        // The drag object can still be reached after the drop, and it carries the outcome of the
        // drop.
        auto* drag = qobject_cast<TZylTableObjectsDragObject*>(TZylDragControlObject::Current());
        ASSERT_TRUE(drag);
        if (c.accepted) {
            EXPECT_EQ(drag->dropFailed(), c.dropFailed);
        }
        EXPECT_EQ(merge->runs - runsBefore, c.runs);
        if (c.runs) {
            // The roles may seem reversed: the dragged rows 3 and 1 arrive as the objects, and the
            // row selected in the target, 2, as the source.
            EXPECT_EQ(merge->mode, int(ZylModeRowToRow));
            EXPECT_EQ(merge->objects, (QStringList{"3", "1"}));
            EXPECT_EQ(merge->source, QStringList{"2"});
        }
        if (c.dialogButton) {
            EXPECT_EQ(modalTitle, QStringLiteral("Bekreft *DRASTISK* operasjon"));
        }
        // A drop that searches, or adds to the shown list, changes the rows in a search that has
        // to finish before they are compared.
        waitForSearch(target);
        EXPECT_EQ(shownIds(target), c.shownAfter.isEmpty() ? before : c.shownAfter);
        if (c.target != Plain) {
            EXPECT_EQ(list->ids(), c.listAfter);
        }
        // The failing add is told once, after the drag has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.texts().size() >= c.messages; }, testsupport::kPatienceMs));
        // The wait above ends at once when no message is expected, and stops at the expected
        // number otherwise. This round of events lets a surplus message already queued show up
        // before the exact count.
        QApplication::processEvents();
        EXPECT_EQ(recorder.texts().size(), c.messages) << recorder.texts().join(u'|').toStdString();
        if (c.messages) {
            EXPECT_EQ(recorder.texts().value(0), c.failure.isEmpty() ? QStringLiteral("Lista er låst") : c.failure);
        }
        // In the case of the own grid both pointers are the same window, which must be deleted
        // once only.
        delete target;
        if (source != target)
            delete source;
    }
}

// An operation on articles beside the demo's, for what the demo has none of: a second
// one taking articles, or a drastic one on rows whose confirmation answers as told.
class ExtraOperation final : public zyl::InterfacedObject, public IZylOperation {
public:
    // Works on the table given, both as the table of its objects and as its source table, so it
    // takes articles dropped on articles.
    ExtraOperation(TZylMetaData_Table* table, zyl::Ref<IZylOperationHandler> handler)
        : table_(table), handler_(std::move(handler)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylOperation>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    zyl::Ref<IZylOperationHandler> GetHandler() override { return handler_; }
    void SetHandler(const zyl::Ref<IZylOperationHandler>& handler) override { handler_ = handler; }
    QString GetTitle() override { return QStringLiteral("Kopier tydingar"); }
    void SetTitle(const QString&) override {}
    QString GetSchema() override { return table_->Schema(); }
    QString GetTableName() override { return table_->Name(); }
    QString GetName() override { return QStringLiteral("KOPIER"); }
    TZylMetaData_Table* GetTable() override { return table_; }
    bool GetRowToRow() override { return mode == ZylModeRowToRow; }
    bool GetRowToTable() override { return false; }
    bool GetOperationOnRow() override { return mode == ZylModeOperationOnRow; }
    bool GetAllRowsInResultSet() override { return false; }
    bool IsAvailable() override { return true; }
    // A popup item finds its operation by this number, so it must differ from the ID of each other
    // operation in the system.
    int GetOperationID() override { return 987654; }
    TZylMetaData_Table* GetSourceTable() override { return table_; }
    bool IsDrastic() override { return drastic; }
    // Runs at once without asking, and reports success; the question is counted only when
    // ConfirmDrastic is called.
    bool ConfirmAndRun(const zyl::Ref<IZylTableObjectIterator>& objects, const zyl::Ref<IZylTableObjectIterator>& source,
                       TZylOperationMode mode) override {
        Run(objects, source, mode);
        return true;
    }
    void Run(const zyl::Ref<IZylTableObjectIterator>& objects, const zyl::Ref<IZylTableObjectIterator>& source,
             TZylOperationMode mode) override {
        // Mind the order: the arguments object takes the source before the objects, while Run
        // receives the objects first. Swapping them would exchange the two sides without an error
        // from the compiler.
        handler_->Execute(zyl::Ref<IZylOperationArguments>(new TZylOperationArguments(mode, source, objects)));
    }
    // Counts the question before answering, so refused ones are included.
    bool ConfirmDrastic() override {
        ++drasticQuestions;
        return confirms;
    }
    bool AppliesToMode(TZylOperationMode asked) override { return asked == mode; }
    void LoadFromDataset(platform::DataSet*, IZYLMetaData*) override {}

    // Read by GetRowToRow, GetOperationOnRow and AppliesToMode alike, so the three agree. The
    // tests set it before adding the operation and opening a window.
    TZylOperationMode mode = ZylModeRowToRow;
    bool drastic = false;
    bool confirms = true;
    int drasticQuestions = 0;

private:
    TZylMetaData_Table* table_;
    zyl::Ref<IZylOperationHandler> handler_;
};

// Two operations: the drop menu pops up, the drag counts as failed (the choice comes
// later), and the chosen item runs on the dropped objects with the rows selected then.
TEST_F(SearchWindowOperations, TwoOperationsOfferTheDropMenuWhoseChoiceRunsLater) {
    // Two separate recorders, so that the test can tell which of the two operations a choice has
    // run.
    const zyl::Ref<RecordingOperation> merge(new RecordingOperation);
    const zyl::Ref<RecordingOperation> copy(new RecordingOperation);
    operation("SLAA_SAMAN")->SetHandler(merge);
    // Added before the windows are opened, beside the demo's own operation, which makes two that
    // accept articles dropped on articles.
    controller()->MetaData()->GetOperationSystem()->GetOperations()->Add(
        zyl::Ref<IZylOperation>(new ExtraOperation(table("ARTIKKEL"), copy)));
    // A writable list that records removals, so that the test can check that dragging rows out of
    // it takes none away.
    const zyl::Ref<MemoryList> sourceList(new MemoryList(QStringLiteral("Kjelde"), {"1", "3", "4"}, true));
    TfrmObjektRedigering* source = openList(zyl::Ref<IZylDBList>(sourceList.get()));
    TfrmObjektRedigering* target = open("ARTIKKEL");
    select(source, {"3", "1"});
    select(target, {"5"});
    // Shift is reported as held for the length of the drag. The former source of the keys is kept
    // and put back straight afterwards, so nothing later sees the pretended key.
    const platform::KeyboardModifiersSource keys =
        platform::setKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    EXPECT_TRUE(dragRows(source, target));
    platform::setKeyboardModifiersSource(keys);
    ASSERT_TRUE(target->popmOperations);
    EXPECT_TRUE(target->popmOperations->isVisible());
    QStringList captions;
    for (QAction* item : target->popmOperations->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Slå saman artiklar", "Kopier tydingar"}));
    EXPECT_EQ(sourceList->removed, QStringList()) << "the source keeps its rows";
    EXPECT_EQ(shownIds(source).size(), 3);

    target->popmOperations->close();
    // The selection is cleared before the choice is made. The 5 found in copy->source below can
    // therefore only have been kept from the moment of the drop.
    target->Grid()->clearSelection();
    // Index 1 is "Kopier tydingar", the added operation; the demo's own, at index 0, must not run.
    target->popmOperations->actions().at(1)->trigger();
    EXPECT_EQ(merge->runs, 0);
    EXPECT_EQ(copy->runs, 1);
    EXPECT_EQ(copy->mode, int(ZylModeRowToRow));
    EXPECT_EQ(copy->objects, (QStringList{"3", "1"}));
    EXPECT_EQ(copy->source, QStringList{"5"});
}

// Before a search the window has no key field: each way in says so and changes nothing.
TEST_F(SearchWindowOperations, RowsDragsDropsAndTheClipboardRefuseBeforeASearch) {
    TfrmObjektRedigering* searched = open("ARTIKKEL");
    // Opened without a search, unlike the window above, which is needed as a source with rows to
    // drag.
    TfrmObjektRedigering* fresh = open("ARTIKKEL", false);
    const zyl::Ref<MemoryList> list(new MemoryList(QStringLiteral("L"), {}, true));
    // Turns a call into the text of its exception, so that the cases can be compared in a table. A
    // call that raises nothing yields a marker that matches no expected message.
    const auto messageOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::Exception& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    };
    const QString clipboardText = QStringLiteral("Tabellen må ha primærnøkkel bestående av nøyaktig ett felt for klipp og lim");
    const struct {
        const char* name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"drag rows", [&] { fresh->grid1StartDrag(); },
         QStringLiteral("Tabellen må ha primærnøkkel bestående av nøyaktig ett felt for drag'n-drop")},
        {"copy", [&] { fresh->CopyToClipboard(); }, clipboardText},
        {"save in a list", [&] { fresh->SaveSelectionInList(zyl::Ref<IZylDBList>(list.get())); }, clipboardText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.name;
    // The refusal must come before anything is handed to the list.
    EXPECT_TRUE(list->addCalls.isEmpty());

    // A drop on the window that has not searched yet.
    testsupport::MessageRecorder recorder;
    select(searched, {"1"});
    // The hover is still accepted; only the drop finds that the key field is missing, and says so.
    EXPECT_TRUE(dragRows(searched, fresh));
    EXPECT_EQ(recorder.texts(), QStringList{"Du må først utføre søket (ingen PrimaryKeyField)."});
    // The refused drop must not have started a search by itself.
    EXPECT_EQ(fresh->ResultDataSet()->isActive(), false);

    QAction stale(QStringLiteral("Borte"));
    stale.setData(-78);
    const QString missing = messageOf([&] { fresh->HandleOperationPopupMenuClick(&stale); });
    EXPECT_TRUE(missing.contains(QStringLiteral("Klarte ikke finne operasjon med intern-ID=-78"))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("TfrmObjektRedigering.HandleOperationPopupMenuClick")));
}

// A drastic operation on rows runs only after its confirmation was accepted.
TEST_F(SearchWindowOperations, ADrasticRowsOperationRunsOnlyWhenConfirmed) {
    const zyl::Ref<RecordingOperation> handler(new RecordingOperation);
    const zyl::Ref<ExtraOperation> drastic(new ExtraOperation(table("ARTIKKEL"), handler));
    // The operation is made one on rows before it is added; with its default mode it would apply
    // to drops from row to row instead.
    drastic->mode = ZylModeOperationOnRow;
    drastic->drastic = true;
    controller()->MetaData()->GetOperationSystem()->GetOperations()->Add(zyl::Ref<IZylOperation>(drastic.get()));
    TfrmObjektRedigering* form = open("ARTIKKEL");
    ASSERT_TRUE(form->popmOperationsOnRows);
    // One item and not two: the operation answers false to GetAllRowsInResultSet, so it is offered
    // for the selected rows only.
    ASSERT_EQ(form->popmOperationsOnRows->actions().size(), 1);
    QAction* item = form->popmOperationsOnRows->actions().first();
    select(form, {"5"});
    // Refusal comes first on purpose: the run count grows through the loop, so 0 and then 1 is
    // what these expectations can check.
    for (const bool confirms : {false, true}) {
        drastic->confirms = confirms;
        item->trigger();
        EXPECT_EQ(handler->runs, confirms ? 1 : 0);
    }
    // Asked once in each round, also in the one that was refused.
    EXPECT_EQ(drastic->drasticQuestions, 2);
    EXPECT_EQ(handler->objects, QStringList{"5"});
}

// The query travels from the header of one window to the search page of another of
// the same table; a window of another table refuses it.
TEST_F(SearchWindowOperations, AQueryDraggedToAnotherWindowOfTheTableCarriesItsSearchValues) {
    TfrmObjektRedigering* first = open("ARTIKKEL", false);
    TfrmObjektRedigering* second = open("ARTIKKEL", false);
    TfrmObjektRedigering* other = open("TYDING", false);
    TZylInspectorRow* row = nullptr;
    // Looks for the search row of the headword field. A row without a field is passed over before
    // its field is asked for.
    for (TZylInspectorRow* candidate : first->Inspector()->topLevelRows())
        if (ZylInspectorRow_HasNodeField(candidate)
            && ZylInspectorRow_GetNodeField(candidate)->GetField()->Name() == QStringLiteral("OPPSLAG"))
            row = candidate;
    ASSERT_TRUE(row);
    // The pattern narrows the search, so that a query which didn't travel would give the second
    // window other rows.
    ZylInspectorRow_SetSearchText(row, QStringLiteral("bok%"));
    first->acExecuteSearch->trigger();
    waitForSearch(first);

    platform::DragEngine& engine = platform::DragEngine::instance();
    // One single drag visits both windows: a refusal over the first doesn't end it, and it can
    // still be accepted over the next.
    first->Header1StartDrag();
    engine.moveTo(other->Panel3, QPoint(5, 5));
    EXPECT_FALSE(engine.isAccepted());
    engine.moveTo(second->Panel3, QPoint(5, 5));
    EXPECT_TRUE(engine.isAccepted());
    engine.drop();
    // The drop is followed by an explicit search, whose rows show which search values the second
    // window holds.
    second->acExecuteSearch->trigger();
    waitForSearch(second);
    EXPECT_EQ(shownIds(second), shownIds(first));
    // Equal results alone would also hold for two empty ones; the three rows rule that out.
    EXPECT_EQ(shownIds(second).size(), 3);
}

} // namespace
