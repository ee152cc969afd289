/*
 * Turns the reports on a connection's progress pipe into events for a form. SetDBServices comes
 * first and points the listener at the connection and its pipe; SetActive(true) then starts it,
 * and is needed again after each change of services. A report is stored in its Last field before
 * its event fires, so a handler reads the new value from the sender.
 */
#include "foundation/ZylDOABackgroundThreadListener.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylPipeProgress.h"
#include "platform/Event.h"

TZylDOADBBackgroundThreadListener::TZylDOADBBackgroundThreadListener(QObject* owner)
    : QObject(owner), listener_(new platform::Event(this)) {
    listener_->setKind(platform::Event::Pipe);
    listener_->setSynchronized(true);
    listener_->setOnEvent([this](platform::Event*, const QString&, const QVariantList& items) {
        PipeMessageReceived(items);
    });
    // The handler runs from the event loop, where nothing could catch a raised error.
    listener_->setOnError([](platform::Event*, const QString& message) { ZylShowError(message); });
}

// Deleted here, while the fields and events that its handler uses still exist. As a mere child it
// would outlive them until the QObject destructor.
TZylDOADBBackgroundThreadListener::~TZylDOADBBackgroundThreadListener() { delete listener_; }

void TZylDOADBBackgroundThreadListener::SetDBServices(IZylDBServices* services) {
    services_ = services;
    // Stopped before the connection and pipe name are replaced, so that it does not run on a mix
    // of old and new.
    if (listener_->isStarted())
        listener_->stop();
    if (!services)
        return;
    services->AssignConnectionTo(listener_);
    // The pipe is made private to the login before anything reports into it.
    listener_->setObjectNames(
        services->SelectString(QStringLiteral("select zyl_background.open_pipe()"), QString()));
}

void TZylDOADBBackgroundThreadListener::SetActive(bool active) {
    if (listener_->isStarted() == active)
        return;
    if (listener_->isStarted())
        listener_->stop();
    // Without services a request to start is passed over silently; Active() tells whether it took
    // effect.
    if (active && services_)
        listener_->start();
}

bool TZylDOADBBackgroundThreadListener::Active() const { return listener_->isStarted(); }

QString TZylDOADBBackgroundThreadListener::PipeName() const { return listener_->objectNames(); }

void TZylDOADBBackgroundThreadListener::PipeMessageReceived(const QVariantList& items) {
    ZylDispatchPipeMessage(items, {[this](const QString& text) {
                                       lastStatus_ = text;
                                       fire(OnStatus);
                                   },
                                   [this](double percent) {
                                       lastPercent_ = percent;
                                       fire(OnPercent);
                                   },
                                   [this](const QString& line) {
                                       lastMessageLine_ = line;
                                       fire(OnMessageLine);
                                   }});
}

// Calling an empty std::function throws, so an event that the form has not set is skipped.
void TZylDOADBBackgroundThreadListener::fire(const NotifyEvent& event) {
    if (event)
        event(this);
}
