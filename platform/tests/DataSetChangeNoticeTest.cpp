// The change notices of a dataset: which operations tell what, and that a dataset used
// on another thread than the GUI thread tells nothing.
#include "platform/tests/DataSetFixture.h"

#include <QThread>

#include <functional>

namespace {

using platform::DataSetChange;

QString noticeName(DataSetChange change) {
    switch (change) {
    case DataSetChange::Opened: return QStringLiteral("open");
    case DataSetChange::Closed: return QStringLiteral("close");
    case DataSetChange::Scrolled: return QStringLiteral("scroll");
    case DataSetChange::StateChanged: return QStringLiteral("state");
    case DataSetChange::FieldChanged: return QStringLiteral("field");
    case DataSetChange::Posted: return QStringLiteral("post");
    case DataSetChange::Cancelled: return QStringLiteral("cancel");
    case DataSetChange::Deleted: return QStringLiteral("delete");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a new one left unnamed.
    return {};
}

class DataSetChangeNotices : public datasettest::DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        name = table(QStringLiteral("notice_rows"), QStringLiteral("id int primary key, navn text"),
                     QStringLiteral("(id, navn) values (1, 'a'), (2, 'b'), (3, 'c')"));
        rows = dataSet(QStringLiteral("select * from %1 order by id").arg(name), false);
        // Connected before the first open, so that notice is heard too. With no receiver given,
        // the lambda runs directly on the thread that emits.
        QObject::connect(rows.get(), &platform::DataSet::changed, [this](DataSetChange change, int field) {
            heard << (change == DataSetChange::FieldChanged ? QStringLiteral("field %1").arg(field) : noticeName(change));
        });
    }

    QString name;
    // Hides the fixture's static rows(): in this class a select is read with
    // DataSetFixture::rows().
    std::unique_ptr<platform::DataSet> rows;
    QStringList heard;
};

TEST_F(DataSetChangeNotices, EachOperationTellsWhatChanged) {
    struct Step {
        const char* name;
        std::function<void(platform::DataSet&)> run;
        QStringList expected;
    };
    // All steps run on one dataset and each starts where the one before it stopped, so their order
    // matters. first() called twice on row 2 moves once and is heard once; prior() on row 1 moves
    // nothing. In "field 2" the number is the field's index: ROWID 0, ID 1, NAVN 2.
    const Step steps[] = {
        {"open", [](platform::DataSet& d) { d.open(); }, {"open"}},
        {"next", [](platform::DataSet& d) { d.next(); }, {"scroll"}},
        {"first_twice", [](platform::DataSet& d) { d.first(); d.first(); }, {"scroll"}},
        {"prior_at_the_start", [](platform::DataSet& d) { d.prior(); }, {}},
        {"edit_and_set", [](platform::DataSet& d) { d.edit(); d.fieldByName("navn")->setAsString("x"); },
         {"state", "field 2"}},
        {"post", [](platform::DataSet& d) { d.post(); }, {"post"}},
        {"insert_and_cancel", [](platform::DataSet& d) { d.insert(); d.cancel(); }, {"state", "cancel"}},
        {"delete", [](platform::DataSet& d) { d.deleteRecord(); }, {"delete"}},
        {"close", [](platform::DataSet& d) { d.close(); }, {"close"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        heard.clear();
        step.run(*rows);
        EXPECT_EQ(heard, step.expected);
    }
}

TEST_F(DataSetChangeNotices, ADataSetOnAnotherThreadTellsNothing) {
    std::unique_ptr<QThread> worker(QThread::create([this] {
        rows->open();
        rows->next();
        rows->close();
    }));
    worker->start();
    // heard is read only after the worker has ended, so the two threads do not touch it or the
    // session at once. The same calls on the test's own thread give open, scroll and close.
    worker->wait();
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
