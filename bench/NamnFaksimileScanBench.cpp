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
#include "bench/BenchDatabase.h"
#include "bench/InCardArchiveSchema.h"
#include "bench/ViewerInBrowser.h"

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
#include <QFile>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <tiffio.h>

#include <functional>
#include <stdexcept>
#include <string>

// Named for the file: the bench compiles as unity sources.
namespace namnfaksimilescanbench {

constexpr int kResolution = 150;
constexpr int kRuns = 2;
const char kDescriptor[] =
    "<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>";

void waitWhile(const std::function<bool()>& busy) {
    QElapsedTimer waited;
    waited.start();
    while (busy()) {
        if (waited.elapsed() > 600000)
            throw std::runtime_error("the scan did not end");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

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

QByteArray tiffOf(const QImage& page, const QString& path) {
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        throw std::runtime_error("libtiff cannot write the page");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, grey.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, grey.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(kResolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(kResolution));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < grey.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(grey.constScanLine(y)), uint32_t(y), 0);
    TIFFClose(tiff);
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw std::runtime_error("the page's TIFF cannot be read back");
    return written.readAll();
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
                const QByteArray tiff = tiffOf(page, file);
                const std::string media = text(bench::bareExec(conn, "select media_file_utilities.new_empty_external_mediafile()"));
                const std::string path = text(bench::bareExec(conn, "select media_file_utilities.get_dest_path(1, 1701)"));
                const std::string bytes = "\\x" + tiff.toHex().toStdString();
                const char* store[] = {bytes.c_str(), path.c_str()};
                bench::bareExecParams(conn, "select media_file_utilities.write_to_file($1::bytea, $2)", 2, store);
                const char* link[] = {media.c_str(), path.c_str()};
                bench::bareExecParams(conn, "call media_file_utilities.connect_media_fil_to_filename($1::integer, $2)", 2,
                                      link);
                const std::string width = std::to_string(page.width()), height = std::to_string(page.height()),
                                  length = std::to_string(tiff.size());
                const char* properties[] = {width.c_str(), height.c_str(), length.c_str(), media.c_str()};
                bench::bareExecParams(conn,
                                      "update zyl_felles.media_fil set bilde_width = $1::integer, bilde_height = $2::integer, "
                                      "bilde_content_length = $3::integer, bilde_file_format = 'TIFF', "
                                      "bilde_mime_type = 'image/tiff' where mediafil_id = $4::integer",
                                      4, properties);
                const char* load[] = {media.c_str(), picture.c_str(), kDescriptor};
                bench::bareExecParams(conn,
                                      "select media_file_utilities.loadimage($1::integer, 'ZYL_NAMN_KORTARKIV', $2::bigint, "
                                      "1701, $3, 'skanna.tif')",
                                      3, load);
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
