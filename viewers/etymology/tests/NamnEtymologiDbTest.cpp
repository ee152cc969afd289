// The name slips as the demo user writes them through the views, in a transaction rolled
// back: the lock of another user refused for the slip and its names, an id from the sequence, the slip's document.
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test asks for its own session as demo, and the rollback in TearDown discards what it wrote,
// so the tests do not depend on their order.
class NamnEtymologiDb : public ::testing::Test {
protected:
    void SetUp() override { demo = testsupport::connectedSession(QStringLiteral("demo")); }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the pointer may still be null.
        if (demo)
            demo->rollback();
    }
    QString text(const QString& sql) { return demo->execute(sql).text(0, 0); }
    std::unique_ptr<platform::Session> demo;
};

// Kari holds slip 2: the slip, its deletion and its names are refused to others.
TEST_F(NamnEtymologiDb, TakingOverKarisLockIsRefusedNamingHer) {
    // The last statement moves a name from slip 1 to slip 2, so the lock of the slip it goes to
    // must count as well.
    for (const char* change : {"update zyl_namn_etymologi.v_setel set \"logg#laast\" = 'J' where setel_id = 2",
                               "update zyl_namn_etymologi.v_setel set kategori = 'elvenamn' where setel_id = 2",
                               "delete from zyl_namn_etymologi.v_setel where setel_id = 2",
                               "insert into zyl_namn_etymologi.v_oppslag (setel_id, namn, normalisert, sprak_kode) "
                               "values (2, 'Flatabø', 'flatabø', 'nor')",
                               "update zyl_namn_etymologi.v_oppslag set setel_id = 2 where setel_id = 1"}) {
        SCOPED_TRACE(change);
        try {
            demo->execute(QString::fromUtf8(change));
            // Records the failure without leaving the loop, so the remaining statements are still
            // tried.
            ADD_FAILURE() << "written";
        } catch (const platform::DatabaseError& e) {
            // PostgreSQL's code for a lock that is not available. All statements share a
            // transaction, so the session must stay usable after each refusal; otherwise the later
            // ones would report a different code.
            EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
            EXPECT_TRUE(e.message().contains(QStringLiteral("Objektet er låst av KARI"))) << e.message().toStdString();
        }
    }
    // Flag and holder joined: J and KARI show that no attempt changed the row.
    EXPECT_EQ(text(QStringLiteral("select \"logg#laast\" || \"logg#bruker\" from zyl_namn_etymologi.v_setel where setel_id = 2")),
              QStringLiteral("JKARI"));
}

TEST_F(NamnEtymologiDb, ASlipWrittenWithoutIdGetsTheNextAndItsLockRecordsTheUser) {
    const QString id = text(QStringLiteral("insert into zyl_namn_etymologi.v_setel (arkiv, kategori, \"logg#laast\") "
                                           "values ('NAO', 'elvenamn', 'J') returning setel_id"));
    // The insert names no id, so the database has to supply this one.
    EXPECT_GT(id.toInt(), 3);
    // The insert sets the flag but neither user nor date. A boolean joined to text reads true,
    // hence DEMO and true in one string.
    EXPECT_EQ(text(QStringLiteral("select \"logg#bruker\" || (\"logg#dato\" is not null) from zyl_namn_etymologi.v_setel "
                                  "where setel_id = %1").arg(id)),
              QStringLiteral("DEMOtrue"));
}

TEST_F(NamnEtymologiDb, TheDocumentShowsTheNamesArchiveCategoryAndText) {
    const QString document = text(QStringLiteral("select zyl_objectpresentation.namnesetel('1', 'zylvard')"));
    for (const char* part : {"Namnearkivet i Bergen", "gardsnamn", "<td>Flatabø</td><td>nor</td><td>1723</td>",
                             "<td>Flatabœr</td><td>non</td><td>1340</td>", "Oppskrive etter uttale"})
        EXPECT_TRUE(document.contains(QString::fromUtf8(part))) << part;
    // An unknown id must give a document with a message, not an error.
    EXPECT_TRUE(text(QStringLiteral("select zyl_objectpresentation.namnesetel('999999', 'zylvard')"))
                    .contains(QStringLiteral("Objektet finnes ikke")));
}

} // namespace
