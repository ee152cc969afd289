#pragma once
// Opens a search's dataset on the session's worker thread (platform/SessionWorker.h)
// so that the window stays alive while the server works. The window greys itself out but for its Stop button, which
// calls breakExecution on the dataset's session: the open then fails with the
// cancel error, also when the Stop falls between two of its statements. At most one search runs on a session; the session counts as
// searching from the start until the completion callback has returned.

#include "platform/Session.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class DataSet;
class Session;
}

class TZYLDataSetThread;

// Called on the main thread when the search has ended; Sender is the search, whose
// Failed() tells whether the dataset is open.
using TZylDataSetThreadDoneEvent = std::function<void(TZYLDataSetThread* sender)>;

// One search, from its start until its callback has returned.
class TZYLDataSetThread final : public QObject {
    Q_OBJECT
public:
    platform::DataSet* DataSet() const { return dataSet_; }
    // Set when the open raised; the text is shown to the user once, on the main thread,
    // before the callback runs.
    bool Failed() const { return failed_; }
    QString ErrorMessage() const { return errorMessage_; }
    // 1 after a failed open, else 0.
    int ReturnValue() const { return returnValue_; }

private:
    friend void OpenDataSetInThread(platform::DataSet*, const QString&, TZylDataSetThreadDoneEvent, QObject*);

    TZYLDataSetThread(platform::DataSet* dataSet, TZylDataSetThreadDoneEvent onDone, QObject* receiver);
    // Takes the session off the searching list: only now may it search again.
    ~TZYLDataSetThread() override;

    void run();   // on the worker
    void fail(const QString& message);
    void finishOnMainThread();

    platform::DataSet* dataSet_;
    platform::Session* session_;
    // From the start until the worker is done: a Stop before the first statement or
    // between two ends the search.
    std::optional<platform::Session::StopSpan> stopSpan_;
    TZylDataSetThreadDoneEvent onDone_;
    // The object whose callback OnDone is; once it is gone the callback is skipped.
    QPointer<QObject> receiver_;
    bool hasReceiver_;
    bool failed_ = false;
    QString errorMessage_;
    int returnValue_ = 0;
};

// Starts a search: closes the dataset, gives it the SQL text when that is not empty,
// and opens it on a worker thread. Raises "Kan ikkje starte søk før det forrige er
// avslutta eller avbrutt" and changes nothing while the session searches already.
// The dataset must outlive the search. With a receiver, onDone runs only while the
// receiver still exists.
void OpenDataSetInThread(platform::DataSet* dataSet, const QString& newSql, TZylDataSetThreadDoneEvent onDone,
                         QObject* receiver = nullptr);

// Whether a search runs on the session (its callback included).
bool IsSessionSearching(platform::Session* session);

// For an owner that goes while its search runs: breaks the running statement and waits,
// with the event loop running, until the search's callback has returned. Returns at
// once when the session does not search.
void ZylWaitForSearch(platform::Session* session);
