// The demo corpus server through the window's HTTP client: the form's cookie opens the
// search, the search finds whole words as the form sent them, and the routes answer as
// the window expects; through a raw socket, the limits it sets to clients it does not
// know.
#include "tools/korpus-server/KorpusServer.h"

#include "platform/HttpClient.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's count of heap bytes in use (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using korpus::Sentence;

const QList<Sentence> kSentences = {
    {10, QStringLiteral("A1"), QStringLiteral("Huset stod ved eit hus.")},
    {20, QStringLiteral("A1"), QStringLiteral("Eit HUS og husa.")},
    {30, QStringLiteral("B2"), QStringLiteral("Ingen hushald her.")},
    {40, QStringLiteral("B2"), QStringLiteral("Pluss+minus er ord.")},
};

struct Line {
    QString left, searched, right, ref, textid;
    bool operator==(const Line&) const = default;
};

// The lines of a concordance reply (and its search string), read element by element.
QList<Line> linesOf(const QByteArray& xml, QString* searchstr = nullptr)
{
    QXmlStreamReader in(xml);
    QList<Line> lines;
    Line line;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = in.name().toString();
        if (name == QLatin1String("concordance") || name == QLatin1String("concheader")
            || name == QLatin1String("info"))
            continue;
        if (name == QLatin1String("concline")) {
            line = {};
            continue;
        }
        const QString text = in.readElementText();
        if (name == QLatin1String("searchstr") && searchstr)
            *searchstr = text;
        else if (name == QLatin1String("leftcontext"))
            line.left = text;
        else if (name == QLatin1String("searched"))
            line.searched = text;
        else if (name == QLatin1String("rightcontext"))
            line.right = text;
        else if (name == QLatin1String("ref"))
            line.ref = text;
        else if (name == QLatin1String("textid")) {
            line.textid = text;
            lines.append(line);
        }
    }
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString() << xml.constData();
    return lines;
}

TEST(KorpusServer, SearchesWholeWordsAfterTheFormsCookie)
{
    korpus::KorpusServer server(kSentences);
    ASSERT_TRUE(server.listening());
    platform::HttpClient client;

    try {
        client.post(server.url("/sok"), "sokjeord=hus&maks=50");
        FAIL() << "a search without the form's session must be refused";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_TRUE(e.message().contains(server.url("/sok").toString())) << e.message().toStdString();
    }

    const QString page = QString::fromUtf8(client.get(server.url("/sokjeskjema")));
    EXPECT_TRUE(page.contains(QStringLiteral("action=\"%1\"").arg(server.url("/sok").toString())));
    EXPECT_TRUE(page.contains(QStringLiteral("method=\"post\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<option selected>50</option>")));
    EXPECT_TRUE(page.contains(server.url("/bilete/logo.png").toString()));
    EXPECT_FALSE(QImage::fromData(client.get(server.url("/bilete/logo.png"))).isNull());
    EXPECT_TRUE(QString::fromUtf8(client.get(server.url("/om"))).contains(QStringLiteral("Demokorpus")));

    struct Case {
        QByteArray body;
        QList<Line> lines;
    };
    const QList<Case> cases = {
        {"sokjeord=hus&maks=50",
         {{"Huset stod ved eit", "hus", ".", "A1", "10"}, {"Eit", "HUS", "og husa.", "A1", "20"}}},
        {"sokjeord=hus*&maks=50",
         {{"", "Huset", "stod ved eit hus.", "A1", "10"}, {"Huset stod ved eit", "hus", ".", "A1", "10"},
          {"Eit", "HUS", "og husa.", "A1", "20"}, {"Eit HUS og", "husa", ".", "A1", "20"},
          {"Ingen", "hushald", "her.", "B2", "30"}}},
        {"sokjeord=hus*&maks=2",
         {{"", "Huset", "stod ved eit hus.", "A1", "10"}, {"Huset stod ved eit", "hus", ".", "A1", "10"}}},
        {"sokjeord=%48US&maks=1", {{"Huset stod ved eit", "hus", ".", "A1", "10"}}},
        // "+" is no blank here: it stays part of the word.
        {"sokjeord=pluss+minus&maks=10", {{"", "Pluss+minus", "er ord.", "B2", "40"}}},
        {"sokjeord=&maks=10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        EXPECT_EQ(linesOf(client.post(server.url("/sok"), c.body)), c.lines);
    }

    server.setCannedReply(QByteArray("<canned/>"));
    EXPECT_EQ(client.post(server.url("/sok"), "sokjeord=hus"), "<canned/>");
    server.setCannedReply(std::nullopt);
    QString searchstr;
    EXPECT_EQ(linesOf(client.post(server.url("/sok"), "sokjeord=ved&maks=5"), &searchstr).size(), 1);
    EXPECT_EQ(searchstr, QStringLiteral("ved"));

    try {
        client.get(server.url("/annan"));
        FAIL() << "an unknown path must raise";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 404);
    }
}

