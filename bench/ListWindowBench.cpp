// The list window as demo: loading a list of 20,000 objects of two tables in the details
// style beside the same window queries read over plain libpq; the first page of 400 slips
// with 2400 x 1800 JPEG pictures in large icons with thumbnails on and off (first paint,
// the main thread's lateness while the thumbnails come, and what reading, decoding and
// scaling cost); the list open dialog on a directory of 1,000 lists beside its list
// select alone. Rows and lists live in a directory and id range of this run's own,
// removed at the end of each case.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylDBListThumbnailMaker.h"
#include "shell/Units/ZylDBListThumbnails.h"
#include "shell/Units/ZylDBListWindow.h"
#include "shell/tests/ListTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

using bench::kArticleTable;
using bench::kWorkDirectory;
constexpr int kSourceTable = 107;
constexpr int kSlipTable = 108;
// The rows made here get ids from 3000001 upwards, and the clean-up deletes everything from this
// id on in three tables. Lasting rows in the demo schemas must therefore stay below it.
constexpr int kFirstId = 3000001;
// Objects in each of the two tables of the load cases: ids 3000001 to 3010000 in both, 20,000
// objects together.
constexpr int kPerTable = 10000;
constexpr int kListedSlips = 400;
constexpr int kLists = 1000;

// A committed directory with one list, and rows of the run's own id range, all removed at the end.
class Scratch {
public:
    Scratch() : session_(bench::idleSession()), pakke_(&session_) {
        // Committed at once, because LoadListWindow rolls the session back in its loop and would
        // otherwise lose the directory.
        directory_ = pakke_.katalog_ny(testsupport::uniqueName(QStringLiteral("bench")), kWorkDirectory);
        session_.commit();
    }
    ~Scratch() {
        try {
            // Clears a transaction that a failed case may have left aborted; PostgreSQL would
            // refuse the deletes below until then.
            session_.rollback();
            pakke_.katalog_slett(directory_);
            // The tables that the cases fill, with their key columns. All three are cleared
            // whichever case ran; where it made no rows, the delete finds none. A case that fills
            // another table needs a line here.
            const std::pair<const char*, const char*> rows[] = {{"zyl_demo_ordbok.artikkel", "artikkel_id"},
                                                                 {"zyl_demo_bibliografi.kjelde", "kjelde_id"},
                                                                 {"zyl_demo_arkiv.setel", "setel_id"}};
            // Table and column names cannot be bound as parameters, so they are written into the
            // text. The first arg call fills %1 and %2 together and the second fills %3.
            for (const auto& [table, key] : rows)
                session_.execute(QStringLiteral("delete from %1 where %2 >= %3")
                                     .arg(QLatin1String(table), QLatin1String(key))
                                     .arg(kFirstId));
            // The directory and the rows go in one transaction: if a statement before this fails,
            // nothing is removed.
            session_.commit();
        } catch (const std::exception&) {
            // A lost connection leaves the rows behind; nothing more to do.
        }
    }
    // A copy would run the clean-up twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // A multi-table list of the given tables' objects in the run's id range.
    int makeList(const QList<std::pair<int, int>>& tablesAndCounts) {
        // The list is made with table id 0, not with one table's id, so that it can take objects
        // of several tables.
        const int listId = pakke_.liste_ny(directory_, 0, QStringLiteral("Bench"));
        for (const auto& [table, count] : tablesAndCounts) {
            QList<int> ids;
            // The ids start at kFirstId just as the rows do, so a count of 3 lists 3000001,
            // 3000002 and 3000003. Different tables get the same numbers, and the table id given
            // with them keeps them apart. The count must not exceed the rows made, or the list
            // would name objects that do not exist.
            for (int i = 0; i < count; ++i)
                ids << kFirstId + i;
            pakke_.liste_sett_inn(listId, table, ids);
        }
        // Lets the libpq connection read the list and keeps it through the rollbacks in the loops.
        session_.commit();
        return listId;
    }

    platform::Session& session() const { return session_; }
    TZylListerPakke& pakke() { return pakke_; }
    int directory() const { return directory_; }

private:
    platform::Session& session_;
    TZylListerPakke pakke_;
    int directory_ = 0;
};

