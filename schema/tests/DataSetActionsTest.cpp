// The shared delete and clear acting on data: delete removes the current row of a
// grid's writable dataset, and clear on a bound editor reaches the field when the
// dataset posts.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/Zyl_Actions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test works on a two-row temp table that SetUp creates, with a dataset over it that is
// attached to the source but left closed for the test to open. The tests call the actions
// directly: HandlesTarget for whether the control is accepted, UpdateTarget for the enabled state,
// ExecuteTarget for the change. Results are read back with SQL through the same session, because a
// temp table is visible only to the connection that made it.
class DataSetActions : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        run("create temp table action_rows (rowid bigint generated always as identity unique, id int primary key, "
            "navn varchar(100))");
        run("insert into action_rows (id, navn) values (1, 'en'), (2, 'to')");
        dataSet = std::make_unique<platform::DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(QStringLiteral("select * from action_rows order by id"));
        source.setDataSet(dataSet.get());
    }
    void run(const char* sql) { testsupport::runQuery(*session, QString::fromUtf8(sql)); }
    QString stored(const char* sql) { return testsupport::queryText(*session, QString::fromUtf8(sql)); }

    // Members are destroyed in reverse order, so the source goes first, then the dataset, then the
    // session. The dataset and the source were handed raw pointers, so keep this order.
    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::DataSet> dataSet;
    TZylDataSource source;
};

TEST_F(DataSetActions, DeleteActsOnAGridsOpenWritableDataset) {
    TZylGrid unbound;
    TZylGrid grid;
    grid.setDataSource(&source);
    TZylActionDelete remove(nullptr);

    EXPECT_FALSE(remove.HandlesTarget(&unbound));
    ASSERT_TRUE(remove.HandlesTarget(&grid));
    const struct { const char* name; bool open; bool readOnly; bool enabled; } cases[] = {
        {"closed", false, false, false},
        {"read-only", true, true, false},
        {"writable", true, false, true},
    };
    // The last case must stay the writable one: it leaves the dataset open on its first row, id 1,
    // which the deletes below start from.
    for (const auto& c : cases) {
        dataSet->close();
        dataSet->setReadOnly(c.readOnly);
        if (c.open) dataSet->open();
        // Starting from the opposite of the expected state makes the check fail if UpdateTarget
        // leaves the flag untouched.
        remove.setEnabled(!c.enabled);
        remove.UpdateTarget(&grid);
        EXPECT_EQ(remove.isEnabled(), c.enabled) << c.name;
    }

    remove.ExecuteTarget(&grid);
    EXPECT_EQ(stored("select string_agg(navn, ',' order by id) from action_rows"), QStringLiteral("to"));
    // The first delete took 'en' and left 'to'; this one takes 'to', so the action ends up
    // disabled on an open, writable dataset that has no row to delete.
    remove.ExecuteTarget(&grid);
    EXPECT_TRUE(dataSet->isEmpty());
    remove.UpdateTarget(&grid);
    EXPECT_FALSE(remove.isEnabled());
}

TEST_F(DataSetActions, ClearOnABoundEditorPutsTheDatasetInEditStateAndPostsTheEmptiedValue) {
    QLineEdit edit;
    ZylBindField(&edit, &source, QStringLiteral("navn"));
    dataSet->open();
    ASSERT_EQ(edit.text(), QStringLiteral("en"));
    edit.selectAll();

    TZylActionClear clear(nullptr);
    ASSERT_TRUE(clear.HandlesTarget(&edit));
    clear.UpdateTarget(&edit);
    ASSERT_TRUE(clear.isEnabled());
    clear.ExecuteTarget(&edit);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(dataSet->state(), platform::dsEdit);
    dataSet->post();
    // The coalesce lets the emptied value be stored either as null or as an empty string.
    EXPECT_EQ(stored("select coalesce(navn, '') from action_rows where id = 1"), QString());
}

} // namespace
