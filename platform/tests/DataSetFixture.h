#pragma once
// Dataset tests against the demo database: a session logged on as demo, a second
// session that sees only committed work, and tables with a per-process name that
// are dropped after each test.

#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "platform/tests/AccessTestSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace datasettest {

class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        session = accesstest::connectedSession();
        observer = accesstest::connectedSession();
    }

    void TearDown() override {
        observer.reset();   // its open read transaction would block the drops
        if (!session) return;   // SetUp did not log on
        session->rollback();
        for (const QString& drop : drops_) session->execute(drop);
        session->commit();
    }

    // Runs `script` with %1 replaced by a per-process name, committed; the relation
    // ("table" or "view") is dropped after the test.
    QString make(const QString& kind, const QString& stem, const QString& script) {
        const QString name = testsupport::uniqueName(stem);
        const QString drop = QStringLiteral("drop %1 if exists %2 cascade").arg(kind, name);
        session->execute(drop);
        session->executeScript(script.arg(name));
        session->commit();
        drops_.prepend(drop);
        return name;
    }

    // Drops the relation after the test, before those made earlier.
    void dropAfter(const QString& kind, const QString& name) {
        drops_.prepend(QStringLiteral("drop %1 if exists %2 cascade").arg(kind, name));
    }

    // A table with a ROWID column first and the columns given, filled by `insert`
    // ("(id, navn) values (1, 'a'), (2, 'b')") when given.
    QString table(const QString& stem, const QString& columns, const QString& insert = {}) {
        QString script = QStringLiteral("create table %1 (rowid bigint generated always as identity unique, ")
                         + columns + QStringLiteral(");");
        if (!insert.isEmpty()) script += QStringLiteral("insert into %1 ") + insert;
        return make(QStringLiteral("table"), stem, script);
    }

    std::unique_ptr<platform::DataSet> dataSet(const QString& sql, bool open = true) {
        auto d = std::make_unique<platform::DataSet>();
        d->setSession(session.get());
        d->setSql(sql);
        if (open) d->open();
        return d;
    }

    // The rows of a select as "a|b,c|d", read through the given session.
    static QString rows(platform::Session& s, const QString& sql) {
        const platform::PgResult r = s.execute(sql);
        QStringList out;
        for (int row = 0; row < r.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c) cells.append(r.valueIsNull(row, c) ? QStringLiteral("-") : r.text(row, c));
            out.append(cells.join(u'|'));
        }
        return out.join(u',');
    }

    // The dataset's rows from first to last as "a|b,c|d" (fields listed by name).
    static QString shown(platform::DataSet& d, const QStringList& fields) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QStringList cells;
            for (const QString& f : fields) cells.append(d.fieldByName(f)->isNull() ? QStringLiteral("-") : d.fieldByName(f)->asString());
            out.append(cells.join(u'|'));
        }
        return out.join(u',');
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::Session> observer;

private:
    QStringList drops_;
};

} // namespace datasettest
