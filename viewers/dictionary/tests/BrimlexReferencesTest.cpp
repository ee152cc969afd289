// Cross-reference objects: the list's operations and trace, the insertion into the real
// reference view of a demo text record (rolled back), and the way through the clipboard.
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1StringList.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/L1ExpressGrid.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "schema/Zyl_ClipBrd.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

namespace {

using ObjectRef = zyl::Ref<ILeksBrimlexTableObject>;

// Each call makes a new object, even for equal values; the list test relies on this to tell
// identity from equality.
ObjectRef object(int tableId, const QString& key) { return ObjectRef(new TLeksBrimlexTableObject(tableId, key)); }

// Gives the list as "table:key" texts in list order, such as "7:1", so that order and content are
// compared in one step.
QStringList keysOf(const zyl::Ref<ILeksBrimlexTableObjectList>& list) {
    QStringList keys;
    for (int i = 0; i < list->GetCount(); ++i)
        keys << QStringLiteral("%1:%2").arg(list->Get(i)->GetTableId()).arg(list->Get(i)->GetObjectKey());
    return keys;
}

// Works on one list throughout, so each step builds on the one before. Adding a and c and then
// inserting b at 1 gives a, b, c; inserting at 3, the count, puts the fourth object last.
TEST(BrimlexReferenceList, KeepsItsItemsInOrderAndRefusesIndexesOutOfRange) {
    const zyl::Ref<ILeksBrimlexTableObjectList> list(new TLeksBrimlexTableObjectList);
    const ObjectRef a = object(7, "1"), b = object(12, "2"), c = object(7, "3");
    EXPECT_EQ(list->Add(a), 0);
    EXPECT_EQ(list->Add(c), 1);
    list->Insert(1, b);
    list->Insert(3, object(5, "4"));   // at the count: appended
    EXPECT_EQ(keysOf(list), (QStringList{"7:1", "12:2", "7:3", "5:4"}));
    EXPECT_EQ(list->IndexOf(c), 2);
    EXPECT_EQ(list->Remove(object(7, "1")), -1);   // another object with the same values
    EXPECT_EQ(list->Remove(a), 0);
    // After a is gone the list holds 12:2, 7:3 and 5:4. Deleting index 2 takes 5:4, and the put
    // replaces 12:2 with 9:9.
    list->Delete(2);
    list->Put(0, object(9, "9"));
    EXPECT_EQ(keysOf(list), (QStringList{"9:9", "7:3"}));
    list->SetCapacity(10);
    EXPECT_GE(list->GetCapacity(), 10);

    // The list holds two objects here, so 0 and 1 are valid for get, put and delete, while insert
    // also takes 2. None of the refused calls may change the count, which is checked after the
    // loop.
    const struct {
        const char* name;
        std::function<void()> call;
        QString error;
    } outOfRange[] = {
        {"get", [&] { list->Get(2); }, "List index out of bounds (2)"},
        {"get negative", [&] { list->Get(-1); }, "List index out of bounds (-1)"},
        {"put", [&] { list->Put(2, a); }, "List index out of bounds (2)"},
        {"delete", [&] { list->Delete(5); }, "List index out of bounds (5)"},
        {"insert past the count", [&] { list->Insert(3, a); }, "List index out of bounds (3)"},
        {"capacity below the count", [&] { list->SetCapacity(1); }, "List capacity out of bounds (1)"},
    };
    for (const auto& c : outOfRange)
        EXPECT_EQ(testsupport::RaisedMessageOrEmpty(c.call), c.error) << c.name;
    EXPECT_EQ(list->GetCount(), 2);

    // Locking twice on one thread must not block, and each lock has its own unlock.
    list->Lock();
    list->Lock();
    list->Unlock();
    list->Unlock();
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

// Table 7 is added twice but listed once. The entry "gammal" put in beforehand must be gone, so
// the call replaces what the string list held instead of adding to it.
TEST(BrimlexReferenceList, TableIdsOnceEach) {
    const zyl::Ref<ILeksBrimlexTableObjectList> list(new TLeksBrimlexTableObjectList);
    for (int id : {7, 12, 7})
        list->Add(object(id, "1"));
    TStringList ids;
    ids.add(QStringLiteral("gammal"));
    list->GetTableIds(ids);
    ASSERT_EQ(ids.count(), 2);
    EXPECT_EQ(ids[0], QStringLiteral("7"));
    EXPECT_EQ(ids[1], QStringLiteral("12"));
}

TEST(BrimlexReferenceList, TracesItsEnd) {
    testsupport::RecordingServer server{2};
    const testsupport::ProgramTraceTo traced(server);
    // Checked first, so that an inactive trace fails here and not as a wait that runs out.
    ASSERT_TRUE(L1DebugWindow().Active());
    {
        const zyl::Ref<ILeksBrimlexTableObjectList> list(new TLeksBrimlexTableObjectList);
        list->Add(object(1, "1"));
    }
    QStringList lines;
    // The inner block has ended and with it the list's only reference. The line reaches the server
    // through the event loop, which qWaitFor keeps running until the line is there or the time is
    // up.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lines = server.received(0).filter(QStringLiteral("Lista vert sletta"));
        return !lines.isEmpty();
    }, testsupport::kPatienceMs));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Print|Lista vert sletta"))) << lines.first().toStdString();
}

