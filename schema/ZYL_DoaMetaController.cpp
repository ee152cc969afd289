/*
 * Ties the metadata layer to a database session and to a server package of generic operations.
 * Activation needs the session first, then builds the metadata over it, and last hands the package
 * to the shared TPackage_PAKKA instance. InitIconModule reads that metadata and gives tables an
 * index into two parallel icon lists. ExecuteMergeEntities uses the same shared instance, but
 * lends its package the session of the caller's services for the length of the call. Session and
 * package are held as QPointer, so they are not owned here and turn null when destroyed elsewhere.
 */
#include "schema/ZYL_DoaMetaController.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/D_ZYL_MetaData.h"
#include "schema/ZYL_FieldLayoutStore.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_Package_MetaData_Pakke.h"

#include <QCoreApplication>

namespace {

// The index of the symbol's image in the list; -1 when there is none, also when the
// lookup fails.
int findSymbolImage(IZylGraphicSymbolProvider* provider, IZylImageList* images, const QString& symbolName)
{
    // A failing lookup for one symbol ends here as -1, so the loop in InitIconModule goes on with
    // the remaining tables.
    try {
        const zyl::Ref<IZYLGraphicSymbol> symbol = provider->FindSymbol(symbolName, false);
        return symbol ? images->FindImageIndex(symbol.get(), false) : -1;
    } catch (const Exception&) {
        return -1;
    }
}

// Appends the symbol's image, or a copy of the default table icon when it has none.
void appendTableIcon(TImageList& icons, IZylImageList* symbolImages, int symbolImage)
{
    // The default icon is copied from the same list that is being extended, so it must already be
    // there when the first table is handled. The symbol list is touched only for an index of 0 or
    // more.
    icons.Add(symbolImage >= 0 ? symbolImages->GetImageList()->Image(symbolImage)
                               : icons.Image(TdmZylMetadata::kDefaultTableImage));
}

// Gives a package the session of some services for its lifetime, then its own back,
// however the call in between ends.
class PackageOnSessionOf {
public:
    // The package's own session is read in the initializer list, before AssignConnectionTo
    // replaces it in the body. A null package makes both constructor and destructor do nothing.
    PackageOnSessionOf(platform::Package* package, IZylDBServices* services)
        : package_(package), ownSession_(package ? package->session() : nullptr)
    {
        if (package_)
            services->AssignConnectionTo(package_);
    }
    ~PackageOnSessionOf()
    {
        // If the original session was destroyed during the call, the QPointer has become null and
        // the package is left with no session instead of a dangling one.
        if (package_)
            package_->setSession(ownSession_);
    }
    // A copy would put the session back a second time, possibly while the other guard still needs
    // the borrowed one.
    PackageOnSessionOf(const PackageOnSessionOf&) = delete;
    PackageOnSessionOf& operator=(const PackageOnSessionOf&) = delete;

private:
    platform::Package* package_;
    QPointer<platform::Session> ownSession_;
};

} // namespace

platform::Session* TZYL_DOAMetaController::Session() const
{
    return session_;
}

void TZYL_DOAMetaController::SetSession(platform::Session* session)
{
    // Only the pointer changes here. The connection made in InternalActivate is built over the
    // session set at that moment, so set the session before activating.
    session_ = session;
}

platform::Package* TZYL_DOAMetaController::GenericOperationsPackage() const
{
    return genericOperationsPackage_;
}

void TZYL_DOAMetaController::SetGenericOperationsPackage(platform::Package* package)
{
    genericOperationsPackage_ = package;
}

zyl::Ref<IZylMetaData_FieldLayoutManager> TZYL_DOAMetaController::CreateFieldLayoutManager()
{
    return zyl::Ref<IZylMetaData_FieldLayoutManager>(new TZylMetaData_OracleFieldLayoutManager(this));
}

void TZYL_DOAMetaController::InternalActivate()
{
    // The connection on the next line is built over this session, so it has to be set by now.
    ZYL_ASSERT(session_);
    BuildMetaData(zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(session_, false)));
    InternalPackageSetup();
}

void TZYL_DOAMetaController::InternalPackageSetup()
{
    // The lines below dereference the package, so they count on this error call not returning.
    if (!genericOperationsPackage_)
        ZylInternalError(QStringLiteral("Mangler GenericOperationsPackage."),
                         ClassName() + QStringLiteral(".InternalPackageSetup"));
    TPackage_PAKKA::Instance().SetOraclePackage(genericOperationsPackage_);
    // A name already set on the package wins; the default fills in only an empty one.
    if (genericOperationsPackage_->packageName().isEmpty())
        genericOperationsPackage_->setPackageName(QStringLiteral("ZYL_METADATA.METODER"));
}

