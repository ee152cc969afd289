#include "foundation/ZylDataSetThread.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "platform/SessionWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>

#include <exception>
#include <mutex>

namespace {

// The sessions that search now. Checking and adding are one step under the lock,
// so two starts can never both pass the check.
class SearchingSessions {
public:
    bool contains(platform::Session* session) {
        std::lock_guard lock(mutex_);
        return sessions_.contains(session);
    }
    bool addIfAbsent(platform::Session* session) {
        std::lock_guard lock(mutex_);
        if (sessions_.contains(session))
            return false;
        sessions_.append(session);
        return true;
    }
    void remove(platform::Session* session) {
        std::lock_guard lock(mutex_);
        sessions_.removeOne(session);
    }

private:
    std::mutex mutex_;
    QList<platform::Session*> sessions_;
};

SearchingSessions& searchingSessions() {
    static SearchingSessions sessions;
    return sessions;
}

// Tells the main thread's waiters that a session's search has ended.
class SearchEnd : public QObject {
    Q_OBJECT
signals:
    void ended(platform::Session* session);
};

SearchEnd& searchEnd() {
    static SearchEnd notifier;
    return notifier;
}

QString refusalText() {
    return QStringLiteral("Kan ikkje starte søk før det forrige er avslutta eller avbrutt");
}

} // namespace

TZYLDataSetThread::TZYLDataSetThread(platform::DataSet* dataSet, TZylDataSetThreadDoneEvent onDone,
                                     QObject* receiver)
    : dataSet_(dataSet),
      session_(dataSet->session()),
      stopSpan_(std::in_place, *session_),
      onDone_(std::move(onDone)),
      receiver_(receiver),
      hasReceiver_(receiver != nullptr) {}

TZYLDataSetThread::~TZYLDataSetThread() {
    searchingSessions().remove(session_);
    emit searchEnd().ended(session_);
}

void TZYLDataSetThread::run() {
    try {
        dataSet_->open();
    } catch (const platform::Exception& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(QStringLiteral("Ukjent feil under søket"));
    }
    stopSpan_.reset();
    // Delivered to the application object, so that the search may delete itself in the
    // handler; the worker touches nothing of it after this.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { finishOnMainThread(); }, Qt::QueuedConnection);
}

// Every failure counts: a callback told "not failed" would read a closed dataset. The
// worker only records it: showing it from here would wait for the main thread, which
// may itself be waiting for this search.
void TZYLDataSetThread::fail(const QString& message) {
    failed_ = true;
    returnValue_ = 1;
    errorMessage_ = message;
}

void TZYLDataSetThread::finishOnMainThread() {
    struct DeleteWhenDone {
        TZYLDataSetThread* thread;
        ~DeleteWhenDone() { delete thread; }
    } const deleteWhenDone{this};
    if (failed_)
        ZylShowMessage(errorMessage_);
    if (onDone_ && (!hasReceiver_ || receiver_))
        onDone_(this);
}

void OpenDataSetInThread(platform::DataSet* dataSet, const QString& newSql, TZylDataSetThreadDoneEvent onDone,
                         QObject* receiver) {
    ZYL_ASSERT(dataSet);
    ZYL_ASSERT(dataSet->session());
    ZYL_ASSERT(QCoreApplication::instance());   // the callback comes through its event loop
    if (!searchingSessions().addIfAbsent(dataSet->session()))
        throw Exception(refusalText());
    try {
        dataSet->close();
        if (!newSql.isEmpty())
            dataSet->setSql(newSql);
    } catch (...) {
        searchingSessions().remove(dataSet->session());
        throw;
    }
    TZYLDataSetThread* search = new TZYLDataSetThread(dataSet, std::move(onDone), receiver);
    platform::runOnSessionWorker(dataSet->session(), [search] { search->run(); });
}

bool IsSessionSearching(platform::Session* session) {
    return searchingSessions().contains(session);
}

void ZylWaitForSearch(platform::Session* session) {
    ZYL_ASSERT(session);
    if (!IsSessionSearching(session))
        return;
    // The search ends on this thread, through the event loop: no end can slip in between
    // the check above and the loop below.
    QEventLoop loop;
    QObject::connect(&searchEnd(), &SearchEnd::ended, &loop, [&](platform::Session* ended) {
        if (ended == session)
            loop.quit();
    });
    session->breakExecution();
    loop.exec();
}

#include "ZylDataSetThread.moc"
