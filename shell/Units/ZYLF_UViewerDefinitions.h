#pragma once
// The table-to-viewer registry and the packages that offer viewers: which viewer of
// which package shows a table, read from the view app__tabell_viewer, and the choice
// among the viewers the loaded packages really have.

#include "foundation/ZylInterface.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"

#include <QString>

#include <memory>
#include <vector>

class IZylDynamicLoadPackageEx;
class IZylApplication;
class QLibrary;
class IZylDBServices;
class IZYLObjectViewer;
class QObject;
class TZYL_MetaController;

// One row of the registry. A row of another package than the "-p" switch names keeps
// no viewer, no package and priority -1, so it is never available.
struct TZylTableViewerConnection {
    TZylTableViewerConnection(int tableId, const QString& viewerName, const QString& packageName, int priority);

    // Whether the named package is in the list and has the named viewer class; loads a
    // package file when needed, whose load errors reach the caller.
    bool HasViewer() const;
    // None when the package is gone.
    zyl::Ref<IZYLObjectViewer> CreateViewer(QObject* owner, TZYL_MetaController* metaController) const;

    int TableID;
    QString ViewerName;
    QString PackageName;
    int Priority;
};

class TZylTableViewerConnectionList {
public:
    void Add(std::unique_ptr<TZylTableViewerConnection> connection) { items_.push_back(std::move(connection)); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const TZylTableViewerConnection* Item(int index) const { return items_.at(size_t(index)).get(); }
    // The available connection of the table with the smallest priority, the earlier on
    // equal ones; with a viewer name only connections of that name (case ignored).
    const TZylTableViewerConnection* Choose(int tableId, const QString& viewerName = {}) const;

private:
    std::vector<std::unique_ptr<TZylTableViewerConnection>> items_;
};

// A viewer package as the host holds it: linked into the program (its interface given
// at creation) or loaded from its own file on first use. The package name, the key of
// the package list, is the file name in upper case.
class TZylLoadablePackage : public TZylLoadableModule {
public:
    using RegisterEntry = void (*)(IZylApplication* application, IZylDynamicLoadPackageEx** package);
    using UnRegisterEntry = uint16_t (*)();

    explicit TZylLoadablePackage(TZylModuleVersionControl* versionControl);
    // A package file, registered in the database or not.
    TZylLoadablePackage(TZylModuleVersionControl* versionControl, const QString& localFile);
    static std::unique_ptr<TZylLoadablePackage> CreateLinked(TZylModuleVersionControl* versionControl,
                                                             const zyl::Ref<IZylDynamicLoadPackageEx>& package,
                                                             const QString& fileName);
    ~TZylLoadablePackage() override;

    // Loads the file first when no interface is held.
    zyl::Ref<IZylDynamicLoadPackageEx> GetPackage();
    // Loads the package file and registers the package with the application of the
    // viewer definitions; nothing when an interface is held.
    void Load();
    // Releases the interface; a loaded file is asked to unregister and unloaded when it
    // agrees. The package's answer (false for a linked package).
    bool Unload();

    QString PackageName() const { return packageName_; }
    // The loaded file; none for a linked package.
    const QLibrary* ModuleHandle() const { return library_.get(); }

private:
    std::unique_ptr<QLibrary> library_;
    zyl::Ref<IZylDynamicLoadPackageEx> package_;
    QString registerEntryName_;
    QString unRegisterEntryName_;
    QString packageName_;
    RegisterEntry registerEntry_ = nullptr;
    UnRegisterEntry unRegisterEntry_ = nullptr;
};

class TZylLoadablePackageList {
public:
    void Add(std::unique_ptr<TZylLoadablePackage> package) { items_.push_back(std::move(package)); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TZylLoadablePackage* Item(int index) const { return items_.at(size_t(index)).get(); }
    // The first package of exactly that name (case counts), or -1.
    int IndexOf(const QString& packageName) const;

private:
    std::vector<std::unique_ptr<TZylLoadablePackage>> items_;
};

// Keeps the application and creates both empty lists; called once before the data
// module initializes.
void InitializeViewerDefinitions(const zyl::Ref<IZylApplication>& application);
// Releases the application; the lists stay until ZylFreeViewerDefinitions.
void FinalizeViewerDefinitions();
void ZylFreeViewerDefinitions();

zyl::Ref<IZylApplication> ZylViewerApplication();
// None before InitializeViewerDefinitions and after ZylFreeViewerDefinitions.
TZylTableViewerConnectionList* ZylTableViewerConnectionList();
TZylLoadablePackageList* ZylLoadablePackageList();

// Reads the registry rows of every table under the metadata's category tree that has
// no available connection yet. The meta controller must be active.
void ZylReadTableViewerConnections(TZYL_MetaController* metaController, IZylDBServices* services);
// Empties the connection list; className names the caller in the trace.
void ZylClearTableViewerConnections(const QString& className);
// Empties both lists; className names the caller in the trace.
void ZylUnRegisterViewers(const QString& className);
