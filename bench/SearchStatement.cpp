/*
 * Keeps the statement for the row-reading cases, and whether the command line gave it, in two
 * function-local statics made on first use. takeSearchArguments overwrites both, so it has to run
 * before a case asks for the text; without flags the default series stands.
 */
#include "bench/SearchStatement.h"

#include <cstring>

namespace bench {

namespace {

QByteArray& statement() {
    static QByteArray text("select g, md5(g::text) from generate_series(1, 1000000) g");
    return text;
}

bool& given() {
    static bool flag = false;
    return flag;
}

// The value of "--name=value" when the argument is that flag.
bool flagValue(const char* argument, const char* name, QByteArray& value) {
    const size_t length = std::strlen(name);
    // The '=' must follow the name directly: "--search-sqlx=1" fails here, because
    // argument[length] is 'x'.
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return false;
    value = QByteArray(argument + length + 1);
    return true;
}

} // namespace

const QByteArray& searchStatement() { return statement(); }

bool searchStatementGiven() { return given(); }

void takeSearchArguments(int& argc, char** argv) {
    QByteArray sql, table, where, order;
    // argv[0], the program name, stays in place; kept arguments close up behind it.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const bool taken = flagValue(argv[i], "--search-sql", sql) || flagValue(argv[i], "--search-table", table)
                           || flagValue(argv[i], "--search-where", where)
                           || flagValue(argv[i], "--search-order", order);
        if (!taken)
            argv[kept++] = argv[i];
    }
    argc = kept;
    given() = !sql.isEmpty() || !table.isEmpty();
    // --search-sql wins; table, where and order are then ignored.
    if (!sql.isEmpty())
        statement() = sql;
    else if (!table.isEmpty()) {
        statement() = "select t.* from " + table + " t";
        if (!where.isEmpty())
            statement() += " where " + where;
        if (!order.isEmpty())
            statement() += " order by " + order;
    }
}

} // namespace bench
