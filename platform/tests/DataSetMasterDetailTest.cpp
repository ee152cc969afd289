// A detail follows its master: read again for the master's current row, new rows
// take the master's values, and an editing master is posted before the detail edits.
#include "platform/tests/DataSetFixture.h"

#include <functional>

namespace datasettest {
namespace {

using platform::DataSet;

class MasterDetail : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        // Master 1 has two details, master 2 has one and master 3 has none.
        m = table("ds_master", "mid int, navn text", "(mid, navn) values (1, 'en'), (2, 'to'), (3, 'tre')");
        dt = table("ds_detail", "did int, mid int, tekst text",
                   "(did, mid, tekst) values (1, 1, 'x'), (2, 1, 'y'), (3, 2, 'z')");
        // Opened here, while the detail stays closed until it knows its master: :mid in its select
        // gets its value from the master's MID.
        master = dataSet(QStringLiteral("select rowid, m.* from %1 m order by mid").arg(m));
        detail = dataSet(QStringLiteral("select rowid, did, mid, tekst from %1 where mid = :mid order by did").arg(dt), false);
        detail->setMaster(master.get());
        detail->setDetailFields("MID");
        detail->open();
    }

    QString m, dt;
    // Destroyed in reverse order, so the detail goes before the master it points at.
    std::unique_ptr<DataSet> master, detail;
};

TEST_F(MasterDetail, DetailFollowsTheMastersRow) {
    struct Step { const char* name; std::function<void(DataSet&)> move; const char* detailRows; };
    // Each step starts from the row the last one left: 1, 2, 3, 2, then locate goes back to 1. An
    // inserted master row has no MID yet and a closed master has no row, so the detail is empty in
    // both cases, yet its fields remain.
    const Step steps[] = {
        {"open", [](DataSet&) {}, "x,y"},
        {"next", [](DataSet& d) { d.next(); }, "z"},
        {"next to a master without details", [](DataSet& d) { d.next(); }, ""},
        {"prior", [](DataSet& d) { d.prior(); }, "z"},
        {"locate", [](DataSet& d) { d.locate("NAVN", "en"); }, "x,y"},
        {"insert", [](DataSet& d) { d.insert(); }, ""},
        {"cancel", [](DataSet& d) { d.cancel(); }, "x,y"},
        {"close", [](DataSet& d) { d.close(); }, ""},
        {"open again", [](DataSet& d) { d.open(); }, "x,y"},
    };
    platform::Field* tekst = detail->fieldByName("TEKST");
    for (const Step& s : steps) {
        s.move(*master);
        EXPECT_EQ(shown(*detail, {"TEKST"}), s.detailRows) << s.name;
        EXPECT_EQ(detail->fieldByName("TEKST"), tekst) << s.name << ": fields kept while the detail follows";
    }
    EXPECT_EQ(master->details(), QList<DataSet*>{detail.get()});
    // Destroying the detail takes it off the master's list, so the master keeps no pointer to a
    // dataset that is gone.
    detail.reset();
    EXPECT_TRUE(master->details().isEmpty());
}