// The reference rows of a demo text record without references, which the test's
// transaction gives a reference to "bokstav" first, and a dataset over them as the
// editor's cross-reference grid reads them.
class BrimlexReferencesOnTheView : public ::testing::Test {
protected:
    // The table id that references to articles carry here, both in the row inserted by SetUp and
    // in the objects the tests make.
    static constexpr int Artikkel = 1000;

    // The search path comes first because the later statements name views and sequences without a
    // schema. The dataset is opened last, on the same session, and therefore sees the uncommitted
    // reference.
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        session->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
        // A record without references makes the starting point exact: after the insert below, its
        // rows are "bokstav@0" and nothing else.
        textRecord = value("select min(t.tyding_id) from v_def_tyding t where not exists "
                           "(select 1 from v_def_tyding_kryssref k where k.tyding_id = t.tyding_id)");
        bok = articleOf("bok");
        bokstav = articleOf("bokstav");
        lese = articleOf("lese");
        session->execute(QStringLiteral("insert into v_def_tyding_kryssref (ref_id, tyding_id, ref_tabell_id, ref_objekt, rekkefolge) "
                                        "values (nextval('seq_tyding_kryssref_refid'), %1, %2, '%3', 0)")
                             .arg(textRecord).arg(Artikkel).arg(bokstav));
        dataSet.setSession(session.get());
        // Rows with inline = 0 sort by their order number; the others count as -1 and come ahead
        // of those from 0 up.
        dataSet.setSql(QStringLiteral(
            "select ref_id, tyding_id, /*case when inline=0 then rekkefolge else -1 end*/ rekkefolge, tilvisingtekst, innleiing, "
            "avslutting, samansettingsord, ref_tabell_id, ref_tittel, ref_objekt, inline, rowid from v_def_tyding_kryssref "
            "where tyding_id = :TYDING_ID order by case when inline=0 then rekkefolge else -1 end"));
        dataSet.declareVariable(QStringLiteral("TYDING_ID"), platform::otInteger);
        dataSet.setVariable(QStringLiteral("TYDING_ID"), textRecord.toLongLong());
        // Posted rows must stay in the open transaction, or the rollback in TearDown could not
        // take them back.
        dataSet.setCommitOnPost(false);
        // The view's new rows take their REF_ID from the sequence and are read back.
        dataSet.setSequenceField(QStringLiteral("REF_ID"), QStringLiteral("seq_tyding_kryssref_refid"));
        dataSet.setRefreshOptions(platform::RefreshAfterInsert);
        dataSet.open();
        source.setDataSet(&dataSet);
    }
    // A refused post leaves the dataset in insert state, so the pending row is cancelled before
    // the rollback. The session is null if SetUp failed before connecting.
    void TearDown() override {
        if (dataSet.state() != platform::dsBrowse && dataSet.isActive())
            dataSet.cancel();
        if (session)
            session->rollback();
    }

    // Gives the first column of the first row as text. No row and a null both become an empty
    // string, so callers cannot tell them apart.
    QString value(const QString& sql) {
        const platform::PgResult r = session->execute(sql);
        return r.rowCount() == 0 || r.valueIsNull(0, 0) ? QString() : r.text(0, 0);
    }
    // The minimum settles on one article when several share the headword; an unknown headword
    // gives an empty string.
    QString articleOf(const char* headword) {
        return value(QStringLiteral("select min(al.artikkel_id) from v_artikkel_lemma al join v_lemma l on l.lemma_id = al.lemma_id "
                                    "where l.ord = '%1'").arg(QLatin1String(headword)));
    }
    // The text record's references as "object@order", in order.
    QString rows() {
        // Rows with the same order number are sorted by key, which keeps the text stable when two
        // references both stand at 9.
        return value(QStringLiteral("select string_agg(ref_objekt || '@' || rekkefolge, ',' order by rekkefolge, ref_objekt) "
                                    "from v_def_tyding_kryssref where tyding_id = %1").arg(textRecord));
    }
    // Empty when the record has no row for the key; the insert test reads that as an object that
    // was not posted.
    QString refIdOf(const QString& key) {
        return value(QStringLiteral("select ref_id from v_def_tyding_kryssref where tyding_id = %1 and ref_objekt = '%2'")
                         .arg(textRecord, key));
    }

    // Declared before the dataset, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the session outlives the dataset.
    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    QString textRecord, bok, bokstav, lese;
};

