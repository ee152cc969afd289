#include "shell/ZylInit/ZylInitHelper.h"

#include "shell/Units/ZylIniFile.h"
#include "shell/Units/ZylPendingUpgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <set>
#include <utility>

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

// Linux keeps no list of renames for the next boot: the line waits in the pending list,
// its download kept, for the program's next start.
void leaveUndone(const QString& target, const QString& source, const TZylInitSeams& seams) {
    const QString list = seams.pendingList.isEmpty() ? ZylPendingUpgradeListFileName() : seams.pendingList;
    try {
        ZylAppendPendingUpgrade(list, target, source);
    } catch (const std::exception&) {
        // Nowhere to keep it: the database still holds the upgrade, and the next start offers it again.
        if (target != kNul)
            QFile::remove(source);
    }
}

struct RestartSection {
    QString application;
    QString cmdline;
    bool handOver = false;  // the program's start handed pending lines back
};

RestartSection restartSection(const QString& iniFile) {
    RestartSection section;
    bool seenApplication = false, seenCmdline = false;
    for (const auto& [key, value] : ZylIniReadSection(iniFile, QStringLiteral("restart"))) {
        if (key == QStringLiteral("application") && !std::exchange(seenApplication, true))
            section.application = value;
        else if (key == QStringLiteral("cmdline") && !std::exchange(seenCmdline, true))
            section.cmdline = value;
        else if (key == QStringLiteral("pending"))
            section.handOver = value == QStringLiteral("1");
    }
    return section;
}

void restart(const RestartSection& section, bool linesWait, const TZylInitSeams& seams) {
    if (section.application.isEmpty())
        return;
    // Lines that still wait must not come straight back from the start they cause.
    if (linesWait)
        qputenv(kZylPendingUpgradeTriedVariable, "1");
    const QString& application = section.application;
    const QStringList arguments = QProcess::splitCommand(section.cmdline);
    while (!seams.start(application, arguments))
        if (!seams.box(QStringLiteral("Klarte ikke å restarte applikasjonen"), true))
            break;
    qunsetenv(kZylPendingUpgradeTriedVariable);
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
            leaveUndone(target, source, seams);
    }
    const RestartSection section = restartSection(iniFile);
    if (deferred)
        seams.box(QStringLiteral("Oppgraderinga blir fullført neste gong programmet startar"), false);
    // A first try leaves the program ended until the user starts it; a hand-over came from
    // a start the user made, so the program goes on.
    if (!deferred || section.handOver)
        restart(section, deferred, seams);
    QFile::remove(iniFile);
    return 0;
}
