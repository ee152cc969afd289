// What a user of the object HTML view waits for: from SetPrimaryKey until the document
// with its pictures is laid out, beside the bare selects of the same work.
//   ObjectViewHTML/Ours/<case>   a new view (application 16's echo table) set to the key,
//                                then the document laid out to its last block
//   ObjectViewHTML/Libpq/<case>  ashtml, firstbuffer/nextbuffer and one retrievelob per
//                                picture with PQexecParams, every piece kept
//   ObjectViewHTML/QtLayout/<case> no database: what Libpq fetched, given to a bare
//                                QTextBrowser as resources and laid out the same way
// Cases: TenPictures300kB (about 300 kB of text and ten noise PNGs of about 100 kB) and
// OnePicture5MB (one noise PNG of about 5 MB). The pictures are made by the run in a
// temporary table bench_bilete of each session, which the presenter's image addresses name.
#include "bench/BenchDatabase.h"

#include "foundation/ZYL_DOABasis.h"
#include "platform/BoundValue.h"
#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "tests/support/MetaControllerOnSession.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <QUrl>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kEchoTable = 961;
constexpr int kEchoApplication = 16;

struct Case {
    const char* key;
    int pictures;
};
// Pictures 1-10 are about 100 kB, picture 11 about 5 MB.
const Case kTenPictures{"bilete:1:10:300", 10};
const Case kOnePicture{"bilete:11:11:0", 1};

QByteArray noisePng(int side) {
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), side * 3 / 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QList<QByteArray>& pictures() {
    static const QList<QByteArray> made = [] {
        QList<QByteArray> list;
        for (int i = 0; i < 10; ++i)
            list << noisePng(184 + i);
        list << noisePng(1300);
        return list;
    }();
    return made;
}

void fillPictures(platform::Session& session) {
    session.execute(QStringLiteral("drop table if exists pg_temp.bench_bilete"));
    session.execute(QStringLiteral("create temp table bench_bilete (id integer primary key, b bytea)"));
    for (int i = 0; i < pictures().size(); ++i)
        session.execute(QStringLiteral("insert into bench_bilete values ($1, $2)"),
                        {platform::BoundValue(QVariant(i + 1)), platform::BoundValue(QVariant(pictures().at(i)))});
    session.commit();
}

void fillPictures(PGconn* conn) {
    bench::bareExec(conn, "drop table if exists pg_temp.bench_bilete");
    bench::bareExec(conn, "create temp table bench_bilete (id integer primary key, b bytea)");
    for (int i = 0; i < pictures().size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        const char* values[] = {id.constData(), pictures().at(i).constData()};
        const int lengths[] = {int(id.size()), int(pictures().at(i).size())};
        const int formats[] = {0, 1};
        PGresult* r = PQexecParams(conn, "insert into bench_bilete values ($1::integer, $2::bytea)", 2, nullptr,
                                   values, lengths, formats, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(conn));
    }
}

void ViewOurs(benchmark::State& state, const Case& c) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        fillPictures(session);
        const testsupport::MetaControllerOnSession meta(&session, kEchoApplication);
        TZYL_DOAMetaController* metaController = meta.controller;
        const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(&session, false));
        double height = 0;
        qsizetype characters = 0;
        for (auto _ : state) {
            TZylObjectViewHTML view;
            view.resize(800, 600);
            view.show();   // the browser lays out for its width
            view.SetDBServices(services);
            view.SetMetaData(metaController);
            view.SetTableID(kEchoTable);
            view.SetPrimaryKey(QString::fromLatin1(c.key));
            // Laying out the last block lays out all before it, pictures included.
            QTextDocument* document = view.browser()->document();
            height = document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom();
            characters = document->characterCount();
        }
        state.counters["height"] = height;
        state.counters["characters"] = double(characters);
        metaController->ReleaseMetaData();
    });
}

struct Fetched {
    QString document;
    QList<QPair<QString, QByteArray>> pictures;   // address as the document names it, bytes
};

Fetched fetchBare(PGconn* conn, const Case& c) {
    Fetched fetched;
    const char* args[] = {"EKKO", c.key, "QTEXTBROWSER", "ZYL_TEST_PRESENTASJON"};
    bench::bareExecParams(conn, "select zyl_objectpresentation.ashtml($1, $2, $3, $4)", 4, args);
    for (const char* sql = "select zyl_objectpresentation.firstbuffer()";;
         sql = "select zyl_objectpresentation.nextbuffer()") {
        const bench::BareResult r = bench::bareExec(conn, sql);
        const QString piece = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        if (piece.isEmpty())
            break;
        fetched.document += piece;
    }
    const int first = QString::fromLatin1(c.key).section(u':', 1, 1).toInt();
    for (int i = first; i < first + c.pictures; ++i) {
        const QByteArray sql = "select b from bench_bilete where id = " + QByteArray::number(i);
        const char* values[] = {sql.constData(), "BLOB", "", "image/jpeg", "0", "0"};
        PGresult* r = PQexecParams(conn, "select zyl_lobconvert.retrievelob($1, $2, $3, $4, $5, $6)", 6, nullptr,
                                   values, nullptr, nullptr, 1);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            throw std::runtime_error(PQerrorMessage(conn));
        }
        fetched.pictures.append({QStringLiteral("internal://database/images.cgi?sql=")
                                     + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(sql)))
                                     + QStringLiteral("&datatype=BLOB"),
                                 QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0))});
        PQclear(r);
    }
    return fetched;
}

void ViewLibpq(benchmark::State& state, const Case& c) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        fillPictures(conn);
        long long bytes = 0;
        for (auto _ : state) {
            const Fetched fetched = fetchBare(conn, c);
            bytes = fetched.document.size();
            for (const auto& picture : fetched.pictures)
                bytes += picture.second.size();
        }
        state.counters["bytes"] = double(bytes);
    });
}

// What Qt alone costs for the same document: the fetched text and pictures handed to a
// bare browser as resources, then laid out as Ours does.
void ViewQtLayout(benchmark::State& state, const Case& c) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        fillPictures(conn);
        const Fetched fetched = fetchBare(conn, c);
        double height = 0;
        for (auto _ : state) {
            QTextBrowser browser;
            browser.resize(800, 600);
            browser.show();
            for (const auto& picture : fetched.pictures)
                browser.document()->addResource(QTextDocument::ImageResource, QUrl(picture.first), picture.second);
            browser.setHtml(fetched.document);
            QTextDocument* document = browser.document();
            height = document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom();
        }
        state.counters["height"] = height;
    });
}

} // namespace

BENCHMARK_CAPTURE(ViewOurs, TenPictures300kB, kTenPictures)
    ->Name("ObjectViewHTML/Ours/TenPictures300kB")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewLibpq, TenPictures300kB, kTenPictures)
    ->Name("ObjectViewHTML/Libpq/TenPictures300kB")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewQtLayout, TenPictures300kB, kTenPictures)
    ->Name("ObjectViewHTML/QtLayout/TenPictures300kB")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewOurs, OnePicture5MB, kOnePicture)
    ->Name("ObjectViewHTML/Ours/OnePicture5MB")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewLibpq, OnePicture5MB, kOnePicture)
    ->Name("ObjectViewHTML/Libpq/OnePicture5MB")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewQtLayout, OnePicture5MB, kOnePicture)
    ->Name("ObjectViewHTML/QtLayout/OnePicture5MB")->UseRealTime()->Unit(benchmark::kMillisecond);
