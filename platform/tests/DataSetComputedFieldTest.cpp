// Fields the program computes from the current row: they follow the row, refuse to be
// set, stay out of writes and are made again at each open.
#include "platform/tests/DataSetFixture.h"

namespace datasettest {
namespace {

TEST_F(DataSetFixture, ComputedFieldsFollowTheRowAndAreNeverWritten) {
    const QString t = table("ds_computed", "id int, navn text", "(id, navn) values (1, 'en'), (2, 'to')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t), false);
    d->addComputedField("NAVN_STOR", platform::ftString, platform::fkCalculated,
                        [](const platform::DataSet& ds) { return ds.fieldByName("NAVN")->asString().toUpper(); });
    d->open();
    platform::Field* computed = d->fieldByName("NAVN_STOR");
    EXPECT_EQ(computed->fieldKind(), platform::fkCalculated);
    EXPECT_EQ(computed->index(), 3);
    EXPECT_TRUE(computed->readOnly());
    EXPECT_EQ(computed->asString(), "EN");
    d->next();
    EXPECT_EQ(computed->asString(), "TO");

    // It follows the edit buffer and is left out of the row written.
    d->edit();
    d->fieldByName("NAVN")->setAsString("tre");
    EXPECT_EQ(computed->asString(), "TRE");
    EXPECT_THROW(computed->setAsString("x"), platform::Exception);
    d->post();
    EXPECT_EQ(observer->execute(QStringLiteral("select navn from %1 where id = 2").arg(t)).value(0, 0).toString(), "tre");

    // Opened again, the fields the caller holds stay; closed and opened, it is made anew.
    d->close();
    d->open();
    EXPECT_EQ(d->fieldCount(), 4);
    EXPECT_EQ(d->fieldByName("NAVN_STOR")->asString(), "EN");
    EXPECT_THROW(d->addComputedField("SEINT", platform::ftString, platform::fkLookup, {}), platform::Exception);
}

} // namespace
} // namespace datasettest
