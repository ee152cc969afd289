// The search window's open list on the demo dictionary: rows moved between two lists
// by a Shift-drag, the main window's edit commands on the grid (copy, paste, cut,
// delete), saving the selection in a list, and ids that are refused.
#include "shell/tests/SearchWindowEditingSupport.h"

#include "foundation/L1StringList.h"
#include "platform/DragEngine.h"
#include "platform/KeyboardState.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "shell/Units/ZYL_ObjectViewerBrowser.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

namespace {

using testsupport::MemoryList;

class SearchWindowLists : public testsupport::SearchWindowEditing {
protected:
    static bool shiftDrag(TfrmObjektRedigering* source, TfrmObjektRedigering* target) {
        const platform::KeyboardModifiersSource keys =
            platform::setKeyboardModifiersSource([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        platform::DragEngine& engine = platform::DragEngine::instance();
        source->grid1StartDrag();
        QWidget* viewport = target->Grid()->viewport();
        engine.moveTo(viewport, viewport->rect().center());
        const bool accepted = engine.isAccepted();
        engine.drop();
        platform::setKeyboardModifiersSource(keys);
        return accepted;
    }
    static void focusGrid(TfrmObjektRedigering* form) {
        QApplication::setActiveWindow(form);
        form->Grid()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->Grid(); }, testsupport::kPatienceMs));
    }
    static QStringList clipboardIds(int tableId) {
        TZylTableObjectsClipboardObject set;
        set.LoadFromClipboard();
        TStringList ids;
        set.GetObjectIds(tableId, ids);
        return ids.toStringList();
    }
    static const QString removeText;
};

const QString SearchWindowLists::removeText = QStringLiteral("Denne operasjonen vil slette markerte objekter fra listen '%1'");

// Rows move to the other list (appearing there only when they match its search values)
// and leave the first list and grid; a drop that cannot take them leaves both as they were.
TEST_F(SearchWindowLists, AShiftDragMovesRowsBetweenListsOnlyWhenTheDropTookThem) {
    const zyl::Ref<MemoryList> from(new MemoryList(QStringLiteral("Frå"), {"1", "2", "3"}, true));
    const zyl::Ref<MemoryList> to(new MemoryList(QStringLiteral("Til"), {"4"}, true));
    TfrmObjektRedigering* source = openList(zyl::Ref<IZylDBList>(from.get()));
    TfrmObjektRedigering* target = openList(zyl::Ref<IZylDBList>(to.get()));
    // The target shows nouns only (word class 1): "bok" appears there, "lese" does not.
    for (TZylInspectorRow* row : target->Inspector()->topLevelRows())
        if (ZylInspectorRow_HasNodeField(row)
            && ZylInspectorRow_GetNodeField(row)->GetField()->Name() == QStringLiteral("ORDKLASSE_ID"))
            ZylInspectorRow_SetSearchText(row, QStringLiteral("1"));
    target->acExecuteSearch->trigger();
    waitForSearch(target);
    ASSERT_EQ(shownIds(target), QStringList{"4"});

    select(source, {"1", "3"});
    EXPECT_TRUE(shiftDrag(source, target));
    EXPECT_EQ(to->ids(), (QStringList{"4", "1", "3"}));
    QStringList shown = shownIds(target);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QStringList{"1", "4"}));
    EXPECT_EQ(from->removed, (QStringList{"1", "3"}));
    EXPECT_EQ(shownIds(source), QStringList{"2"});
    EXPECT_EQ(source->Grid()->palette().color(QPalette::HighlightedText),
              QApplication::palette(source->Grid()).color(QPalette::HighlightedText));

    // The target's list refuses: the source keeps its row, the error is shown once.
    testsupport::MessageRecorder recorder;
    to->failure = QStringLiteral("Lista er låst");
    select(source, {"2"});
    EXPECT_TRUE(shiftDrag(source, target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.texts().isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(recorder.texts(), QStringList{"Lista er låst"});
    EXPECT_EQ(shownIds(source), QStringList{"2"});
    EXPECT_EQ(from->ids(), QStringList{"2"});
    EXPECT_EQ(to->ids(), (QStringList{"4", "1", "3"}));
}

// With the mouse: a press on one of the selected rows and a move start a drag of all
// of them; the grid takes clicks as before once the drag has ended.
TEST_F(SearchWindowLists, PressingAndMovingOnTheSelectedRowsDragsThemAll) {
    TfrmObjektRedigering* form = open("ARTIKKEL");
    TZylGrid* grid = form->Grid();
    QWidget* viewport = grid->viewport();
    select(form, {"2", "4"});
    const QPoint start = grid->visualRect(grid->model()->index(rowOf(form, "4"), 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)), viewport->mapToGlobal(QPointF(start + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(platform::DragEngine::instance().isDragging());
    auto* drag = dynamic_cast<TZylTableObjectsDragObject_FromBrowser*>(TZylDragControlObject::Current());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->GetObjectIDs()->toStringList(), (QStringList{"2", "4"}));
    platform::DragEngine::instance().cancel();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);

    const QPoint other = grid->visualRect(grid->model()->index(rowOf(form, "1"), 0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, other);
    ASSERT_EQ(grid->selectedRowCount(), 1);
    EXPECT_EQ(grid->selectedRow(0), rowOf(form, "1"));
}

// The main window's commands on the focused grid: copy puts the set and the rows as
// text on the clipboard, paste adds the ids to the other window's list, cut and delete
// ask "Slett fra liste" first; print has nothing to work on.
TEST_F(SearchWindowLists, TheSharedEditCommandsWorkOnTheFocusedGridAndItsList) {
    QWidget commands;
    TZylActionCopy copy(&commands);
    TZylActionPaste paste(&commands);
    TZylActionCut cut(&commands);
    TZylActionDelete remove(&commands);
    TZylActionSelectAll selectAll(&commands);
    TZylActionPrint print(&commands);
    const auto update = [&] {
        for (platform::TargetAction* action : std::initializer_list<platform::TargetAction*>{&copy, &paste, &cut, &remove, &selectAll, &print})
            action->updateForFocus();
    };

    TfrmObjektRedigering* search = open("ARTIKKEL");
    focusGrid(search);
    search->Grid()->clearSelection();
    update();
    EXPECT_FALSE(copy.isEnabled()) << "nothing selected";
    EXPECT_TRUE(selectAll.isEnabled());
    EXPECT_FALSE(print.isEnabled());
    EXPECT_FALSE(cut.isEnabled()) << "no list";
    EXPECT_FALSE(remove.isEnabled()) << "no list";
    select(search, {"3", "5"});
    update();
    ASSERT_TRUE(copy.isEnabled());
    copy.trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(ZylTableObjectsClipboardFormat()));
    // The rows as the grid shows them (the table's default layout, then the key the
    // search adds), in grid order.
    EXPECT_EQ(data->text(), QStringLiteral("lese\thovud\t3\nbokhandel\ttilvising\t5\n"));
    EXPECT_EQ(clipboardIds(101), (QStringList{"3", "5"}));
    update();
    EXPECT_FALSE(paste.isEnabled()) << "no list to paste into";

    const zyl::Ref<MemoryList> list(new MemoryList(QStringLiteral("Mi liste"), {"1"}, true));
    TfrmObjektRedigering* listed = openList(zyl::Ref<IZylDBList>(list.get()));
    focusGrid(listed);
    update();
    ASSERT_TRUE(paste.isEnabled());
    paste.trigger();
    EXPECT_EQ(list->ids(), (QStringList{"1", "3", "5"}));
    QStringList shown = shownIds(listed);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QStringList{"1", "3", "5"}));
    // A set without a line for the table offers nothing to paste.
    TZylTableObjectsClipboardObject otherTable;
    otherTable.AddObject(3, QStringLiteral("5"));
    otherTable.SaveToClipboard();
    update();
    EXPECT_FALSE(paste.isEnabled());

    // Cut and delete ask first; "&Avbryt" keeps the rows, "&Slett" removes them.
    testsupport::MessageRecorder recorder;
    const struct {
        platform::TargetAction* action;
        const char* answer;
        QStringList listAfter;
        QStringList clipboardAfter;
    } steps[] = {
        {&cut, "Avbryt", {"1", "3", "5"}, {}},
        {&cut, "Slett", {"1", "5"}, {"3"}},
        {&remove, "Avbryt", {"1", "5"}, {"3"}},
        {&remove, "Slett", {"5"}, {"3"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.action == &cut ? "cut " : "delete ") + s.answer);
        select(listed, {s.action == &cut ? "3" : "1"});
        update();
        ASSERT_TRUE(s.action->isEnabled());
        recorder.answerNext(QString::fromUtf8(s.answer));
        s.action->trigger();
        ASSERT_FALSE(recorder.messages().isEmpty());
        EXPECT_EQ(recorder.messages().last().caption, QStringLiteral("Slett fra liste"));
        EXPECT_EQ(recorder.messages().last().text, removeText.arg(QStringLiteral("Mi liste")));
        EXPECT_EQ(list->ids(), s.listAfter);
        shown = shownIds(listed);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, s.listAfter);
        EXPECT_EQ(clipboardIds(101), s.clipboardAfter);
    }
}

