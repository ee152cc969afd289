/*
 * Keeps the program and its libraries at the versions stored in the database, and stores new
 * versions there. CheckForUpgrade fills the control's module list from database rows,
 * UpgradeModules downloads the modules on that list that are missing or older, NeedsRestart reads
 * the flags those upgrades set, and Restart starts a helper process that finishes the job. A
 * session must be set before this, and the calls come in that order. The register methods go the
 * other way: they read local files, write them as rows and link each library to the version that
 * needs it. At a later start, ZylHandOverPendingUpgrade passes replacements still waiting in a
 * list file to the same helper.
 */
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylElfNeeded.h"
#include "foundation/ZylFileUtils.h"
#include "foundation/ZylFileVersion.h"
#include "foundation/ZylLoadedModules.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylPrivateFile.h"
#include "foundation/ZylSettings.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "shell/Units/ZylIniFile.h"
#include "shell/Units/ZylModuleCompression.h"
#include "shell/Units/ZylPendingUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <set>

using platform::otBLOB;
using platform::otInteger;
using platform::otString;

namespace {

// The constructor reads this key and SetBplDirectory writes it, so both must go on using the same
// text.
const QString settingsKey = QStringLiteral("\\Software\\ZYL\\Admin\\VersionControl");
const QString restartFailed = QStringLiteral("Klarer ikke å starte programmet på nytt");
const QString cannotCreateTemp = QStringLiteral("Kan ikke opprette temporærfil");
// Where "{sys}" and "{win}" point on this system: the shared libraries and the shared
// data every program reaches.
const QString systemDirectory = QStringLiteral("/usr/lib");
// Also the control's package directory as long as no settings are stored.
const QString sharedDirectory = QStringLiteral("/usr/share");

// One query parameter: the name as it stands in the SQL but without its colon, the type it is
// declared with, and the value.
struct Bind {
    const char* name;
    int type;
    QVariant value;
};

// Runs one statement with its values bound as variables, so none of them becomes part of the SQL
// text. The caller owns the returned query and reads rows from it; the inserts simply drop it. A
// database failure comes out as an exception, which several callers catch to mean that a row was
// there before.
std::unique_ptr<platform::Query> run(platform::Session* session, const QString& sql,
                                     std::initializer_list<Bind> binds) {
    auto query = std::make_unique<platform::Query>();
    query->setSession(session);
    query->setSql(sql);
    for (const Bind& b : binds) {
        query->declareVariable(QLatin1String(b.name), b.type);
        query->setVariable(QLatin1String(b.name), b.value);
    }
    query->execute();
    return query;
}

// Versions are bound as text and cast to numeric in the SQL, and come back through ::text and
// toLongLong, so the 64-bit number keeps its digits both ways.
QString versionText(qint64 version) { return QString::number(version); }

// A file found on the search path, or empty.
QString foundOnSearchPath(const QString& name) {
    // A directory with the right name does not count as a hit. The path is made absolute so that
    // it no longer depends on the working directory.
    const QString hit = FileSearchPath(name, QString());
    return QFileInfo(hit).isFile() ? QFileInfo(hit).absoluteFilePath() : QString();
}

// Counts in units of 1000 bytes, rounded down: 2560900 of 4000000 bytes is shown as 2560 of 4000.
QString kbText(qint64 bytesSoFar, int size) {
    return QStringLiteral("Oppgraderer programfil (%1 kb av %2 kb er lagret)").arg(bytesSoFar / 1000).arg(size / 1000);
}

// The new file starts private to its owner; it takes the old file's permission bits, so
// an upgraded program can still be started.
void takePermissionsOf(const QString& oldFile, const QString& newFile) {
    // With no old file to copy from, as when a module is fetched for the first time, 0755 applies:
    // the owner may write, everyone may read and start it.
    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(oldFile).constData(), &old) == 0 ? (old.st_mode & 07777) : 0755;
    if (::chmod(QFile::encodeName(newFile).constData(), mode) != 0)
        throw Exception(cannotCreateTemp);
}

} // namespace

// Puts directories in place of the macros, ignoring case and replacing the first occurrence of
// each. With "/opt/zyl/" as the program directory, "{APP}plugins" becomes "/opt/zyl/plugins". Text
// without a macro comes back unchanged.
QString ZylExpandDirectoryMacros(const QString& text, const QString& programDirectory) {
    QString result = text;
    const std::pair<QString, QString> macros[] = {{QStringLiteral("{sys}"), systemDirectory},
                                                  {QStringLiteral("{win}"), sharedDirectory},
                                                  {QStringLiteral("{app}"), programDirectory}};
    for (const auto& [macro, directory] : macros) {
        const qsizetype at = result.indexOf(macro, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, macro.size(), directory);
    }
    return result;
}

