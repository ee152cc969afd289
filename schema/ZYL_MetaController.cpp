/*
 * Ties together the metadata, its database connection and the windows that show tables, lists and
 * objects. BuildMetaData creates the metadata, and the session services come from it, so browsing
 * by name or object and running SQL need a build first. The browse calls end in BrowseTable, which
 * sees to it that the arguments carry a session before the GUI controller gets them. The browse
 * implementation is process-wide, while the layout manager and icon lists are fetched on first use
 * and kept per controller.
 */
#include "schema/ZYL_MetaController.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylObjectViewerArgument.h"
#include "schema/D_ZYL_MetaData.h"
#include "schema/ZYL_MetaData.h"

namespace {

// A static inside a function is constructed on the first call, so an implementation can register
// itself during static initialisation whatever order the source files are initialised in. Getter
// and setter share this one reference.
zyl::Ref<IZylBrowseImplementation>& browseImplementation()
{
    static zyl::Ref<IZylBrowseImplementation> implementation;
    return implementation;
}

} // namespace

zyl::Ref<IZylBrowseImplementation> ZylBrowseImplementation()
{
    return browseImplementation();
}

void ZylSetBrowseImplementation(const zyl::Ref<IZylBrowseImplementation>& implementation)
{
    browseImplementation() = implementation;
}

TZYL_MetaController::TZYL_MetaController(QObject* owner) : QObject(owner) {}

TZYL_MetaController::~TZYL_MetaController() = default;

// The flag changes only after InternalActivate has returned, so Active() still answers false
// during the build. Setting the value it already has does nothing; to build again, set false and
// then true.
void TZYL_MetaController::SetActive(bool active)
{
    if (active == active_)
        return;
    if (active)
        InternalActivate();   // a failed build leaves the controller inactive
    active_ = active;
}

void TZYL_MetaController::Activate()
{
    SetActive(true);
}

// The current-metadata registration holds a reference of its own, so resetting the member alone
// would keep the metadata and its connection alive. It is cleared only when it refers to this
// controller's metadata; another controller's stays registered.
void TZYL_MetaController::ReleaseMetaData()
{
    if (metaData_ && ZylCurrentMetaData() == metaData_)
        ZylSetCurrentMetaData({});
    metaData_.reset();
}

// The application id must be set before this call, as it is passed to the build. The constructor
// of TZYLMetaData registers the new object as current, which also drops the registration's
// reference to the previous one.
void TZYL_MetaController::BuildMetaData(const zyl::Ref<IZYLDatabaseConnection>& connection)
{
    metaData_.reset();
    metaData_ = zyl::Ref<IZYLMetaData>(new TZYLMetaData);
    metaData_->BuildFromDatabaseConnection(connection, applicationId_);
}

zyl::Ref<IZylMetaData_FieldLayoutManager> TZYL_MetaController::GetFieldLayoutManager()
{
    // Made on first use because CreateFieldLayoutManager is pure virtual here and cannot be called
    // from this class's constructor.
    if (!fieldLayoutManager_)
        fieldLayoutManager_ = CreateFieldLayoutManager();
    return fieldLayoutManager_;
}

zyl::Ref<IZylDBServices> TZYL_MetaController::GetDBServices()
{
    ZYL_ASSERT(metaData_);
    zyl::Ref<IZylDBServices> services = metaData_->GetDBServices();
    ZYL_ASSERT(services);
    return services;
}

void TZYL_MetaController::CheckGUIController() const
{
    if (!guiController_)
        ZylInternalError(QStringLiteral("MetaControlleren mangler GUIController"),
                         QStringLiteral("TZYL_MetaController.CheckGUIController"));
}

void TZYL_MetaController::BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    CheckGUIController();
    // A browse window always works on a session of its own.
    if (!arguments->GetDBServices())
        arguments->SetDBServices(GetDBServices()->CloneConnection());
    guiController_->BrowseTable(arguments);
}