// The selection goes into another list for that list's table; a malformed id never
// reaches the list; added rows carry the row id their row has in the table.
TEST_F(SearchWindowLists, SelectionSavedInAListAndIdsAddedAsLiteralsWithTheirRowIds) {
    TfrmObjektRedigering* search = open("ARTIKKEL");
    const zyl::Ref<MemoryList> saved(new MemoryList(QStringLiteral("Lagra"), {}, true));
    select(search, {"4", "2"});
    search->SaveSelectionInList(zyl::Ref<IZylDBList>(saved.get()));
    EXPECT_EQ(saved->addCalls, QList<QStringList>{(QStringList{"4", "2"})});

    const zyl::Ref<MemoryList> list(new MemoryList(QStringLiteral("Mi liste"), {"1"}, true));
    TfrmObjektRedigering* listed = openList(zyl::Ref<IZylDBList>(list.get()));
    EXPECT_THROW(listed->AddObjectsToList({QStringLiteral("2"), QStringLiteral("2) or (1=1")}), platform::Exception);
    EXPECT_TRUE(list->addCalls.isEmpty());

    listed->AddObjectsToList({QStringLiteral("4")});
    const auto rowIdOf = [](TfrmObjektRedigering* form, const QString& id) {
        platform::DataSet* dataSet = form->ResultDataSet();
        for (dataSet->first(); !dataSet->eof(); dataSet->next())
            if (form->KeyField()->asString() == id)
                for (int i = 0; i < dataSet->fieldCount(); ++i)
                    if (dataSet->field(i)->isRowId())
                        return dataSet->field(i)->asString();
        return QStringLiteral("<missing>");
    };
    const QString expected = rowIdOf(search, QStringLiteral("4"));
    EXPECT_NE(expected, QStringLiteral("<missing>"));
    EXPECT_EQ(rowIdOf(listed, QStringLiteral("4")), expected);
}

} // namespace