// Turns a stored directory text into a clean absolute path and throws unless that is the program's
// directory or one below it. Relative text counts from the program's directory. For a program in
// /opt/zyl, "{app}/plugins/../lib" becomes /opt/zyl/lib and passes, while "../other" becomes
// /opt/other and is refused.
QString ZylModuleDirectory(const QString& text, const QString& programDirectory, const QString& id) {
    const QString program = QDir::cleanPath(programDirectory);
    const QString directory =
        QDir::cleanPath(QDir(program).absoluteFilePath(ZylExpandDirectoryMacros(text, programDirectory)));
    // The slash is part of the comparison: /opt/zyl/a lies below /opt/zyl, but /opt/zyl2 does not,
    // though it begins with the same letters. A root that already ends in a slash, as "/" does,
    // gets no second one.
    const auto atOrBelow = [](const QString& path, const QString& root) {
        return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    };
    bool inside = atOrBelow(directory, program);
    if (inside) {
        // A link on the way may lead out: the deepest part that exists, resolved, must
        // stay below the program's directory resolved.
        QString existing = directory;
        // canonicalFilePath gives empty text for a path that does not exist, and the directory may
        // not have been made yet, so this climbs to the first parent that does. The second
        // condition ends the climb at the top, where a path is its own parent.
        while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).path())
            existing = QFileInfo(existing).path();
        const QString resolved = QFileInfo(existing).canonicalFilePath();
        const QString resolvedProgram = QFileInfo(program).canonicalFilePath();
        // Empty text means that a path could not be resolved, and that counts as outside. Without
        // these checks an empty program path would turn into the root "/", which every absolute
        // path lies below.
        inside = !resolved.isEmpty() && !resolvedProgram.isEmpty() && atOrBelow(resolved, resolvedProgram);
    }
    if (!inside)
        throw Exception(QStringLiteral("Ugyldig katalog [%1] for [%2]").arg(text, id));
    // The path as written is returned, not the resolved one, so a link inside the program's
    // directory stays in the result.
    return directory;
}

