// What a user of the slip archive waits for, beside the bare work of the same kind:
//   SlipShowSlip/Ours       the viewer (application -1's table 1200) shown slip 9901 (20
//                           words, 10 places, 5 facsimiles, 30 comments, 10 flags; a local
//                           fixture) until the slip frame shows it
//   SlipShowSlip/Libpq      the load's statements with PQexecParams, the node captions put
//                           into a bare QTreeWidget
//   SlipFitFacsimile/Ours/<filter>   a 3000 x 1800 picture fitted into an 800 x 600 view
//   SlipFitFacsimile/Bare/<filter>   QImage::scaled (FastLinear) or zyl::resampleImage
//                                    (Lanczos3) to the same size
// The fitted view is then scrolled across: the counter renders_while_scrolling must stay 0.
#include "bench/BenchDatabase.h"
#include "bench/ViewerInBrowser.h"

#include "foundation/ZylImageResample.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/slips/Fra_LeksSetel.h"
#include "viewers/slips/Fra_LeksSetelBasis.h"
#include "viewers/slips/U_LekssetelInit.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int kSlipTable = 1200;
const char* const kSlip = "9901";
// The slip's own node and one for each of its words, places, facsimiles, comments and flags: 76 in
// all.
constexpr int kSlipNodes = 1 + 20 + 10 + 5 + 30 + 10;

// The viewer is made once before the loop, so its set-up is not timed; an iteration is one
// ShowObject and the check of what it left on screen. The check throws, so a slip shown in part
// ends the case with an error rather than a flattering time.
void ShowSlipOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        bench::ViewerInBrowser<TLeksCardViewer> shown(bench::idleSession(), kSlipTable, {900, 700},
                                                      zyllekssetel::InitializePackage, zyllekssetel::FinalizePackage);
        TLeksCardViewer& viewer = shown.viewer();
        int nodes = 0;
        for (auto _ : state) {
            viewer.ShowObject(QString::fromLatin1(kSlip), {});
            // Only direct children of the first top node are counted. Without a top node the count
            // is 0, which fails the check below.
            platform::TreeListNode* slip = viewer.CardStructure()->topLevelNode(0);
            nodes = slip ? 1 + slip->childCount() : 0;
            if (nodes < kSlipNodes || viewer.FrameBasis()->SetelIdLabel()->text() != QLatin1String(kSlip))
                throw std::runtime_error("the slip was not shown whole");
        }
        state.counters["nodes"] = nodes;
    });
}

// The statements LoadSlip and the slip frame run, in their order.
const char* const kLoadStatements[] = {
    "select \"logg#laast\", \"logg#bruker\", registrant_id from zyl_leks_setlark.v_setel where setel_id = $1::integer",
    "select setel_id, status, ordform from zyl_leks_setlark.v_setel_ordform where setel_id = $1::integer",
    "select setel_id, ord_id, ordform from zyl_leks_setlark.v_ord where setel_id = $1::integer",
    "select personnamn from zyl_leks_setlark.v_setel s, zyl_leks_setlark.v_registrant r"
    " where s.registrant_id = r.registrant_id and setel_id = $1::integer and personnamn is not null",
    "select setel_id, bibl_id, nykode, forfattar_tittel from zyl_leks_setlark.v_setel_bibliografi where setel_id = $1::integer",
    "select setel_id, stad_id, stadnamn from zyl_leks_setlark.v_setel_stadnamn where setel_id = $1::integer",
    "select setel_id, faksimile_id from zyl_leks_setlark.v_setel_faksimile where setel_id = $1::integer",
    "select ordform, rowid from zyl_leks_setlark.v_tilvising where setel_id = $1::integer",
    "select kommentar, rowid from zyl_leks_setlark.v_kommentar where setel_id = $1::integer",
    "select setel_id, flagg from zyl_leks_setlark.v_setel_flagg where setel_id = $1::integer",
    "select setel_id from zyl_leks_setlark.\"v_logg#setel\" where setel_id = $1::integer limit 1",
    "select setel_id, status, registrant_id, informant, kontekst, kommentar, aar, rowid"
    " from zyl_leks_setlark.v_setel where setel_id = $1::integer",
};

// Runs the twelve statements one after the other on one connection, a round trip each, and hangs
// the rows into a plain tree. The widgets are made before the loop and reused, so the time covers
// the queries, the refilling of the tree and the label's text.
void ShowSlipLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        QTreeWidget tree;
        tree.resize(300, 600);
        tree.show();
        QLabel frame;
        for (auto _ : state) {
            // The id goes as text; the cast $1::integer in the statements makes it a number on the
            // server.
            const char* id[] = {kSlip};
            // Clearing deletes the items of the round before, so top has to start again from null.
            tree.clear();
            QTreeWidgetItem* top = nullptr;
            for (const char* sql : kLoadStatements) {
                const bench::BareResult r = bench::bareExecParams(conn, sql, 1, id);
                const int columns = PQnfields(r.get());
                for (int row = 0; row < PQntuples(r.get()); ++row) {
                    // The last column selected serves as the caption: for v_ord that is ordform,
                    // index 2 of three columns.
                    const QString caption = QString::fromUtf8(PQgetvalue(r.get(), row, columns - 1));
                    // The first row that comes back becomes the slip's node, and the rows after
                    // it, from whatever statement, become its children.
                    if (!top)
                        top = new QTreeWidgetItem(&tree, {caption});
                    else
                        new QTreeWidgetItem(top, {caption});
                }
            }
            tree.expandItem(top);
            tree.setCurrentItem(top);
            frame.setText(QString::fromLatin1(kSlip));
        }
    });
}

