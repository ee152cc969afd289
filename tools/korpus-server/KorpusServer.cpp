/*
 * Serves a small searchable corpus over HTTP: a form page, a logo, a text page and a word search
 * answered in XML. readCorpus loads the sentences from the database, and the constructor takes
 * such a list and registers the contents and handlers. The form page sets the session cookie that
 * the search demands, so a client fetches the form before it posts. Handlers run on the HTTP
 * server's thread, which is why the canned reply, which can be replaced at run time, is kept
 * behind a mutex.
 */
#include "tools/korpus-server/KorpusServer.h"

#include "platform/Exception.h"
#include "platform/RawConnection.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <libpq-fe.h>

#include <memory>

namespace korpus {

namespace {

using Request = testsupport::HttpTestServer::Request;
using Answer = testsupport::HttpTestServer::Answer;

const char* const kSessionCookie = "KORPUSOKT";

// The server answers anyone on the machine: it bounds what one request may hold, how
// long a silent connection stays and how long a request may take to come, and keeps
// nothing of the requests it answered.
testsupport::HttpServerLimits limitsWith(int requestDeadlineMs)
{
    return {.maxHeadBytes = 16 * 1024,
            .maxBodyBytes = 64 * 1024,
            .idleTimeoutMs = kIdleTimeoutMs,
            .requestDeadlineMs = requestDeadlineMs,
            .keepRecord = false};
}

QByteArray logoPng()
{
    QImage image(48, 24, QImage::Format_ARGB32);
    image.fill(QColor(0x2f, 0x6f, 0x9f));
    {
        // The inner block ends the painter before the image is saved; a QImage should not be used
        // elsewhere while a painter is active on it.
        QPainter painter(&image);
        painter.fillRect(QRect(4, 4, 16, 16), QColor(0xdf, 0x7f, 0x1f));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray formPage(quint16 port)
{
    // The page's addresses are absolute, so the port must be the one really listened on, not a
    // requested 0. The single arg below fills every %1 in the page.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Demokorpus</title></head>"
               "<body><p><img src=\"%1/bilete/logo.png\" alt=\"Demokorpus\"> "
               "<a href=\"%1/om\">Om Demokorpus</a></p>"
               "<form method=\"post\" action=\"%1/sok\">"
               "<p>Søkjeord: <input type=\"text\" name=\"sokjeord\" size=\"30\"> "
               "Tal på liner: <select name=\"maks\"><option>10</option>"
               "<option selected>50</option><option>200</option></select>"
               "<input type=\"hidden\" name=\"korpus\" value=\"DEMOKORPUS\"> "
               "<input type=\"submit\" name=\"sok\" value=\"Søk\"></p>"
               "</form></body></html>\n")
        .arg(base)
        .toUtf8();
}

} // namespace

QList<Sentence> readCorpus(const QString& conninfo)
{
    // PQconnectdb hands back an object to be freed even when the connection fails, so it gets its
    // owner before the status is checked. The throw below copies the error text before PQfinish
    // runs.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.toUtf8().constData()),
                                                      &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw platform::Exception(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    const platform::PgResult rows = platform::runOnConnection(
        conn.get(), QStringLiteral("select s.textid, s.ref, s.setning from zyl_leks_korpus.setning s order by s.textid"));
    QList<Sentence> sentences;
    for (int r = 0; r < rows.rowCount(); ++r)
        sentences.append({rows.value(r, 0).toInt(), rows.value(r, 1).toString(), rows.value(r, 2).toString()});
    return sentences;
}

QList<QPair<QString, QString>> decodeFormBody(const QByteArray& body)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& piece : body.split('&')) {
        if (piece.isEmpty())
            continue;
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(piece));
        const qsizetype eq = decoded.indexOf(QLatin1Char('='));
        // A piece without "=" becomes a name with an empty value. Only the first "=" splits, so
        // "maks=1=2" gives "maks" and "1=2".
        pairs.append(eq < 0 ? qMakePair(decoded, QString())
                            : qMakePair(decoded.left(eq), decoded.mid(eq + 1)));
    }
    return pairs;
}

