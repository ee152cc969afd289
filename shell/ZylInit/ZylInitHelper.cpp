#include "shell/ZylInit/ZylInitHelper.h"

#include "shell/Units/ZylIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

namespace {

const QString kNul = QStringLiteral("NUL");
const int kPollMilliseconds = 100;

// The "rename" lines in file order: the first of two equal keys counts, an empty value
// drops its line.
QList<QPair<QString, QString>> renameLines(const QString& iniFile) {
    QList<QPair<QString, QString>> lines;
    std::set<QString> seen;
    for (const auto& line : ZylIniReadSection(iniFile, QStringLiteral("rename"))) {
        if (!seen.insert(line.first).second || line.second.isEmpty())
            continue;
        lines.append(line);
    }
    return lines;
}

// Waits until target can be replaced, asking the user after each round; false when the
// user gives up.
bool waitForFileWritable(const QString& target, const TZylInitSeams& seams) {
    for (;;) {
        QElapsedTimer round;
        round.start();
        do {
            if (ZylInitCanReplace(target))
                return true;
            seams.sleep(kPollMilliseconds);
        } while (round.elapsed() < seams.roundMilliseconds);
        if (ZylInitCanReplace(target))
            return true;
        if (!seams.box(QStringLiteral("Kan ikkje overskrive ei fil som skal oppgradrast. Lukk alle program og forsøk "
                                      "på nytt!"),
                       true))
            return false;
    }
}

// One rename(2) replaces the target in a single step: when it fails the target is as it was.
bool moveIntoPlace(const QString& target, const QString& source) {
    if (target == kNul)
        return QFile::remove(source);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

// Linux keeps no list of renames for the next boot: a deferred download is deleted (the
// database still holds it and the next start offers it again); a file to delete stays.
void leaveUndone(const QString& target, const QString& source) {
    if (target != kNul)
        QFile::remove(source);
}

void restart(const QString& iniFile, const TZylInitSeams& seams) {
    QString application;
    QString cmdline;
    for (const auto& [key, value] : ZylIniReadSection(iniFile, QStringLiteral("restart"))) {
        if (key == QStringLiteral("application") && application.isEmpty())
            application = value;
        else if (key == QStringLiteral("cmdline") && cmdline.isEmpty())
            cmdline = value;
    }
    if (application.isEmpty())
        return;
    const QStringList arguments = QProcess::splitCommand(cmdline);
    while (!seams.start(application, arguments))
        if (!seams.box(QStringLiteral("Klarte ikke å restarte applikasjonen"), true))
            return;
}

} // namespace

bool ZylInitCanReplace(const QString& target) {
    const QByteArray path = QFile::encodeName(target);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QByteArray directory = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::access(directory.constData(), W_OK | X_OK) == 0;
}

int ZylInitRun(const QStringList& arguments, const TZylInitSeams& seams) {
    if (arguments.isEmpty()) {
        seams.box(QStringLiteral("Bruk: zylinit <inifilnamn>"), false);
        return 0;
    }
    const QString iniFile = arguments.first();
    // Program and packages stay one set: the first line that cannot be carried out
    // defers itself and every later one.
    bool deferred = false;
    for (const auto& [target, source] : renameLines(iniFile)) {
        if (!deferred && target != kNul && !waitForFileWritable(target, seams))
            deferred = true;
        if (!deferred && !moveIntoPlace(target, source))
            deferred = true;
        if (deferred)
            leaveUndone(target, source);
    }
    if (deferred)
        seams.box(QStringLiteral("Du må starte datamaskina på nytt for å fullføre oppgraderinga"), false);
    else
        restart(iniFile, seams);
    QFile::remove(iniFile);
    return 0;
}
