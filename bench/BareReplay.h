#pragma once
// The statements a session sent for a piece of work (bench/SessionRecording.h), sent
// again on a bare libpq connection: in their order, each round trip of the session one
// round trip here (several statements in one pipeline), every value read. Guarded, each
// round trip runs between a savepoint and its release, the least statement-level
// rollback costs, as the session runs its statements.
//
// The work is one cycle of a case's iterations, in parts run one after the other (a case
// times one part and prepares with the others, as our side does). Cycles may be repeated:
// cursors the work declares get names of their own in alternate cycles, and a cursor it
// closes without having declared it (one the cycle before left open, as the session
// closes a dataset's cursor with its next statement) is the one the cycle before left
// open in the same place. The first cycle leaves those closes out.

#include "platform/SentStatement.h"

#include <QByteArray>
#include <functional>
#include <vector>

typedef struct pg_conn PGconn;

namespace bench {

class BareReplay {
public:
    // `rewrite` is applied to every text and text parameter (the ids of the session's
    // rows made those of the bare connection's). Raises std::runtime_error when the work
    // closes more or fewer cursors it did not declare than it leaves open.
    BareReplay(const std::vector<std::vector<platform::SentStatement>>& parts,
               const std::function<QByteArray(const QByteArray&)>& rewrite);

    // One part, the parts of a cycle in their order; raises std::runtime_error with the
    // server's message when a statement fails.
    void run(PGconn* conn, bool guarded, size_t part = 0);

    size_t statements(size_t part = 0) const;
    size_t roundTrips(size_t part = 0) const { return cycles_[1][part].size(); }

    struct Statement {
        QByteArray sql;
        std::vector<QByteArray> values;
        std::vector<bool> nulls;
        std::vector<const char*> pointers;   // into values, null for SQL NULL: made once nothing moves
        std::vector<unsigned int> types;
        std::vector<int> lengths;
        std::vector<int> formats;
        bool describeOnly = false;
    };
    using RoundTrip = std::vector<Statement>;

private:
    // The round trips of each part: in the first cycle, then in the two that alternate.
    std::vector<std::vector<RoundTrip>> cycles_[3];
    long long done_ = 0;   // cycles run whole
};

} // namespace bench
