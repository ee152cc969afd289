// Many rows added to a dataset at once: kept as if the statement had given them, after
// all of its rows, with one notice; a value that does not fit changes nothing.
#include "platform/tests/DataSetFixture.h"

namespace {

using platform::DataSetChange;
using platform::RowValues;

class DataSetAppendRows : public datasettest::DataSetFixture {
protected:
    // Rows that live only in the program: the statement gives the fields, the handler
    // takes every write.
    std::unique_ptr<platform::DataSet> inMemory() {
        auto d = dataSet(QStringLiteral("select null::integer id, null::varchar(20) navn, null::date dato where false"),
                         false);
        d->setLockingMode(platform::LockingMode::None);
        d->setCommitOnPost(false);
        d->setApplyRecordHandler([this](platform::DataSet*, char action, bool& applied) {
            actions += QChar::fromLatin1(action);
            applied = true;
        });
        d->open();
        listen(*d);
        return d;
    }

    void listen(platform::DataSet& d) {
        QObject::connect(&d, &platform::DataSet::changed, [this](DataSetChange change, int) { notices.append(change); });
    }

    QList<DataSetChange> notices;
    QString actions;
};

TEST_F(DataSetAppendRows, RowsAreKeptConvertedWithTheFirstCurrentAndOneNotice) {
    auto d = inMemory();
    d->appendRows({{QStringLiteral("7"), QStringLiteral("sju"), QStringLiteral("2026-12-13")},
                   {8, QString()},
                   {}});
    EXPECT_EQ(notices, QList<DataSetChange>{DataSetChange::Opened});
    EXPECT_EQ(d->recordCount(), 3);
    EXPECT_EQ(d->recNo(), 1) << "an empty dataset gets the first new row";
    EXPECT_TRUE(d->bof());
    EXPECT_FALSE(d->eof());
    EXPECT_EQ(d->fieldByName("ID")->value(), QVariant(7)) << "converted to the field's type";
    EXPECT_EQ(d->fieldByName("DATO")->value(), QVariant(QDate(2026, 12, 13)));
    EXPECT_EQ(shown(*d, {"ID", "NAVN", "DATO"}), "7|sju|2026-12-13,8|-|-,-|-|-")
        << "missing values and empty texts are null";
    EXPECT_TRUE(actions.isEmpty()) << "nothing is written";

    // An added row is edited like any other: its write goes to the handler.
    d->locate("ID", 8);
    d->edit();
    d->fieldByName("NAVN")->setAsString("åtte");
    d->post();
    EXPECT_EQ(actions, "U");
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "åtte");
}

// Rows of the statement not read yet come first; the current row stays where it was, and
// an edit under way is posted first.
TEST_F(DataSetAppendRows, AfterEveryRowOfTheStatementTheCurrentRowStays) {
    const QString name = table(QStringLiteral("append_rows"), QStringLiteral("id int primary key, navn text"),
                               QStringLiteral("(id, navn) values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')"));
    auto d = dataSet(QStringLiteral("select * from %1 order by id").arg(name), false);
    d->setReadBuffer(2);
    d->open();
    d->next();
    d->edit();
    d->fieldByName("NAVN")->setAsString("B");
    listen(*d);

    d->appendRows({{QVariant(), 6, QStringLiteral("f")}, {QVariant(), 7, QStringLiteral("g")}});
    EXPECT_EQ(d->state(), platform::dsBrowse);
    EXPECT_EQ(notices.last(), DataSetChange::Opened);
    EXPECT_EQ(notices.count(DataSetChange::Opened), 1);
    EXPECT_EQ(d->recNo(), 2);
    EXPECT_EQ(d->fieldByName("NAVN")->asString(), "B");
    EXPECT_FALSE(d->hasUnreadRows());
    EXPECT_EQ(shown(*d, {"ID", "NAVN"}), "1|a,2|B,3|c,4|d,5|e,6|f,7|g");
    EXPECT_EQ(rows(*observer, QStringLiteral("select id, navn from %1 order by id").arg(name)), "1|a,2|B,3|c,4|d,5|e")
        << "the posted edit is written, the added rows are not";
}

TEST_F(DataSetAppendRows, AValueThatDoesNotFitLeavesTheDataSetAsItWas) {
    auto d = inMemory();
    d->appendRows({{1, QStringLiteral("ein")}, {2, QStringLiteral("to")}});
    d->next();
    notices.clear();
    const struct {
        const char* name;
        QList<RowValues> rows;
    } cases[] = {
        {"no integer", {{3, QStringLiteral("tre")}, {QStringLiteral("abc"), QStringLiteral("fire")}}},
        {"no date", {{3, QStringLiteral("tre"), QStringLiteral("i morgon")}}},
        {"too many values", {{3, QStringLiteral("tre"), QVariant(), QStringLiteral("meir")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(d->appendRows(c.rows), platform::Exception);
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(d->recordCount(), 2);
        EXPECT_EQ(d->recNo(), 2);
        EXPECT_EQ(shown(*d, {"ID", "NAVN"}), "1|ein,2|to");
        d->last();
        notices.clear();
    }
}

} // namespace
