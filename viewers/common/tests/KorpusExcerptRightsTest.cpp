// A saved corpus excerpt belongs to the editor who saved it: another editor neither
// changes nor deletes it. The excerpt is committed (another login must see it), so it
// runs under this program's lock with the corpus window's counts, and goes again.
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

TEST(KorpusExcerptRights, AnotherEditorNeitherChangesNorDeletesAnExcerpt) {
    const std::unique_ptr<platform::Session> demo = testsupport::connectedSession(QStringLiteral("demo"));
    const QString id = demo->execute(QStringLiteral(
        "select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', 'HAUGVIK1961', 'KorpusExcerptRights', 'hus')"))
                           .text(0, 0);
    demo->commit();
    const auto removeExcerpt = qScopeGuard([&] {
        demo->rollback();
        EXPECT_EQ(demo->execute(QStringLiteral("delete from zyl_leks_korpus.excerpta where id = %1").arg(id)).affectedRows(), 1);
        demo->commit();
    });

    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest_redaktor"));
    for (const char* write : {"update zyl_leks_korpus.excerpta set text = 'Endra' where id = %1",
                              "delete from zyl_leks_korpus.excerpta where id = %1"}) {
        SCOPED_TRACE(write);
        try {
            other->execute(QString::fromLatin1(write).arg(id));
            ADD_FAILURE() << "another's excerpt was written";
        } catch (const platform::DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42501"));
            EXPECT_EQ(e.message(), QStringLiteral("Utdraget %1 er ikkje ditt").arg(id));
        }
    }
    other->rollback();
    EXPECT_EQ(demo->execute(QStringLiteral("select text || '|' || username from zyl_leks_korpus.excerpta where id = %1").arg(id))
                  .text(0, 0),
              QStringLiteral("Far bygde hus for folk i heile bygda.|DEMO"));
}

} // namespace
