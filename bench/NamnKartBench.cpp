// The place-name maps, beside the bare work of the same:
//   MapOpen/Ours    the map viewer shown map 2 of the demo (its description, its two
//                   pictures listed, the standard one read, decoded and shown fitted),
//                   painted; untimed before, the other picture and a map without any
//                   shown, so the standard one is read again
//   MapOpen/Libpq   the map's row, its pictures' list and the standard picture's bytes in
//                   one block, the picture decoded and scaled to the view
//   MapSave/Ours    "Lagre" in the scanning window (opened from the viewer, on its own
//                   clone) of a 1600 x 1200 grey page with its description: the map, the
//                   page as TIFF, its upload to the media store, a commit ("Data er
//                   allereie lagra!" answered "Lagre på nytt")
//   MapSave/Libpq   the insert of the map, libtiff's TIFF of the page, the upload's
//                   statements, a commit
// The maps saved are deleted when the case ends.
#include "bench/BarePicture.h"
#include "bench/BenchDatabase.h"
#include "bench/InSchema.h"
#include "bench/ViewerInBrowser.h"
#include "bench/WaitWhile.h"

#include "foundation/ZylMessage.h"
#include "platform/BoundValue.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "tests/support/TestScanners.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"
#include "viewers/namemaps/ZYLV_FormZylNamnKartLastFraSkanner.h"
#include "viewers/namemaps/ZYLV_FrameZYLNamnKartViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>

// Named for the file: the bench compiles as unity sources.
namespace namnkartbench {

constexpr int kMapTable = 1800;
constexpr int kResolution = 150;
const char kShownMap[] = "2";
const bench::PictureTarget kTarget = {kMapTable, "ZYL_NAMN_KART", TFormZylNamnKartLastFraSkanner::ImageDescriptor,
                                      "kart.tif"};
// What the bare side scales the picture to: the fitted view of the viewer's size.
const QSize kView(1000, 800);

class MapViewer {
public:
    MapViewer()
        : schema_(bench::idleSession(), QStringLiteral("ZYL_NAMN_KART")),
          shown_(bench::idleSession(), kMapTable, kView, zylnamnkart::InitializePackage, zylnamnkart::FinalizePackage) {}
    TZYLNamnKartViewer& viewer() { return shown_.viewer(); }

private:
    bench::InSchema schema_;
    bench::ViewerInBrowser<TZYLNamnKartViewer> shown_;
};

void OpenOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        MapViewer maps;
        TZYLNamnKartViewer& viewer = maps.viewer();
        for (auto _ : state) {
            state.PauseTiming();
            viewer.ShowObject(QString::fromLatin1(kShownMap), {});
            viewer.ImageDataSet()->last();
            viewer.ShowObject(QStringLiteral("3"), {});
            state.ResumeTiming();
            viewer.ShowObject(QString::fromLatin1(kShownMap), {});
            viewer.repaint();
            if (viewer.ImageDataSet()->recordCount() != 2 || viewer.ImageView()->Image().isNull())
                throw std::runtime_error("the map's pictures do not show");
        }
    });
}

void OpenBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const char* map[] = {kShownMap};
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            const bench::BareResult row =
                bench::bareExecParams(conn,
                                      "select kart_id, kart_arkiv, kart_type, kart_namn, herad, fylke, kommentar, rowid "
                                      "from zyl_namn_kart.v_kart where kart_id = $1::bigint",
                                      1, map);
            for (int c = 0; c < PQnfields(row.get()); ++c)
                benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(row.get(), 0, c)));
            const bench::BareResult pictures = bench::bareExecParams(
                conn,
                "select kart_id, format, media_objekt_id from zyl_namn_kart.v_kart_bilde where kart_id = $1::bigint "
                "order by standard desc",
                1, map);
            const char* standard[] = {PQgetvalue(pictures.get(), 0, 2)};
            const bench::BareResult data(PQexecParams(
                conn, "select data from zyl_namn_kart.v_kart_bilde where media_objekt_id = $1::bigint", 1, nullptr,
                standard, nullptr, nullptr, 1));
            if (PQresultStatus(data.get()) != PGRES_TUPLES_OK || PQntuples(data.get()) != 1)
                throw std::runtime_error("the picture was not read");
            const QImage picture = QImage::fromData(
                QByteArray::fromRawData(PQgetvalue(data.get(), 0, 0), PQgetlength(data.get(), 0, 0)));
            bench::bareExec(conn, "commit");
            if (picture.isNull())
                throw std::runtime_error("the picture does not decode");
            const QImage fitted = picture.scaled(kView, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(fitted.constBits());
        }
    });
}