// Builds the parameter part of the command line, each piece led by a blank, so a result that is
// not empty begins with one. The parameters -u and "a b" with the extra text /x give: -u "a b" /x.
// The extra text goes in unquoted, and is left out when the line already contains it, so repeated
// restarts do not pile it up.
QString ZylRestartCommandLine(const QStringList& parameters, bool copyCommandLine, const QString& extra) {
    // The helper splits the line as QProcess::splitCommand does: a parameter holding a
    // blank or a quote goes in quotes, its quotes tripled.
    const auto quoted = [](const QString& parameter) {
        // An empty parameter is not plain either: without quotes it would vanish when the line is
        // split, and the parameters after it would move up one place.
        const bool plain = !parameter.isEmpty() && !parameter.contains(QLatin1Char('"'))
                           && std::none_of(parameter.begin(), parameter.end(), [](QChar c) { return c.isSpace(); });
        if (plain)
            return parameter;
        QString text = parameter;
        // The parameter a"b becomes "a"""b", which splitCommand reads back as a"b.
        text.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    QString commandLine;
    if (copyCommandLine)
        for (const QString& parameter : parameters)
            commandLine += QLatin1Char(' ') + quoted(parameter);
    if (!extra.isEmpty() && !commandLine.contains(extra))
        commandLine += QLatin1Char(' ') + extra;
    return commandLine;
}

// Lists the loaded files that belong to the program: its own libzyl_ libraries and the files of
// viewer packages. RegisterProgram stores each of them and links it to the program's version.
QStringList ZylLoadedProgramLibraries() {
    std::set<QString> packageFiles;
    // There may be no package list at all, and a package whose library is not loaded at the moment
    // adds nothing.
    if (const TZylLoadablePackageList* packages = ZylLoadablePackageList())
        for (int i = 0; i < packages->Count(); ++i)
            if (const QLibrary* library = packages->Item(i)->ModuleHandle(); library && library->isLoaded())
                packageFiles.insert(QFileInfo(library->fileName()).absoluteFilePath());
    QStringList libraries;
    for (const QString& file : ZylLoadedModules().mid(1)) {
        const QString name = QFileInfo(file).fileName();
        const bool layer = name.startsWith(QLatin1String("libzyl_")) && name.endsWith(QLatin1String(".so"));
        // A version of -1 means that the file carries none. RegisterPackage throws for such a
        // file, which would stop the program's registration half way, so it is left out here.
        if ((layer || packageFiles.count(file) > 0) && GetFileVersionNumber(file) != -1)
            libraries << file;
    }
    return libraries;
}

// Compares absolute paths as text and resolves no links, so a file reached through a link counts
// as loaded only if the list holds that same path.
bool ZylIsModuleLoaded(const QString& fileName) {
    return ZylLoadedModules().contains(QFileInfo(fileName).absoluteFilePath());
}

// ---------------------------------------------------------------------------------------

TZylLoadableModule::TZylLoadableModule(TZylModuleVersionControl* versionControl) : versionControl_(versionControl) {}

// Describes a local file without asking the database. A missing file gets version 0, and so is
// older than any stored version above that. The id is built from name_, which therefore has to be
// declared before id_ in the class.
TZylLoadableModule::TZylLoadableModule(TZylModuleVersionControl* versionControl, Kind kind, const QString& localFile)
    : versionControl_(versionControl),
      name_(QFileInfo(localFile).fileName()),
      id_(name_.toUpper()),
      kind_(kind),
      localFile_(localFile),
      localVersion_(QFileInfo::exists(localFile) ? GetFileVersionNumber(localFile) : 0) {}

// Looks the id up among programs and packages with one query, whose type column tells which of the
// two it is. An unacceptable name or directory throws. An unknown id gives a warning and an abort,
// which CheckForUpgrade tolerates for linked libraries but not for the program itself.
std::unique_ptr<TZylLoadableModule> TZylLoadableModule::CreateFromDatabase(TZylModuleVersionControl* versionControl,
                                                                           const QString& id) {
    auto module = std::make_unique<TZylLoadableModule>(versionControl);
    const QString upperId = id.toUpper();
    auto query = run(versionControl->Session(),
                     QStringLiteral("select app_namn namn, versjon::text versjon, bytes, 'app' type, katalog "
                                    "from app__app_versjon where app_id = :id "
                                    "union select pakke_namn namn, versjon::text versjon, bytes, 'pkg' type, katalog "
                                    "from app__pakke_versjon where pakke_id = :id"),
                     {{"id", otString, upperId}});
    bool found = false;
    // The slash at the end makes "{app}sub" a directory below the program's own rather than a
    // neighbour with a longer name.
    const QString programDirectory = QFileInfo(versionControl->ProgramFileName()).absolutePath() + QLatin1Char('/');
    // Each row overwrites the fields set by the one before, so if several come back the last one
    // counts.
    for (; !query->eof(); query->next()) {
        found = true;
        module->id_ = upperId;
        module->databaseVersion_ = query->field(QStringLiteral("versjon")).toString().toLongLong();
        module->name_ = query->field(QStringLiteral("namn")).toString();
        // The name becomes a file name in a directory: it may not lead out of it.
        if (module->name_.isEmpty() || module->name_.contains(QLatin1Char('/')) || module->name_ == QStringLiteral(".")
            || module->name_ == QStringLiteral(".."))
            throw Exception(QStringLiteral("Ugyldig modulnamn [%1] for [%2]").arg(module->name_, upperId));
        module->size_ = query->field(QStringLiteral("bytes")).toInt();
        // Refused before anything is fetched or written, wherever the file is found now.
        const QString directory =
            ZylModuleDirectory(query->field(QStringLiteral("katalog")).toString(), programDirectory, upperId);
        // A file found on the search path wins over the stored directory, which decides only where
        // a file not found there is expected and will be placed.
        const QString local = foundOnSearchPath(module->name_);
        if (!local.isEmpty()) {
            module->localFile_ = local;
            module->localVersion_ = GetFileVersionNumber(local);
        } else {
            module->localFile_ = QDir(directory).filePath(module->name_);
            // A file already in its directory counts with its own version, or it would be
            // downloaded again at every start.
            module->localVersion_ = QFileInfo::exists(module->localFile_) ? GetFileVersionNumber(module->localFile_) : 0;
        }
        module->kind_ = query->field(QStringLiteral("type")).toString() == QLatin1String("app") ? Program : Package;
    }
    if (!found) {
        L1DebugWindow().Warning(QStringLiteral("Modulen [%1] finnes ikke").arg(upperId));
        ZylAbortOperation();
    }
    return module;
}

// Writes the file to the database first and returns a module that describes what was stored. If
// registering throws, the half-filled module is freed and nothing reaches the control's list.
std::unique_ptr<TZylLoadableModule> TZylLoadableModule::CreateRegistered(TZylModuleVersionControl* versionControl,
                                                                         Kind kind, const QString& fileName) {
    auto module = std::make_unique<TZylLoadableModule>(versionControl);
    // The kind is given, not read from an empty name, so a package without a name is
    // refused instead of registering the program.
    if (kind == Program) {
        module->kind_ = Program;
        module->RegisterProgram();
    } else {
        // The empty requiring id means that no other package asked for this one, so no link row is
        // written and the -1 is not used.
        module->kind_ = Package;
        module->RegisterPackage(fileName, QString(), -1);
    }
    return module;
}

// A missing file needs an upgrade whatever the versions say. Otherwise only a strictly older file
// does: local version 5 against stored 5 or 4 is left alone. A file without version information
// has -1 and is older than every version from 0 up.
bool TZylLoadableModule::NeedsUpgrade() const {
    return !QFileInfo::exists(localFile_) || localVersion_ < databaseVersion_;
}

// The program file, then the libraries of the program it has loaded, each linked to this
// version of the program: an upgrade brings them along.
void TZylLoadableModule::RegisterProgram() {
    platform::Session* session = versionControl_->Session();
    const QString programFile = versionControl_->ProgramFileName();
    const QString name = QFileInfo(programFile).fileName();
    const qint64 version = GetFileVersionNumber(programFile);
    try {
        run(session, QStringLiteral("insert into app__applikasjon (app_id, app_namn) values (:app_id, :app_namn)"),
            {{"app_id", otString, name.toUpper()}, {"app_namn", otString, name}});
    } catch (const platform::DatabaseError&) {
        // Registered before: the program row stays as it is.
    }
    // A failure here ends the registration before any library is stored or linked.
    try {
        const QByteArray stream = ZylCompressModuleFile(programFile);
        run(session,
            QStringLiteral("insert into app__app_versjonar (app_id, versjon, binkode, bytes) "
                           "values (:app_id, cast(:versjon as numeric), :binkode, :bytes)"),
            {{"app_id", otString, name.toUpper()},
             {"versjon", otString, versionText(version)},
             {"binkode", otBLOB, stream},
             {"bytes", otInteger, QFileInfo(programFile).size()}});
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Denne versjonen av %1 er allereie registrert").arg(name));
    }
    for (const QString& library : ZylLoadedProgramLibraries()) {
        // RegisterPackage has to run before the link row is written, since it sets the id and
        // version that go into that row.
        TZylLoadableModule package(versionControl_);
        package.RegisterPackage(library, QString(), -1);
        // CheckForUpgrade reads these rows to learn which libraries travel with a version of the
        // program.
        run(session,
            QStringLiteral("insert into app__app_pakke_ver_kpl (app_id, app_versjon, pakke_id, pakke_versjon) "
                           "values (:app_id, cast(:app_versjon as numeric), :pakke_id, cast(:pakke_versjon as numeric))"),
            {{"app_id", otString, name.toUpper()},
             {"app_versjon", otString, versionText(version)},
             {"pakke_id", otString, package.Id()},
             {"pakke_versjon", otString, versionText(package.DatabaseVersion())}});
    }
    name_ = name;
    id_ = name.toUpper();
    // What the stored row says, so the module can be downloaded again in this run.
    size_ = int(QFileInfo(programFile).size());
    // Stored and local version are now equal, so NeedsUpgrade answers no for this module as long
    // as its file exists.
    databaseVersion_ = version;
    localVersion_ = version;
    localFile_ = foundOnSearchPath(programFile);
    if (localFile_.isEmpty())
        localFile_ = QFileInfo(programFile).absoluteFilePath();
    restartNeeded_ = false;
}

// Stores a library and then, by calling itself, the libraries it needs. The package row is tried
// each time, the version row is written only when the file is newer than the highest stored
// version, and the link row is written whenever a requiring package is given. A library whose
// version is known already can thus still be linked to a new package that needs it.
void TZylLoadableModule::RegisterPackage(const QString& fileName, const QString& requiringId,
                                         qint64 requiringVersion) {
    if (fileName.isEmpty())
        throw Exception(QStringLiteral("Tomt filnavn for modul []"));
    platform::Session* session = versionControl_->Session();
    const QString name = QFileInfo(fileName).fileName();
    const QString id = name.toUpper();
    const qint64 fileVersion = GetFileVersionNumber(fileName);
    // Stays -1 when no version is stored, so that a first version, even 0, counts as newer.
    qint64 storedVersion = -1;
    try {
        auto query = run(session,
                         QStringLiteral("select max(versjon)::text versjon from app__pakke_versjonar "
                                        "where pakke_id = :pakke_id"),
                         {{"pakke_id", otString, id}});
        // max() over no rows still returns one row, holding null. That reads as empty text and
        // must not be turned into version 0.
        const QString stored = query->eof() ? QString() : query->field(0).toString();
        if (!stored.isEmpty())
            storedVersion = stored.toLongLong();
    } catch (const platform::DatabaseError& e) {
        ZylShowMessage(e.message());
    }
    // Checked before the first insert, so a file without a version leaves no rows behind.
    if (fileVersion == -1)
        throw Exception(QStringLiteral("Finner ikke versjonsinformasjon for [%1]").arg(fileName));
    try {
        // Stored as "{app}", the directory resolves to the program's own directory on whichever
        // machine later downloads the package.
        run(session,
            QStringLiteral("insert into app__pakke (pakke_namn, reg_prosedyre, katalog) "
                           "values (:pakke_namn, :reg_prosedyre, :katalog)"),
            {{"pakke_namn", otString, name}, {"reg_prosedyre", otString, QString()}, {"katalog", otString, QStringLiteral("{app}")}});
    } catch (const platform::DatabaseError&) {
        // The package is known already.
    }
    // This row must be in place before the needed libraries are visited below. If two libraries
    // need each other, the second visit finds the version stored and goes no deeper, which ends
    // the recursion.
    if (storedVersion < fileVersion)
        run(session,
            QStringLiteral("insert into app__pakke_versjonar (pakke_id, versjon, bpl, bytes) "
                           "values (:pakke_id, cast(:versjon as numeric), :bpl, :bytes)"),
            {{"pakke_id", otString, id},
             {"versjon", otString, versionText(fileVersion)},
             {"bpl", otBLOB, ZylCompressModuleFile(fileName)},
             {"bytes", otInteger, QFileInfo(fileName).size()}});
    if (!requiringId.isEmpty()) {
        try {
            run(session,
                QStringLiteral("insert into app__pakke_versjonar_kopling (pakke_id, versjon, basis_pakke_id, basis_versjon) "
                               "values (:pakke_id, cast(:versjon as numeric), :basis_pakke_id, cast(:basis_versjon as numeric))"),
                {{"pakke_id", otString, requiringId},
                 {"versjon", otString, versionText(requiringVersion)},
                 {"basis_pakke_id", otString, id},
                 {"basis_versjon", otString, versionText(fileVersion)}});
        } catch (const platform::DatabaseError& e) {
            // 23505 is PostgreSQL's code for a unique violation: the link exists already, which is
            // fine. Any other error goes on to the caller.
            if (e.sqlState() != QLatin1String("23505"))
                throw;
        }
    }
    // A new version brings the libraries it needs, each linked to it: read from the file,
    // since loading it would run its registration code.
    if (storedVersion < fileVersion)
        for (const QString& needed : ZylNeededLibraries(fileName)) {
            const QFileInfo found(FileSearchPath(needed, QStringLiteral(".so")));
            // A library without a version record is the system's, not one of the program's files.
            if (!found.isAbsolute() || !found.isFile() || GetFileVersionNumber(found.filePath()) == -1)
                continue;
            // This package's id and version go along as the requiring side, so the call also
            // writes the link row from this package to the library.
            TZylLoadableModule(versionControl_).RegisterPackage(found.filePath(), id, fileVersion);
        }
    // The fields are set last, so if a statement above throws, the module does not pass for a
    // registered one.
    name_ = name;
    id_ = id;
    size_ = int(QFileInfo(fileName).size());
    databaseVersion_ = fileVersion;
    localVersion_ = fileVersion;
    localFile_ = foundOnSearchPath(fileName);
    if (localFile_.isEmpty())
        localFile_ = QFileInfo(fileName).absoluteFilePath();
}

// Changes only the text; the position of the bar is set separately by the callers.
void TZylLoadableModule::ShowProgress(qint64 bytesSoFar) {
    versionControl_->ProgressDialog()->SetMessage(kbText(bytesSoFar, size_));
}

// Fetches the stored bytes of exactly databaseVersion_ and unpacks them into tempFile, whose old
// content is dropped. The id, version and size must be set beforehand, the size being both handed
// to the unpacking and used as the full length of the bar. Throws when that version has no row or
// the file cannot be opened; Upgrade catches this and removes the file.
void TZylLoadableModule::Download(const QString& tempFile) {
    const bool program = kind_ == Program;
    auto query = run(versionControl_->Session(),
                     program ? QStringLiteral("select binkode from app__app_versjon_alle "
                                              "where app_id = :id and versjon = cast(:versjon as numeric)")
                             : QStringLiteral("select bpl from app__pakke_versjon_alle "
                                              "where pakke_id = :id and versjon = cast(:versjon as numeric)"),
                     {{"id", otString, id_}, {"versjon", otString, versionText(databaseVersion_)}});
    if (query->eof())
        throw Exception(QStringLiteral("Finner ikke versjon %1 av [%2]").arg(VersionNumberToString(databaseVersion_), name_));
    const QByteArray stream = query->field(0).toByteArray();
    QFile file(tempFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(cannotCreateTemp);
    TZylProgressDialog* progress = versionControl_->ProgressDialog();
    qint64 soFar = 0;
    // A block takes far less time than painting the dialog does: it paints the count at
    // most every 50 ms (nothing else paints it while the loop runs), and the exact end.
    QElapsedTimer sinceShown;
    sinceShown.start();
    ZylDecompressModule(stream, file, size_, [&](int length) {
        soFar += length;
        if (sinceShown.elapsed() < 50)
            return;
        // The count is capped before it is narrowed to int, so the bar cannot pass its end even if
        // more bytes arrive than the row promised.
        progress->SetPosition(int(qMin<qint64>(soFar, size_)));
        ShowProgress(soFar);
        progress->Window()->repaint();
        sinceShown.restart();
    });
    progress->SetPosition(size_);
    ShowProgress(soFar);
    file.close();
}

// Downloads to a new file beside the target, checks its version and then swaps it in. Errors on
// the way are shown to the user and not passed on, so a caller looping over modules goes on with
// the next one; only a temporary file that cannot be created throws. Until the swap, the old file
// is untouched.
void TZylLoadableModule::Upgrade() {
    TZylProgressDialog* progress = versionControl_->ProgressDialog();
    progress->SetMax(size_);
    progress->SetPosition(0);
    progress->SetCaption(QStringLiteral("Oppgraderer [%1]").arg(name_));
    ShowProgress(0);
    progress->SetVisible(true);

    const QFileInfo local(localFile_);
    // The temporary file lies in the target's own directory, so a rename can put it in place
    // without copying between file systems.
    QTemporaryFile temp(local.absolutePath() + QStringLiteral("/zylXXXXXX"));
    // The object would otherwise delete the file when this method ends, even one that is still
    // waiting for the helper to move it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        progress->SetVisible(false);
        throw Exception(cannotCreateTemp);
    }
    const QString tempFile = temp.fileName();
    temp.close();
    // True once the file is installed or noted for the helper. From then on the cleanup at the end
    // must leave it alone.
    bool tempInPlace = false;
    try {
        Download(tempFile);
        const qint64 downloaded = GetFileVersionNumber(tempFile);
        // Installed, a copy older than its row would be offered again at every start.
        if (downloaded < databaseVersion_)
            throw Exception(QStringLiteral("Den lagra kopien av [%1] har versjon %2, men er registrert som versjon %3")
                                .arg(name_, VersionNumberToString(downloaded), VersionNumberToString(databaseVersion_)));
        // Done before the swap, so the program never stands in its place with the temporary file's
        // private permissions.
        takePermissionsOf(localFile_, tempFile);
        localVersion_ = downloaded;
        if (ReplaceFileKeepBackup(tempFile, localFile_, true)) {
            tempInPlace = true;
        } else {
            // The restart helper moves it into place once this process has let go.
            ZylIniWriteString(versionControl_->GetRestartIniFileName(), QStringLiteral("rename"), localFile_, tempFile);
            tempInPlace = true;
            restartNeeded_ = true;
        }
        // A module already loaded goes on running its old code although the file on disk is new. A
        // library that is not loaded and was replaced at once needs no restart.
        if (ZylIsModuleLoaded(localFile_))
            restartNeeded_ = true;
    } catch (const Exception& e) {
        ZylShowMessage(e.message());
    } catch (const std::exception& e) {
        ZylShowMessage(QString::fromUtf8(e.what()));
    }
    // A failed download leaves no stray file beside the program.
    if (!tempInPlace)
        QFile::remove(tempFile);
    progress->SetVisible(false);
}

// ---------------------------------------------------------------------------------------

TZylModuleVersionControl::TZylModuleVersionControl(QObject* owner)
    : QObject(owner) {
    // Holds only while nothing is stored under the settings key.
    bplDirectory_ = sharedDirectory;
    const std::unique_ptr<QSettings> settings = ZylOpenSettings(settingsKey);
    // The key exists when anything was ever stored under it.
    if (!settings->childKeys().isEmpty() || !settings->childGroups().isEmpty())
        bplDirectory_ = settings->value(QStringLiteral("BplDirectory")).toString();
}

// Made when an upgrade first reports: its button's text measured at making loads the font
// database, which the start would otherwise wait for before asking for its connections.
TZylProgressDialog* TZylModuleVersionControl::ProgressDialog() {
    if (!progress_) {
        progress_ = new TZylProgressDialog(this);
        // The download loop never looks for a cancel, so the button must not offer one.
        progress_->SetCancelEnabled(false);
        progress_->SetCaption(QStringLiteral("Oppgraderer []"));
        progress_->SetMax(100);
        progress_->SetPosition(0);
        progress_->SetSmooth(false);
        progress_->SetVisible(false);
    }
    return progress_;
}

TZylModuleVersionControl::~TZylModuleVersionControl() = default;

// Setting the same session again keeps the existing services object. Null is allowed: it drops the
// services, and the two register methods then refuse to work.
void TZylModuleVersionControl::SetSession(platform::Session* session) {
    if (session == session_)
        return;
    session_ = session;
    dbServices_ = session ? zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session, false)) : zyl::Ref<IZylDBServices>();
}

