/*
 * Answers a URL from the cache, from a fetch already under way, or by a GET of its own, in that
 * order. The thread that fetches leaves a shared future in fetching_, and later askers wait on it.
 * documents_ and uses_ mirror each other, and bytes_ is the sum of the cached sizes, so they
 * change together under lock_.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include <QMutexLocker>
#include <QUrl>

#include <memory>

namespace {

QMutex& sharedReceiverLock() {
    static QMutex lock;
    return lock;
}

std::unique_ptr<TZylHttpReceiver>& sharedReceiver() {
    static std::unique_ptr<TZylHttpReceiver> receiver;
    return receiver;
}

} // namespace

QByteArray TZylHttpReceiver::GetStream(const QString& url) {
    std::promise<QByteArray> fetched;
    {
        QMutexLocker lock(&lock_);
        const auto found = documents_.find(url);
        if (found != documents_.end()) {
            // Splicing moves the list node itself, so the iterator kept in the entry stays valid.
            uses_.splice(uses_.begin(), uses_, found->use);
            return found->bytes;
        }
        const auto pending = fetching_.constFind(url);
        if (pending != fetching_.constEnd()) {
            const std::shared_future<QByteArray> other = *pending;
            lock.unlock();   // never wait for a fetch under the lock
            return other.get();
        }
        fetching_.insert(url, fetched.get_future().share());
    }
    QByteArray bytes;
    try {
        bytes = platform::httpGet(QUrl(url), platform::HttpGetLimits{platform::kHttpGetTimeoutMs, kFetchTimeoutMs,
                                                                     kMaxDocumentBytes});
    } catch (const platform::HttpError& e) {
        const platform::HttpError named(url + QStringLiteral(": ") + e.message(), e.status());
        {
            const QMutexLocker lock(&lock_);
            fetching_.remove(url);
        }
        // Waiters get the same error, naming the URL, as the caller that fetched.
        fetched.set_exception(std::make_exception_ptr(named));
        throw named;
    }
    {
        // Both steps share one lock, so no asker finds the URL in neither table and fetches again.
        const QMutexLocker lock(&lock_);
        fetching_.remove(url);
        Insert(url, bytes);
    }
    fetched.set_value(bytes);
    return bytes;
}

// Under the lock.
void TZylHttpReceiver::Insert(const QString& url, const QByteArray& bytes) {
    // The list comes first because the entry stores an iterator to its new front.
    uses_.push_front(url);
    documents_.insert(url, {bytes, uses_.begin()});
    bytes_ += bytes.size();
    // The newest document stays even if it alone breaks a limit.
    while (uses_.size() > 1 && (int(documents_.size()) > kMaxEntries || bytes_ > kMaxCachedBytes)) {
        const auto oldest = documents_.find(uses_.back());
        bytes_ -= oldest->bytes.size();
        documents_.erase(oldest);
        uses_.pop_back();
    }
}

// Fetches under way are left alone and still enter their document afterwards.
void TZylHttpReceiver::Clear() {
    const QMutexLocker lock(&lock_);
    documents_.clear();
    uses_.clear();
    bytes_ = 0;
}

int TZylHttpReceiver::Count() const {
    const QMutexLocker lock(&lock_);
    return int(documents_.size());
}

qint64 TZylHttpReceiver::CachedBytes() const {
    const QMutexLocker lock(&lock_);
    return bytes_;
}

TZylHttpReceiver& SharedHttpReceiver() {
    const QMutexLocker lock(&sharedReceiverLock());
    if (!sharedReceiver())
        sharedReceiver() = std::make_unique<TZylHttpReceiver>();
    return *sharedReceiver();
}

void ReleaseSharedHttpReceiver() { sharedReceiver().reset(); }