void TZYL_MetaController::BrowseTableByName(const QString& name, const QString& schema)
{
    ZYL_ASSERT(metaData_);
    TZylMetaData_Table* table = metaData_->FindTableByName(name, schema);
    if (!table)
        ZylInternalError(QStringLiteral("Klarte ikke finne tabell med navn: ") + name,
                         ClassName() + QStringLiteral(".BrowseTableByName"));
    // With services already in the arguments, BrowseTable makes no second clone.
    const zyl::Ref<IZylDBServices> clone = GetDBServices()->CloneConnection();
    BrowseTable(zyl::Ref<IZylBrowseTableArguments>(new TZylBrowseTableArguments(table, clone)));
}

void TZYL_MetaController::ShowDBList(const zyl::Ref<IZylDBList>& list)
{
    CheckGUIController();
    guiController_->ShowList(list);
}

void TZYL_MetaController::BrowseObject(TZylMetaData_Table* table, const QString& objectId,
                                       const zyl::Ref<IZYLObjectViewerArgument>& argument)
{
    ZYL_ASSERT(table);
    const zyl::Ref<IZYLObjectViewerArgument> viewerArgument = argument ? argument : TZYLObjectViewerArgument::Create();
    const zyl::Ref<IZylBrowseTableArguments> arguments(
        new TZylBrowseTableArguments(table, GetDBServices()->CloneConnection()));
    // The browser is read back from the arguments, so BrowseTable has to run first: whoever opens
    // the window must have stored its browser there by the time the call returns.
    BrowseTable(arguments);
    const auto browser = zyl::queryInterface<IZYLObjectViewerBrowser_WithViewObjectMethod>(arguments->GetBrowser());
    if (!browser)
        ZylInternalError(QStringLiteral("For å kunne vise objektet direkte må vieweren implementere "
                                        "IZYLObjectViewerBrowser_WithViewObjectMethod, men det gjør den ikke."),
                         QStringLiteral("TZYL_MetaController.BrowseObject"));
    browser->ViewObject(objectId, viewerArgument);
}

platform::DataSet* TZYL_MetaController::GetOpenDatasetFor(TZylMetaData_Table*, bool)
{
    L1NotImplemented(ClassName(), QStringLiteral("GetOpenDatasetFor"));
}

void TZYL_MetaController::ExecuteMergeEntities(const zyl::Ref<IZylDBServices>&, int, const QStringList* sourceIds,
                                               const QString&)
{
    ZYL_ASSERT(sourceIds);
    L1NotImplemented(ClassName(), QStringLiteral("ExecuteMergeEntities"));
}

void TZYL_MetaController::ExecuteSQL(const QString& sql)
{
    ZYL_ASSERT(metaData_);
    const zyl::Ref<IZYLDatabaseConnection> connection = metaData_->GetConnection();
    ZYL_ASSERT(connection);
    connection->ExecSQL(sql, true);
}

void TZYL_MetaController::ensureIconLists()
{
    // smallImages_ doubles as the mark that both lists are ready. The pointers lead into the icon
    // module itself, so they are valid only as long as that module lives, and InitIconModule runs
    // once per controller.
    if (smallImages_)
        return;
    TdmZylMetadata* module = TdmZylMetadata::Instance();
    InitIconModule(module);
    smallImages_ = &module->metaTableSmallImages;
    largeImages_ = &module->metaTableLargeImages;
}

TImageList* TZYL_MetaController::GetSmallImages()
{
    ensureIconLists();
    return smallImages_;
}

TImageList* TZYL_MetaController::GetLargeImages()
{
    ensureIconLists();
    return largeImages_;
}

TImageList* TZYL_MetaController::SmallImages()
{
    TImageList* images = GetSmallImages();
    ZYL_ASSERT(images);
    return images;
}

TZYLGUIController::TZYLGUIController(QObject* owner) : QObject(owner) {}

TZYLGUIController::~TZYLGUIController() = default;

zyl::Ref<IZYLObjectViewer> TZYLGUIController::CreateViewer(TZylMetaData_Table*, TObjectViewerState)
{
    return {};
}

// Fails also after the meta controller has been destroyed, since the QPointer has then become
// null.
void TZYLGUIController::CheckMetaController() const
{
    if (!metaController_)
        ZylInternalError(QStringLiteral("GUIControlleren mangler MetaController"),
                         QStringLiteral("TZYLGUIController.CheckMetaController"));
}
