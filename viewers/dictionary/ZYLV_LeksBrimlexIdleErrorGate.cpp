#include "viewers/dictionary/ZYLV_LeksBrimlexIdleErrorGate.h"

#include "foundation/ZylMessage.h"
#include "platform/Exception.h"

void TZylIdleErrorGate::Run(const QByteArray& situation, const std::function<void()>& work) {
    if (failed_ && situation == failedIn_)
        return;
    try {
        work();
        failed_ = false;
    } catch (const std::exception& e) {
        failed_ = true;
        failedIn_ = situation;
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
    }
}