zyl::Ref<IZylDBServices> TZylModuleVersionControl::DBServices() const { return dbServices_; }

// A name that has been set wins over the running executable. The module id, the registration and
// the restart all build on this answer.
QString TZylModuleVersionControl::ProgramFileName() const {
    return programFileName_.isEmpty() ? QCoreApplication::applicationFilePath() : programFileName_;
}

// Loads the program and its linked libraries into the module list and tells whether any module
// there needs an upgrade; nothing is downloaded yet. If the program itself has no row, the abort
// leaves this method, since only the library lookups are guarded. Once checked_ is set, the answer
// is no without asking the database.
bool TZylModuleVersionControl::CheckForUpgrade() {
    if (checked_)
        return false;
    TZylLoadableModule* program = FindOrLoadModule(QFileInfo(ProgramFileName()).fileName());
    // The libraries linked to the program's current version travel with it: each is
    // compared with its file beside the program.
    auto linked = run(session_,
                      QStringLiteral("select pakke_id from app__app_pakke_ver_kpl "
                                     "where app_id = :app_id and app_versjon = cast(:app_versjon as numeric) "
                                     "order by pakke_id"),
                      {{"app_id", otString, program->Id()}, {"app_versjon", otString, versionText(program->DatabaseVersion())}});
    // The ids are copied out first, because the lookups below run queries of their own on the same
    // session.
    QStringList libraries;
    for (; !linked->eof(); linked->next())
        libraries << linked->field(0).toString();
    for (const QString& library : libraries) {
        try {
            FindOrLoadModule(library);
        } catch (const EAbort&) {
            // No current version of it is readable: the program goes on with its file.
        }
    }
    for (const auto& module : modules_)
        if (module->NeedsUpgrade())
            return true;
    return false;
}

