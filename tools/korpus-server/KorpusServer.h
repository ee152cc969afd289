#pragma once
// The demo corpus server: a search form (GET /sokjeskjema, which starts a session by
// cookie), a concordance search of the corpus's sentences (POST /sok), a picture and a
// page about the corpus. It serves on 127.0.0.1 from a thread of its own, answers a head
// over 16 KiB with 431 and a body over 64 KiB with 413 before reading them, closes a
// connection silent for 10 s or whose request has not all come 10 s after its first byte,
// and keeps no record of the requests.

#include "tests/support/HttpTestServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace korpus {

struct Sentence {
    int textid;
    QString ref;
    QString text;
};

// The corpus as the database holds it (zyl_leks_korpus.setning), by text id. Throws
// platform::DatabaseError.
QList<Sentence> readCorpus(const QString& conninfo);

// A form body split at "&" into names and values with their percent escapes decoded and
// nothing else ("+" stays "+").
QList<QPair<QString, QString>> decodeFormBody(const QByteArray& body);

// The concordance of word over the sentences: each occurrence as a whole word, case
// ignored, a trailing "*" matching any ending; at most maks lines in text-id order.
QByteArray concordance(const QList<Sentence>& sentences, const QString& word, int maks);

constexpr quint16 kDefaultPort = 18642;
// A search word longer than this is refused (400).
constexpr qsizetype kMaxWordLength = 100;
// A connection that sends nothing for this long is closed.
constexpr int kIdleTimeoutMs = 10000;
// A connection whose request has not all come this long after its first byte is closed.
constexpr int kRequestDeadlineMs = 10000;

class KorpusServer {
public:
    // Port 0 takes a free one.
    explicit KorpusServer(QList<Sentence> sentences, quint16 port = 0, int requestDeadlineMs = kRequestDeadlineMs);

    bool listening() const { return http_.listening(); }
    quint16 port() const { return http_.port(); }
    QUrl url(const QString& path) const { return http_.url(path); }
    // From now on every search answers these bytes; nullopt returns to real searches.
    void setCannedReply(std::optional<QByteArray> reply);

private:
    testsupport::HttpTestServer::Answer search(const testsupport::HttpTestServer::Request& request);

    testsupport::HttpTestServer http_;
    const QList<Sentence> sentences_;
    const QByteArray session_;
    QMutex mutex_;
    std::optional<QByteArray> canned_;
};

} // namespace korpus