struct InsertCase {
    // Also becomes the test's name, so it must be unique among the cases and hold just letters,
    // digits and underscores.
    const char* name;
    QStringList headwords;      // articles referred to, in order
    // Field names and values in turn. A name at the end without a value is ignored.
    QVariantList fieldValues;   // "<T>" stands for the text record
    // Names the field that takes the running number; when empty, no number is given out.
    QString orderField;
    bool ignoreDuplicates;
    QString rows;               // headwords at their order numbers, "bokstav@0" first
    // Empty when the call is expected to succeed; this also decides which dataset state the test
    // expects.
    QString error;              // a text the error holds
    QString sqlState;           // of a database error
};

// GoogleTest finds this through the struct's namespace and shows the case name in place of the raw
// bytes.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class BrimlexInsertReferenceObjects : public BrimlexReferencesOnTheView, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(BrimlexInsertReferenceObjects, PostsRowsAndGivesTheObjectsTheirRefIds) {
    const InsertCase& c = GetParam();
    // The cases name articles by headword because the ids are looked up in the database at run
    // time.
    const QHash<QString, QString> articles{{"bok", bok}, {"bokstav", bokstav}, {"lese", lese}};
    const zyl::Ref<ILeksBrimlexTableObjectList> list(new TLeksBrimlexTableObjectList);
    for (const QString& h : c.headwords)
        list->Add(object(Artikkel, articles.value(h)));
    // The parameter is const and the record's id is known just after SetUp, so the placeholder is
    // replaced in a copy.
    QVariantList fieldValues = c.fieldValues;
    for (QVariant& v : fieldValues)
        if (v == QVariant(QStringLiteral("<T>")))
            v = textRecord.toLongLong();
    int notices = 0;
    // Counts within this case only: the tear-down's cancel notifies after `notices` is gone.
    QObject counting;
    QObject::connect(&source, &TZylDataSource::dataChanged, &counting, [&] { ++notices; });

    QString error, sqlState;
    try {
        // Numbering starts at 5, and a skipped duplicate uses up no number: for bok, bokstav, lese
        // the rows become bok@5 and lese@6, since bokstav is already there.
        InsertReferenceObjects(&dataSet, list.get(), fieldValues, c.orderField, 5, c.ignoreDuplicates);
    } catch (const platform::DatabaseError& e) {
        // The database error is caught ahead of the general one because it carries an SQLSTATE. An
        // unknown field ends in the general handler and leaves the state empty.
        error = e.message();
        sqlState = e.sqlState();
        if (sqlState == QStringLiteral("23505")) {
            EXPECT_EQ(e.errorCode(), 1);
        }
    } catch (const platform::Exception& e) {
        error = e.message();
    }
    EXPECT_TRUE(c.error.isEmpty() ? error.isEmpty() : error.contains(c.error)) << error.toStdString();
    EXPECT_EQ(sqlState, c.sqlState);
    // After an error the refused row is still being inserted, and it is left to the caller to
    // cancel it. The controls must be enabled again in either case.
    EXPECT_EQ(dataSet.state(), c.error.isEmpty() ? platform::dsBrowse : platform::dsInsert);
    EXPECT_FALSE(source.controlsDisabled());
    // One notice for the whole run, however many rows are posted and even when it ends in an
    // error; an empty list gives none.
    EXPECT_EQ(notices, c.headwords.isEmpty() ? 0 : 1);

    // The same session reads what was posted; each object carries its row's REF_ID.
    QString expectedRows = c.rows;
    // Turns "bok@5" into the article's id and "@5". The @ right after the word keeps bok from
    // matching inside bokstav, so the order in which the hash is walked does not matter.
    for (auto a = articles.cbegin(); a != articles.cend(); ++a)
        expectedRows.replace(QRegularExpression(QStringLiteral("\\b%1@").arg(a.key())), a.value() + u'@');
    // PostgreSQL rejects further statements after an error until a rollback, if only to a
    // savepoint. This read therefore also shows that a refused post leaves the transaction usable,
    // with the earlier rows in place.
    EXPECT_EQ(rows(), expectedRows);
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectRef o = list->Get(i);
        const QString stored = refIdOf(o->GetObjectKey());
        // Zero is expected for bokstav, whose row came from SetUp and not from the object, and for
        // objects without a row, such as lese after the run stopped at the duplicate.
        const int expected = o->GetObjectKey() == bokstav || stored.isEmpty() ? 0 : stored.toInt();
        EXPECT_EQ(o->GetRefId(), expected) << c.headwords[i].toStdString();
    }
}