// Works on the list as it stands and looks nothing up, so without an earlier CheckForUpgrade or
// registration it has nothing to do.
void TZylModuleVersionControl::UpgradeModules() {
    if (checked_)
        return;
    for (const auto& module : modules_)
        if (module->NeedsUpgrade())
            module->Upgrade();
}

// Downloads each module again whatever its version. The list can hold the same id twice, as
// registering always appends an entry; the set lets only the first one through.
void TZylModuleVersionControl::UpgradeAll() {
    std::set<QString> done;
    for (const auto& module : modules_)
        if (done.insert(module->Id()).second)
            module->Upgrade();
}

bool TZylModuleVersionControl::NeedsRestart() const {
    for (const auto& module : modules_)
        if (module->RestartNeeded())
            return true;
    return false;
}

// Returns the listed module with this id, or reads it from the database and adds it. The
// comparison is exact and modules keep their ids in upper case. An id without a row leaves by the
// abort in CreateFromDatabase, and the list stays as it was.
TZylLoadableModule* TZylModuleVersionControl::FindOrLoadModule(const QString& id) {
    for (const auto& module : modules_)
        if (module->Id() == id)
            return module.get();
    return Append(TZylLoadableModule::CreateFromDatabase(this, id));
}

TZylLoadableModule* TZylModuleVersionControl::RegisterApplicationModule() {
    if (!session_)
        throw Exception(QStringLiteral("Sesjonen er udefinert"));
    return Append(TZylLoadableModule::CreateRegistered(this, TZylLoadableModule::Program, QString()));
}