TEST(KorpusServer, DecodesFormBodiesWithoutTouchingPlus)
{
    using Pairs = QList<QPair<QString, QString>>;
    EXPECT_EQ(korpus::decodeFormBody("a=1&b=x%26y%20z&c=p+q&d"),
              (Pairs{{"a", "1"}, {"b", "x&y z"}, {"c", "p+q"}, {"d", ""}}));
    EXPECT_EQ(korpus::decodeFormBody("q=%C3%A6"), (Pairs{{"q", QStringLiteral("æ")}}));
    EXPECT_EQ(korpus::decodeFormBody(""), Pairs{});
}

// A raw client: sends bytes as they are and reads the answer to its end.
struct RawExchange {
    int status = 0;          // 0: no answer
    bool closedByServer = false;
};

RawExchange exchange(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawExchange result;
    if (!socket.waitForConnected(5000))
        return result;
    socket.write(bytes);
    QByteArray answer;
    QDeadlineTimer deadline(30000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(100);
        else
            socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    result.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    if (statusLine.value(0).startsWith("HTTP/1."))
        result.status = statusLine.value(1).toInt();
    return result;
}

QByteArray request(const QByteArray& path, qsizetype headerBytes, qsizetype bodyBytes)
{
    QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (headerBytes > 0)
        head += "X-Fyll: " + QByteArray(headerBytes, 'x') + "\r\n";
    head += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n";
    return head + QByteArray(bodyBytes, 'b');
}

TEST(KorpusServer, RefusesHeadsAndBodiesOverTheirCaps)
{
    korpus::KorpusServer server(kSentences);
    ASSERT_TRUE(server.listening());
    struct Case {
        const char* what;
        QByteArray bytes;
        int status;
    };
    const Case cases[] = {
        {"a head of 15 KiB", request("/om", 15 * 1024, 0), 200},
        {"a head of 20 KiB", request("/om", 20 * 1024, 0), 431},
        {"a head of 20 KiB without its end", QByteArray("GET /om HTTP/1.1\r\nX-Fyll: ") + QByteArray(20 * 1024, 'x'), 431},
        {"a body of 60 KiB", request("/om", 0, 60 * 1024), 200},
        {"a body of 1 MB", request("/om", 0, 1024 * 1024), 413},
        {"a length that is no number", "POST /om HTTP/1.1\r\nContent-Length: mange\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RawExchange answer = exchange(server.port(), c.bytes);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(answer.closedByServer);
    }
}

TEST(KorpusServer, ClosesAConnectionSilentForTenSeconds)
{
    korpus::KorpusServer server(kSentences);
    for (const QByteArray& sent : {QByteArray(), QByteArray("GET /om HTTP/1.1\r\nHost: ")}) {
        SCOPED_TRACE(sent.constData());
        // Started before the server can start its own wait, so however slow the machine,
        // a close that came early shows as too short a time here.
        QElapsedTimer idle;
        idle.start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(testsupport::kPatienceMs));
        socket.write(sent);
        socket.waitForBytesWritten(testsupport::kPatienceMs);
        // The deadline only bounds the wait; the check is that it closed, and not early (a
        // coarse timer may fire up to a twentieth of its time before it).
        EXPECT_TRUE(socket.waitForDisconnected(testsupport::kPatienceMs));
        EXPECT_GE(idle.elapsed(), korpus::kIdleTimeoutMs * 19 / 20);
    }
}

// A byte a second keeps the idle timer from ever firing; the request's deadline, counted
// from its first byte, closes the connection all the same.
TEST(KorpusServer, ClosesAConnectionWhoseRequestIsNotAllThereAtItsDeadline)
{
    constexpr int kDeadlineMs = 3000;
    korpus::KorpusServer server(kSentences, 0, kDeadlineMs);
    ASSERT_TRUE(server.listening());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(testsupport::kPatienceMs));
    // Started before the first byte goes, so a close that came early shows as too short a time.
    QElapsedTimer sending;
    sending.start();
    const QByteArray head = "GET /om HTTP/1.1\r\nX-Sakte: " + QByteArray(1000, 'x');
    qsizetype sent = 0;
    QDeadlineTimer patience(testsupport::kPatienceMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !patience.hasExpired() && sent < head.size()) {
        socket.write(head.mid(sent++, 1));
        socket.waitForBytesWritten(testsupport::kPatienceMs);
        socket.waitForDisconnected(1000);
    }
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_LT(sent, head.size()) << "the whole head went without the server closing";
    EXPECT_GE(sending.elapsed(), kDeadlineMs * 19 / 20);
}

