#include "shell/Units/ZylApplicationIdle.h"

#include "shell/Units/ZylApplication.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace {

struct IdleState {
    ZylIdleHandler handler;
    QMetaObject::Connection connection;
    bool running = false;
};

IdleState& idleState() {
    static IdleState state;
    return state;
}

void runIdle(QAbstractEventDispatcher* dispatcher) {
    IdleState& state = idleState();
    // A handler that opens a dialog starts a nested loop, which must not call it again.
    if (state.running || !state.handler)
        return;
    state.running = true;
    bool done = true;
    try {
        const ZylIdleHandler handler = state.handler;
        handler(done);
    } catch (...) {
        // The dispatcher's signal runs outside notify(), so errors are shown here.
        ZylHandleCurrentException();
    }
    state.running = false;
    if (!done)
        dispatcher->wakeUp();
}

} // namespace

void ZylSetApplicationOnIdle(ZylIdleHandler handler) {
    IdleState& state = idleState();
    state.handler = std::move(handler);
    if (state.handler && !state.connection) {
        auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        state.connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                            [dispatcher] { runIdle(dispatcher); });
    } else if (!state.handler && state.connection) {
        QObject::disconnect(state.connection);
        state.connection = {};
    }
}
