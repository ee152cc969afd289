#pragma once
// The listening side of the trace protocol, used by the trace window program: it
// answers the version question and hands every other message on as a signal.

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace platform::trace {

class TraceServer : public QObject {
    Q_OBJECT
public:
    explicit TraceServer(QObject* parent = nullptr);

    // Listens under the name; a stale socket file of a dead window is taken over,
    // a live window keeps its name and this call fails.
    bool listen(const QString& name);
    QString errorString() const;

signals:
    void messageReceived(const QString& method, const QString& text);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_;
};

} // namespace platform::trace