QStringList& warnings()
{
    static QStringList lines;
    return lines;
}
QMutex warningsLock;

TEST(KorpusServer, ALongSearchWordIsRefusedWithAShortLogLine)
{
    korpus::KorpusServer server(kSentences);
    platform::HttpClient client;
    client.get(server.url("/sokjeskjema"));   // the form's cookie
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        QMutexLocker lock(&warningsLock);
        warnings() << text;
    });
    const QString longWord(101, QLatin1Char('h'));
    int status = 0;
    try {
        client.post(server.url("/sok"), "sokjeord=" + longWord.toUtf8() + "&maks=5");
    } catch (const platform::HttpError& e) {
        status = e.status();
    }
    const QByteArray hundred = "sokjeord=" + QByteArray(99, 'h') + "*&maks=5";
    const bool hundredAnswered = !client.post(server.url("/sok"), hundred).isEmpty();
    qInstallMessageHandler(previous);
    EXPECT_EQ(status, 400);
    EXPECT_TRUE(hundredAnswered);
    QMutexLocker lock(&warningsLock);
    ASSERT_EQ(warnings().size(), 1) << warnings().join('\n').toStdString();
    EXPECT_EQ(warnings()[0], QStringLiteral("zylvard-korpus: søkjeord på 101 teikn avvist"));
}

// Memory this process holds, in bytes: its resident size, or under AddressSanitizer the
// heap blocks in use, since the sanitizer keeps freed blocks aside for a while and so
// grows the resident size with what the program gave back.
qint64 heldBytes()
{
#ifdef __SANITIZE_ADDRESS__
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
#endif
}

// Nothing of an answered request stays: 200 requests of 60 KiB each, which a record
// would keep (12 MB), leave the memory where it was.
TEST(KorpusServer, KeepsNothingOfTheRequestsItAnswered)
{
    korpus::KorpusServer server(kSentences);
    const QByteArray bytes = request("/om", 0, 60 * 1024);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(exchange(server.port(), bytes).status, 200);
    const qint64 before = heldBytes();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(exchange(server.port(), bytes).status, 200);
    const qint64 grown = heldBytes() - before;
    EXPECT_LT(grown, 4 * 1024 * 1024) << grown;
}

} // namespace