// A card of 3000 x 1800 with something in every pixel.
const QImage& card() {
    // Drawn once, at the first call, and then shared by the cases that fit it. A case that calls
    // it before its loop keeps the drawing out of its time.
    static const QImage image = [] {
        QImage made(3000, 1800, QImage::Format_RGB32);
        made.fill(QColor(250, 244, 225));
        QPainter painter(&made);
        painter.setPen(QPen(QColor(40, 40, 90), 6));
        // The remainders keep the 60 lines on the card: y starts between 200 and 1499 and ends
        // between 260 and 1559, and x reaches 180 + 59 * 45 = 2835 at most. For i = 40, 40 * 37 =
        // 1480 leaves 180, so that line starts at y = 380.
        for (int i = 0; i < 60; ++i)
            painter.drawLine(100 + i * 45, 200 + (i * 37) % 1300, 180 + i * 45, 260 + (i * 53) % 1300);
        return made;
    }();
    return image;
}

// Times SetImage alone; the scrolling afterwards lies outside the loop and only feeds a counter.
void FitFacsimileOurs(benchmark::State& state, ZylImageView::Filter filter) {
    bench::reportingErrors(state, [&] {
        ZylImageView view;
        // A frame would take pixels from the viewport, and the picture would be fitted into less
        // than the 800 x 600 of the bare case.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(800, 600);
        view.show();
        view.SetZoomFilter(filter);
        // Two copies, shown in turn, so each fit makes its pixmap afresh.
        const QImage pictures[] = {card(), card().copy()};
        int next = 0;
        // Read after the view is shown and its filter set, so renders made up to here do not count
        // as fits.
        const int before = view.RenderCount();
        for (auto _ : state) {
            view.SetImage(pictures[next]);
            next = 1 - next;
        }
        // kAvgIterations divides the difference by the iterations: 50 renders in 50 rounds report
        // 1.
        state.counters["renders_per_fit"] =
            benchmark::Counter(view.RenderCount() - before, benchmark::Counter::kAvgIterations);
        state.counters["zoom"] = view.Zoom();
        // At one picture pixel to one screen pixel the card is larger than the view, which gives
        // the scroll bars a range to move through. The count is taken after the switch, so a
        // render made during that call is not charged to the scrolling.
        view.SetFitMode(ZylImageView::FitPixelToPixel);
        const int renders = view.RenderCount();
        // Eleven positions from the start to the end of both bars. Multiplying before dividing
        // keeps the integer steps even: a maximum of 2005 gives 601 at step 3, where dividing
        // first would give 600.
        for (int step = 0; step <= 10; ++step) {
            view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() * step / 10);
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 10);
            // repaint() paints at once; update() would only queue the painting, and no event loop
            // runs here to deliver it.
            view.viewport()->repaint();
        }
        state.counters["renders_while_scrolling"] = view.RenderCount() - renders;
    });
}

// Scales the same card without a widget. The width limits the fit, 800 / 3000 being less than 600
// / 1800, so fitted is 800 x 480; it already has the card's proportions, and IgnoreAspectRatio
// below distorts nothing.
void FitFacsimileBare(benchmark::State& state, ZylImageView::Filter filter) {
    const QSize fitted = card().size().scaled(QSize(800, 600), Qt::KeepAspectRatio);
    for (auto _ : state) {
        QImage scaled = filter == ZylImageView::Filter::FastLinear
                            ? card().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            : zyl::resampleImage(card(), fitted, zyl::StretchFilter::Lanczos3);
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(scaled);
    }
}

} // namespace

BENCHMARK(ShowSlipOurs)->Name("SlipShowSlip/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ShowSlipLibpq)->Name("SlipShowSlip/Libpq")->Unit(benchmark::kMillisecond);
// BENCHMARK_CAPTURE hands the filter to the function as its second argument, so one function
// serves both filters.
BENCHMARK_CAPTURE(FitFacsimileOurs, FastLinear, ZylImageView::Filter::FastLinear)
    ->Name("SlipFitFacsimile/Ours/FastLinear")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitFacsimileBare, FastLinear, ZylImageView::Filter::FastLinear)
    ->Name("SlipFitFacsimile/Bare/FastLinear")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitFacsimileOurs, Lanczos3, ZylImageView::Filter::Lanczos3)
    ->Name("SlipFitFacsimile/Ours/Lanczos3")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitFacsimileBare, Lanczos3, ZylImageView::Filter::Lanczos3)
    ->Name("SlipFitFacsimile/Bare/Lanczos3")
    ->Unit(benchmark::kMillisecond);
