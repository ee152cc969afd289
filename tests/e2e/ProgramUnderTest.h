#pragma once
// The built program, started on an X display as tools/demo starts it (logged on as the
// demo user) but on the tests' database, with settings of its own and its geometry map.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace e2e {

class ProgramUnderTest {
public:
    ProgramUnderTest(const QString& display, const QString& service);
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    QString mapPath() const { return home_.filePath(QStringLiteral("geometry.map")); }
    QString logPath() const { return home_.filePath(QStringLiteral("zylvard.log")); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }

private:
    QTemporaryDir home_;
    QProcess process_;
};

} // namespace e2e