zyl::Ref<IZylDBList> loadList(platform::Session* session, TZYL_MetaController* controller, int listId) {
    auto* list = new TZylDBList(session, controller);
    // The reference takes the list before Load runs, so a Load that throws does not leave it
    // behind. The plain pointer is kept because Load is called on the class and not on the
    // interface.
    zyl::Ref<IZylDBList> ref(list);
    list->Load(listId);
    return ref;
}

void makeArticlesAndSources(platform::Session& session) {
    // The server makes the rows itself: g runs from 0 to 9999, which gives ids 3000001 to 3010000,
    // the same ones makeList puts in the list.
    session.execute(QStringLiteral("insert into zyl_demo_ordbok.artikkel (artikkel_id, oppslag, ordklasse_id, status_id) "
                                   "select %1 + g, 'oppslag ' || g, 1, 1 from generate_series(0, %2 - 1) g")
                        .arg(kFirstId).arg(kPerTable));
    session.execute(QStringLiteral("insert into zyl_demo_bibliografi.kjelde (kjelde_id, tittel) "
                                   "select %1 + g, 'kjelde ' || g from generate_series(0, %2 - 1) g")
                        .arg(kFirstId).arg(kPerTable));
    // The plain libpq case reads these rows over its own connection and would not see them
    // uncommitted.
    session.commit();
}

void LoadListWindow(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Scratch scratch;
        makeArticlesAndSources(scratch.session());
        const int listId = scratch.makeList({{kArticleTable, kPerTable}, {kSourceTable, kPerTable}});
        listtest::MetaControllerOnSession controllers(&scratch.session(), 1);
        // The list object is loaded once before the loop; the rounds time how the window fills
        // itself from it.
        const zyl::Ref<IZylDBList> list = loadList(&scratch.session(), controllers.controller, listId);
        TZylDBListViewForm form(controllers.controller, &scratch.session());
        form.resize(800, 600);
        // Sized and shown before the loop, so creating the window is not in the time.
        form.show();
        for (auto _ : state) {
            // The same form loads the list again in each round. The count has to be 20,000 every
            // time, so a load that added to the old contents in place of replacing them would show
            // as an error from the second round on.
            form.LoadList(controllers.controller, &scratch.session(), list);
            if (form.ListView()->count() != 2 * kPerTable)
                state.SkipWithError("wrong count");
            // Ends the round's transaction, so each load starts in a new one. It is inside the
            // time.
            scratch.session().rollback();
        }
    });
}

void LoadListLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Scratch scratch;
        makeArticlesAndSources(scratch.session());
        const int listId = scratch.makeList({{kArticleTable, kPerTable}, {kSourceTable, kPerTable}});
        listtest::MetaControllerOnSession controllers(&scratch.session(), 1);
        TZylDBListViewForm form(controllers.controller, &scratch.session());
        // One load that is not timed, done only so that the form can tell which queries it uses.
        form.LoadList(controllers.controller, &scratch.session(),
                      loadList(&scratch.session(), controllers.controller, listId));
        // Taken from the window and not written out here, so the comparison follows when the
        // window's queries change.
        const QStringList queries = form.WindowQueries();
        scratch.session().rollback();
        for (auto _ : state) {
            // Counts over all the queries together, since the 20,000 objects are spread over more
            // than one table; the sum is checked after the last query.
            int rows = 0;
            for (const QString& sql : queries) {
                const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.toUtf8().constData());
                for (int r = 0; r < PQntuples(result.get()); ++r, ++rows)
                    for (int c = 0; c < PQnfields(result.get()); ++c)
                        benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(result.get(), r, c)));
            }
            if (rows != 2 * kPerTable)
                state.SkipWithError("wrong count");
        }
    });
}

