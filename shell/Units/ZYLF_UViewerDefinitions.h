#pragma once
// The table-to-viewer registry and the packages that offer viewers: which viewer of
// which package shows a table, read from the view app__tabell_viewer, and the choice
// among the viewers the loaded packages really have.

#include "foundation/ZylInterface.h"

#include <QString>

#include <memory>
#include <vector>

class IZYLDynamicLoadPackage;
class IZylApplication;
class IZylDBServices;
class IZYLObjectViewer;
class QObject;
class TZYL_MetaController;

// One row of the registry. A row of another package than the "-p" switch names keeps
// no viewer, no package and priority -1, so it is never available.
struct TZylTableViewerConnection {
    TZylTableViewerConnection(int tableId, const QString& viewerName, const QString& packageName, int priority);

    // Whether the named package is loaded and has the named viewer class.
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

// A viewer package as the host holds it: the upper-case file name and its interface.
class TZylLoadablePackage {
public:
    TZylLoadablePackage(const zyl::Ref<IZYLDynamicLoadPackage>& package, const QString& fileName);
    QString PackageName() const { return packageName_; }
    zyl::Ref<IZYLDynamicLoadPackage> GetPackage() const { return package_; }

private:
    QString packageName_;
    zyl::Ref<IZYLDynamicLoadPackage> package_;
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
// Empties both lists; className names the caller in the trace.
void ZylUnRegisterViewers(const QString& className);
