/*
 * Rebuilds recorded statements as three prepared cycles of round trips and sends them over a bare
 * libpq connection. The constructor does the costly work once: it pairs up cursor names, rewrites
 * texts and parameters, and lastly stores the parameter addresses. run then picks the cycle from
 * the count of those done and sends its trips, singly or through a pipeline. The parts of a cycle
 * must be run in order, because the last one moves the count on and the cursors left open in one
 * cycle are closed by the next.
 */
#include "bench/BareReplay.h"

#include "bench/BenchDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace bench {

namespace {

// The cursor a statement declares or closes ("declare name ...", "close name", the name
// quoted or not), else empty.
QString replayedCursor(const QByteArray& sql, const char* verb) {
    // Captures the first two words, so close "c1" yields close and c1; a text starting with
    // another verb gives an empty name.
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\w+)\\s+\"?(\\w+)"));
    const QRegularExpressionMatch m = shape.match(QString::fromUtf8(sql));
    return m.hasMatch() && m.captured(1).compare(QLatin1String(verb), Qt::CaseInsensitive) == 0 ? m.captured(2)
                                                                                              : QString();
}

// Every whole word of text that is a key of names becomes its value.
QByteArray withCursorNames(const QByteArray& sql, const QRegularExpression& words,
                           const QHash<QString, QString>& names) {
    // With no names to replace, the pattern would be an empty group that matches at every word
    // boundary.
    if (names.isEmpty()) return sql;
    const QString text = QString::fromUtf8(sql);
    QString result;
    qsizetype from = 0;
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The pattern holds the names of all cycles, so a match may have no entry for this one; it
        // then stays as it is. A longer word such as c10 is not touched by the name c1.
        result += text.mid(from, m.capturedStart() - from) + names.value(m.captured(), m.captured());
        from = m.capturedEnd();
    }
    return (result + text.mid(from)).toUtf8();
}

void checkReplayed(PGconn* conn, PGresult* r, const QByteArray& sql) {
    // A null result means libpq could not produce one, so the message is taken from the connection
    // instead.
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return;
    throw std::runtime_error(std::string(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)) + " in: "
                             + sql.left(200).toStdString());
}

void readReplayedValues(const PGresult* r) {
    for (int row = 0; row < PQntuples(r); ++row)
        for (int column = 0; column < PQnfields(r); ++column)
            benchmark::DoNotOptimize(PQgetvalue(r, row, column));
}

// A statement's results and the null after it, in pipeline mode.
void takeReplayedResult(PGconn* conn, const QByteArray& sql) {
    // The result is owned before anything can throw, and the null that ends it is taken before the
    // check, so a failure leaves the pipeline at a statement boundary.
    const BareResult r(PQgetResult(conn));
    PQclear(PQgetResult(conn));
    checkReplayed(conn, r.get(), sql);
    readReplayedValues(r.get());
}

void sendReplayed(PGconn* conn, const BareReplay::Statement& s) {
    const int count = int(s.values.size());
    // A describe is two commands, a prepare of the unnamed statement and its description, so it
    // gives two results to collect. Anything else is one command with text results.
    const bool queued = s.describeOnly
                            ? PQsendPrepare(conn, "", s.sql.constData(), count, s.types.data())
                                  && PQsendDescribePrepared(conn, "")
                            : PQsendQueryParams(conn, s.sql.constData(), count, s.types.data(), s.pointers.data(),
                                                s.lengths.data(), s.formats.data(), 0);
    if (!queued) throw std::runtime_error(PQerrorMessage(conn));
}