// Every call adds a new entry, also for a package registered earlier in the same run.
TZylLoadableModule* TZylModuleVersionControl::RegisterPackageModule(const QString& fileName) {
    if (!session_)
        throw Exception(QStringLiteral("Sesjonen er udefinert"));
    return Append(TZylLoadableModule::CreateRegistered(this, TZylLoadableModule::Package, fileName));
}

// The list owns the modules through pointers, so the returned address stays valid when the list
// grows.
TZylLoadableModule* TZylModuleVersionControl::Append(std::unique_ptr<TZylLoadableModule> module) {
    modules_.push_back(std::move(module));
    return modules_.back().get();
}

namespace {

// A new restart INI in the temporary directory, readable by this user only: its restart
// section carries the logon.
QString newRestartIniFile() {
    const QString tempDir = QDir::tempPath();
    if (tempDir.isEmpty() || tempDir.size() > 260 || !QDir(tempDir).exists())
        throw Exception(QStringLiteral("Finner ikke katalogen for temporære filer (%1)").arg(tempDir.size()));
    QTemporaryFile file(tempDir + QStringLiteral("/iniXXXXXX"));
    // The file has to outlive this object: callers write to it by name, and the helper reads it in
    // a process of its own.
    file.setAutoRemove(false);
    if (!file.open())
        throw Exception(cannotCreateTemp);
    return file.fileName();
}

} // namespace

