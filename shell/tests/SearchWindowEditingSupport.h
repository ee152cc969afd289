/*
 * Opens search windows on a started data module and lets a test select rows, read the grid and see
 * what reached an operation or a list. The fixture starts the module before each test and
 * afterwards deletes the windows before the module they work on. Opening a window normally waits
 * for its search, so the helpers that read the grid by key find the rows in place. The in-memory
 * list hands the window a SQL statement built from its current ids, while adding and removing
 * change only those ids and leave the database alone.
 */
#pragma once
// Search windows on the demo dictionary (application 1) for the tests of operations,
// lists, the clipboard and drag and drop: windows opened one by one, rows selected,
// a recording operation handler and a writable list kept in memory.

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylInspector.h"
#include "foundation/ZylDragControlObject.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "schema/ZYL_TableObjects.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTest>

#include <functional>

namespace testsupport {

// The iterator's ids; atEachRow, when given, runs while the walk is on each row.
inline QStringList idsOf(const zyl::Ref<IZylTableObjectIterator>& objects,
                         const std::function<void()>& atEachRow = {})
{
    QStringList ids;
    // A missing iterator gives a marker, so a test can tell it from an iterator that is there but
    // has no rows, which gives an empty list.
    if (!objects)
        return {QStringLiteral("<none>")};
    // First() moves to the first row and tells whether there is one, so an empty iterator skips
    // the loop. Objects 3 and 5 give {"3", "5"}, in the iterator's order.
    for (bool more = objects->First(); more; more = objects->Next()) {
        ids << objects->GetObjectID();
        if (atEachRow)
            atEachRow();
    }
    return ids;
}

// Remembers each run: mode, objects and source; raises when told to.
class RecordingOperation final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>& arguments) override
    {
        // Everything is recorded before the exception is raised, so a test can check what a
        // failing run was given. The count grows from run to run; mode, objects and source hold
        // the latest run only.
        ++runs;
        mode = arguments->GetMode();
        // The hook is passed for the objects alone; the source is walked without it.
        objects = idsOf(arguments->GetObjects(), duringWalk);
        source = idsOf(arguments->GetSource());
        if (!failure.isEmpty())
            throw platform::Exception(failure);
    }
    int runs = 0;
    int mode = -1;
    QStringList objects;
    QStringList source;
    // Runs on each row of the objects while the handler walks them.
    std::function<void()> duringWalk;
    // Empty means the run succeeds. Once set, each run raises it until the test clears it.
    QString failure;
};

// A list of one table held in memory; its rows are read through a SQL list statement.
class MemoryList final : public zyl::InterfacedObject, public IZylDBList {
public:
    MemoryList(QString name, QStringList ids, bool writable)
        : name_(std::move(name)), ids_(std::move(ids)), writable_(writable) {}
    // Answers for the list interface first and leaves other ids to the base class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylDBList>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    QString GetComment() override { return {}; }
    int GetListID() override { return 0; }
    QString GetName() override { return name_; }
    // Built anew on each call, so it follows additions and removals. Ids 1, 2 and 3 end it with
    // "in (1,2,3)"; an empty list gives "in (null)", which is valid SQL and matches no row, where
    // "in ()" would be a syntax error. The ids are joined as they stand and so have to be numbers.
    QString GetQuery() override {
        return QStringLiteral("select artikkel_id from zyl_demo_ordbok.artikkel where artikkel_id in (%1)")
            .arg(ids_.isEmpty() ? QStringLiteral("null") : ids_.join(u','));
    }
    int GetTableID() override { return 101; }
    int GetQueryKind() override { return 1; }
    bool IsWritable() override { return writable_; }
    zyl::Ref<IZylTableObjectIterator> GetObjectIterator() override { return {}; }
    QString GetObjectIDsSQLQuery() override { return {}; }
    void SetQuery(const QString&) override {}
    // Logs the ids as asked for, also those the list does not hold; taking out an absent id
    // changes nothing.
    void RemoveObjects(int tableId, const QStringList& ids) override {
        EXPECT_EQ(tableId, 101);
        removed << ids;
        for (const QString& id : ids)
            ids_.removeAll(id);
    }
    // A set failure is raised before anything changes, so neither the ids nor the call log show
    // the attempt. Ids already present are skipped: adding {"1", "3"} to {"1"} reports only "3" in
    // added, which may be null, while addCalls keeps the full {"1", "3"}.
    void AddObjects(int tableId, const QStringList& ids, QStringList* added) override {
        EXPECT_EQ(tableId, 101);
        if (!failure.isEmpty())
            throw platform::Exception(failure);
        for (const QString& id : ids)
            if (!ids_.contains(id)) {
                ids_ << id;
                if (added)
                    *added << id;
            }
        addCalls << ids;
    }
    QStringList ids() const { return ids_; }
    QStringList removed;
    QList<QStringList> addCalls;
    QString failure;

private:
    QString name_;
    QStringList ids_;
    bool writable_;
};

