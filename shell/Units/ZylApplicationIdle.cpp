/*
 * Runs one handler each time the main thread's event dispatcher is about to block. The setter
 * stores the handler in a single static state and connects runIdle to the dispatcher; runIdle
 * calls it, counts the event passes begun meanwhile and wakes the dispatcher when the handler
 * wants another turn.
 */
#include "shell/Units/ZylApplicationIdle.h"

#include "foundation/L1DebugWindow.h"
#include "shell/Units/ZylApplication.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace {

struct IdleState {
    ZylIdleHandler handler;
    QString name;
    QMetaObject::Connection connection;
    bool running = false;
    int eventPasses = 0;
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
    state.eventPasses = 0;
    // Every event pass, nested loops and processEvents alike, begins with awake.
    const QMetaObject::Connection counter = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                                                             [&state] { ++state.eventPasses; });
    // A handler that leaves done alone, or throws before changing it, lets the loop sleep.
    bool done = true;
    try {
        // Called through a copy, because the handler may replace or remove itself through
        // ZylSetApplicationOnIdle, which would destroy the function while it runs.
        const ZylIdleHandler handler = state.handler;
        handler(done);
    } catch (...) {
        // The dispatcher's signal runs outside notify(), so errors are shown here.
        ZylHandleCurrentException();
    }
    QObject::disconnect(counter);
    if (state.eventPasses > 0)
        L1DebugWindow().Warning(QStringLiteral("Tomgangshandsamaren %1 køyrde %2 hendingsrundar")
                                    .arg(state.name.isEmpty() ? QStringLiteral("(utan namn)") : state.name)
                                    .arg(state.eventPasses));
    state.eventPasses = 0;
    state.running = false;
    // The wake-up keeps the coming wait from blocking, so the loop goes round and aboutToBlock
    // fires again.
    if (!done)
        dispatcher->wakeUp();
}

} // namespace

void ZylSetApplicationOnIdle(ZylIdleHandler handler, const QString& name) {
    IdleState& state = idleState();
    state.handler = std::move(handler);
    state.name = name;
    // Connected once; a later handler just replaces the stored one, otherwise each idle turn would
    // call it twice. The application object must already exist.
    if (state.handler && !state.connection) {
        auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        state.connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                            [dispatcher] { runIdle(dispatcher); });
    } else if (!state.handler && state.connection) {
        QObject::disconnect(state.connection);
        state.connection = {};
    }
}

int ZylIdlePassEventPasses() { return idleState().eventPasses; }
