/*
 * Finds and creates the viewer for a table from packages that are loaded on demand.
 * InitializeViewerDefinitions must come first, as it sets the application and makes the two lists;
 * ZylReadTableViewerConnections then turns database rows into connections between tables and
 * package viewers. Choose picks a connection for a table, asking its package whether the viewer
 * exists, and that question may load the package's library. The application reference is shared by
 * all packages and must be there whenever one loads. At the end the connections go before the
 * packages, and the application last.
 */
#include "shell/Units/ZYLF_UViewerDefinitions.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataCategory.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZYL_ViewerCreationData.h"

#include <QLibrary>

namespace {

// The three holders are function statics, created at first use, so they do not depend on the
// initialization order of other globals.
zyl::Ref<IZylApplication>& applicationHolder() {
    static zyl::Ref<IZylApplication> application;
    return application;
}
std::unique_ptr<TZylTableViewerConnectionList>& connectionsHolder() {
    static std::unique_ptr<TZylTableViewerConnectionList> connections;
    return connections;
}
std::unique_ptr<TZylLoadablePackageList>& packagesHolder() {
    static std::unique_ptr<TZylLoadablePackageList> packages;
    return packages;
}

// Gives null both before the package list exists and for an unknown name. The name must match
// exactly, case included.
TZylLoadablePackage* findPackage(const QString& packageName) {
    TZylLoadablePackageList* packages = ZylLoadablePackageList();
    const int index = packages ? packages->IndexOf(packageName) : -1;
    return index < 0 ? nullptr : packages->Item(index);
}

void readTableRows(TZylMetaData_Table* table, platform::DataSet* rows) {
    TZylTableViewerConnectionList* connections = ZylTableViewerConnectionList();
    // A table that already has a usable connection is skipped, for instance when it turns up in a
    // second category. The check goes through HasViewer and can therefore load a package.
    if (connections->Choose(table->TableID()))
        return;
    if (!rows->locate(QStringLiteral("TABELL_ID"), table->TableID()))
        return;
    // locate stops at the table's first row, and the query sorts by tabell_id, so its rows lie
    // together. With rows for tables 4, 4 and 7, table 4 gets two connections and the loop ends at
    // 7.
    while (!rows->eof() && rows->fieldByName(QStringLiteral("TABELL_ID"))->asInteger() == table->TableID()) {
        connections->Add(std::make_unique<TZylTableViewerConnection>(
            table->TableID(), rows->fieldByName(QStringLiteral("VIEWER_ID"))->asString(),
            rows->fieldByName(QStringLiteral("PAKKE_ID"))->asString(),
            int(rows->fieldByName(QStringLiteral("PRIORITET"))->asInteger())));
        rows->next();
    }
}

// Tables directly under the root are not read; categories without tables below them
// are skipped with their subtree.
void readCategory(TZylMetaData_TableCategory* category, platform::DataSet* rows) {
    ZYL_ASSERT(category);
    for (int i = category->GetSubCategoryCount() - 1; i >= 0; --i) {
        TZylMetaData_TableCategory* sub = category->GetSubCategory(i);
        if (!sub->HasTables())
            continue;
        for (int j = sub->GetTableCount() - 1; j >= 0; --j) {
            // Caught per table, so a package that fails to load costs a message and not the
            // connections of the remaining tables.
            try {
                readTableRows(sub->GetTable(j), rows);
            } catch (const Exception& e) {
                ZylShowMessage(e.message());
            }
        }
        readCategory(sub, rows);
    }
}

} // namespace

TZylTableViewerConnection::TZylTableViewerConnection(int tableId, const QString& viewerName,
                                                     const QString& packageName, int priority)
    : TableID(tableId), Priority(-1) {
    // A p value on the command line limits the run to one package. A connection to another package
    // keeps empty names and priority -1, so HasViewer finds nothing for it unless a package with
    // an empty name is listed.
    const QString onlyPackage = GetCommandLineValue(QStringLiteral("p"), TCharSet("-/"), true);
    if (!onlyPackage.isEmpty() && onlyPackage.compare(packageName, Qt::CaseInsensitive) != 0)
        return;
    ViewerName = viewerName;
    PackageName = packageName;
    Priority = priority;
}

// May load the package, and an exception from Load passes on to the caller. A package that lacks
// the viewer is noted in the debug window and gives false.
bool TZylTableViewerConnection::HasViewer() const {
    TZylLoadablePackage* package = findPackage(PackageName);
    if (!package || !package->GetPackage())
        return false;
    if (package->GetPackage()->HasViewer(ViewerName))
        return true;
    L1DebugWindow().Print(QStringLiteral("Kan ikkje finne viewer [") + ViewerName + QStringLiteral("] i pakken [")
                          + PackageName + QStringLiteral("]"));
    return false;
}

