#pragma once
// A session's connection opened on a thread of its own while the caller goes on with
// other work: a start that knows its logon from the command line waits for its
// connections side by side instead of one after another. The session's next logOn()
// takes it when the logon fields are still those it was opened with (the logon's
// handlers run then, as always); otherwise, or when the attempt failed, the logon makes
// its own attempt, which reports its own error. The session's end closes one it never took.

typedef struct pg_conn PGconn;

namespace platform {

class Session;

void connectAhead(const Session& session);

// For Session itself: the connection opened ahead for it, waited for (nullptr as said
// above), and the end of one never taken.
PGconn* takeConnectionAhead(const Session& session);
void dropConnectionAhead(const Session& session);

} // namespace platform
