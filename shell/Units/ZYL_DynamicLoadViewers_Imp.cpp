/*
 * Collects the viewer classes and operation handlers of one dynamically loaded package. Viewer
 * classes are found by class name when a viewer is to be created; handlers are kept paired with
 * their operation names until RegisterOperations passes them to the application. The package and
 * its handlers are reference counted, and CanUnload reads those counts to tell whether anything
 * else still holds them.
 */
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "schema/Fra_ObjectViewer.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_OperationSystem.h"

#include <algorithm>

TZylOperationNameHandlerConnection::TZylOperationNameHandlerConnection(const QString& operationName,
                                                                       const zyl::Ref<IZylOperationHandler>& handler)
    : operationName_(operationName), handler_(handler) {
    ZYL_ASSERT(!operationName.isEmpty());
    // CanUnload later calls through the handler, so a connection must not hold a null one.
    ZYL_ASSERT(handler);
}

zyl::Ref<IZylDynamicLoadPackageEx> TZylDynamicLoadPackage::Create() {
    return zyl::Ref<IZylDynamicLoadPackageEx>(new TZylDynamicLoadPackage);
}

TZylDynamicLoadPackage::~TZylDynamicLoadPackage() {
    // Printed before the clearing, since the names are read from viewerClasses_.
    L1DebugWindow().Print(QStringLiteral("Sletter dynamisk pakke ") + GetViewerNames());
    handlers_.clear();
    viewerClasses_.clear();
}

// Ignores case and returns the first match, so of two classes whose names differ only in case, the
// one added earlier is used.
const TZylObjectViewerClass* TZylDynamicLoadPackage::FindViewerClass(const QString& viewerName) const {
    const auto found = std::find_if(viewerClasses_.begin(), viewerClasses_.end(), [&](const TZylObjectViewerClass* c) {
        return c->ClassName().compare(viewerName, Qt::CaseInsensitive) == 0;
    });
    return found == viewerClasses_.end() ? nullptr : *found;
}

zyl::Ref<IZYLObjectViewer> TZylDynamicLoadPackage::CreateViewer(const QString& viewerName,
                                                                const zyl::Ref<IZylViewerCreationData>& data) {
    const TZylObjectViewerClass* viewerClass = FindViewerClass(viewerName);
    // An unknown name gives an empty reference, and data is not touched.
    if (!viewerClass)
        return {};
    TZylObjectViewerFrame* frame =
        viewerClass->CreateViewer(data->GetOwner(), data->GetMetaController(), data->GetTableId());
    return zyl::Ref<IZYLObjectViewer>(frame);
}

bool TZylDynamicLoadPackage::HasViewer(const QString& viewerName) { return FindViewerClass(viewerName); }

QString TZylDynamicLoadPackage::GetViewerNames() {
    QStringList names;
    for (const TZylObjectViewerClass* viewerClass : viewerClasses_)
        names << viewerClass->ClassName();
    return names.join(QStringLiteral(", "));
}

int TZylDynamicLoadPackage::AddViewerClass(const TZylObjectViewerClass& viewerClass) {
    // Compared by address, not by name: adding A, B and A again returns 0, 1 and 0. Only the
    // pointer is stored, so the class object must outlive its use here.
    auto found = std::find(viewerClasses_.begin(), viewerClasses_.end(), &viewerClass);
    if (found == viewerClasses_.end())
        found = viewerClasses_.insert(viewerClasses_.end(), &viewerClass);
    const int index = int(found - viewerClasses_.begin());
    ZYL_ASSERT_MSG(index >= 0, QStringLiteral("Klarte ikkje å legge viewer til viewerliste"));
    return index;
}

void TZylDynamicLoadPackage::AddOperationHandler(const QString& operationName,
                                                 const zyl::Ref<IZylOperationHandler>& handler) {
    // Names are not checked for duplicates; two handlers for the same operation both reach the
    // application, in the order they were added.
    handlers_.push_back(std::make_unique<TZylOperationNameHandlerConnection>(operationName, handler));
}

void TZylDynamicLoadPackage::RegisterOperations(const zyl::Ref<IZylApplication>& application) {
    for (const auto& connection : handlers_)
        application->SetOperationHandler(connection->OperationName(), connection->Handler());
}

bool TZylDynamicLoadPackage::CanUnload() {
    // One reference is allowed for, the one through which the caller holds the package.
    if (refCount() > 1)
        return false;
    // The connection holds one reference itself, so a higher count means the handler is also held
    // elsewhere, and a single such handler blocks unloading.
    return std::none_of(handlers_.begin(), handlers_.end(),
                        [](const auto& connection) { return connection->Handler()->GetRefCount() > 1; });
}

void TZylDynamicLoadPackage::CheckRefCount() {
    // Exactly one reference is expected here; 0 is reported just as 2 is.
    const int count = refCount();
    if (count == 1)
        return;
    ZylAssertionFailed(QString::asprintf("Reference count for object %p, classname %s, is %d",
                                         static_cast<void*>(this), "TZylDynamicLoadPackage", count),
                       __FILE__, __LINE__);
}

bool TZylDynamicLoadPackage::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLDynamicLoadPackage>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}
