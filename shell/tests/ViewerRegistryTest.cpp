// The viewer registry's own rules on the server: a new viewer is keyed by its name, and
// a renamed viewer takes its packages and tables along.
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Runs on one session from the first insert to the rollback, so each step builds on the rows the
// earlier ones left.
TEST(ViewerRegistry, ANewViewerIsKeyedByItsNameAndARenameKeepsItsRows) {
    auto session = testsupport::connectedSession(QStringLiteral("zyltest"));
    const QString name = testsupport::uniqueName(QStringLiteral("RegistryViewer"));
    const QString renamed = name + QStringLiteral("_ny");
    // viewer_id is left out of the column list, so the value returned is the one the database
    // filled in.
    const platform::PgResult inserted = session->execute(
        QStringLiteral("insert into app__viewer (viewer_namn, prioritet) values ($1, 1) returning viewer_id"), {{name}});
    ASSERT_EQ(inserted.rowCount(), 1);
    EXPECT_EQ(inserted.value(0, 0).toString(), name);
    try {
        // 23505 is PostgreSQL's unique violation. The steps below reuse this session, so the
        // failed insert must leave it usable and the first viewer in place.
        session->execute(QStringLiteral("insert into app__viewer (viewer_namn, prioritet) values ($1, 1)"), {{name}});
        ADD_FAILURE() << "a second viewer of the same name";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
    }
    session->execute(QStringLiteral("insert into app__viewer_pakke (viewer_id, pakke_id) values ($1, 'REGISTRY.SO')"), {{name}});
    session->execute(QStringLiteral("insert into app__viewer_tabell (viewer_id, tabell_id) values ($1, 101), ($1, 102)"),
                     {{name}});
    // Only app__viewer is updated here; the package and table rows must follow through the
    // database's own rules.
    session->execute(QStringLiteral("update app__viewer set viewer_id = $2, viewer_namn = $2 where viewer_id = $1"),
                     {{name}, {renamed}});
    // Counts under the new key only: had the two table rows kept the old one, this would give 0,
    // not 2.
    const auto count = [&](const QString& table) {
        return session->execute(QStringLiteral("select count(*) from %1 where viewer_id = $1").arg(table), {{renamed}})
            .value(0, 0)
            .toInt();
    };
    EXPECT_EQ(count(QStringLiteral("app__viewer_tabell")), 2);
    EXPECT_EQ(count(QStringLiteral("app__viewer_pakke")), 1);
    session->rollback();
}

} // namespace
