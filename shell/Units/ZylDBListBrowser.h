#pragma once
// What the viewer below a list window is given: a browser that steps through the
// window's objects, and a meta controller that opens no other windows.

#include "foundation/ZylObjectViewer.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/ZYL_MetaDataInterfaces.h"

#include <QPointer>

class TZylDBListViewForm;

// Steps through the objects of a list window: in the list and details styles by rows, in
// the icon styles by place (top first, then left).
class TZylDBListBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    explicit TZylDBListBrowser(TZylDBListViewForm* form) : form_(form) {}

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    bool Next(bool skipSameObject) override;
    bool Previous(bool skipSameObject) override;
    void BrowseObjects(const QStringList&) override {}
    // Services over the window's session, so each viewer can clone its own.
    zyl::Ref<IZylDBServices> GetDBServices() override;

private:
    bool step(bool forward);

    QPointer<TZylDBListViewForm> form_;
};

// The window's meta controller for its viewers: browsing and showing lists do nothing.
class TZylDBListViewInterfacedMetaController final : public TZYLInterfacedMetaController {
public:
    static zyl::Ref<IZYLMetaControllerEx> Create(TZYL_MetaController* controller);

    void BrowseTable(const zyl::Ref<IZylBrowseTableArguments>&) override {}
    void BrowseTableByName(const QString&, const QString&) override {}
    void BrowseObject(TZylMetaData_Table*, const QString&, const zyl::Ref<IZYLObjectViewerArgument>&) override {}
    void ShowList(const zyl::Ref<IZylDBList>&) override {}
};