QByteArray concordance(const QList<Sentence>& sentences, const QString& word, int maks)
{
    QString stem = word.trimmed();
    const bool anyEnding = stem.endsWith(QLatin1Char('*'));
    if (anyEnding)
        stem.chop(1);
    // The lookarounds allow whole words only: "hus*" finds "hus" and "huset" but not "båthus",
    // while plain "hus" finds just "hus", in upper or lower case. Escaping makes other pattern
    // signs in the word literal, and the Unicode option lets \w cover letters such as "å". Both
    // parts go into one arg call, so a "%2" within the word is not taken for a placeholder.
    const QRegularExpression hit(
        QStringLiteral("(?<!\\w)%1%2(?!\\w)")
            .arg(QRegularExpression::escape(stem), anyEnding ? QStringLiteral("\\w*") : QString()),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("concordance"));
    out.writeStartElement(QStringLiteral("concheader"));
    out.writeTextElement(QStringLiteral("searchstr"), word);
    out.writeTextElement(QStringLiteral("searchsystem"), QStringLiteral("DEMOKORPUS"));
    out.writeEndElement();
    int lines = 0;
    for (const Sentence& s : sentences) {
        // An empty word, or "*" alone, leaves no stem, and the pattern would then match at places
        // that hold no searched word. The reply is the header without lines.
        if (stem.isEmpty())
            break;
        auto matches = hit.globalMatch(s.text);
        // The limit counts lines over all sentences, and a sentence with two hits gives two lines.
        // A maks of zero or less gives none.
        while (matches.hasNext() && lines < maks) {
            const QRegularExpressionMatch m = matches.next();
            out.writeStartElement(QStringLiteral("concline"));
            // A hit on "hus" in "Eit hus brenn" is written as "Eit", "hus" and "brenn"; the
            // contexts are the whole rest of the sentence on either side.
            out.writeTextElement(QStringLiteral("leftcontext"), s.text.left(m.capturedStart()).trimmed());
            out.writeTextElement(QStringLiteral("searched"), m.captured());
            out.writeTextElement(QStringLiteral("rightcontext"), s.text.mid(m.capturedEnd()).trimmed());
            out.writeStartElement(QStringLiteral("info"));
            out.writeTextElement(QStringLiteral("ref"), s.ref);
            out.writeTextElement(QStringLiteral("textid"), QString::number(s.textid));
            out.writeEndElement();
            out.writeEndElement();
            ++lines;
        }
    }
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

KorpusServer::KorpusServer(QList<Sentence> sentences, quint16 port, int requestDeadlineMs)
    : http_(port, limitsWith(requestDeadlineMs)),
      sentences_(std::move(sentences)),
      session_(QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{
    http_.setContent(QStringLiteral("/bilete/logo.png"), logoPng(), "image/png");
    http_.setContent(QStringLiteral("/om"),
                     QStringLiteral("<html><body><h1>Demokorpus</h1><p>Eit lite korpus av "
                                    "oppdikta nynorske tekstar.</p></body></html>")
                         .toUtf8(),
                     "text/html; charset=utf-8");
    // http_ listens once constructed, so its port is settled here even when 0 was asked for.
    const QByteArray page = formPage(http_.port());
    const QByteArray cookie = QByteArray(kSessionCookie) + '=' + session_ + "; Path=/";
    // Page and cookie are captured by value, so this handler needs nothing from the object. The
    // search handler below captures this and relies on the object living as long as requests are
    // answered.
    http_.setHandler(QStringLiteral("/sokjeskjema"), [page, cookie](const Request&) {
        return Answer{200, "text/html; charset=utf-8", page, {{"Set-Cookie", cookie}}};
    });
    http_.setHandler(QStringLiteral("/sok"), [this](const Request& r) { return search(r); });
}

void KorpusServer::setCannedReply(std::optional<QByteArray> reply)
{
    // Set on the caller's thread and read on the server's. An empty optional brings the real
    // search back.
    QMutexLocker lock(&mutex_);
    canned_ = std::move(reply);
}

Answer KorpusServer::search(const Request& request)
{
    const QByteArray wanted = QByteArray(kSessionCookie) + '=' + session_;
    bool session = false;
    // One Cookie header may carry several pairs, as in "a=1; b=2"; the space after each semicolon
    // is trimmed before the comparison.
    for (const QByteArray& c : request.headers.value("cookie").split(';'))
        session = session || c.trimmed() == wanted;
    if (request.method != "POST")
        return {404, "text/plain", "not found"};
    if (!session)
        return {403, "text/plain", "no session"};
    {
        // The reply is copied into the answer while the lock is held. It comes after the method
        // and cookie checks, so a canned reply still needs a POST with the session cookie, but the
        // form fields are not looked at.
        QMutexLocker lock(&mutex_);
        if (canned_)
            return {200, "text/xml; charset=utf-8", *canned_};
    }
    QString word;
    // Used when the form has no maks field. A maks that is not a number becomes 0 and so gives no
    // lines; of repeated fields the last one counts.
    int maks = 50;
    for (const auto& [name, value] : decodeFormBody(request.body)) {
        if (name == QLatin1String("sokjeord"))
            word = value;
        else if (name == QLatin1String("maks"))
            maks = value.toInt();
    }
    // Checked before the word is built into a pattern. The size counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (word.size() > kMaxWordLength) {
        // The word itself stays out of the log.
        qWarning().noquote() << QStringLiteral("zylvard-korpus: søkjeord på %1 teikn avvist").arg(word.size());
        return {400, "text/plain; charset=utf-8",
                QStringLiteral("Søkjeordet er lengre enn %1 teikn\n").arg(kMaxWordLength).toUtf8()};
    }
    return {200, "text/xml; charset=utf-8", concordance(sentences_, word, maks)};
}

} // namespace korpus
