#pragma once
// The package object every viewer package holds: its viewer classes and its operation
// handlers, offered to the host through IZylDynamicLoadPackageEx.

#include "shell/Units/ZYL_Application.h"

#include <memory>
#include <vector>

// One operation handler of a package and the name of the operations it serves; holds
// one reference to the handler.
class TZylOperationNameHandlerConnection {
public:
    TZylOperationNameHandlerConnection(const QString& operationName, const zyl::Ref<IZylOperationHandler>& handler);

    const QString& OperationName() const { return operationName_; }
    const zyl::Ref<IZylOperationHandler>& Handler() const { return handler_; }

private:
    QString operationName_;
    zyl::Ref<IZylOperationHandler> handler_;
};

class TZylDynamicLoadPackage : public zyl::InterfacedObject, public IZylDynamicLoadPackageEx {
public:
    static zyl::Ref<IZylDynamicLoadPackageEx> Create();

    // The class whose name equals the viewer name (case ignored) makes the viewer with
    // the creation data's owner, meta controller and table id; none for an unknown name.
    zyl::Ref<IZYLObjectViewer> CreateViewer(const QString& viewerName,
                                            const zyl::Ref<IZylViewerCreationData>& data) override;
    bool HasViewer(const QString& viewerName) override;
    // The class names in order of addition, joined with ", ".
    QString GetViewerNames() override;
    void ReservedOperation() override {}

    int AddViewerClass(const TZylObjectViewerClass& viewerClass) override;
    void AddOperationHandler(const QString& operationName, const zyl::Ref<IZylOperationHandler>& handler) override;
    void RegisterOperations(const zyl::Ref<IZylApplication>& application) override;
    bool CanUnload() override;
    void CheckRefCount() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

protected:
    TZylDynamicLoadPackage() = default;
    ~TZylDynamicLoadPackage() override;

private:
    const TZylObjectViewerClass* FindViewerClass(const QString& viewerName) const;

    std::vector<const TZylObjectViewerClass*> viewerClasses_;
    std::vector<std::unique_ptr<TZylOperationNameHandlerConnection>> handlers_;
};