// A page as a scanner gives it: grey, with lines to compress as a map has them.
QImage page() {
    QImage grey(1600, 1200, QImage::Format_Grayscale8);
    grey.fill(235);
    QPainter painter(&grey);
    for (int x = 0; x < grey.width(); x += 37)
        painter.drawLine(x, 0, grey.width() - x, grey.height());
    painter.end();
    const int dotsPerMetre = int(kResolution / 0.0254 + 0.5);
    grey.setDotsPerMeterX(dotsPerMetre);
    grey.setDotsPerMeterY(dotsPerMetre);
    return grey;
}

void deleteMaps(const QList<qlonglong>& maps) {
    platform::Session& session = bench::idleSession();
    for (qlonglong map : maps)
        session.execute(QStringLiteral("delete from zyl_namn_kart.v_kart where kart_id = $1::bigint"),
                        {platform::BoundValue(map)});
    session.commit();
}

void SaveOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        testsupport::useTestScanners();
        QList<qlonglong> made;
        {
            MapViewer maps;
            QPointer<TFormZylNamnKartLastFraSkanner> window =
                qobject_cast<TFormZylNamnKartLastFraSkanner*>(maps.viewer().OpenScanner());
            if (!window)
                throw std::runtime_error("no scanning window");
            bench::waitWhile([&] { return !window->DevicesListed(); }, "the listing of scanners");
            window->BeepAfterSave()->setChecked(false);
            window->View()->SetImage(page());
            window->Archive()->setCurrentText(QStringLiteral("Kartarkivet i Bergen"));
            window->MapType()->setCurrentText(QStringLiteral("Utskiftingskart"));
            window->County()->setText(QStringLiteral("Hordaland"));
            window->District()->setText(QStringLiteral("Kvam"));
            // Saved before, as every round after the first is: saved again.
            const ZylMessageHook before = ZylSetMessageHook([](const ZylMessageRequest&) { return 0; });
            for (auto _ : state) {
                window->MapName()->setText(QStringLiteral("Kvam benk"));
                if (!window->Save())
                    throw std::runtime_error("the map was not saved");
                made << window->LastMapId();
            }
            ZylSetMessageHook(before);
            delete window.data();
        }
        deleteMaps(made);
    });
}

void SaveBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QImage scanned = page();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kart.tif"));
        QList<qlonglong> made;
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            const char* description[] = {"Kartarkivet i Bergen", "Utskiftingskart", "Kvam benk", "Kvam", "Hordaland"};
            const bench::BareResult map = bench::bareExecParams(
                conn,
                "insert into zyl_namn_kart.v_kart (kart_id, kart_arkiv, kart_type, kart_namn, herad, fylke) values "
                "(nextval('zyl_namn_kart.seq_kart_id'), $1, $2, $3, $4, $5) returning kart_id",
                5, description);
            const std::string id = PQgetvalue(map.get(), 0, 0);
            const QByteArray tiff = bench::greyTiff(scanned, kResolution, file);
            bench::bareUploadPicture(conn, tiff, scanned.width(), scanned.height(), kTarget, id);
            bench::bareExec(conn, "commit");
            made << std::stoll(id);
        }
        deleteMaps(made);
    });
}

} // namespace namnkartbench

BENCHMARK(namnkartbench::OpenOurs)->Name("MapOpen/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(namnkartbench::OpenBare)->Name("MapOpen/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(namnkartbench::SaveOurs)->Name("MapSave/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(namnkartbench::SaveBare)->Name("MapSave/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
