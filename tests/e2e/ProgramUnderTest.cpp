/*
 * Runs the built program as a child process for the lifetime of the object. The environment and
 * log files are set before start(), since QProcess applies them only at launch. Map, log and
 * settings lie in home_, which is declared before process_ and therefore removed after it.
 */
#include "tests/e2e/ProgramUnderTest.h"

#include "tests/support/TestScanners.h"

#include <QDir>

#include <clocale>
#include <stdexcept>
#include <string>

namespace e2e {

namespace {

constexpr char kNorwegian[] = "nb_NO.UTF-8";

bool norwegianLocaleInstalled() {
    // Asked of the C library, then put back as it was.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale is missing and nothing changed. The earlier name was copied
    // into a string because this call may overwrite the buffer it came from.
    const bool installed = std::setlocale(LC_ALL, kNorwegian) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    return installed;
}

} // namespace

ProgramUnderTest::ProgramUnderTest(const QString& display, const QString& service) {
    const QString build = qEnvironmentVariable("ZYL_BUILD_DIR");
    if (build.isEmpty())
        throw std::runtime_error("ZYL_BUILD_DIR names no build directory");
    // The scanners are SANE's test devices, as tools/demo gives them.
    testsupport::useTestScanners();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ZYL_TEST_GEOMETRY"), mapPath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
    // A Norwegian workstation, as the program's users have, where the locale is installed.
    if (norwegianLocaleInstalled()) {
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(kNorwegian));
        // LC_ALL overrides LANG and every other LC_ variable inherited from the system
        // environment.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kNorwegian));
    }
    process_.setProcessEnvironment(environment);
    process_.setStandardOutputFile(logPath());
    // Append keeps the opening for errors from truncating the log shared with standard output.
    process_.setStandardErrorFile(logPath(), QIODevice::Append);
    process_.start(QDir(build).filePath(QStringLiteral("zylvard")),
                   {QStringLiteral("-u"), QStringLiteral("demo/demo@") + service});
    if (!process_.waitForStarted(30000))
        throw std::runtime_error("the program did not start: " + process_.errorString().toStdString());
}

ProgramUnderTest::~ProgramUnderTest() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // A polite request comes first, so the program can end by itself; after ten seconds it is
    // killed, which bounds the destructor at about twenty.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

} // namespace e2e