QByteArray photoLikeJpeg() {
    // A picture of 2400 x 1800 is 4,320,000 pixels, about 17 MB at 4 bytes each once decoded, so
    // decoding costs far more than the size of the file suggests. The gradient and the 29 slightly
    // sloping lines give the encoder something other than one flat colour.
    QImage image(2400, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 2400, 1800);
    gradient.setColorAt(0, QColor(200, 180, 140));
    gradient.setColorAt(1, QColor(60, 70, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::black);
    for (int y = 100; y < 1800; y += 60)
        painter.drawLine(100, y, 2300, y + 20);
    // The painter must be done with the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

void makeSlips(platform::Session& session, const QByteArray& jpeg) {
    // The picture is bound once and the one statement makes all 400 rows, so the JPEG is sent a
    // single time and the server puts a copy in each row.
    platform::Query insert;
    insert.setSession(&session);
    insert.setSql(QStringLiteral("insert into zyl_demo_arkiv.setel (setel_id, oppslag, faksimile) "
                                 "select %1 + g, 'setel ' || g, :picture from generate_series(0, %2 - 1) g")
                      .arg(kFirstId).arg(kListedSlips));
    insert.declareVariable(QStringLiteral("picture"), platform::otBLOB);
    insert.setVariable(QStringLiteral("picture"), jpeg);
    insert.execute();
    // Keeps the slips through later rollbacks and makes them visible to other connections.
    session.commit();
}

// Arg 1: thumbnails on; 0: off. Counters: the first paint, and with thumbnails the time
// until every thumbnail of the first page is made and the most a 5 ms main-thread timer
// came late meanwhile; beside them what reading one picture, and decoding and scaling
// one, cost on their own.
void ThumbnailsFirstPage(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const bool thumbs = state.range(0) != 0;
        Scratch scratch;
        const QByteArray jpeg = photoLikeJpeg();
        makeSlips(scratch.session(), jpeg);
        const int listId = scratch.makeList({{kSlipTable, kListedSlips}});
        listtest::MetaControllerOnSession controllers(&scratch.session(), 1);
        const zyl::Ref<IZylDBList> list = loadList(&scratch.session(), controllers.controller, listId);
        // Milliseconds. The first two are sums over the rounds, divided at the end; late is the
        // worst value of any round and is not averaged.
        double firstPaint = 0, fill = 0, late = 0;
        for (auto _ : state) {
            // A new form in each round, so no thumbnails are left over from the last one. The
            // benchmark's own time covers building and loading it as well; the narrower figures
            // come from the clock started further down.
            TZylDBListViewForm form(controllers.controller, &scratch.session());
            // Set before the list is loaded, so the window knows from the start whether pictures
            // are wanted.
            form.ThumbProperties()->SetDisplayThumbs(thumbs);
            form.resize(1000, 800);
            form.show();
            form.LoadList(controllers.controller, &scratch.session(), list);
            form.SetViewStyle(platform::ListViewStyle::LargeIcons);
            QElapsedTimer clock;
            clock.start();
            // grab() paints the viewport there and then, without waiting for the event loop, so
            // the clock reads a finished paint.
            form.ListView()->iconView()->viewport()->grab();
            firstPaint += clock.nsecsElapsed() / 1e6;
            // Without thumbnails there is nothing to wait for, and fill and late stay 0.
            if (!thumbs)
                continue;
            qint64 last = clock.elapsed();
            qint64 worst = 0;
            QTimer ticker;
            // The lambda holds last, worst and clock by reference. They are declared before the
            // ticker and so outlive it.
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                // The time since the last tick less the 5 ms it should have taken: ticks at 40 and
                // 62 ms give 62 - 40 - 5 = 17 ms late. An early tick gives a negative number,
                // which the starting 0 keeps out.
                worst = std::max(worst, clock.elapsed() - last - 5);
                last = clock.elapsed();
            });
            ticker.start(5);
            // The window paints as it would on screen: each thumbnail that comes asks for it.
            while (form.PicturesWanted() > 0 || form.ThumbnailMaker()->PendingCount() > 0)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            // The clock has run on since before the first paint, so this time includes it.
            fill += clock.nsecsElapsed() / 1e6;
            late = std::max(late, double(worst));
        }
        state.counters["first_paint_ms"] = benchmark::Counter(firstPaint / state.iterations());
        if (thumbs) {
            state.counters["first_page_ms"] = benchmark::Counter(fill / state.iterations());
            state.counters["timer_late_max_ms"] = benchmark::Counter(late);
            // What follows is measured once, after the loop, and appears only as counters, outside
            // the benchmark's own time.
            QElapsedTimer clock;
            clock.start();
            platform::Query read;
            read.setSession(&scratch.session());
            read.setSql(QStringLiteral("select faksimile from zyl_demo_arkiv.setel where setel_id = :objectId"));
            read.declareVariable(QStringLiteral("objectId"), platform::otInteger);
            // The first slip will do, as all 400 hold the same picture. The figure also covers
            // setting up the query.
            read.setVariable(QStringLiteral("objectId"), kFirstId);
            read.execute();
            benchmark::DoNotOptimize(read.field(0).toByteArray());
            state.counters["fetch_one_ms"] = benchmark::Counter(clock.nsecsElapsed() / 1e6);
            TZylThumbnailSettings settings;
            clock.restart();
            // Decoding at full size, with no scaling.
            const QImage decoded = QImage::fromData(jpeg);
            state.counters["decode_one_ms"] = benchmark::Counter(clock.nsecsElapsed() / 1e6);
            clock.restart();
            // Starts again from the JPEG bytes, so this figure has its own decoding in it and must
            // not be added to the one above.
            benchmark::DoNotOptimize(ZylMakeThumbnail(jpeg, settings));
            state.counters["decode_and_scale_one_ms"] = benchmark::Counter(clock.nsecsElapsed() / 1e6);
        }
    });
}

