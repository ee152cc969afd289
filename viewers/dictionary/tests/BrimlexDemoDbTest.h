#pragma once
// A test of the dictionary's server side as the editor's user demo, on the dictionary's
// search path; nothing it does is committed.

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "platform/Xslt.h"
#include "tests/support/TestSession.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class BrimlexDemoDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("demo"));
        session->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
        session->execute(QStringLiteral("set lock_timeout = '20s'"));
    }
    void TearDown() override {
        if (session) session->rollback();
    }

    // The first row's first value: "<no row>" without a row, "-" for null.
    QString value(const QString& sql, const QVariantList& values = {}) { return value(*session, sql, values); }
    static QString value(platform::Session& s, const QString& sql, const QVariantList& values = {}) {
        const platform::PgResult r = s.execute(sql, bound(values));
        return r.rowCount() == 0 ? QStringLiteral("<no row>") : r.valueIsNull(0, 0) ? QStringLiteral("-") : r.text(0, 0);
    }
    static QList<platform::BoundValue> bound(const QVariantList& values) {
        QList<platform::BoundValue> params;
        for (const QVariant& v : values)
            params.append(platform::BoundValue(v));
        return params;
    }
    // The database's message of what the call raises.
    static QString errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("<nothing raised>");
    }
    QString errorOf(const QString& sql) {
        return errorOf([&] { session->execute(sql); });
    }
    // The SQLSTATE the statement raises, its work undone either way.
    QString sqlState(const QString& sql) {
        session->execute(QStringLiteral("savepoint s"));
        QString state = QStringLiteral("<nothing raised>");
        try {
            session->execute(sql);
        } catch (const platform::DatabaseError& e) {
            state = e.sqlState();
        }
        session->execute(QStringLiteral("rollback to savepoint s"));
        return state;
    }
    // One of the editor's preview sheets.
    static platform::XsltStylesheet sheet(const char* name) {
        QFile file(QStringLiteral(ZYL_SOURCE_DIR "/viewers/dictionary/resources/xsl/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return platform::XsltStylesheet(QString::fromUtf8(file.readAll()));
    }

    std::unique_ptr<platform::Session> session;
};
