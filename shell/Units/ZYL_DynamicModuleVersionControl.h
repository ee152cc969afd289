#pragma once
// Module version control: compares the program's files with the versions registered in
// the database, downloads newer ones from their compressed copies and registers the
// running program or package files as new versions.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/ZylInterface.h"

class IZylDBServices;
class TZylProgressDialog;
class TZylModuleVersionControl;

namespace platform {
class Session;
}

class TZylLoadableModule {
public:
    enum Kind { Package = 0, Program = 2 };

    explicit TZylLoadableModule(TZylModuleVersionControl* versionControl);
    virtual ~TZylLoadableModule() = default;
    // Registers a new version: the running program (fileName unused), or the package file,
    // whose name must not be empty.
    static std::unique_ptr<TZylLoadableModule> CreateRegistered(TZylModuleVersionControl* versionControl, Kind kind,
                                                                const QString& fileName);
    // The module's current version from the database and its file on this computer. An
    // unregistered module writes a warning trace and aborts silently.
    static std::unique_ptr<TZylLoadableModule> CreateFromDatabase(TZylModuleVersionControl* versionControl,
                                                                  const QString& id);

    // The local file is missing or older than the current version.
    bool NeedsUpgrade() const;
    // Downloads the current version in place of the local file, keeping the old one as
    // ".bak". A download error is shown and leaves the old file in place.
    void Upgrade();

    const QString& Name() const { return name_; }
    const QString& Id() const { return id_; }
    int ModuleKind() const { return kind_; }
    const QString& LocalFile() const { return localFile_; }
    qint64 DatabaseVersion() const { return databaseVersion_; }
    qint64 LocalVersion() const { return localVersion_; }
    int Size() const { return size_; }
    bool RestartNeeded() const { return restartNeeded_; }

protected:
    // A module known by its file on this computer alone: name and id come from the file
    // name, the local version from the file.
    TZylLoadableModule(TZylModuleVersionControl* versionControl, Kind kind, const QString& localFile);

private:
    void RegisterProgram();
    void RegisterPackage(const QString& fileName, const QString& requiringId, qint64 requiringVersion);
    void Download(const QString& tempFile);
    void ShowProgress(qint64 bytesSoFar);

    TZylModuleVersionControl* versionControl_;
    QString name_;
    QString id_;
    int kind_ = Package;
    QString localFile_;
    qint64 databaseVersion_ = 0;
    qint64 localVersion_ = 0;
    int size_ = 0;
    bool restartNeeded_ = false;
};

class TZylModuleVersionControl : public QObject {
public:
    explicit TZylModuleVersionControl(QObject* owner = nullptr);
    ~TZylModuleVersionControl() override;

    platform::Session* Session() const { return session_; }
    // A different session also gets database services of its own.
    void SetSession(platform::Session* session);
    zyl::Ref<IZylDBServices> DBServices() const;

    // False once checked; otherwise loads the program's own module and tells whether any
    // module needs an upgrade.
    bool CheckForUpgrade();
    // Unless checked: upgrades every module that needs it.
    void UpgradeModules();
    // Upgrades every module once per id, needed or not.
    void UpgradeAll();
    bool NeedsRestart() const;
    void SetChecked() { checked_ = true; }
    bool Checked() const { return checked_; }

    // Writes the restart section and starts the restart helper, which waits for this
    // program to end; the caller then ends it. The extra parameter is appended unless
    // the command line (CommandLineParameters) already holds it. Raises "Klarer ikke å
    // starte programmet på nytt" when the helper cannot be started.
    void Restart(bool copyCommandLine, const QString& extra);
    // What starts the restart helper on the INI file, true when it started: the helper
    // written from the program's resource unless replaced (tests, whose program has none).
    using ProcessStarter = std::function<bool(const QString& iniFile)>;
    void SetProcessStarter(ProcessStarter starter) { processStarter_ = std::move(starter); }

    // The module of exactly that id, loaded from the database on first use.
    TZylLoadableModule* FindOrLoadModule(const QString& id);
    // Registration writes in the session's transaction and commits nothing: the caller
    // commits once all is written, or rolls back.
    TZylLoadableModule* RegisterApplicationModule();
    TZylLoadableModule* RegisterPackageModule(const QString& fileName);
    int ModuleCount() const { return int(modules_.size()); }
    TZylLoadableModule* Module(int index) const { return modules_[size_t(index)].get(); }

    // The file that rename lines and the restart section are written to, made once.
    QString GetRestartIniFileName();
    const QString& BplDirectory() const { return bplDirectory_; }
    void SetBplDirectory(const QString& directory);

    // The running program's file; the application's own unless set.
    QString ProgramFileName() const;
    void SetProgramFileName(const QString& fileName) { programFileName_ = fileName; }

    TZylProgressDialog* ProgressDialog();

private:
    TZylLoadableModule* Append(std::unique_ptr<TZylLoadableModule> module);

    std::vector<std::unique_ptr<TZylLoadableModule>> modules_;
    platform::Session* session_ = nullptr;
    zyl::Ref<IZylDBServices> dbServices_;
    bool checked_ = false;
    TZylProgressDialog* progress_ = nullptr;
    QString restartIniFileName_;
    QString bplDirectory_;
    QString programFileName_;
    ProcessStarter processStarter_;
};

// The directory macros "{sys}", "{win}" and "{app}", each replaced once (its first
// occurrence, letter case ignored), in that order; programDirectory ends with "/".
QString ZylExpandDirectoryMacros(const QString& text, const QString& programDirectory);

// The directory a module is written to: the stored text with its macros expanded, taken
// from the program's directory when relative, cleaned. It lies at or below the program's
// directory, also once links are followed, or "Ugyldig katalog [text] for [id]" is raised:
// "{sys}", "{win}", other places and ".." leading out are refused.
QString ZylModuleDirectory(const QString& text, const QString& programDirectory, const QString& id);

// The command line a restart passes on: each parameter after a blank when copying (in
// quotes as QProcess::splitCommand reads them when it holds a blank or a quote), then a
// blank and extra unless extra is empty or already occurs in it.
QString ZylRestartCommandLine(const QStringList& parameters, bool copyCommandLine, const QString& extra);

// The program's first step: when upgraded files wait in the pending list (lines whose file
// is gone dropped), hands them to the restart helper with a restart of this program with
// these parameters and answers true: the program then ends. A list that cannot be read is
// reported and removed; a failed hand-over is reported and the lines wait on.
bool ZylHandOverPendingUpgrade(const QString& listFileName, const QString& programFileName, const QStringList& parameters,
                               const TZylModuleVersionControl::ProcessStarter& starter = {});

// The libraries of the program this process has loaded, which travel with it: the layer
// libraries (libzyl_*.so) and the package files the package list loaded, each with a
// version record.
QStringList ZylLoadedProgramLibraries();

// Whether a module file at this path is loaded in this process.
bool ZylIsModuleLoaded(const QString& fileName);
