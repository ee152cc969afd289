/*
 * Builds connection texts and per-process names for the tests; the service is read from the
 * environment at each call, so a later change takes effect.
 */
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

namespace testsupport {

QString conninfo(const QString& user) {
    const QString service = qEnvironmentVariable("ZYL_TEST_SERVICE", QStringLiteral("zylvard_test"));
    return QStringLiteral("service=%1 user=%2 password=%2").arg(service, user);
}

QString uniqueName(const QString& stem) {
    return QStringLiteral("%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
}

} // namespace testsupport
