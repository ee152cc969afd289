// Scanning cards into the place-name card archive, beside the bare work on the same pages:
//   FacsimileScan20/Ours   the loading window ("Innlasting av faksimilar", opened from the
//                          card viewer) scanning two feeder runs of ten 150 dpi grey pages
//                          from SANE's test device: per page a card and its picture row, the
//                          TIFF (uncompressed, 256 greys) into memory, the upload, a commit
//   FacsimileScan20/Bare   the same twenty pages, read from the device once before: per page
//                          the card and picture row, libtiff's TIFF, the upload's statements
//                          with PQexecParams, a commit
// Ours includes the test device's reading of the pages (the window cannot be handed pages
// already read); the counter scan_ms says how long the device took alone. The cards made
// are deleted after each round, untimed.
#include "bench/BarePicture.h"
#include "bench/BenchDatabase.h"
#include "bench/InCardArchiveSchema.h"
#include "bench/ViewerInBrowser.h"
#include "bench/WaitWhile.h"

#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/Sane.h"
#include "tests/support/TestScanners.h"
#include "viewers/common/ZylScannerSettings.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivFaksimileInnlasting.h"
#include "viewers/namecards/ZYLV_FrameZYLNamnKortarkiv.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <functional>
#include <stdexcept>
#include <string>

// Named for the file: the bench compiles as unity sources.
namespace namnfaksimilescanbench {

constexpr int kResolution = 150;
constexpr int kRuns = 2;
const bench::PictureTarget kTarget = {
    1701, "ZYL_NAMN_KORTARKIV",
    "<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>", "skanna.tif"};

void waitWhile(const std::function<bool()>& busy) { bench::waitWhile(busy, "the scan"); }

void deleteCards(const QList<qlonglong>& cards) {
    platform::Session& session = bench::idleSession();
    for (qlonglong card : cards)
        session.execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = $1::bigint"),
                        {platform::BoundValue(card)});
    session.commit();
}

// The test device at 150 dpi grey, its feeder chosen by the window.
std::shared_ptr<platform::sane::Device> scanner() {
    testsupport::useTestScanners();
    std::shared_ptr<platform::sane::Device> device = testsupport::freshTestScanner();
    device->setValue("resolution", kResolution);
    return device;
}

void ScanOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const std::shared_ptr<platform::sane::Device> device = scanner();
        const bench::InCardArchiveSchema schema(bench::idleSession());
        bench::ViewerInBrowser<TZYLNamnKortarkiv> shown(bench::idleSession(), 1700, {1000, 800},
                                                        zylnamnkortarkiv::InitializePackage,
                                                        zylnamnkortarkiv::FinalizePackage);
        shown.viewer().ShowObject(QStringLiteral("1"), {});
        QPointer<TZYLNamnKortarkivFaksimileInnlasting> window =
            qobject_cast<TZYLNamnKortarkivFaksimileInnlasting*>(shown.viewer().OpenFacsimileLoading());
        if (!window)
            throw std::runtime_error("no loading window");
        waitWhile([&] { return !window->SourcesListed(); });
        window->OpenSource(device->name());
        window->ArchiveBox()->setCurrentText(QStringLiteral("Namnearkivet i Bergen"));
        window->CountyBox()->setCurrentText(QStringLiteral("Hordaland"));
        window->DistrictBox()->setCurrentText(QStringLiteral("Kvam"));
        ZylScannerSettings* settings = window->ScannerSettings();
        settings->PixelType()->button(1)->setChecked(true);
        settings->HorizontalNumber()->setValue(kResolution);
        for (auto _ : state) {
            const int before = window->MadeCards().size();
            for (int run = 0; run < kRuns; ++run) {
                window->StartScanning();
                waitWhile([&] { return window->Scanning(); });
            }
            state.PauseTiming();
            const QList<qlonglong> made = window->MadeCards().mid(before);
            if (made.size() != 10 * kRuns)
                throw std::runtime_error("not every page became a card");
            deleteCards(made);
            state.ResumeTiming();
        }
        window->close();
        waitWhile([&] { return bool(window); });
    });
}

// The pages as the device gives them, read once.
QList<QImage> pages() {
    const std::shared_ptr<platform::sane::Device> device = scanner();
    QList<QImage> read;
    while (read.size() < 10 * kRuns) {
        const platform::sane::ScanResult page = device->scanImage();
        if (!page.ok())
            throw std::runtime_error(page.text.toStdString());
        read << page.image;
    }
    device->cancel();
    return read;
}

std::string text(const bench::BareResult& result) { return PQgetvalue(result.get(), 0, 0); }

void ScanBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        QElapsedTimer reading;
        reading.start();
        const QList<QImage> scanned = pages();
        state.counters["scan_ms"] = double(reading.elapsed());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("skanna.tif"));
        for (auto _ : state) {
            QList<qlonglong> made;
            for (const QImage& page : scanned) {
                bench::bareExec(conn, "begin");
                const char* card[] = {"Namnearkivet i Bergen", "Hordaland", "Kvam"};
                const std::string id = text(bench::bareExecParams(
                    conn, "select stadnamn_rediger.nytt_stadnamn($1, $2, $3, 'Skanna')", 3, card));
                const char* cardId[] = {id.c_str()};
                const std::string picture = text(bench::bareExecParams(
                    conn,
                    "insert into zyl_namn_kortarkiv.v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
                    "values (nextval('zyl_namn_kortarkiv.seq_bilete_id'), $1::bigint, 'Faksimile') returning bilete_id",
                    1, cardId));
                const QByteArray tiff = bench::greyTiff(page, kResolution, file);
                bench::bareUploadPicture(conn, tiff, page.width(), page.height(), kTarget, picture);
                bench::bareExec(conn, "commit");
                made << std::stoll(id);
            }
            state.PauseTiming();
            deleteCards(made);
            state.ResumeTiming();
        }
    });
}

} // namespace namnfaksimilescanbench

BENCHMARK(namnfaksimilescanbench::ScanOurs)->Name("FacsimileScan20/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(namnfaksimilescanbench::ScanBare)->Name("FacsimileScan20/Bare")->UseRealTime()->Unit(benchmark::kMillisecond);
