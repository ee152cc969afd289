#pragma once
// Each test process works on a database of its own: a copy of the tests' database from the
// pool `db/setup --test` keeps (the services "<service>_1", ... of the service file).

namespace testsupport {

// Takes the first copy whose session-level advisory lock (7410, 14100 + k) in the
// maintenance database it gets, and holds it until the process ends, so no other process,
// of this run or of another run on the same instance, works on the copy meanwhile (the
// set-up makes a held copy again neither). ZYL_TEST_SERVICE names the copy from then on,
// for the process and the programs it starts. Without copies (none set up, or the service
// names one already) the service stays as it is; without a server too, and the tests that
// need one fail on their own.
void takeOwnDatabase();

} // namespace testsupport