void OpenDialogLists(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Scratch scratch;
        // Makes the 1,000 lists in one round trip: %1 is the loop's end, %2 the directory and %3
        // the table. The values are in the text because a do block takes no parameters.
        scratch.session().execute(QStringLiteral("do $$ declare id integer; begin for i in 1..%1 loop "
                                                 "call lister__pakke.liste_ny(id, %2, %3); end loop; end $$")
                                      .arg(kLists).arg(scratch.directory()).arg(kArticleTable));
        scratch.session().commit();
        listtest::MetaControllerOnSession controllers(&scratch.session(), 1);
        // Never shown, so the loop times filling the dialog's contents and no painting on screen.
        TZylDBListOpenDialog dialog;
        dialog.SetSession(&scratch.session());
        dialog.SetMetaController(controllers.controller);
        for (auto _ : state) {
            // Gives the same directory in each round; the contents are then expected to hold its
            // 1,000 lists, no more and no fewer.
            dialog.SetDirId(scratch.directory());
            if (dialog.Contents()->count() != kLists)
                state.SkipWithError("wrong count");
        }
    });
}

void OpenDialogListsLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Scratch scratch;
        // The same set-up as in the dialog's case, in a directory of its own, so both read equally
        // many lists.
        scratch.session().execute(QStringLiteral("do $$ declare id integer; begin for i in 1..%1 loop "
                                                 "call lister__pakke.liste_ny(id, %2, %3); end loop; end $$")
                                      .arg(kLists).arg(scratch.directory()).arg(kArticleTable));
        scratch.session().commit();
        // Six columns of the directory's lists, read as text and then dropped: the least that
        // filling the dialog can cost.
        const QByteArray sql = "select liste_id, namn, tabell_id, usr, gruppe_id, modus from lister__liste "
                               "where katalog_id = " + QByteArray::number(scratch.directory());
        for (auto _ : state) {
            const bench::BareResult result = bench::bareExec(bench::idleBareConnection(), sql.constData());
            int rows = 0;
            for (int r = 0; r < PQntuples(result.get()); ++r, ++rows)
                for (int c = 0; c < PQnfields(result.get()); ++c)
                    benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(result.get(), r, c)));
            if (rows != kLists)
                state.SkipWithError("wrong count");
        }
    });
}

} // namespace

// Real time, since the waiting for the server is a large part of what is compared and CPU time
// would not count it.
BENCHMARK(LoadListWindow)->Name("ListWindowLoad20K/Window")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListLibpq)->Name("ListWindowLoad20K/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
// The argument becomes part of the name: /0 is the run without thumbnails, /1 the run with them.
// Only /1 reports the counters for the whole page, the timer and the single picture.
BENCHMARK(ThumbnailsFirstPage)->Name("ListWindowThumbnails400")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDialogLists)->Name("ListOpenDialog1K/Dialog")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDialogListsLibpq)->Name("ListOpenDialog1K/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
