// Reading rows: the first block at open and the rest as the caller moves on, across
// the session's commit and rollback; moving, locating and bookmarks.
#include "platform/tests/DataSetFixture.h"

#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Query.h"

#include <thread>

namespace datasettest {
namespace {

using platform::DataSet;

struct FetchCase {
    const char* name;
    bool readAll;
    const char* endOfTransaction;   // "commit", "rollback" or "" while reading
};
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }


class DataSetFetch : public DataSetFixture, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(DataSetFetch, ReadsEveryRowOnceInOrder) {
    const FetchCase& c = GetParam();
    const QString t = table("ds_fetch", "id int", "(id) select g from generate_series(1, 1000) g");
    // A write to a second table gives the commit or rollback something to end without touching the
    // rows being read.
    const QString scratch = table("ds_scratch", "id int");
    auto d = dataSet(QStringLiteral("select id from %1 order by id").arg(t), false);
    d->setQueryAllRecords(c.readAll);
    d->open();
    // recordCount() counts the rows read so far: one block when lazy, all 1000 when read at open.
    EXPECT_EQ(d->recordCount(), c.readAll ? 1000 : d->readBuffer());

    int expected = 1;
    // expected rises in the body before next() moves, so the loop ends with expected at 151 and
    // row 151 current. The second loop goes on from there, and a row skipped or read twice after
    // the commit or rollback would stop it at once.
    for (; expected <= 150; d->next()) ASSERT_EQ(d->fieldByName("ID")->asInteger(), expected++);
    session->execute(QStringLiteral("insert into %1 (id) values (1)").arg(scratch));
    if (QLatin1String(c.endOfTransaction) == QLatin1String("commit")) session->commit();
    if (QLatin1String(c.endOfTransaction) == QLatin1String("rollback")) session->rollback();
    for (; !d->eof(); d->next()) ASSERT_EQ(d->fieldByName("ID")->asInteger(), expected++);

