// Rows read share blocks of values and buffers of text: values taken from a dataset
// stay whole after it is closed or read again, and a changed row or text never shows
// in the others.
#include "platform/tests/DataSetFixture.h"

#include <QDate>

namespace datasettest {
namespace {

using platform::DataSet;

// The server's own text of every value, to compare the dataset's values with.
QStringList serverTexts(platform::Session& s, const QString& sql) {
    const platform::PgResult r = s.execute(sql);
    QStringList out;
    for (int row = 0; row < r.rowCount(); ++row)
        for (int c = 0; c < r.columnCount(); ++c)
            out.append(r.valueIsNull(row, c) ? QStringLiteral("<null>") : r.text(row, c));
    return out;
}

QString textOf(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// Texts of several lengths and scripts (two- to four-byte UTF-8, an empty text, a long
// one that needs a buffer of its own), nulls, numbers and dates, over more rows than
// one block of values holds.
const char kMixedRows[] =
    "select g as id, "
    "case g % 6 when 0 then null when 1 then '' when 2 then 'blåbær ' || g when 3 then 'Ωμέγα-' || g "
    "when 4 then '😀' || g when 5 then case when g % 60 = 5 then repeat('x', 40000 + g) else 'kort ' || g end "
    "end as tekst, "
    "case when g % 7 = 0 then null else g + 0.5 end as tal, "
    "date '2020-01-01' + g as dato "
    "from generate_series(1, 3000) g order by g";

TEST_F(DataSetFixture, ValuesTakenOutliveTheDatasetAndMatchTheServer) {
    const QString sql = QString::fromUtf8(kMixedRows);
    const QStringList expected = serverTexts(*session, sql);
    for (bool readAll : {true, false}) {
        QList<QVariant> taken;
        {
            auto d = dataSet(sql, false);
            d->setQueryAllRecords(readAll);
            d->open();
            for (; !d->eof(); d->next())
                for (int c = 0; c < d->fieldCount(); ++c) taken.append(d->field(c)->value());
            EXPECT_EQ(d->recordCount(), 3000);
            d->close();
            d->open();   // read again: the first rows' blocks are new ones
            EXPECT_EQ(textOf(d->fieldByName(QStringLiteral("TEKST"))->value()), QString());
        }
        ASSERT_EQ(taken.size(), expected.size());
        for (qsizetype i = 0; i < taken.size(); ++i)
            ASSERT_EQ(textOf(taken[i]), expected[i]) << "value " << i << (readAll ? " read whole" : " by blocks");
    }
}

TEST_F(DataSetFixture, AChangedRowOrTextLeavesTheOthersAsRead) {
    const QString t = table("ds_blocks", "id int primary key, navn text",
                            "(id, navn) select g, 'navn ' || g from generate_series(1, 300) g");
    // The repeated ROWID of "t.*" is left out of the fields: the values still line up.
    auto d = dataSet(QStringLiteral("select rowid, t.* from %1 t order by id").arg(t));
    d->setQueryAllRecords(true);
    d->close();
    d->open();
    d->next();   // row 2
    QString second = d->fieldByName(QStringLiteral("NAVN"))->asString();
    d->edit();
    d->fieldByName(QStringLiteral("NAVN"))->setValue(QStringLiteral("endret"));
    d->post();
    // A text changed in place by its holder copies itself first: the row it came from
    // and its neighbours in the buffer stay.
    second.append(QStringLiteral(" og mer"));
    second[0] = u'N';
    EXPECT_EQ(second, QStringLiteral("Navn 2 og mer"));
    EXPECT_EQ(shown(*d, {QStringLiteral("ID"), QStringLiteral("NAVN")}).section(u',', 0, 3),
              QStringLiteral("1|navn 1,2|endret,3|navn 3,4|navn 4"));
    EXPECT_EQ(rows(*observer, QStringLiteral("select navn from %1 where id in (1, 2, 3) order by id").arg(t)),
              QStringLiteral("navn 1,endret,navn 3"));

    // The last holder of a buffer may grow its text in place without harm.
    d->last();
    QString last = d->fieldByName(QStringLiteral("NAVN"))->asString();
    d->close();
    last.append(QString(100, u'z'));
    EXPECT_EQ(last, QStringLiteral("navn 300") + QString(100, u'z'));
}

} // namespace
} // namespace datasettest