// When the duplicate is not ignored, bok stays posted at 5 and lese is not reached. The last case
// gives no TYDING_ID, so the row belongs to no text record; the view's refusal must come through
// although duplicates are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrimlexInsertReferenceObjects,
    ::testing::Values(
        InsertCase{"empty_list", {}, {"TYDING_ID", "<T>"}, "REKKEFOLGE", true, "bokstav@0", {}, {}},
        InsertCase{"duplicates_skipped", {"bok", "bokstav", "lese"}, {"TYDING_ID", "<T>"}, "REKKEFOLGE", true,
                   "bokstav@0,bok@5,lese@6", {}, {}},
        InsertCase{"duplicate_reaches_the_caller", {"bok", "bokstav", "lese"}, {"TYDING_ID", "<T>"}, "REKKEFOLGE", false,
                   "bokstav@0,bok@5", "duplicate key", "23505"},
        InsertCase{"odd_last_element_ignored", {"bok"}, {"TYDING_ID", "<T>", "INNLEIING"}, "REKKEFOLGE", true, "bokstav@0,bok@5", {}, {}},
        InsertCase{"no_order_field", {"bok", "lese"}, {"TYDING_ID", "<T>", "REKKEFOLGE", 9}, {}, true, "bokstav@0,bok@9,lese@9", {}, {}},
        InsertCase{"unknown_field", {"bok"}, {"TYDING_ID", "<T>", "FINST_IKKJE", 1}, "REKKEFOLGE", true, "bokstav@0", "FINST_IKKJE", {}},
        InsertCase{"other_refusal_with_ignore_set", {"bok", "lese"}, {}, "REKKEFOLGE", true, "bokstav@0", "Rada høyrer ikkje til nokon artikkel", "42501"}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST_F(BrimlexReferencesOnTheView, SelectedRowsGoToTheClipboardAndComeBackIntoAnotherTextRecord) {
    const zyl::Ref<ILeksBrimlexTableObjectList> added(new TLeksBrimlexTableObjectList);
    added->Add(object(Artikkel, bok));
    added->Add(object(Artikkel, lese));
    // The new rows get the numbers 5 and 6 and so follow bokstav at 0 in the grid.
    InsertReferenceObjects(&dataSet, added.get(), {"TYDING_ID", textRecord.toLongLong()}, QStringLiteral("REKKEFOLGE"), 5, true);
    TZylGrid grid;
    grid.setDataSource(&source);
    L1ExpressGrid_CreateColumnsFromDataset(&grid, &dataSet, false);
    grid.setMultiSelect(true);
    grid.refresh();
    ASSERT_EQ(grid.rowCount(), 3);   // bokstav, bok, lese

    // Picked as the third row, then the first: the objects in that order, the text as the
    // grid copies its rows.
    for (const int row : {2, 0})
        grid.selectionModel()->select(grid.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    CopySelectedReferencesToClipboard(&grid);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(ZylTableObjectsClipboardFormat()));
    EXPECT_EQ(data->text(), L1ExpressGrid_SelectedRowsAsText(&grid));
    // The text follows the grid's order, bokstav before lese, although lese was picked first. The
    // objects read back below keep the order of picking.
    const QStringList text = data->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[0].contains(refIdOf(bokstav))) << text[0].toStdString();
    EXPECT_TRUE(text[1].contains(refIdOf(lese))) << text[1].toStdString();
    // After the copy the dataset stands on bokstav, the row picked last, and the controls are
    // enabled.
    EXPECT_EQ(dataSet.fieldByName(QStringLiteral("REF_OBJEKT"))->asString(), bokstav);
    EXPECT_FALSE(source.controlsDisabled());
    const zyl::Ref<ILeksBrimlexTableObjectList> pasted = GetReferenceObjectsFromClipboard();
    EXPECT_EQ(keysOf(pasted), (QStringList{"1000:" + lese, "1000:" + bokstav}));

    // Into another text record, as a paste there does it.
    const QString other = value(QStringLiteral("select min(tyding_id) from v_def_tyding where tyding_id > %1").arg(textRecord));
    // The other record may have references of its own, so the count is taken beforehand and the
    // check further down looks for two more.
    const QString before = value(QStringLiteral("select count(*) from v_def_tyding_kryssref where tyding_id = %1").arg(other));
    // Reopened with the new id, so that the paste works on the other record's rows.
    dataSet.close();
    dataSet.setVariable(QStringLiteral("TYDING_ID"), other.toLongLong());
    dataSet.open();
    InsertReferenceObjects(&dataSet, pasted.get(), {"TYDING_ID", other.toLongLong()}, QStringLiteral("REKKEFOLGE"), 20, true);
    // The pasted rows are numbered in the order of picking, lese at 20 and bokstav at 21. Reading
    // from 20 up leaves out references the record had at lower numbers.
    EXPECT_EQ(value(QStringLiteral("select string_agg(ref_objekt || '@' || rekkefolge, ',' order by rekkefolge) "
                                   "from v_def_tyding_kryssref where tyding_id = %1 and rekkefolge >= 20").arg(other)),
              lese + QStringLiteral("@20,") + bokstav + QStringLiteral("@21"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from v_def_tyding_kryssref where tyding_id = %1").arg(other)).toInt(),
              before.toInt() + 2);

    // Nothing selected: an empty set and an empty text.
    grid.clearSelection();
    grid.refresh();
    CopySelectedReferencesToClipboard(&grid);
    // The format is present even for an empty set, so an earlier copy does not linger on the
    // clipboard.
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(ZylTableObjectsClipboardFormat()));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QString());
    EXPECT_EQ(GetReferenceObjectsFromClipboard()->GetCount(), 0);
}