class SearchWindowEditing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest"), {QStringLiteral("-a"), QStringLiteral("1")}),
                  TZYLFdmMain::TInitializeResult::Continue);
    }
    void TearDown() override {
        // The forms are collected first and deleted afterwards. QPointer turns null if deleting
        // one form takes another with it, and deleting null does nothing.
        QList<QPointer<TfrmObjektRedigering>> forms;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmObjektRedigering*>(widget))
                forms << form;
        for (const QPointer<TfrmObjektRedigering>& form : forms)
            delete form.data();
        // Comes after the forms, which were opened with this module's controller.
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    TZYL_MetaController* controller() { return ZYLFdmMain->TheMetaController; }
    TZylMetaData_Table* table(const char* name) {
        return controller()->MetaData()->FindTableByName(QString::fromUtf8(name), QString());
    }
    zyl::Ref<IZylOperation> operation(const char* name) {
        // Looks among the operations of the ARTIKKEL table only, whichever window the test has
        // open.
        return controller()->MetaData()->GetOperationSystem()->GetOperations()->FindForTable(
            table("ARTIKKEL"), QString::fromUtf8(name));
    }
    // A new window of the table, searched (all rows) unless told otherwise.
    TfrmObjektRedigering* open(const char* tableName, bool search = true) {
        return shown(TfrmObjektRedigering::BrowseTable(
            controller(), zyl::Ref<IZylBrowseTableArguments>(new TZylBrowseTableArguments(table(tableName), {}))),
            search);
    }
    TfrmObjektRedigering* openList(const zyl::Ref<IZylDBList>& list) {
        TfrmObjektRedigering* form = TfrmObjektRedigering::BrowseList(controller(), list);
        // Waits here and passes false below, so the list is not searched a second time.
        waitForSearch(form);
        return shown(form, false);
    }
    static TfrmObjektRedigering* shown(TfrmObjektRedigering* form, bool search) {
        form->resize(700, 400);
        form->show();
        if (search) {
            form->acExecuteSearch->trigger();
            waitForSearch(form);
        }
        return form;
    }
    static void waitForSearch(TfrmObjektRedigering* form) {
        // The wait keeps processing events. A timeout is recorded as a failure but returns only
        // from this helper, so the caller still goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !IsSessionSearching(form->ResultDataSet()->session()); }, testsupport::kPatienceMs));
    }
    static int keyColumn(TfrmObjektRedigering* form) {
        for (int c = 0; c < form->Grid()->columnCount(); ++c)
            if (form->Grid()->column(c)->fieldName() == form->KeyField()->fieldName())
                return c;
        // No column shows the key field. Callers use the result as a column index, so they need a
        // window whose grid has the key.
        return -1;
    }
    static QStringList shownIds(TfrmObjektRedigering* form) {
        QStringList ids;
        const int key = keyColumn(form);
        for (int r = 0; r < form->Grid()->rowCount(); ++r)
            ids << form->Grid()->cellValue(r, key).toString();
        // In the grid's present row order, so tests that don't care about the order sort the
        // result first.
        return ids;
    }
    static int rowOf(TfrmObjektRedigering* form, const QString& id) {
        return int(shownIds(form).indexOf(id));
    }
    // Selects the rows of the ids, in that order, and nothing else.
    static void select(TfrmObjektRedigering* form, const QStringList& ids) {
        TZylGrid* grid = form->Grid();
        // The calls below only add to the selection, so the old one has to go first. An id that is
        // not in the grid stops the helper with the earlier rows already selected.
        grid->clearSelection();
        for (const QString& id : ids) {
            const int row = rowOf(form, id);
            ASSERT_GE(row, 0) << id.toStdString();
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

} // namespace testsupport
