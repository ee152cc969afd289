#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include "platform/HttpGet.h"

#include <QMutexLocker>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<TZylHttpReceiver>& sharedReceiver() {
    static std::unique_ptr<TZylHttpReceiver> receiver;
    return receiver;
}

} // namespace

QMutex& HttpReceiverLock() {
    static QMutex lock;
    return lock;
}

// The lock stays held across the GET: the GET runs no event loop of this thread, so no
// paint can come asking for the lock meanwhile.
QByteArray TZylHttpReceiver::GetStream(const QString& url) {
    const QMutexLocker lock(&HttpReceiverLock());
    const QString key = url.toCaseFolded();
    const auto found = documents_.constFind(key);
    if (found != documents_.constEnd())
        return *found;
    QByteArray bytes;
    try {
        bytes = platform::httpGet(QUrl(url));
    } catch (const platform::HttpError& e) {
        throw platform::HttpError(url + QStringLiteral(": ") + e.message(), e.status());
    }
    documents_.insert(key, bytes);
    return bytes;
}

void TZylHttpReceiver::Clear() {
    const QMutexLocker lock(&HttpReceiverLock());
    documents_.clear();
}

TZylHttpReceiver& SharedHttpReceiver() {
    const QMutexLocker lock(&HttpReceiverLock());
    if (!sharedReceiver())
        sharedReceiver() = std::make_unique<TZylHttpReceiver>();
    return *sharedReceiver();
}

void ReleaseSharedHttpReceiver() { sharedReceiver().reset(); }
