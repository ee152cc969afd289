#pragma once
// The statements a session sends again, prepared on the server by name from their
// second use on: the server then parses each once and, from its sixth run, may keep a
// plan. One-off statements (built SQL carries most values as literals) stay unnamed.
// Keyed by the text and the parameters' types. Past a limit the least recently used
// prepared statement gives way; its name waits in `takeEvicted()` for a deallocate.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

typedef unsigned int Oid;

namespace platform {

class PgStatementCache {
public:
    explicit PgStatementCache(int preparedLimit = 100, int seenLimit = 1000);

    struct Plan {
        QByteArray key;
        QByteArray name;        // empty: send unnamed
        bool prepare = false;   // prepare under `name` first, in the same round trip
    };
    // How to send `sql` with parameters of `types` this time; counts the use.
    Plan planFor(const QByteArray& sql, const Oid* types, int count);
    // The server took the prepare `plan` asked for; until it has, the name is not run alone.
    void prepared(const Plan& plan);
    // Whether a statement run by name failed only because the server lost its preparation:
    // deallocated by the user's SQL, or its result changed shape with its table. If so
    // it is forgotten, and sending it again unnamed is safe.
    bool forgetIfLost(const Plan& plan, const char* sqlState);
    void forgetAll();   // a new connection holds none of them
    QList<QByteArray> takeEvicted();

private:
    struct Entry {
        QByteArray name;
        quint64 used = 0;
        bool onServer = false;
    };
    void evictLeastUsed();

    int preparedLimit_;
    int seenLimit_;
    quint64 clock_ = 0;
    quint64 names_ = 0;
    QSet<size_t> seenOnce_;   // hashes only: a one-off text may be long (a list of ids)
    QHash<QByteArray, Entry> named_;
    QList<QByteArray> evicted_;
};

} // namespace platform