// Made on the first call and then kept. Upgrade writes its rename lines here and Restart adds its
// section later; with a new file for each call the helper would see only one of the two.
QString TZylModuleVersionControl::GetRestartIniFileName() {
    if (restartIniFileName_.isEmpty())
        restartIniFileName_ = newRestartIniFile();
    return restartIniFileName_;
}

void TZylModuleVersionControl::SetBplDirectory(const QString& directory) {
    bplDirectory_ = directory;
    ZylOpenSettings(settingsKey)->setValue(QStringLiteral("BplDirectory"), directory);
}

namespace {

bool startHelper(const QString& iniFile) {
    // The helper program travels inside this one as a resource.
    const QString helper = ZylWritePrivateExecutable(QStringLiteral(":/ZYLINIT"), QStringLiteral("zylinit"));
    // Started detached, so the helper lives on when this process ends. False means that it could
    // not be started.
    return QProcess::startDetached(helper, {iniFile});
}

} // namespace

// True means that a helper has taken over the waiting replacements and will start the program
// again; false means that this process carries on. The lines are taken from the list, copied into
// a new INI file and handed over, and any failure on the way puts them back.
bool ZylHandOverPendingUpgrade(const QString& listFileName, const QString& programFileName, const QStringList& parameters,
                               const TZylModuleVersionControl::ProcessStarter& starter) {
    if (qEnvironmentVariableIsSet(kZylPendingUpgradeTriedVariable)) {
        // The helper started this process after lines had to wait again: they wait for the
        // next start, and programs started from this one must not inherit the mark.
        qunsetenv(kZylPendingUpgradeTriedVariable);
        return false;
    }
    const TZylPendingUpgrade pending = ZylTakePendingUpgrade(listFileName);
    // An error is shown but does not stop the lines that could be read from being handed over.
    if (!pending.error.isEmpty())
        ZylShowMessage(pending.error);
    if (pending.lines.isEmpty())
        return false;
    try {
        const QString iniFile = newRestartIniFile();
        for (const auto& [target, source] : pending.lines)
            ZylIniWriteString(iniFile, QStringLiteral("rename"), target, source);
        const QString section = QStringLiteral("restart");
        ZylIniWriteString(iniFile, section, QStringLiteral("application"), QFileInfo(programFileName).absoluteFilePath());
        // The parameters must come without the program's own name; Restart, in contrast, cuts it
        // off itself.
        ZylIniWriteString(iniFile, section, QStringLiteral("cmdline"), ZylRestartCommandLine(parameters, true, QString()));
        ZylIniWriteString(iniFile, section, QStringLiteral("pending"), QStringLiteral("1"));
        // A given starter is called in place of the real helper, and its answer counts in the same
        // way.
        if (starter ? starter(iniFile) : startHelper(iniFile))
            return true;
    } catch (const Exception&) {
    }
    // The lines wait for another start rather than being lost.
    for (const auto& [target, source] : pending.lines)
        ZylAppendPendingUpgrade(listFileName, target, source);
    ZylShowMessage(restartFailed);
    return false;
}

// Writes the restart section and starts the helper. It does not end this process, so after a
// normal return the caller still has to do that; files waiting to be replaced are moved only then.
void TZylModuleVersionControl::Restart(bool copyCommandLine, const QString& extra) {
    // The parameters after the program's own name, which the helper gives it anew.
    const QString commandLine = ZylRestartCommandLine(CommandLineParameters().mid(1), copyCommandLine, extra);
    // The caller gets the same message whatever fails, be it the INI file, unpacking the helper or
    // starting it.
    try {
        const QString iniFile = GetRestartIniFileName();
        const QString section = QStringLiteral("restart");
        // Made absolute so that it does not depend on the directory the helper works in.
        ZylIniWriteString(iniFile, section, QStringLiteral("application"), QFileInfo(ProgramFileName()).absoluteFilePath());
        ZylIniWriteString(iniFile, section, QStringLiteral("cmdline"), commandLine);
        ZylIniWriteString(iniFile, section, QStringLiteral("handle"), QString::number(QCoreApplication::applicationPid()));

        if (!(processStarter_ ? processStarter_(iniFile) : startHelper(iniFile)))
            throw Exception(restartFailed);
    } catch (const Exception&) {
        throw Exception(restartFailed);
    }
}
