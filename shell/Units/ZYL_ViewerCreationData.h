/*
 * Holds three values behind IZylViewerCreationData, stored and handed back unchecked. Other code
 * gets an instance only through Create, since the constructor is private, and so holds it by
 * reference count from the start.
 */
#pragma once
// The creation data a package gets with a viewer request: meta controller, table id
// and owner, all empty until set.

#include "shell/Units/ZYL_Application.h"

class TZylLoadablePackageViewerData final : public zyl::InterfacedObject, public IZylViewerCreationData {
public:
    static zyl::Ref<IZylViewerCreationData> Create() {
        return zyl::Ref<IZylViewerCreationData>(new TZylLoadablePackageViewerData);
    }

    void SetMetaController(TZYL_MetaController* metaController) override { metaController_ = metaController; }
    TZYL_MetaController* GetMetaController() override { return metaController_; }
    void SetTableId(int tableId) override { tableId_ = tableId; }
    int GetTableId() override { return tableId_; }
    void SetOwner(QObject* owner) override { owner_ = owner; }
    QObject* GetOwner() override { return owner_; }

    bool queryInterface(const zyl::Guid& iid, void** out) override {
        // Tries this class's own interface first and leaves other ids to the base class.
        return zyl::answerInterfaces<IZylViewerCreationData>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

private:
    TZylLoadablePackageViewerData() = default;

    // Neither this pointer nor owner_ is ever deleted here, so both objects must outlive their use
    // through this one.
    TZYL_MetaController* metaController_ = nullptr;
    int tableId_ = 0;
    QObject* owner_ = nullptr;
};