// Several statements, or one guarded: in one pipeline, as the session sends them.
void replayPipelined(PGconn* conn, const BareReplay::RoundTrip& trip, bool guarded) {
    static const QByteArray guard("savepoint or release");
    if (!PQenterPipelineMode(conn)) throw std::runtime_error(PQerrorMessage(conn));
    if (guarded) {
        PQsendQueryPrepared(conn, "bench_savepoint", 0, nullptr, nullptr, nullptr, 0);
        // Asks the server to send the savepoint's result without waiting for the sync; nothing is
        // read here yet.
        PQsendFlushRequest(conn);
    }
    for (const BareReplay::Statement& s : trip) sendReplayed(conn, s);
    if (guarded) PQsendQueryPrepared(conn, "bench_release", 0, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    try {
        // Results come back in the order sent. After an error the server skips everything up to
        // the sync, so reading in order meets the real error before the skipped statements.
        if (guarded) takeReplayedResult(conn, guard);
        for (const BareReplay::Statement& s : trip) {
            takeReplayedResult(conn, s.sql);
            if (s.describeOnly) takeReplayedResult(conn, s.sql);
        }
        if (guarded) takeReplayedResult(conn, guard);
    } catch (...) {
        // What is left, up to the sync, so that the connection leaves pipeline mode.
        while (PQstatus(conn) == CONNECTION_OK) {
            // A null here only separates two statements, so the loop goes on past it. The
            // connection status is what ends the loop if the server is gone and no sync will come.
            PGresult* r = PQgetResult(conn);
            if (!r) continue;
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced) break;
        }
        PQexitPipelineMode(conn);
        throw;
    }
    // The sync has a result of its own, which must be taken because pipeline mode cannot be left
    // while results are pending.
    const BareResult synced(PQgetResult(conn));
    PQexitPipelineMode(conn);
}

// What each cycle calls the cursors of the work: those it declares by names of their own
// in alternate cycles, and those it closes unmade by the names of those the cycle before
// left open, in order.
struct ReplayCursorNames {
    // Walks the parts in order to find which declared cursors stay open at the end and which
    // closes have no declaration before them. Example: work that closes c1 and declares c2 gives
    // closedUnmade c1 and leftOpen c2. The first cycle declares c2_a, the second closes c2_a and
    // declares c2_b, the third closes c2_b and declares c2_a.
    explicit ReplayCursorNames(const std::vector<std::vector<platform::SentStatement>>& parts) {
        QStringList leftOpen;
        for (const std::vector<platform::SentStatement>& part : parts) {
            for (const platform::SentStatement& s : part) {
                const QString made = replayedCursor(s.sql, "declare");
                if (!made.isEmpty()) {
                    declared << made;
                    leftOpen << made;
                }
                // A close that matches an open declaration takes it off the list; closing a
                // declared cursor again counts as neither.
                const QString closed = replayedCursor(s.sql, "close");
                if (!closed.isEmpty() && !leftOpen.removeOne(closed) && !declared.contains(closed))
                    closedUnmade << closed;
            }
        }
        // The two lists are paired by position below, so they must be equally long.
        if (closedUnmade.size() != leftOpen.size())
            throw std::runtime_error("the recorded work closes " + std::to_string(closedUnmade.size())
                                     + " cursors it did not declare and leaves " + std::to_string(leftOpen.size())
                                     + " open: it cannot be repeated");
        QStringList all = declared + closedUnmade;
        for (QString& name : all) name = QRegularExpression::escape(name);
        words.setPattern(QStringLiteral("\\b(") + all.join(u'|') + QStringLiteral(")\\b"));
        // The third cycle reuses the first one's suffix, so any two cycles in succession declare
        // different names.
        for (const QString& name : declared) {
            inCycle[0].insert(name, name + QStringLiteral("_a"));
            inCycle[1].insert(name, name + QStringLiteral("_b"));
            inCycle[2].insert(name, name + QStringLiteral("_a"));
        }
        // The first cycle gets no entry, because the constructor of BareReplay drops these closes
        // from it.
        for (qsizetype i = 0; i < closedUnmade.size(); ++i) {
            inCycle[1].insert(closedUnmade[i], leftOpen[i] + QStringLiteral("_a"));
            inCycle[2].insert(closedUnmade[i], leftOpen[i] + QStringLiteral("_b"));
        }
    }

    QStringList declared;
    QStringList closedUnmade;
    QRegularExpression words;
    QHash<QString, QString> inCycle[3];
};

