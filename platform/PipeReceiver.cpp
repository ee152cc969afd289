#include "platform/PipeReceiver.h"

#include "platform/PgResult.h"
#include "platform/RawConnection.h"
#include "platform/WakePipe.h"

namespace platform {

namespace {

// Short enough for a progress bar to move smoothly, long enough to leave the server be.
constexpr int kPollIntervalMs = 100;

// The server serves a pipe of the caller's login only, and its next message in one round
// trip: a row per item, ended by a row of type 0; no row when nothing waits.
const char* const kReceive = "select type, nummer, tekst, dato, tid, bytar from zyl_background.receive_message($1)";

// The result column of each item type orafce reports.
int columnOfItemType(int type) {
    switch (type) {
    case 9: return 1;
    case 11: return 2;
    case 12: return 3;
    case 13: return 4;
    case 23: return 5;
    default: return -1;
    }
}

} // namespace

bool PipeReceiver::receive(PGconn* conn, WakePipe& wake, const EventSink& sink) {
    bool any = false;
    for (const QString& pipe : objectNames()) {
        const PgResult message = runOnConnection(conn, QString::fromLatin1(kReceive), {pipe});
        if (message.rowCount() > 0) {
            deliver(message, pipe, sink);
            any = true;
        }
    }
    // After a message more may be waiting: ask again at once.
    return any || wake.sleep(kPollIntervalMs);
}

void PipeReceiver::deliver(const PgResult& message, const QString& pipe, const EventSink& sink) {
    QVariantList items;
    for (int row = 0; row < message.rowCount(); ++row) {
        const int type = message.value(row, 0).toInt();
        if (type == 0)
            break;
        const int column = columnOfItemType(type);
        if (column < 0) {
            // The rest of the message cannot be read in order; the server dropped it.
            sink.failed(QStringLiteral("Melding fra røret %1 har et element av ukjent type %2").arg(pipe).arg(type));
            return;
        }
        items << message.value(row, column);
    }
    sink.received(pipe, items);
}

} // namespace platform
