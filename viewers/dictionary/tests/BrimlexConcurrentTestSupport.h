#pragma once
// Two users of the dictionary on one article: the fixture makes an article as demo (a
// block with three texts below its root) and commits it; a and b are two sessions of
// demo on the dictionary's search path with a lock_timeout of 20 s. The waiting side of a
// test runs in a thread of its own (Waiter), and the test goes on once the server shows
// it blocked.

#include "BrimlexEditorTestSupport.h"

#include "platform/DatabaseError.h"
#include "tests/support/Patience.h"

#include <functional>
#include <memory>
#include <thread>

namespace brimlextest {

class ConcurrentArticleTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        a = demoSession();
        b = demoSession();
        articleId = a->execute(QStringLiteral("select rediger.ny_artikkel('NORMALARTIKKEL', $1, 0)"),
                               {{QStringLiteral("samtidig") + suffix()}})
                        .text(0, 0);
        root = text(*a, QStringLiteral("select definisjon_id from definisjonsdel where artikkel_id = %1 "
                                       "and forelder_definisjon is null")
                            .arg(articleId));
        block = text(*a, QStringLiteral("select rediger.ny_tydingsbolk('%1', 'NORMALTYDING')").arg(root));
        for (int i = 1; i <= 3; ++i)
            a->execute(QStringLiteral("select rediger.ny_tydingstekst($1, $2)"), {{block}, {QStringLiteral("tekst %1").arg(i)}});
        a->commit();
    }
    void TearDown() override {
        for (platform::Session* s : {a.get(), b.get()})
            if (s)
                s->rollback();
        EditorTest::TearDown();
    }

    static std::unique_ptr<platform::Session> demoSession() {
        auto s = testsupport::connectedSession(QStringLiteral("demo"));
        s->execute(QStringLiteral("set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle"));
        s->execute(QStringLiteral("set lock_timeout = '20s'"));
        s->commit();
        return s;
    }
    // The first value: "<no row>" without a row, "-" for null.
    static QString text(platform::Session& s, const QString& sql) {
        const platform::PgResult r = s.execute(sql);
        return r.rowCount() == 0 ? QStringLiteral("<no row>") : r.valueIsNull(0, 0) ? QStringLiteral("-") : r.text(0, 0);
    }
    // What the fixture's second session sees committed; %1 in sql is the article.
    QString committed(const QString& sql) { return caption(QString(sql).replace(QStringLiteral("%1"), articleId)); }
    QString lockedMessage() {
        return QStringLiteral("Artikkel %1 (%2) er låst av DEMO")
            .arg(articleId, committed(QStringLiteral("select formater.artikkel_oppslag(%1)")));
    }

    // Runs work (or sql, giving its first value) on the waiting session in a thread and
    // waits until the server shows that session waiting for a lock; join() gives the
    // result, or "ERROR " and the database's message.
    class Waiter {
    public:
        Waiter(platform::Session& waiting, platform::Session& watching, const QString& sql)
            : Waiter(waiting, watching, [&waiting, sql] { return text(waiting, sql); }) {}
        Waiter(platform::Session& waiting, platform::Session& watching, std::function<QString()> work) {
            const QString pid = text(waiting, QStringLiteral("select pg_backend_pid()"));
            thread_ = std::thread([this, work = std::move(work)] {
                try {
                    result_ = work();
                } catch (const platform::DatabaseError& e) {
                    result_ = QStringLiteral("ERROR ") + e.message();
                } catch (const std::exception& e) {
                    result_ = QStringLiteral("ERROR ") + QString::fromUtf8(e.what());
                }
            });
            blocked_ = QTest::qWaitFor(
                [&] {
                    return text(watching, QStringLiteral("select cardinality(pg_blocking_pids(%1)) > 0").arg(pid))
                           == QLatin1String("t");
                },
                testsupport::kPatienceMs);
        }
        ~Waiter() {
            if (thread_.joinable()) thread_.join();
        }
        bool blocked() const { return blocked_; }
        QString join() {
            thread_.join();
            return result_;
        }

    private:
        std::thread thread_;
        QString result_;
        bool blocked_ = false;
    };

    std::unique_ptr<platform::Session> a, b;
    QString articleId, root, block;
};

} // namespace brimlextest
