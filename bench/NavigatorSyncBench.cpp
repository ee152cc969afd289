// The navigator synchronisation as demo copying 200 shortcuts of a standard navigator of
// this run's own into an empty navigator directory, beside plain libpq running the same
// select, the same liste_ny calls, row reads and commits. Both work in scratch directories
// under demo's work directory, removed at the end.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"
#include "platform/Session.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "tests/support/TestDatabase.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

using bench::kWorkDirectory;
// The number of shortcuts made, and the floor both benchmarks check against. It is no exact count,
// because the select reads every directory of type STANDARDNAVIGATOR, so shortcuts of other
// standard navigators are copied too.
constexpr int kShortcuts = 200;

// $1 is the directory being filled, and the result columns are later read by position, so their
// order matters. A shortcut is left out when the directory already holds an equal one. Since null
// = null is not true in SQL, each nullable column has its own is null pair; without it a shortcut
// with a null tabell_id would never count as present. snarvegtype needs no pair, as the outer
// condition excludes nulls.
const char* const kStandardShortcuts =
    "select t1.namn namn, t1.tabell_id tabell_id, t1.snarvegtype snarvegtype, t1.snarveg_til_liste_id liste_id, "
    "t1.snarveg_til_katalog_id katalog_id from lister__liste t1, lister__katalog t2 "
    "where t1.katalog_id = t2.katalog_id and t2.katalogtype = 'STANDARDNAVIGATOR' and t1.snarvegtype is not null "
    "and not exists (select liste_id from lister__liste t3 where t3.katalog_id = $1 and "
    "(t3.tabell_id = t1.tabell_id or (t3.tabell_id is null and t1.tabell_id is null)) and "
    "t3.snarvegtype = t1.snarvegtype and "
    "(t3.snarveg_til_liste_id = t1.snarveg_til_liste_id or "
    "(t3.snarveg_til_liste_id is null and t1.snarveg_til_liste_id is null)) and "
    "(t3.snarveg_til_katalog_id = t1.snarveg_til_katalog_id or "
    "(t3.snarveg_til_katalog_id is null and t1.snarveg_til_katalog_id is null))) "
    "order by t1.tabell_id, t1.snarvegtype, t1.snarveg_til_liste_id, t1.snarveg_til_katalog_id";

// A standard navigator of demo's own holding kShortcuts list shortcuts to lists beside it.
class ScratchStandardNavigator {
public:
    ScratchStandardNavigator() : session_(bench::idleSession()), pakke_(&session_) {
        id_ = pakke_.katalog_ny(testsupport::uniqueName(QStringLiteral("bench")), kWorkDirectory);
        pakke_.katalog_type(id_, QStringLiteral("STANDARDNAVIGATOR"));
        // Each pass makes two rows: a list, whose id comes back in l, and a shortcut of type LISTE
        // pointing at l. A do block takes no parameters, so the numbers are put into the text, and
        // one arg call fills both places of %2.
        session_.execute(QStringLiteral("do $$ declare l integer; s integer; begin for i in 1..%1 loop "
                                        "call lister__pakke.liste_ny(l, %2, 101); "
                                        "call lister__pakke.liste_ny(s, %2, null, 'Snarveg ' || i, null, null, null, "
                                        "null, null, 'LISTE', l, null); end loop; end $$")
                             .arg(kShortcuts)
                             .arg(id_));
        // Until this commit the rows are visible only inside this session's transaction, and the
        // select on the bare connection would not find them.
        session_.commit();
    }
    ~ScratchStandardNavigator() {
        try {
            // A round that threw may have left a transaction open or failed, and PostgreSQL
            // refuses further statements in a failed one until it is rolled back. An exception
            // leaving the destructor would end the program, hence the catch.
            session_.rollback();
            pakke_.katalog_slett(id_);
            session_.commit();
        } catch (const std::exception&) {
            // A lost connection leaves the directory behind; nothing more to do.
        }
    }
    // A copy would delete the same directory a second time.
    ScratchStandardNavigator(const ScratchStandardNavigator&) = delete;
    ScratchStandardNavigator& operator=(const ScratchStandardNavigator&) = delete;

    TZylListerPakke& pakke() { return pakke_; }
    platform::Session& session() const { return session_; }

private:
    // Declared before pakke_, which is constructed from its address. The session is borrowed, not
    // owned.
    platform::Session& session_;
    TZylListerPakke pakke_;
    int id_ = 0;
};

