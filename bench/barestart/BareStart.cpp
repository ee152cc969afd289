// The floor of a start-up: a process that loads only what it is linked with (libpq, and
// with ZYL_BARE_START_QT Qt Widgets making its application), then logs on twice and names
// the sessions as the program names its own, one after the other as
// Startup/LibpqTwoConnections does. It stays until it is ended, so the bench sees the
// sessions on the server as it sees the program's. Usage: <program> <conninfo>
#include <libpq-fe.h>

#include <cstdio>
#include <unistd.h>

#ifdef ZYL_BARE_START_QT
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <conninfo>\n", argv[0]);
        return 2;
    }
#ifdef ZYL_BARE_START_QT
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
#endif
    const char* names[] = {"set application_name = 'Zylvard - Hovudsesjon'",
                           "set application_name = 'Zylvard - Listesesjon'"};
    for (const char* name : names) {
        // Kept open until the process ends: the bench waits for both names on the server.
        PGconn* connection = PQconnectdb(argv[1]);
        PGresult* result = PQstatus(connection) == CONNECTION_OK ? PQexec(connection, name) : nullptr;
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(connection));
            return 1;
        }
        PQclear(result);
    }
    for (;;)
        pause();
}