TEST_F(MasterDetail, NewDetailRowsTakeTheMastersValueAfterTheMasterIsPosted) {
    const QString detailRows = QStringLiteral("select did, mid, tekst from %1 order by did").arg(dt);
    // An edited master row is posted (and committed) before the detail inserts.
    master->locate("MID", 2);
    master->edit();
    master->fieldByName("NAVN")->setAsString("TO");
    // append() posts the edited master before it makes the detail row, and the post commits, which
    // is why observer sees TO. MID is then 2 without being set.
    detail->append();
    EXPECT_EQ(master->state(), platform::dsBrowse);
    EXPECT_EQ(rows(*observer, QStringLiteral("select navn from %1 where mid = 2").arg(m)), "TO");
    EXPECT_EQ(detail->fieldByName("MID")->asInteger(), 2);
    detail->fieldByName("DID")->setAsInteger(4);
    detail->fieldByName("TEKST")->setAsString("w");
    detail->post();

    // A new master row: its detail is empty until it is posted, then takes its key.
    master->append();
    master->fieldByName("MID")->setAsInteger(4);
    master->fieldByName("NAVN")->setAsString("fire");
    EXPECT_EQ(detail->recordCount(), 0);
    // The same order holds for a new master: it is posted with MID 4 first, and only then does the
    // detail row have a value to take.
    detail->insert();
    EXPECT_EQ(master->state(), platform::dsBrowse);
    EXPECT_EQ(detail->fieldByName("MID")->asInteger(), 4);
    detail->fieldByName("DID")->setAsInteger(5);
    detail->fieldByName("TEKST")->setAsString("v");
    detail->post();

    EXPECT_EQ(rows(*observer, detailRows), "1|1|x,2|1|y,3|2|z,4|2|w,5|4|v");
    EXPECT_EQ(rows(*observer, QStringLiteral("select mid, navn from %1 order by mid").arg(m)), "1|en,2|TO,3|tre,4|fire");
}

TEST_F(MasterDetail, MasterStaysWhileItsDetailHoldsUnappliedCachedRows) {
    detail->setCachedUpdates(true);
    detail->append();
    detail->fieldByName("DID")->setAsInteger(4);
    detail->fieldByName("TEKST")->setAsString("w");
    detail->post();

    // Following the master would mean reading the detail again while row w is not in the table.
    // The move is refused and both datasets keep their rows.
    EXPECT_THROW(master->next(), platform::Exception);
    EXPECT_EQ(master->fieldByName("MID")->asInteger(), 1);
    EXPECT_EQ(shown(*detail, {"TEKST"}), "x,y,w");

    // Once w is written nothing is pending, and the master may move. The test does not set MID on
    // w; the 1 in 4|1|w came from the master.
    session->applyUpdates({detail.get()}, true);
    master->next();
    EXPECT_EQ(shown(*detail, {"TEKST"}), "z");
    EXPECT_EQ(rows(*observer, QStringLiteral("select did, mid, tekst from %1 where did = 4").arg(dt)), "4|1|w");
}

// Reading the rows where they lie is no move: the master keeps its row, its detail is
// not read again and nobody is told.
TEST_F(MasterDetail, RowsAreVisitedWithoutMovingTheMaster) {
    master->locate("MID", 2);
    const DataSet::Bookmark here = master->bookmark();
    const DataSet::Bookmark detailRow = detail->bookmark();
    int notices = 0;
    QObject::connect(master.get(), &DataSet::changed, [&] { ++notices; });
    QObject::connect(detail.get(), &DataSet::changed, [&] { ++notices; });
    // Starts after the bookmark given, or with 0 from the first row. During the visit the master's
    // fields show the row visited, though the current row stays; false comes back when the
    // bookmark's row is no longer there.
    const auto visit = [&](DataSet::Bookmark after) {
        QStringList seen;
        const bool found = master->visitReadRows(after, [&](DataSet::Bookmark row) {
            seen << master->fieldByName("NAVN")->asString() + (row == here ? "*" : "");
        });
        return found ? seen.join(u',') : QStringLiteral("(gone)");
    };
    EXPECT_EQ(visit(0), "en,to*,tre");
    EXPECT_EQ(visit(here), "tre");
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(master->bookmark(), here);
    EXPECT_EQ(master->fieldByName("NAVN")->asString(), "to");
    EXPECT_EQ(detail->bookmark(), detailRow);
    // Comes after the checks of notices and bookmark, because shown() walks the detail and could
    // disturb both.
    EXPECT_EQ(shown(*detail, {"TEKST"}), "z");
    master->refresh();
    EXPECT_EQ(visit(here), "(gone)") << "rows read again have new bookmarks";
}

} // namespace
} // namespace datasettest