// An unknown package gives an empty reference, but a known one without a package object is an
// assertion failure. The viewer receives its controller, table and owner through the creation
// data.
zyl::Ref<IZYLObjectViewer> TZylTableViewerConnection::CreateViewer(QObject* owner,
                                                                   TZYL_MetaController* metaController) const {
    TZylLoadablePackage* package = findPackage(PackageName);
    if (!package)
        return {};
    ZYL_ASSERT(package->GetPackage());
    const zyl::Ref<IZylViewerCreationData> data = TZylLoadablePackageViewerData::Create();
    data->SetMetaController(metaController);
    data->SetTableId(TableID);
    data->SetOwner(owner);
    return package->GetPackage()->CreateViewer(ViewerName, data);
}

// The lowest priority number wins among connections whose viewer exists, and a tie keeps the
// earlier one: of 5, 2 and 2, the first 2 is chosen. An empty viewerName accepts any viewer; null
// means that none is usable.
const TZylTableViewerConnection* TZylTableViewerConnectionList::Choose(int tableId, const QString& viewerName) const {
    const TZylTableViewerConnection* best = nullptr;
    for (const auto& connection : items_) {
        if (connection->TableID != tableId)
            continue;
        if (!viewerName.isEmpty() && connection->ViewerName.compare(viewerName, Qt::CaseInsensitive) != 0)
            continue;
        // Compared before HasViewer, so a connection that cannot win does not cause a library to
        // be loaded.
        if (best && connection->Priority >= best->Priority)
            continue;
        if (connection->HasViewer())
            best = connection.get();
    }
    return best;
}

TZylLoadablePackage::TZylLoadablePackage(TZylModuleVersionControl* versionControl)
    : TZylLoadableModule(versionControl),
      registerEntryName_(QStringLiteral("RegisterPackage")),
      unRegisterEntryName_(QStringLiteral("UnRegisterPackage")) {
    L1DebugWindow().Print(QStringLiteral("Oppretter pakke"));
}

TZylLoadablePackage::TZylLoadablePackage(TZylModuleVersionControl* versionControl, const QString& localFile)
    : TZylLoadableModule(versionControl, Package, localFile),
      registerEntryName_(QStringLiteral("RegisterPackage")),
      unRegisterEntryName_(QStringLiteral("UnRegisterPackage")),
      packageName_(Id()) {
    L1DebugWindow().Print(QStringLiteral("Oppretter pakke"));
}

// Wraps a package object that is already at hand. As package_ is set, GetPackage returns it
// without loading a file.
std::unique_ptr<TZylLoadablePackage> TZylLoadablePackage::CreateLinked(
    TZylModuleVersionControl* versionControl, const zyl::Ref<IZylDynamicLoadPackageEx>& package,
    const QString& fileName) {
    auto linked = std::make_unique<TZylLoadablePackage>(versionControl);
    // Stored in upper case: a linked file "demo" is found as "DEMO", so the package name in a
    // connection must be written that way.
    linked->packageName_ = fileName.toUpper();
    linked->package_ = package;
    return linked;
}

// The answer is not used here. If the package refuses, its file stays in the process, since
// destroying a QLibrary does not unload it.
TZylLoadablePackage::~TZylLoadablePackage() { Unload(); }

// Loads at first use, so this can throw, and it needs the application to be set.
zyl::Ref<IZylDynamicLoadPackageEx> TZylLoadablePackage::GetPackage() {
    if (!package_)
        Load();
    return package_;
}

// Opens the file, finds both entry points and lets the package register itself with the
// application. The application is asserted even when the package is loaded already.
void TZylLoadablePackage::Load() {
    const zyl::Ref<IZylApplication> application = ZylViewerApplication();
    ZYL_ASSERT(application);
    if (package_)
        return;
    L1DebugWindow().Print(QStringLiteral("Laster pakke: ") + LocalFile());
    // A library still loaded after a refused Unload is used again; its entries are resolved and it
    // registers anew.
    if (!library_ || !library_->isLoaded()) {
        library_ = std::make_unique<QLibrary>(LocalFile());
        if (!library_->load())
            throw Exception(QStringLiteral("Kan ikke laste pakke [%1]\r\n%2").arg(LocalFile(), library_->errorString()));
    }
    const QFunctionPointer registerEntry = library_->resolve(registerEntryName_.toLatin1().constData());
    const QFunctionPointer unRegisterEntry = library_->resolve(unRegisterEntryName_.toLatin1().constData());
    if (!registerEntry || !unRegisterEntry) {
        // Not a package: the file goes again.
        library_->unload();
        // Names the entry that is missing, or the register entry when both are.
        throw Exception(QStringLiteral("Kan ikke finne prosedyre [%1] i pakke [%2]")
                            .arg(registerEntry ? unRegisterEntryName_ : registerEntryName_, LocalFile()));
    }
    registerEntry_ = reinterpret_cast<RegisterEntry>(registerEntry);
    unRegisterEntry_ = reinterpret_cast<UnRegisterEntry>(unRegisterEntry);
    IZylDynamicLoadPackageEx* registered = nullptr;
    registerEntry_(application.get(), &registered);
    package_ = zyl::Ref<IZylDynamicLoadPackageEx>::adopt(registered);
}