void TZYL_DOAMetaController::InitIconModule(TdmZylMetadata* module)
{
    ZYL_ASSERT(module);
    ZYL_ASSERT(session_);
    const zyl::Ref<IZYLMetaData> metaData = MetaData();
    const zyl::Ref<IZylGraphicSymbolProvider> provider = ZylGraphicSymbolProvider();
    ZYL_ASSERT(metaData);
    ZYL_ASSERT(provider);
    module->symbolSmallImages = provider->FindImageList(QStringLiteral("16x16"), true);
    module->symbolLargeImages = provider->FindImageList(QStringLiteral("32x32"), true);

    // Both lists grow by one image per table with a symbol, so one index serves both. Say each
    // holds 5 images and a symbol is found only in the small list, at 3: the table gets index 5,
    // the small list receives image 3, the large list a copy of its default icon, and both now
    // hold 6.
    for (int i = 0; i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* table = metaData->GetTable(i);
        const QString symbolName = table->GetObjectTypeKey();
        const int small = findSymbolImage(provider.get(), module->symbolSmallImages.get(), symbolName);
        const int large = findSymbolImage(provider.get(), module->symbolLargeImages.get(), symbolName);
        ZYL_ASSERT(module->metaTableSmallImages.Count() == module->metaTableLargeImages.Count());
        // With no image in either size nothing is appended, and the table keeps the image index it
        // already had.
        if (small < 0 && large < 0)
            continue;
        // The index must be taken before the two appends, while the count is still the position of
        // the coming image.
        table->SetImageIndex(module->metaTableSmallImages.Count());
        appendTableIcon(module->metaTableSmallImages, module->symbolSmallImages.get(), small);
        appendTableIcon(module->metaTableLargeImages, module->symbolLargeImages.get(), large);
    }
}

void TZYL_DOAMetaController::InitializeSession(platform::Session* session)
{
    ZYL_ASSERT(session);
    // The statements run in list order on the session passed in, which need not be the one stored
    // in this controller.
    for (const QString& statement : SessionInitializationStatements())
        L1ExecSQL(session, statement);
}

platform::DataSet* TZYL_DOAMetaController::GetOpenDatasetFor(TZylMetaData_Table* table, bool ownedByApplication)
{
    ZYL_ASSERT(table);
    // Without the application as parent the dataset has no owner, and the caller must delete it.
    // No session is set here; AttachDataset supplies that.
    auto* dataset = new platform::DataSet(ownedByApplication ? QCoreApplication::instance() : nullptr);
    dataset->setQueryAllRecords(false);
    // Oracle accepts a star beside another selected item only when it is qualified, hence the
    // repeated name: table KUNDE gives "SELECT ROWID, KUNDE.* FROM KUNDE".
    dataset->setSql(QStringLiteral("SELECT ROWID, ") + table->Name() + QStringLiteral(".* FROM ") + table->Name());
    return dataset;
}

void TZYL_DOAMetaController::AttachDataset(platform::DataSet* dataset)
{
    ZYL_ASSERT(dataset);
    dataset->setSession(session_);
}

void TZYL_DOAMetaController::ExecuteMergeEntities(const zyl::Ref<IZylDBServices>& services, int tableId,
                                                  const QStringList* sourceIds, const QString& destinationId)
{
    ZYL_ASSERT(services);
    ZYL_ASSERT(sourceIds);
    ZYL_ASSERT(MetaData());
    TZylMetaData_Table* table = MetaData()->FindTableByID(tableId);
    ZYL_ASSERT(table);
    if (table->Schema().isEmpty())
        ZylInternalError(QStringLiteral("Table.Schemaname egenskapen må være satt før kall."),
                         QStringLiteral("TZYL_DOAMetaController.ExecuteMergeEntities"));

    TPackage_PAKKA& wrapper = TPackage_PAKKA::Instance();
    // The instance is shared, so a package set earlier is kept and this controller's own is used
    // only when there is none.
    if (!wrapper.OraclePackage())
        wrapper.SetOraclePackage(genericOperationsPackage_);
    platform::Package* package = wrapper.OraclePackage();
    if (package && package->packageName().isEmpty())
        package->setPackageName(QStringLiteral("METODER"));

    // The separator follows each id, the last one too: "12" and "15" become "12#15#", and an empty
    // list gives an empty string.
    QString joinedIds;
    for (const QString& id : *sourceIds)
        joinedIds += id + u'#';

    // This has to be a named local: a temporary would give the session back before MergeEntities
    // runs. Being declared before the wait object, it is destroyed after it.
    const PackageOnSessionOf onCallersSession(package, services.get());
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    wrapper.MergeEntities(table->Schema(), tableId, joinedIds, destinationId);
}
