#pragma once
// The interfaced meta controller: forwards every call to the meta controller it wraps.

#include "schema/ZYL_InterfacedMetaController.h"

#include <QPointer>

class TZYLInterfacedMetaController : public zyl::InterfacedObject, public IZYLMetaControllerEx {
public:
    static zyl::Ref<IZYLMetaControllerEx> Create();

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    bool GetActive() override;
    void SetActive(bool active) override;
    TZYLGUIController* GetGUIController() override;
    void SetGUIController(TZYLGUIController* controller) override;
    TImageList* GetImages() override;
    TImageList* GetSmallImages() override;
    TImageList* GetLargeImages() override;
    void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments) override;
    void BrowseTableByName(const QString& name, const QString& schema) override;
    // The one operation a subclass is meant to change.
    void BrowseObject(TZylMetaData_Table* table, const QString& objectId,
                      const zyl::Ref<IZYLObjectViewerArgument>& argument) override;
    void ShowList(const zyl::Ref<IZylDBList>& list) override;
    TZYL_MetaController* GetMetaController() override;
    void SetMetaController(TZYL_MetaController* controller) override;

protected:
    TZYLInterfacedMetaController() = default;
    ~TZYLInterfacedMetaController() override;

    // The wrapped controller; fails the assertion when none is set.
    TZYL_MetaController* controller() const;

private:
    QPointer<TZYL_MetaController> controller_;
};
