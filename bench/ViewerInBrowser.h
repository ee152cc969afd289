#pragma once
// A package's viewer shown over the bench's session as a search window shows it: the
// package initialized, application -1's meta controller wired, the viewer shown at a size
// and attached to a browser over the session. Taken down in the reverse order.

#include "foundation/ZYL_DOABasis.h"
#include "platform/Session.h"
#include "tests/support/MetaControllerOnSession.h"
#include "tests/support/TestBrowser.h"

#include <QSize>

#include <functional>
#include <memory>

namespace bench {

template <class Viewer>
class ViewerInBrowser {
public:
    ViewerInBrowser(platform::Session& session, int tableId, QSize size, const std::function<void()>& initializePackage,
                    std::function<void()> finalizePackage)
        : finalizePackage_(std::move(finalizePackage)), meta_(initialized(session, initializePackage), -1),
          viewer_(std::make_unique<Viewer>(nullptr, meta_.controller, tableId)) {
        viewer_->resize(size);
        viewer_->show();
        viewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(
            new testsupport::TestBrowser(zyl::Ref<IZylDBServices>(new TZYLDOADBServices(&session, false)))));
    }
    ~ViewerInBrowser() {
        viewer_->SetBrowser({});
        viewer_.reset();
        meta_.controller->ReleaseMetaData();
        finalizePackage_();
    }
    ViewerInBrowser(const ViewerInBrowser&) = delete;
    ViewerInBrowser& operator=(const ViewerInBrowser&) = delete;

    Viewer& viewer() { return *viewer_; }

private:
    // The package goes first: the meta controller finds its viewers when made.
    static platform::Session* initialized(platform::Session& session, const std::function<void()>& initializePackage) {
        initializePackage();
        return &session;
    }

    std::function<void()> finalizePackage_;
    const testsupport::MetaControllerOnSession meta_;
    std::unique_ptr<Viewer> viewer_;
};

} // namespace bench
