#include "platform/PipeReceiver.h"

#include "platform/PgResult.h"
#include "platform/RawConnection.h"
#include "platform/WakePipe.h"

namespace platform {

namespace {

// Short enough for a progress bar to move smoothly, long enough to leave the server be.
constexpr int kPollIntervalMs = 100;

// One round trip per item: the type, and the item read by the one matching unpack call.
const char* const kNextItem =
    "select t,"
    " case when t = 9 then dbms_pipe.unpack_message_number() end,"
    " case when t = 11 then dbms_pipe.unpack_message_text() end,"
    " case when t = 12 then dbms_pipe.unpack_message_date() end,"
    " case when t = 13 then dbms_pipe.unpack_message_timestamp()::timestamp end,"
    " case when t = 23 then dbms_pipe.unpack_message_bytea() end"
    " from dbms_pipe.next_item_type() t";

// The result column of each item type orafce reports; 0 ends the message.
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
        // 0 is a message, 1 the time-out (here: nothing waiting).
        const PgResult status = runOnConnection(conn, QStringLiteral("select dbms_pipe.receive_message($1, 0)"), {pipe});
        if (status.value(0, 0).toInt() == 0) {
            unpackMessage(conn, pipe, sink);
            any = true;
        }
    }
    // After a message more may be waiting: ask again at once.
    return any || wake.sleep(kPollIntervalMs);
}

void PipeReceiver::unpackMessage(PGconn* conn, const QString& pipe, const EventSink& sink) {
    QVariantList items;
    for (;;) {
        const PgResult item = runOnConnection(conn, QString::fromLatin1(kNextItem));
        const int type = item.value(0, 0).toInt();
        if (type == 0)
            break;
        const int column = columnOfItemType(type);
        if (column < 0) {
            // The rest of the message cannot be read in order; the next receive drops it.
            sink.failed(QStringLiteral("Melding fra røret %1 har et element av ukjent type %2").arg(pipe).arg(type));
            return;
        }
        items << item.value(0, column);
    }
    sink.received(pipe, items);
}

} // namespace platform