void SynchronizeNavigatorDirectory(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchStandardNavigator standard;
        for (auto _ : state) {
            state.PauseTiming();
            // Every round needs a new, empty directory: in one already filled, the shortcuts would
            // be found present and nothing copied.
            const int id = standard.pakke().katalog_ny(testsupport::uniqueName(QStringLiteral("nav")), kWorkDirectory);
            standard.session().commit();
            TZylDBSelectionRootDirectoryObject root;
            root.SetSession(&standard.session());
            TZylDBSelectionDirectoryObject* navigator = root.FindDirectory(id);
            state.ResumeTiming();
            // The only timed step; making, finding, checking and deleting the directory all happen
            // with the clock stopped.
            navigator->SynchronizeNavigator(true);
            state.PauseTiming();
            if (navigator->GetContentCount() < kShortcuts)
                state.SkipWithError("too few copied");
            standard.pakke().katalog_slett(id);
            standard.session().commit();
            state.ResumeTiming();
        }
    });
}

void SynchronizeNavigatorLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ScratchStandardNavigator standard;
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            state.PauseTiming();
            const int id = standard.pakke().katalog_ny(testsupport::uniqueName(QStringLiteral("nav")), kWorkDirectory);
            // Committed so that the bare connection, a different one, can see the directory it is
            // to fill.
            standard.session().commit();
            // Holds the text that directory and values point into, so it must outlive every call
            // of the round.
            const QByteArray navigator = QByteArray::number(id);
            state.ResumeTiming();
            const char* const directory[] = {navigator.constData()};
            // Runs before any begin, as a transaction of its own. The rows are then held by the
            // client, so the commits in the loop do not disturb them.
            const bench::BareResult rows = bench::bareExecParams(conn, kStandardShortcuts, 1, directory);
            int copied = 0;
            for (int r = 0; r < PQntuples(rows.get()); ++r) {
                // Ordered as $1 to $6 of the call, not as the select's columns. PQgetvalue gives
                // an empty string for null, which nullif turns back: a list shortcut without a
                // katalog_id sends '' as $4 and passes null.
                const char* const values[] = {navigator.constData(), PQgetvalue(rows.get(), r, 2),
                                              PQgetvalue(rows.get(), r, 3), PQgetvalue(rows.get(), r, 4),
                                              PQgetvalue(rows.get(), r, 1), PQgetvalue(rows.get(), r, 0)};
                // One transaction per shortcut, so 200 shortcuts cost 200 commits.
                bench::bareExec(conn, "begin");
                const bench::BareResult made = bench::bareExecParams(
                    conn,
                    "call lister__pakke.liste_ny(null, $1::integer, nullif($5, '')::integer, $6, null, null, null, "
                    "null, null, $2, nullif($3, '')::integer, nullif($4, '')::integer)",
                    6, values);
                // The call returns its first argument, the new id, as a result row. The pointer
                // leads into made, which must live until the select below has run.
                const char* const madeId[] = {PQgetvalue(made.get(), 0, 0)};
                bench::bareExecParams(conn,
                                      "select liste_id, katalog_id, namn, usr, gruppe_id, modus, tabell_id, sporring, "
                                      "kommentar, snarvegtype, snarveg_til_liste_id, snarveg_til_katalog_id, oppretta, "
                                      "endra, brukardata from lister__liste where liste_id = $1::integer",
                                      1, madeId);
                bench::bareExec(conn, "commit");
                ++copied;
            }
            // Sent once per round, after the last shortcut, in a transaction of their own.
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, "select gruppe_id from lister__brukar_gruppe where usr = user");
            bench::bareExec(conn, "select pk_register.writeasstring('zylexplorerdbnavigatorprevgroups', '1')");
            bench::bareExec(conn, "commit");
            state.PauseTiming();
            if (copied < kShortcuts)
                state.SkipWithError("too few copied");
            // The copies were committed on the other connection, so this session sees them and can
            // delete them.
            standard.pakke().katalog_slett(id);
            standard.session().commit();
            state.ResumeTiming();
        }
    });
}

} // namespace

// Wall time is measured because waiting for the server uses hardly any CPU time in this process.
BENCHMARK(SynchronizeNavigatorDirectory)->Name("SynchronizeNavigator200/Directory")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SynchronizeNavigatorLibpq)->Name("SynchronizeNavigator200/LibpqCalls")->UseRealTime()->Unit(benchmark::kMillisecond);
