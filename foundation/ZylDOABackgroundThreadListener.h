#pragma once
// Listens to the progress pipe of a connection, for forms that run their own
// background work on it, and passes each report on as an event.

#include "foundation/ZylInterface.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class IZylDBServices;

namespace platform {
class Event;
}

class TZylDOADBBackgroundThreadListener : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TZylDOADBBackgroundThreadListener* sender)>;

    explicit TZylDOADBBackgroundThreadListener(QObject* owner = nullptr);
    ~TZylDOADBBackgroundThreadListener() override;

    // Listens to the pipe of these services' connection, made private to their login
    // here; stops a running listener and leaves it stopped.
    void SetDBServices(IZylDBServices* services);
    // Starts only when services are set.
    void SetActive(bool active);
    bool Active() const;

    QString LastStatus() const { return lastStatus_; }
    double LastPercent() const { return lastPercent_; }
    QString LastMessageLine() const { return lastMessageLine_; }
    QString PipeName() const;

    NotifyEvent OnStatus;
    NotifyEvent OnPercent;
    NotifyEvent OnMessageLine;

private:
    void PipeMessageReceived(const QVariantList& items);
    void fire(const NotifyEvent& event);

    platform::Event* listener_;
    zyl::Ref<IZylDBServices> services_;
    QString lastStatus_;
    double lastPercent_ = 0;
    QString lastMessageLine_;
};