bool TZylLoadablePackage::Unload() {
    // Our reference goes first, because the object's code lies in the library that may be unloaded
    // below.
    package_.reset();
    if (!unRegisterEntry_)
        return false;
    // The package decides: zero means it is still in use, and then the file and both entries are
    // kept so that Unload can be tried again.
    const bool agreed = unRegisterEntry_() != 0;
    if (agreed) {
        // Only a loaded file has entries: a linked package never gets here.
        registerEntry_ = nullptr;
        unRegisterEntry_ = nullptr;
        library_->unload();
    }
    return agreed;
}

int TZylLoadablePackageList::IndexOf(const QString& packageName) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->PackageName() == packageName)
            return int(i);
    return -1;
}

// Calling this again puts new, empty lists in place of the old ones, so the connections have to be
// read again.
void InitializeViewerDefinitions(const zyl::Ref<IZylApplication>& application) {
    L1DebugWindow().Print(QStringLiteral("Initaliserer ZYLF_UViewerDefinitions"));
    L1DebugWindow().Print(QStringLiteral("Kjører InitializeViewerDefinitions"));
    applicationHolder() = application;
    connectionsHolder() = std::make_unique<TZylTableViewerConnectionList>();
    packagesHolder() = std::make_unique<TZylLoadablePackageList>();
}

// Drops just the application and leaves both lists standing. From here on, a package that is not
// yet loaded fails the assertion in Load.
void FinalizeViewerDefinitions() { applicationHolder().reset(); }

void ZylFreeViewerDefinitions() {
    // Packages may hold viewers of the connections' tables: connections go first.
    connectionsHolder().reset();
    packagesHolder().reset();
    // Released last, so the application is still held while the packages are destroyed and their
    // unregister entries run.
    applicationHolder().reset();
}

zyl::Ref<IZylApplication> ZylViewerApplication() { return applicationHolder(); }

TZylTableViewerConnectionList* ZylTableViewerConnectionList() { return connectionsHolder().get(); }

TZylLoadablePackageList* ZylLoadablePackageList() { return packagesHolder().get(); }

// Needs an active controller and the lists from InitializeViewerDefinitions. All rows are fetched
// by one query and shared by the whole category walk; its sort on tabell_id is what readTableRows
// relies on.
void ZylReadTableViewerConnections(TZYL_MetaController* metaController, IZylDBServices* services) {
    ZYL_ASSERT(metaController && metaController->Active());
    ZYL_ASSERT(ZylTableViewerConnectionList());
    const std::unique_ptr<platform::DataSet> rows = services->OpenDataSet(
        QStringLiteral("select tabell_id, viewer_id, pakke_id, prioritet from app__tabell_viewer "
                       "order by tabell_id, prioritet desc"));
    readCategory(metaController->MetaData()->GetRootCategory(), rows.get());
}

namespace {

// False (with a trace) before the lists exist.
bool listsExist() {
    if (ZylTableViewerConnectionList())
        return true;
    L1DebugWindow().Print(QStringLiteral("Hopper ut av UnRegisterViewers, ZylTableViewerConnectionList=nil"));
    return false;
}

} // namespace

// Forgets the connections but keeps the packages, so they can be read again without reloading
// libraries.
void ZylClearTableViewerConnections(const QString& className) {
    const TL1TraceBlock trace(className + QStringLiteral(".UnRegisterViewers"));
    if (listsExist())
        ZylTableViewerConnectionList()->Clear();
}

// Clears the packages as well as the connections, in the same order as ZylFreeViewerDefinitions.
// className serves only to label the trace.
void ZylUnRegisterViewers(const QString& className) {
    const TL1TraceBlock trace(className + QStringLiteral(".UnRegisterViewers"));
    if (!listsExist())
        return;
    ZylTableViewerConnectionList()->Clear();
    // Tested separately, since listsExist looks at the connection list alone.
    if (ZylLoadablePackageList())
        ZylLoadablePackageList()->Clear();
}