// Three ways to lack a dataset: a control that is no grid, a grid without a data source, and a
// data source without a dataset. The casts give the loop's list one element type.
TEST(BrimlexReferenceClipboard, CopyNeedsAGridWithDataSourceAndDataSet) {
    QLineEdit edit;
    TZylGrid loose;
    TZylDataSource empty;
    TZylGrid withoutDataSet;
    withoutDataSet.setDataSource(&empty);
    for (QWidget* control : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&loose), static_cast<QWidget*>(&withoutDataSet)})
        EXPECT_TRUE(testsupport::RaisedMessageOrEmpty([&] { CopySelectedReferencesToClipboard(control); }).startsWith(QStringLiteral("Assertion failure")));
}

// Objects of one table share a line, the table id first and each key closed by "#". Lines stand in
// the order in which their tables were first added, so 1100 stays ahead of 1000.
TEST(BrimlexReferenceClipboard, TableLinesGiveTheirObjectsInOrderAndForeignContentNone) {
    TZylTableObjectsClipboardObject set;
    set.AddObject(1100, QStringLiteral("5"));
    set.AddObject(1000, QStringLiteral("1"));
    set.AddObject(1000, QStringLiteral("2"));
    set.SaveToClipboard();
    EXPECT_EQ(set.Lines(), (QStringList{"1100#5#", "1000#1#2#"}));
    EXPECT_EQ(keysOf(GetReferenceObjectsFromClipboard()), (QStringList{"1100:5", "1000:1", "1000:2"}));
    // A line holds just table and key, so an object read back starts with REF_ID 0.
    EXPECT_EQ(GetReferenceObjectsFromClipboard()->Get(0)->GetRefId(), 0);

    // Plain text that looks exactly like a table line is not taken, since it lacks the clipboard
    // format. The result is an empty list and not null, as it is for a cleared clipboard.
    QApplication::clipboard()->setText(QStringLiteral("1000#1#"));
    EXPECT_EQ(GetReferenceObjectsFromClipboard()->GetCount(), 0);
    QApplication::clipboard()->clear();
    EXPECT_EQ(GetReferenceObjectsFromClipboard()->GetCount(), 0);
}

} // namespace
