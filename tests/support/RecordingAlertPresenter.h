#pragma once
// The alert presenter of every test program (installed by runAllTests), so that no test
// shows a real box: it records each box and answers from a queue the test fills, else
// as if nothing was pressed (Retry, OK). It answers on the asking thread, never waiting
// for the GUI thread.

#include "foundation/ZylAlertPresenter.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>

namespace testsupport {

struct RecordedAlert {
    TZylAlertKind kind;
    QString caption;
    QString text;
};

class RecordingAlertPresenter : public zyl::InterfacedObject, public IZylAlertPresenter {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    TZylAlertAnswer Present(TZylAlertKind kind, const QString& caption, const QString& text) override;
    void Abort() override {}

    // Forgets what was recorded and queued.
    void clear();
    void answerNext(TZylAlertAnswer answer);
    QList<RecordedAlert> alerts() const;
    // The recorded boxes whose text holds `part`.
    QList<RecordedAlert> alertsWith(const QString& part) const;
    // Waits, without handling events, until `count` boxes whose text holds `part` are
    // recorded or the time-out passes; answers whether they were.
    bool waitForAlerts(const QString& part, int count, int timeoutMs) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable recorded_;
    QList<RecordedAlert> alerts_;
    QList<TZylAlertAnswer> answers_;
};

// The one installed by runAllTests.
RecordingAlertPresenter& alertPresenter();

} // namespace testsupport