    EXPECT_EQ(expected, 1001);
    EXPECT_EQ(d->recordCount(), 1000);
    // pg_cursors lists the cursors of the connection that asks, so the question must go through
    // session and not observer.
    const QString openCursors = QStringLiteral("select count(*) from pg_cursors where name like 'zyl_dataset%'");
    EXPECT_EQ(accesstest::selectValue(*session, openCursors).toInt(), 0) << "a fully read cursor is closed";
}

INSTANTIATE_TEST_SUITE_P(Transactions, DataSetFetch,
                         ::testing::Values(FetchCase{"Lazy", false, ""}, FetchCase{"LazyAcrossCommit", false, "commit"},
                                           FetchCase{"LazyAcrossRollback", false, "rollback"},
                                           FetchCase{"ReadAllAtOpen", true, "rollback"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataSetFixture, AHugeResultOpensWithItsFirstBlockAndNoOpenLeavesACursorBehind) {
    const QString openCursors = QStringLiteral("select count(*) from pg_cursors where name like 'zyl_dataset%'");
    {
        // The inner block ends the dataset's life while nearly all rows are unread; its one cursor
        // must be closed with it.
        auto d = dataSet(QStringLiteral("select generate_series(1, 100000000) as id"));
        EXPECT_EQ(d->recordCount(), d->readBuffer());
        d->next();
        EXPECT_EQ(d->fieldByName("ID")->asInteger(), 2);
        EXPECT_EQ(accesstest::selectValue(*session, openCursors).toInt(), 1);
    }
    EXPECT_EQ(accesstest::selectValue(*session, openCursors).toInt(), 0);
    // For g = 1 the divisor is 0, so the statement is valid and fails only when its first row is
    // computed. The exception leaves dataSet() before the pointer is returned, and the dataset is
    // destroyed on the way out.
    EXPECT_THROW(dataSet(QStringLiteral("select 1 / (g - 1) from generate_series(1, 3) g")), platform::DatabaseError);
    EXPECT_EQ(accesstest::selectValue(*session, openCursors).toInt(), 0) << "a failed open leaves no cursor";
}

TEST_F(DataSetFixture, OpensAndReadsOnAWorkerThread) {
    const QString t = table("ds_thread", "id int", "(id) select g from generate_series(1, 250) g");
    long long sum = 0;
    QString error;
    std::thread worker([&] {
        // An exception that left the thread's function would end the whole process, so it is
        // caught here and its message carried out to the test.
        try {
            DataSet d;
            d.setSession(session.get());
            d.setSql(QStringLiteral("select id from %1").arg(t));
            d.open();
            for (; !d.eof(); d.next()) sum += d.fieldByName("ID")->asInteger();
        } catch (const platform::Exception& e) {
            error = e.message();
        }
    });
    // The join comes before sum and error are read, and until then the test's thread leaves the
    // session to the worker.
    worker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(sum, 250 * 251 / 2);
}

// Each row a read appends is shown to the handler through the fields, the current row
// kept; a pause ends that read after the row, and the next read goes on from the row after
// it, read all or block by block.
TEST_F(DataSetFixture, EachFetchedRowIsShownAndAPauseEndsTheReadAfterIt) {
    const QString t = table("ds_after_fetch", "id int", "(id) select g from generate_series(1, 25) g");
    auto d = dataSet(QStringLiteral("select id from %1 order by id").arg(t), false);
    d->setReadBuffer(10);
    QList<int> seen;
    QList<int> pauseAt{13, 17};
    // Set before open(), which already reads and shows the first block. The lambda holds pauseAt
    // by reference, so the new value given further down takes effect without setting the handler
    // again.
    d->events().afterFetchRecord = [&](DataSet* set) {
        seen << int(set->fieldByName("ID")->asInteger());
        return pauseAt.contains(seen.last()) ? platform::FetchAction::Pause : platform::FetchAction::Continue;
    };
    d->open();
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 1) << "the current row stays";
    // With blocks of 10, open() shows 1 to 10. This read stops after 13, the next goes from 14 to
    // the pause at 17, and readAllRows() takes 18 to 25: 10 + 3 + 4 + 8 = 25, each row shown once.
    EXPECT_EQ(d->readNextBlock(), 3);
    EXPECT_EQ(d->recordCount(), 13);
    EXPECT_TRUE(d->hasUnreadRows());
    EXPECT_EQ(d->readNextBlock(), 4) << "the held rows, to the next pause";
    EXPECT_EQ(d->readAllRows(), 8);
    EXPECT_FALSE(d->hasUnreadRows());
    QList<int> expected;
    for (int i = 1; i <= 25; ++i) expected << i;
    EXPECT_EQ(seen, expected);
    QList<int> read;
    for (d->first(); !d->eof(); d->next()) read << int(d->fieldByName("ID")->asInteger());
    EXPECT_EQ(read, expected);

    // Reopened, the held rows are gone with the old read.
    pauseAt = {2};
    seen.clear();
    d->close();
    d->open();
    EXPECT_EQ(d->recordCount(), 2);
    d->close();
    EXPECT_FALSE(d->hasUnreadRows());
}

// A caller reading a statement's result itself names its columns as a dataset names its
// fields: a repeated name (in any case) takes the first free suffix, and the result handed
// over keeps every row while the query is left closed.
TEST_F(DataSetFixture, AResultReadDirectlyNamesItsColumnsAsTheDatasetsFields) {
    // Names are given from left to right: a becomes A, "A" finds that taken and becomes A_1, a_1
    // is then taken and becomes A_1_1, and the last a finds A and A_1 in use and becomes A_2.
    // MixedCase keeps its quoted case.
    const QString sql = QStringLiteral("select 1 as a, 2 as \"A\", 3 as a_1, 4 as \"MixedCase\", g as a from generate_series(1, 3) g");
    auto d = dataSet(sql);
    QStringList datasetNames;
    for (int i = 0; i < d->fieldCount(); ++i) datasetNames << d->field(i)->fieldName();
    EXPECT_EQ(datasetNames, QStringList({"A", "A_1", "A_1_1", "MixedCase", "A_2"}));

    platform::Query query;
    query.setSession(session.get());
    query.setSql(sql);
    query.execute();
    const platform::PgResult result = query.takeResult();
    EXPECT_EQ(platform::fieldNamesOf(result), datasetNames);
    ASSERT_EQ(result.rowCount(), 3);
    EXPECT_EQ(result.value(2, 4), QVariant(3));
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.fieldCount(), 0);
}

TEST_F(DataSetFixture, MovingKeepsBofEofAndRecNoAsCallersExpect) {
    const QString t = table("ds_move", "id int", "(id) values (1), (2), (3)");
    auto d = dataSet(QStringLiteral("select id from %1 order by id").arg(t));
    // A null move stands for the state just after open. The ids run from 1 to 3 in order, so recNo
    // also serves as the id expected.
    struct Step { const char* name; void (DataSet::*move)(); int recNo; bool bof; bool eof; };
    // eof is a flag beside the row, not a row after the last: after last() it is true with row 3
    // still current, and prior() from there goes to row 2 and clears it.
    const Step steps[] = {
        {"open", nullptr, 1, true, false},       {"prior at first", &DataSet::prior, 1, true, false},
        {"next", &DataSet::next, 2, false, false}, {"last", &DataSet::last, 3, false, true},
        {"next at last", &DataSet::next, 3, false, true}, {"prior", &DataSet::prior, 2, false, false},
        {"first", &DataSet::first, 1, true, false},
    };
    for (const Step& s : steps) {
        if (s.move) (d.get()->*s.move)();
        EXPECT_EQ(d->recNo(), s.recNo) << s.name;
        EXPECT_EQ(d->bof(), s.bof) << s.name;
        EXPECT_EQ(d->eof(), s.eof) << s.name;
        EXPECT_EQ(d->fieldByName("id")->asInteger(), s.recNo) << s.name;
    }
    // An empty result has both flags set and recNo 0, and its fields answer null instead of
    // throwing.
    auto empty = dataSet(QStringLiteral("select id from %1 where id < 0").arg(t));
    EXPECT_TRUE(empty->eof() && empty->bof());
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_TRUE(empty->fieldByName("ID")->isNull());
}

TEST_F(DataSetFixture, LocateAndBookmarksFindTheirRows) {
    const QString t = table("ds_locate", "id int, navn text, dato timestamp(0)",
                            "(id, navn, dato) values (1, 'Ærlig', '2024-01-31 10:00'), (2, 'ærlig', null), "
                            "(3, 'Båt', '2024-02-01 00:00')");
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t order by id").arg(t), false);
    d->setReadBuffer(1);   // locate must read on past the rows read so far
    d->open();
    // The post further down then stays in the open transaction, which TearDown rolls back.
    d->setCommitOnPost(false);
    struct Case { const char* fields; QVariant values; int options; int foundId; };
    // Exact search tells ærlig from Ærlig, so it finds row 2, and together with ID 1 it finds
    // none; ignoring case, the first match is row 1. Several fields are split by semicolons and
    // take a list of values in the same order. A null value finds the null date, and 01.02.2024 is
    // read day first, as 1 February.
    const Case cases[] = {
        {"NAVN", "ærlig", 0, 2},
        {"NAVN", "ÆRLIG", platform::LocateCaseInsensitive, 1},
        {"navn", "bå", platform::LocatePartialKey | platform::LocateCaseInsensitive, 3},
        {"ID;NAVN", QVariantList{"1", "ærlig"}, 0, 0},
        {"ID;NAVN", QVariantList{"2", "ærlig"}, 0, 2},
        {"DATO", QVariant(), 0, 2},
        {"DATO", "01.02.2024", 0, 3},
        {"ID", 4, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts at row 1, so a search that finds nothing must leave row 1 current.
        d->first();
        const bool found = d->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.foundId != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(d->fieldByName("ID")->asInteger(), c.foundId ? c.foundId : 1) << "no move when not found";
    }

    d->last();
    const DataSet::Bookmark third = d->bookmark();
    d->first();
    d->insert();   // before row 1: positions move, the bookmark stays with its row
    d->fieldByName("ID")->setAsInteger(0);
    d->post();
    d->gotoBookmark(third);
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 3);
    EXPECT_EQ(d->recNo(), 4);
    // A bookmark dies with its row: bookmarkValid() then answers false, while going there throws.
    d->deleteRecord();
    EXPECT_FALSE(d->bookmarkValid(third));
    EXPECT_THROW(d->gotoBookmark(third), platform::Exception);
    EXPECT_THROW(d->fieldByName("NOSUCH"), platform::Exception);
    EXPECT_EQ(d->findField("nosuch"), nullptr);
}


TEST_F(DataSetFixture, ARepeatedColumnNameGetsANumberAndTheBareNameFindsTheFirst) {
    const QString t = table("ds_names", "id int, id_1 int", "(id, id_1) values (1, 9)");
    // The table has one row, so joining it to itself gives one. b.id takes ID_1 before the real
    // column id_1 is reached, so that column becomes ID_1_1: ID_1 reads 1 and ID_1_1 reads 9. The
    // last id finds ID and ID_1 in use and becomes ID_2.
    auto d = dataSet(QStringLiteral("select a.rowid, a.id, b.id, a.id_1, b.rowid, 7 as id from %1 a, %1 b").arg(t));
    QStringList names;
    for (int i = 0; i < d->fieldCount(); ++i)
        names << d->field(i)->fieldName();
    // The second ROWID is left out, as ever.
    EXPECT_EQ(names, (QStringList{"ROWID", "ID", "ID_1", "ID_1_1", "ID_2"}));
    EXPECT_EQ(d->fieldByName("id")->asInteger(), 1);
    EXPECT_EQ(d->fieldByName("ID_1")->asInteger(), 1);
    EXPECT_EQ(d->fieldByName("ID_1_1")->asInteger(), 9);
    EXPECT_EQ(d->fieldByName("ID_2")->asInteger(), 7);
    EXPECT_EQ(d->findField("rowid"), d->field(0));
}


TEST_F(DataSetFixture, RefreshRecordRereadsTheCurrentRowByItsRowid) {
    const QString t = table("ds_refresh", "id int, name text", "(id, name) values (1, 'a'), (2, 'b')");
    auto d = dataSet(QStringLiteral("select rowid, id, name from %1 where id = 1").arg(t));
    // Changed behind the dataset's back but in the same session, so the new value is visible
    // without a commit.
    session->execute(QStringLiteral("update %1 set name = 'A' where id = 1").arg(t));
    const auto bookmark = d->bookmark();
    // Replaces the row's values in place, so the bookmark still holds, unlike after refresh(),
    // which gives the rows new ones.
    d->refreshRecord();
    EXPECT_EQ(d->fieldByName("NAME")->asString(), QStringLiteral("A"));
    EXPECT_EQ(d->bookmark(), bookmark);
    // A row gone from the statement's result is not found; an unrestricted statement finds it.
    session->execute(QStringLiteral("update %1 set id = 3, name = 'C' where id = 1").arg(t));
    EXPECT_THROW(d->refreshRecord(), platform::Exception);
    // The update changed id but not ROWID, so a select without the where clause still finds the
    // row by it.
    d->refreshRecord(QStringLiteral("select rowid, id, name from %1").arg(t));
    EXPECT_EQ(d->fieldByName("ID")->asInteger(), 3);
    EXPECT_EQ(d->fieldByName("NAME")->asString(), QStringLiteral("C"));
}
} // namespace
} // namespace datasettest
