// zylvard-korpus [--port N]: the demo corpus server on 127.0.0.1, with the corpus read
// at start through the service zylvard-korpus.
#include "tools/korpus-server/KorpusServer.h"

#include "platform/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The event loop and the parser's process() both need the application object, so it comes
    // first.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo corpus server"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("N"), QString::number(korpus::kDefaultPort));
    parser.addOption(portOption);
    // Answers --help and unknown options by ending the program itself, so the code below sees only
    // options it knows.
    parser.process(app);
    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    // Text that is no number leaves ok false. The range check comes before the cast to quint16,
    // where 65536 would wrap to 0, which the server takes as "any free port".
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "zylvard-korpus: bad port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    // Read once, before the port is opened: a failed read ends with 1 and nothing has listened.
    QList<korpus::Sentence> sentences;
    try {
        // The login is the service section's, which db/setup writes for the local instance.
        sentences = korpus::readCorpus(QStringLiteral("service=zylvard-korpus"));
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "zylvard-korpus: %s\n", e.what());
        return 1;
    }
    korpus::KorpusServer server(sentences, quint16(port));
    if (!server.listening()) {
        std::fprintf(stderr, "zylvard-korpus: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("zylvard-korpus: %lld sentences on http://127.0.0.1:%d/sokjeskjema\n",
                static_cast<long long>(sentences.size()), port);
    // A stdout sent to a pipe or file is buffered, and exec() would hold the line back until the
    // program ends.
    std::fflush(stdout);
    return app.exec();
}