BareReplay::Statement replayedStatement(const platform::SentStatement& s, const QByteArray& sql,
                                        const std::function<QByteArray(const QByteArray&)>& rewrite) {
    BareReplay::Statement statement;
    statement.sql = sql;
    statement.describeOnly = s.describeOnly;
    for (const platform::EncodedValue& v : s.params) {
        // Binary values are passed on as recorded, since a text replacement could corrupt them.
        // The length is taken after the rewrite, which may change it.
        statement.values.push_back(v.binary ? v.bytes : rewrite(v.bytes));
        statement.nulls.push_back(v.isNull);
        statement.types.push_back(v.type);
        statement.lengths.push_back(int(statement.values.back().size()));
        statement.formats.push_back(v.binary ? 1 : 0);
    }
    return statement;
}

} // namespace

BareReplay::BareReplay(const std::vector<std::vector<platform::SentStatement>>& parts,
                       const std::function<QByteArray(const QByteArray&)>& rewrite) {
    const ReplayCursorNames names(parts);
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (const std::vector<platform::SentStatement>& part : parts) {
            std::vector<RoundTrip>& trips = cycles_[cycle].emplace_back();
            bool startsTrip = true;   // also when a close left out began its round trip
            for (const platform::SentStatement& s : part) {
                // Nothing is open yet in the first cycle, so a close of an earlier cycle's cursor
                // would fail.
                if (cycle == 0 && names.closedUnmade.contains(replayedCursor(s.sql, "close"))) {
                    // If the dropped close began a round trip, the next statement must begin one
                    // in its place. With trips [A] and [close, B], B would otherwise join A
                    // because it is marked as sent with the previous statement.
                    startsTrip = startsTrip || !s.withPrevious;
                    continue;
                }
                if (startsTrip || !s.withPrevious) trips.emplace_back();
                startsTrip = false;
                // The caller's rewrite comes first and the cursor names are replaced in its
                // outcome.
                const QByteArray sql = withCursorNames(rewrite(s.sql), names.words, names.inCycle[cycle]);
                trips.back().push_back(replayedStatement(s, sql, rewrite));
            }
        }
    }
    // The values' addresses, now that nothing moves.
    for (std::vector<std::vector<RoundTrip>>& cycle : cycles_)
        for (std::vector<RoundTrip>& trips : cycle)
            for (RoundTrip& trip : trips)
                for (Statement& statement : trip)
                    for (size_t i = 0; i < statement.values.size(); ++i)
                        statement.pointers.push_back(statement.nulls[i] ? nullptr : statement.values[i].constData());
}

size_t BareReplay::statements(size_t part) const {
    size_t count = 0;
    // Counted in the second cycle, as the first may lack some closes; a describe counts as one
    // statement.
    for (const RoundTrip& trip : cycles_[1][part]) count += trip.size();
    return count;
}

void BareReplay::run(PGconn* conn, bool guarded, size_t part) {
    if (guarded) prepareGuard(conn);
    // For 0, 1, 2, 3 cycles done this picks 0, 1, 2, 1: the first cycle once, then the other two
    // in turn.
    const std::vector<RoundTrip>& trips = cycles_[done_ == 0 ? 0 : 1 + (done_ + 1) % 2][part];
    // Counted before the trips are sent, so a last part that throws still moves on to the next
    // cycle.
    if (part + 1 == cycles_[0].size()) ++done_;
    for (const RoundTrip& trip : trips) {
        // A guard, several statements or a describe all need more than one command in a round
        // trip, which PQexecParams cannot send.
        if (guarded || trip.size() > 1 || trip.front().describeOnly) {
            replayPipelined(conn, trip, guarded);
            continue;
        }
        const BareReplay::Statement& s = trip.front();
        const BareResult r(PQexecParams(conn, s.sql.constData(), int(s.values.size()), s.types.data(),
                                        s.pointers.data(), s.lengths.data(), s.formats.data(), 0));
        checkReplayed(conn, r.get(), s.sql);
        readReplayedValues(r.get());
    }
}

} // namespace bench
