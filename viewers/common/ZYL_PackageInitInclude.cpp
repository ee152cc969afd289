/*
 * Keeps a viewer package's object from load to unload: initialization creates it, viewer classes
 * and operation handlers are collected in it, and registration hands it to the application.
 * Viewers and handlers can be added only while the object exists, which both methods assert.
 * Unregistering releases the object only if it agrees to be unloaded, and a later registration
 * through the package file then runs the initialization step again.
 */
#include "viewers/common/ZYL_PackageInitInclude.h"

#include "foundation/ZYL_Errors.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"

void TZylPackageInit::Initialize() {
    if (!package_)
        package_ = TZylDynamicLoadPackage::Create();
}

void TZylPackageInit::InitializeOnce(const std::function<void()>& packageSteps) {
    if (package_)
        return;
    Initialize();
    packageSteps();
}

void TZylPackageInit::Finalize() {
    if (package_) {
        // The count is checked while the object is still held. After a successful
        // UnRegisterPackage there is no object left, so the check is skipped.
        package_->CheckRefCount();
        package_.reset();
    }
    application_.reset();
}

void TZylPackageInit::RegisterViewer(const TZylObjectViewerClass& viewerClass) {
    ZYL_ASSERT(package_);
    package_->AddViewerClass(viewerClass);
}

void TZylPackageInit::RegisterOperationHandler(const QString& operationName,
                                               const zyl::Ref<IZylOperationHandler>& handler) {
    ZYL_ASSERT(package_);
    package_->AddOperationHandler(operationName, handler);
}

zyl::Ref<IZylDynamicLoadPackageEx> TZylPackageInit::RegisterPackage(const zyl::Ref<IZylApplication>& application) {
    ZYL_ASSERT(application);
    ZYL_ASSERT(package_);
    application_ = application;
    package_->RegisterOperations(application);
    return package_;
}

bool TZylPackageInit::UnRegisterPackage() {
    // Without a package object the answer is false, so a second call after a successful one
    // reports false.
    const bool canUnload = package_ && package_->CanUnload();
    if (canUnload) {
        package_.reset();
        // The file may go next: it must not keep the application past the program's data module.
        application_.reset();
    }
    return canUnload;
}

void TZylPackageInit::StaticLink(const QString& packageFileName) {
    TZylLoadablePackageList* packages = ZylLoadablePackageList();
    ZYL_ASSERT(packages);
    // The name is looked up in upper case and before registering, so a listed package does not
    // pass its handlers to the application again.
    if (packages->IndexOf(packageFileName.toUpper()) >= 0)
        return;
    RegisterPackage(GetZylApplication());
    packages->Add(TZylLoadablePackage::CreateLinked(nullptr, package_, packageFileName));
}

TZylPackageFile::TZylPackageFile(PackageInitFunction packageInit, Step initialize, Step finalize)
    : packageInit_(packageInit), initialize_(initialize), finalize_(finalize) {
    initialize_();
}

TZylPackageFile::~TZylPackageFile() { finalize_(); }

void TZylPackageFile::RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) const {
    // A file the loader kept mapped after an earlier unload comes back without its
    // initialization running again.
    if (!packageInit_().Initialized())
        initialize_();
    const zyl::Ref<IZylDynamicLoadPackageEx> registered =
        packageInit_().RegisterPackage(zyl::Ref<IZylApplication>(application));
    // The local reference is dropped on return, so the raw pointer needs one of its own, which the
    // caller must release.
    registered->addRef();
    *package = registered.get();
}

uint16_t TZylPackageFile::UnRegisterPackage() const { return packageInit_().UnRegisterPackage() ? 1 : 0; }
