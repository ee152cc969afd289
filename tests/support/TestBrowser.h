#pragma once
// A browser for viewer tests: it hands the viewer the given database services and
// browses nowhere.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylObjectViewer.h"

#include <QStringList>

namespace testsupport {

class TestBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    explicit TestBrowser(zyl::Ref<IZylDBServices> services) : services_(std::move(services)) {}

    bool Next(bool) override { return false; }
    bool Previous(bool) override { return false; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

private:
    zyl::Ref<IZylDBServices> services_;
};

} // namespace testsupport
