#pragma once
// Shows the session monitor's boxes through the alert box program: written on first use
// from its source (a resource such as ":/ZYLALERTBOX", or a file) into a private
// directory, started by the asking thread, which waits for its answer with no time-out.
// The box process dies with the program.

#include "foundation/ZylAlertPresenter.h"

#include <QString>

#include <mutex>
#include <vector>

class TZylProcessAlertPresenter : public zyl::InterfacedObject, public IZylAlertPresenter {
public:
    explicit TZylProcessAlertPresenter(const QString& source);
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // A box that cannot be shown, or ends without a known answer, counts as Retry (the
    // statement keeps waiting and the next alert asks again) or OK.
    TZylAlertAnswer Present(TZylAlertKind kind, const QString& caption, const QString& text) override;
    void Abort() override;

private:
    QString program();

    const QString source_;
    std::mutex lock_;   // guards the four below
    QString program_;
    bool aborted_ = false;
    std::vector<int> running_;   // pidfds of the boxes being shown
};
