// What each server type reads as, on every path a value takes from a result into
// the program: a query's fields, a dataset read whole at open, and a dataset read
// block by block through its cursor. The three must agree value for value and type
// for type.
#include "platform/tests/DataSetFixture.h"

#include <QDate>
#include <QDateTime>

namespace datasettest {
namespace {

// Checks that a server value becomes the same QVariant whichever way it is read. One table pairs
// an SQL expression with the value expected for it, and a select built from that table has one
// column per entry, so column i belongs to entry i. The select runs once through a Query and twice
// through a dataset, first read whole and then by block. One shared check compares each field with
// its entry and names the path in its message.
struct ReadCase {
    const char* label;
    const char* expression;   // a one-row select's column
    QVariant expected;
};

// Some entries pin a rule: float4 and numeric both read as double, an infinite date reads as text,
// and microseconds are cut, not rounded, so 23:59:59.999999 gives 999 ms and stays on 31 January.
// The bytes literal is split before A so that the hex escape ends there, and its length is given
// because it starts with a zero byte.
const ReadCase kCases[] = {
    {"smallint", "(-32768)::int2", QVariant(int(-32768))},
    {"integer", "2147483647", QVariant(2147483647)},
    {"bigint", "(-9000000000)::int8", QVariant(qlonglong(-9000000000LL))},
    {"real", "1.5::float4", QVariant(1.5)},
    {"double", "(-0.125)::float8", QVariant(-0.125)},
    {"numeric", "123456.789::numeric", QVariant(123456.789)},
    {"false", "false", QVariant(false)},
    {"true", "1 = 1", QVariant(true)},
    {"date", "date '2024-02-29'", QVariant(QDate(2024, 2, 29))},
    {"date without end", "'infinity'::date", QVariant(QStringLiteral("infinity"))},
    {"date before Christ", "date '0044-03-15 BC'", QVariant(QDate(-44, 3, 15))},
    {"timestamp in whole seconds", "timestamp '2024-01-31 13:45:10'",
     QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 10)))},
    {"timestamp with tenths", "timestamp '2024-01-31 13:45:10.5'",
     QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 10, 500)))},
    {"timestamp with microseconds", "timestamp '2024-01-31 23:59:59.999999'",
     QVariant(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)))},
    {"timestamp before Christ", "timestamp '0001-12-31 23:00:00.25 BC'",
     QVariant(QDateTime(QDate(-1, 12, 31), QTime(23, 0, 0, 250)))},
    {"timestamp without beginning", "'-infinity'::timestamp", QVariant(QStringLiteral("-infinity"))},
    {"bytes", "'\\x00ff41'::bytea", QVariant(QByteArray("\x00\xff" "A", 3))},
    {"no bytes", "''::bytea", QVariant(QByteArray(""))},
    {"text", "'Ærlig talt'::varchar(20)", QVariant(QStringLiteral("Ærlig talt"))},
    {"empty text", "''::text", QVariant(QStringLiteral(""))},
    {"padded char", "'ab'::char(4)", QVariant(QStringLiteral("ab  "))},
    {"other types as their text", "array[1, 2]", QVariant(QStringLiteral("{1,2}"))},
    {"null number", "null::int8", QVariant()},
    {"null text", "null::text", QVariant()},
    {"null date", "null::date", QVariant()},
};

QString selectOfAllCases() {
    QStringList columns;
    for (const ReadCase& c : kCases) columns.append(QString::fromUtf8(c.expression));
    // Two rows, so that the cursor path reads more than one block.
    return QStringLiteral("select %1 from generate_series(1, 2)").arg(columns.join(u", "));
}

void expectCase(const ReadCase& c, const QVariant& got, const char* path) {
    EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.label << " (" << path << ")";
    // An expected null is met by nullness alone; the type a null carries is not compared.
    if (c.expected.isNull()) return;
    // Checked apart from the value, since QVariant finds equal numbers of different types equal:
    // int 5 equals qlonglong 5.
    EXPECT_EQ(got.typeId(), c.expected.typeId()) << c.label << " (" << path << ")";
    EXPECT_EQ(got, c.expected) << c.label << " (" << path << ")";
}

TEST_F(DataSetFixture, EveryPathReadsEachTypeAlike) {
    platform::Query query;
    query.setSession(session.get());
    query.setSql(selectOfAllCases());
    query.execute();
    // Must stop the test on a mismatch, as the loop below uses the field number as an index into
    // kCases.
    ASSERT_EQ(query.fieldCount(), int(std::size(kCases)));
    for (int i = 0; i < query.fieldCount(); ++i) expectCase(kCases[i], query.field(i), "query");

    for (const bool readAll : {true, false}) {
        auto d = dataSet(selectOfAllCases(), false);
        d->setQueryAllRecords(readAll);
        d->setReadBuffer(1);
        d->open();
        ASSERT_EQ(d->fieldCount(), int(std::size(kCases)));
        int rows = 0;
        for (; !d->eof(); d->next(), ++rows)
            for (int i = 0; i < d->fieldCount(); ++i)
                expectCase(kCases[i], d->field(i)->value(), readAll ? "read whole" : "read by block");
        // The loop checks nothing if the dataset opens empty, and a cursor that ended after its
        // first block would count 1.
        EXPECT_EQ(rows, 2);
    }
}

} // namespace
} // namespace datasettest
