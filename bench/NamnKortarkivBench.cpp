// What a user of the place-name card archive waits for, beside the bare work of the same kind:
//   CardLoad/Ours            the card viewer (table 1700) shown a card of 20 headwords, 40 old
//                            forms, 50 farms and 5 pictures, until it has painted
//   CardLoad/Libpq           the load's statements with PQexecParams, the first picture decoded
//   FacsimileOpen/Ours       the viewer shown a card whose one picture is 4,000 x 6,000 grey,
//                            until it is fitted (Lanczos3) and painted
//   FacsimileOpen/Bare       the picture's select, its decoding and one resample to the view
//   BulkStatus500/Ours       "Sett status" on 500 cards: the operation's handler, its dialog
//                            answered at once
//   BulkStatus500/LibpqExecParams   500 sett_status calls and a commit
//   BulkStatus500/LibpqCloneGuarded the same as the run sends them: on a connection of its
//                            own with the run's set-up, each call behind a savepoint
// The cards are made once for the run, committed, and deleted at its end; each case shows
// two like cards in turn, so every round reads and decodes afresh.
#include "bench/BenchDatabase.h"
#include "bench/InCardArchiveSchema.h"
#include "bench/ViewerInBrowser.h"

#include "foundation/ZYL_MediaFiles.h"
#include "foundation/ZylImageResample.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/BoundValue.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_Operations.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "tests/support/TestDatabase.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivStatusValg.h"
#include "viewers/namecards/ZYLV_FrameZYLNamnKortarkiv.h"
#include "viewers/namecards/ZYLV_NamnKortarkivStatusOperasjon.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

// Named for the file: the bench compiles as unity sources.
namespace namnkortarkivbench {

constexpr int kCardTable = 1700;
constexpr int kPictureTable = 1701;
// The same text serves as the radio button's label in the dialog, the argument of sett_status and
// the status counted afterwards, so a change here has to hold in all three places.
const char kNextStatus[] = "Til kontroll";
// Shared by both sides: the viewer is made this big, the bare label is resized to it and the bare
// facsimile view is worked out from it, so a change keeps the two comparable.
const QSize kViewerSize(1000, 800);
const char kDescriptor[] =
    "<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>";

// A grey card picture with ink on it, as PNG.
QByteArray greyPicture(int width, int height) {
    // Drawn in RGB32 and turned into 8-bit grey only when saved, so the stored PNG has one
    // channel.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    // The pen grows with the picture so that the ink survives scaling down: 800 wide gives 800 /
    // 500 = 1, raised to 2, while 4,000 wide gives 8.
    painter.setPen(QPen(QColor(40, 40, 40), std::max(2, width / 500)));
    // Eighty short strokes step to the right by a hundredth of the width, and the modulo wraps
    // their heights into the band from 1/8 to 7/8 of the height. At 800 wide the first starts at x
    // = 80 and the last at 80 + 632 = 712, ending at 752, still inside. The products stay within
    // int for the sizes used: 79 * 53 * 6000 is about 25 million.
    for (int i = 0; i < 80; ++i)
        painter.drawLine(width / 10 + (i * width) / 100, height / 8 + (i * 37 * height / 1000) % (height * 3 / 4),
                         width / 10 + (i * width) / 100 + width / 20, height / 8 + (i * 53 * height / 1000) % (height * 3 / 4));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes through the buffer into bytes, which is returned once the PNG is complete.
    image.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "PNG");
    return bytes;
}

// The first column of the first row, for statements that give one value, such as an insert with
// "returning" or a count.
QString one(platform::Session& session, const QString& sql, const QList<platform::BoundValue>& values = {}) {
    return session.execute(sql, values).text(0, 0);
}

// A committed card of the bench's own; its id.
QString makeCard(platform::Session& session, const QString& county) {
    // Does not commit; the callers do so once, after the details and pictures are in. A county
    // brings the district "Kvam" with it, while without one the card gets no district either, as
    // the large-picture cards do.
    return one(session, QStringLiteral("select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', $1, $2, 'Registrert')"),
               {platform::BoundValue(county), platform::BoundValue(county.isEmpty() ? QString() : QStringLiteral("Kvam"))});
}

// Works in two steps, since the upload needs a picture row to attach to: the insert returns the
// new bilete_id, and the uploader then gets that id together with the bytes. Neither step is
// committed here.
void addPicture(platform::Session& session, const QString& card, const QByteArray& picture) {
    const QString id = one(session,
                           QStringLiteral("insert into zyl_namn_kortarkiv.v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
                                          "values (nextval('zyl_namn_kortarkiv.seq_bilete_id'), $1::bigint, 'Faksimile') "
                                          "returning bilete_id"),
                           {platform::BoundValue(card)});
    // The uploader is given the session that made the row, as the row is not yet committed and
    // another connection would not see it.
    TZylPhotoUploader uploader({}, zyl::Ref<IZylDBServices>(new TZYLDOADBServices(&session, false)), kPictureTable,
                               QStringLiteral("ZYL_NAMN_KORTARKIV"));
    QBuffer stream;
    // The data goes in before the buffer is opened, because QBuffer ignores setData while it is
    // open.
    stream.setData(picture);
    stream.open(QIODevice::ReadOnly);
    uploader.UploadStream(&stream, zyl::Ref<IZYLFilename>(new TZYLFilename(QStringLiteral("bench.png"))), id,
                          QString::fromLatin1(kDescriptor), false);
}

// Two like cards of 20 headwords with two old forms each, 50 farms and 5 pictures.
const QStringList& richCards() {
    // The lambda runs at the first call only; later calls, from either side's case, get the same
    // two ids. Callers fetch the cards before their timed loop, so the making is not measured.
    static const QStringList cards = [] {
        platform::Session& session = bench::idleSession();
        QStringList made;
        // Drawn and encoded once, then uploaded ten times: five pictures for each of the two
        // cards.
        const QByteArray picture = greyPicture(800, 560);
        for (int i = 0; i < 2; ++i) {
            const QString card = makeCard(session, QStringLiteral("Hordaland"));
            const platform::BoundValue id(card);
            session.execute(QStringLiteral("insert into zyl_namn_kortarkiv.v_oppslag (oppslag_id, stadnamn_id, oppslagsform, normert) "
                                           "select nextval('zyl_namn_kortarkiv.seq_oppslag_id'), $1::bigint, 'Benknuten ' || g, 0 "
                                           "from generate_series(1, 20) g"),
                            {id});
            // The cross join gives each headword of the card two forms, 20 * 2 = 40 rows, so this
            // has to come after the headwords are inserted.
            session.execute(QStringLiteral("insert into zyl_namn_kortarkiv.v_gamal_form (gamalform_id, oppslag_id, oppslag) "
                                           "select nextval('zyl_namn_kortarkiv.seq_gamalform_id'), o.oppslag_id, 'Gamal ' || g "
                                           "from zyl_namn_kortarkiv.v_oppslag o, generate_series(1, 2) g "
                                           "where o.stadnamn_id = $1::bigint"),
                            {id});
            // The farms hang on the card's localisation, not on the card itself. The insert makes
            // 50 rows for each localisation found, so it counts on nytt_stadnamn having made
            // exactly one; with none it would insert nothing and raise no error.
            session.execute(QStringLiteral("insert into zyl_namn_kortarkiv.v_gard (gard_id, lokalisering_id, gardnummer, gardnamn) "
                                           "select nextval('zyl_namn_kortarkiv.seq_gard_id'), l.lokalisering_id, g, 'Gard ' || g "
                                           "from zyl_namn_kortarkiv.v_lokalisering l, generate_series(1, 50) g "
                                           "where l.stadnamn_id = $1::bigint"),
                            {id});
            for (int p = 0; p < 5; ++p)
                addPicture(session, card, picture);
            made << card;
        }
        // One commit for both cards with all their rows, after which other connections can read
        // them too.
        session.commit();
        // The list is captured by value, since the lambda runs long after this function's local
        // one is gone. The deletion fetches the session anew and commits for itself.
        bench::atRunEnd([made] {
            platform::Session& session = bench::idleSession();
            for (const QString& card : made)
                session.execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = $1::bigint"),
                                {platform::BoundValue(card)});
            session.commit();
        });
        return made;
    }();
    return cards;
}

// Two cards whose one picture is 4,000 x 6,000 grey.
const QStringList& largePictureCards() {
    // Made once at the first call and kept, in the same way as the rich cards.
    static const QStringList cards = [] {
        platform::Session& session = bench::idleSession();
        QStringList made;
        const QByteArray picture = greyPicture(4000, 6000);
        for (int i = 0; i < 2; ++i) {
            // No county and no headwords: the picture is to be what costs time here, and the case
            // that shows these cards expects a headword count of 0.
            made << makeCard(session, QString());
            addPicture(session, made.last(), picture);
        }
        session.commit();
        bench::atRunEnd([made] {
            platform::Session& session = bench::idleSession();
            for (const QString& card : made)
                session.execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = $1::bigint"),
                                {platform::BoundValue(card)});
            session.commit();
        });
        return made;
    }();
    return cards;
}

// Shows the cards in turn until painted; the pictures fitted with Lanczos3 as the viewer
// starts.
void ShowCardsOurs(benchmark::State& state, const QStringList& (*cardsOf)(), int headwords) {
    // cardsOf is called in here rather than by the registration, so an exception while the cards
    // are made is reported as this case's error.
    bench::reportingErrors(state, [&] {
        const bench::InCardArchiveSchema schema(bench::idleSession());
        // Declared after the schema and therefore destroyed before it, so the viewer never
        // outlives the schema it was opened in.
        bench::ViewerInBrowser<TZYLNamnKortarkiv> shown(bench::idleSession(), kCardTable, kViewerSize,
                                                        zylnamnkortarkiv::InitializePackage,
                                                        zylnamnkortarkiv::FinalizePackage);
        TZYLNamnKortarkiv& viewer = shown.viewer();
        const QStringList& cards = cardsOf();
        int next = 0;
        // Taken before the loop, so that renders from the viewer's opening are not counted as
        // loads.
        const int rendersBefore = viewer.PictureView()->RenderCount();
        for (auto _ : state) {
            viewer.ShowObject(cards[next], {});
            // Goes 0, 1, 0, 1, so a round never asks for the card that is already shown, which the
            // viewer might not read again.
            next = 1 - next;
            // Paints at once instead of queueing an update for the event loop; otherwise the
            // painting would fall outside the round.
            viewer.repaint();
            // Guards the measurement: a card that came without its headwords or its picture would
            // give a fine time for too little work. The count is 20 for the rich cards and 0 for
            // the large-picture ones.
            if (viewer.HeadwordDataSet()->recordCount() != headwords || !viewer.PictureView()->HasImage())
                throw std::runtime_error("the card was not shown whole");
        }
        state.counters["zoom"] = viewer.PictureView()->Zoom();
        // Renders divided by rounds: 1.0 means each card was fitted once, 2.0 that each load
        // resampled its picture twice.
        state.counters["renders_per_load"] =
            double(viewer.PictureView()->RenderCount() - rendersBefore) / double(state.iterations());
    });
}

// The statements a card's load runs, in their order: the card, its details, the first
// picture's content and the write access.
const char* const kLoadStatements[] = {
    "select stadnamn_id, arkivnamn, informant_etternamn, informant_førenamn, registrant_etternamn, registrant_førenamn,"
    " registreringsdato_streng, registreringsdato, merknad, status_id, rowid from zyl_namn_kortarkiv.v_stadnamn"
    " where stadnamn_id = $1::bigint",
    "select oppslag_id, stadnamn_id, oppslagsform, uttale, utmerkingsledd, bindeledd, hovudledd, bunden_artikkel, normert,"
    " merknad, preposisjon, dativform, spraak, stadnamn_formater.splitta_oppslag(oppslag_id) oppslag_split, rowid"
    " from zyl_namn_kortarkiv.v_oppslag where stadnamn_id = $1::bigint order by oppslag_id",
    "select gamalform_id, oppslag_id, oppslag, dato, kjelde, rowid from zyl_namn_kortarkiv.v_gamal_form"
    " where oppslag_id = (select min(oppslag_id) from zyl_namn_kortarkiv.v_oppslag where stadnamn_id = $1::bigint)",
    "select lokalisering_id, stadnamn_id, merknad, fylke, herred, bygd, gardbruk_tekst, rowid"
    " from zyl_namn_kortarkiv.v_lokalisering where stadnamn_id = $1::bigint order by lokalisering_id",
    "select gard_id, lokalisering_id, gardnummer, gardnamn, rowid from zyl_namn_kortarkiv.v_gard where lokalisering_id ="
    " (select min(lokalisering_id) from zyl_namn_kortarkiv.v_lokalisering where stadnamn_id = $1::bigint)"
    " order by gardnummer, gardnamn",
    "select kartfesting_id, stadnamn_id, kartreftype, kartreferanse, merknad, rowid from zyl_namn_kortarkiv.v_kartfesting"
    " where stadnamn_id = $1::bigint order by kartreftype",
    "select status_id, stadnamn_id, dato, status, brukarnamn, merknad, rowid from zyl_namn_kortarkiv.v_status_historie"
    " where stadnamn_id = $1::bigint order by dato desc, status_id desc",
    "select bilete_id, stadnamn_id, biletetype, roter_grader, media_objekt_id, format, hogde, bredde, standard"
    " from zyl_namn_kortarkiv.v_bilete where stadnamn_id = $1::bigint and format is not null order by rekkefolge, standard desc",
    "select stadnamn_rediger.har_skrivetilgang($1::bigint)",
};

// Kept apart from the load statements because its parameter is a media_objekt_id, while the loop
// over those binds the card's id to every one.
const char kPictureContent[] =
    "select bilete_id, data, roter_grader from zyl_namn_kortarkiv.v_bilete where media_objekt_id = $1::integer";

// The picture of the card's first picture row, as bytes.
QByteArray firstPicture(PGconn* conn, const char* card) {
    // Index 7 is the picture list in kLoadStatements, counted from 0, and its column 4 is
    // media_objekt_id. Moving a statement or a column there means changing the numbers here.
    const bench::BareResult pictures = bench::bareExecParams(conn, kLoadStatements[7], 1, &card);
    if (PQntuples(pictures.get()) == 0)
        throw std::runtime_error("the card has no picture");
    // The pointer leads into the storage of the pictures result, which therefore has to stay alive
    // until the next query has been sent.
    const char* media[] = {PQgetvalue(pictures.get(), 0, 4)};
    const bench::BareResult content = bench::bareExecParams(conn, kPictureContent, 1, media);
    size_t length = 0;
    // The value comes in bytea's text form, so it has to be unescaped before it can be decoded as
    // a picture. libpq allocates the bytes, and they are given back with PQfreemem.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(content.get(), 0, 1)), &length);
    // This constructor copies, so the libpq buffer can be freed on the next line.
    const QByteArray picture(reinterpret_cast<const char*>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return picture;
}

// Does by hand what the viewer's load comes down to: each statement's values turned into strings,
// then the first picture fetched, decoded and painted in a plain label. The picture is not scaled,
// so no resampling is counted on this side.
void CardLoadLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QStringList& cards = richCards();
        QLabel shown;
        shown.resize(kViewerSize);
        shown.show();
        int next = 0;
        for (auto _ : state) {
            // Held in a named variable for the whole round, since id keeps only a pointer into it.
            const QByteArray card = cards[next].toLatin1();
            next = 1 - next;
            const char* id[] = {card.constData()};
            int rows = 0;
            for (const char* sql : kLoadStatements) {
                const bench::BareResult r = bench::bareExecParams(conn, sql, 1, id);
                // Every value is converted to a QString, as text for a screen would need to be,
                // and handed to DoNotOptimize so that the compiler cannot drop the work.
                for (int row = 0; row < PQntuples(r.get()); ++row)
                    for (int column = 0; column < PQnfields(r.get()); ++column)
                        benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r.get(), row, column)));
                rows += PQntuples(r.get());
            }
            const QImage picture = QImage::fromData(firstPicture(conn, id[0]));
            shown.setPixmap(QPixmap::fromImage(picture));
            // Immediate, like the viewer's repaint on the other side, so that the painting belongs
            // to the round.
            shown.repaint();
            benchmark::DoNotOptimize(rows);
        }
    });
}

// Reads, decodes and resamples, but paints nothing; the filter is the Lanczos3 the viewer starts
// with.
void FacsimileOpenBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QStringList& cards = largePictureCards();
        // The viewer's picture view is the lower part of the viewer.
        const QSize view(kViewerSize.width() - 170, kViewerSize.height() - 360);
        int next = 0;
        for (auto _ : state) {
            const QByteArray card = cards[next].toLatin1();
            next = 1 - next;
            const QImage picture = QImage::fromData(firstPicture(conn, card.constData()));
            // The view is 830 x 440, and height is what limits an upright page: 4,000 x 6,000
            // becomes 293 x 440, from 440 * 4000 / 6000.
            const QImage fitted =
                zyl::resampleImage(picture, picture.size().scaled(view, Qt::KeepAspectRatio), zyl::StretchFilter::Lanczos3);
            benchmark::DoNotOptimize(fitted);
        }
    });
}

// "Sett status" on the cards, the dialog answered "Til kontroll" (the step a registrant may
// take from "Registrert") and "OK" as soon as it shows.
void BulkStatusOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        testsupport::MetaControllerOnSession meta(&session, -1);
        TZylMetaData_Table* cards = meta.controller->MetaData()->FindTableByID(kCardTable);
        if (!cards)
            throw std::runtime_error("no card table in application -1");
        TZYLNamnKortarkivSetStatusOperations handler;
        for (auto _ : state) {
            state.PauseTiming();
            // New cards every round, because the step to "Til kontroll" is taken from "Registrert"
            // and a card already moved would not repeat it.
            const platform::PgResult made = session.execute(QStringLiteral(
                "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Registrert') from generate_series(1, 500)"));
            // The operation works on a connection of its own, which sees the cards only once they
            // are committed.
            session.commit();
            const zyl::Ref<TZylSimpleTableObjectIterator> objects(new TZylSimpleTableObjectIterator);
            QStringList ids;
            for (int row = 0; row < made.rowCount(); ++row) {
                ids << made.text(row, 0);
                objects->Add(cards, ids.last());
            }
            // Queued before Execute, which does not return until its dialog is closed. The timer
            // fires from the dialog's own event loop, finds the form among the top-level widgets
            // and answers it.
            QTimer::singleShot(0, [] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* form = qobject_cast<TZYLV_NamnStatusForm*>(widget)) {
                        // The order of the buttons does not matter: in an exclusive group,
                        // unchecking the checked button has no effect, and checking the right one
                        // releases the other.
                        for (QRadioButton* radio : form->findChildren<QRadioButton*>())
                            radio->setChecked(radio->text() == QString::fromUtf8(kNextStatus));
                        form->accept();
                    }
            });
            state.ResumeTiming();
            handler.Execute(zyl::Ref<IZylOperationArguments>(new TZylOperationArguments(
                ZylModeOperationOnRow, zyl::Ref<IZylTableObjectIterator>(), zyl::Ref<IZylTableObjectIterator>(objects.get()))));
            state.PauseTiming();
            // Checks the outcome untimed, in one statement: the ids are joined into an array
            // literal such as {7,8,9} and bound as a single value. It also catches a dialog that
            // was closed without the right choice.
            if (one(session, QStringLiteral("select count(*) from zyl_namn_kortarkiv.v_status_gjeldande "
                                            "where stadnamn_id = any($1::bigint[]) and status = $2"),
                    {platform::BoundValue(QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')))),
                     platform::BoundValue(QString::fromUtf8(kNextStatus))}) != QLatin1String("500"))
                throw std::runtime_error("not every card was changed");
            session.execute(QStringLiteral("delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = any($1::bigint[])"),
                            {platform::BoundValue(QStringLiteral("{%1}").arg(ids.join(QLatin1Char(','))))});
            session.commit();
            // Every pause needs its resume before the round ends, as the library expects a running
            // timer there; the next round pauses again at once.
            state.ResumeTiming();
        }
    });
}

// What a status run must do beside the calls, done bare: a connection of its own (no
// viewer's transaction is touched), the lock limit, the schema's roles, the statuses
// read, and each call behind a savepoint, so a refused card leaves the ones before it.
void bareRunSetUp(PGconn* conn) {
    // Set outside a transaction, so it lasts as long as the connection. A call that waits more
    // than five seconds for a locked row then fails instead of hanging.
    bench::bareExec(conn, "set lock_timeout = '5s'");
    const char* schema[] = {"ZYL_NAMN_KORTARKIV"};
    bench::bareExecParams(conn, "select zyl_role_admin.enable_roles_for_schema($1)", 1, schema);
    benchmark::DoNotOptimize(bench::bareExec(conn, "select status from zyl_namn_kortarkiv.v_status order by rekkefolge"));
}

// 500 status calls in one transaction; likeTheRun: on a connection made for the round,
// set up as the run's and each call guarded, as the operation sends it.
void BulkStatusLibpq(benchmark::State& state, bool likeTheRun) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QByteArray conninfo = testsupport::conninfo().toUtf8();
        for (auto _ : state) {
            state.PauseTiming();
            // No "begin" has been sent on this connection, so the cards are committed as soon as
            // the statement ends and the round's second connection can see them.
            const bench::BareResult made = bench::bareExec(
                conn, "select stadnamn_rediger.nytt_stadnamn('Namnearkivet i Oslo', '', '', 'Registrert') "
                      "from generate_series(1, 500)");
            std::vector<std::string> ids;
            for (int row = 0; row < PQntuples(made.get()); ++row)
                ids.emplace_back(PQgetvalue(made.get(), row, 0));
            state.ResumeTiming();
            PGconn* run = conn;
            if (likeTheRun) {
                // Connecting and setting up come after the timer is resumed, so they count in the
                // guarded case, as they are part of what a run costs.
                run = PQconnectdb(conninfo.constData());
                if (PQstatus(run) != CONNECTION_OK) {
                    // The message lives inside the connection and is copied before PQfinish frees
                    // it. A failed PQconnectdb still returns an object that has to be finished.
                    const std::string message = PQerrorMessage(run);
                    PQfinish(run);
                    throw std::runtime_error(message);
                }
                PQsetClientEncoding(run, "UTF8");
                bareRunSetUp(run);
            }
            // Closes the round's own connection also when a call throws, and leaves the shared one
            // open. On the normal path it runs at the end of the round, after the timer is
            // resumed, so the closing is timed as well.
            const auto finish = qScopeGuard([&] {
                if (run != conn)
                    PQfinish(run);
            });
            bench::bareExec(run, "begin");
            for (const std::string& id : ids) {
                const char* values[] = {id.c_str(), kNextStatus};
                const char sql[] = "select stadnamn_rediger.sett_status($1::bigint, $2, '')";
                if (likeTheRun)
                    bench::bareExecParamsGuarded(run, sql, 2, values);
                else
                    bench::bareExecParams(run, sql, 2, values);
            }
            bench::bareExec(run, "commit");
            state.PauseTiming();
            std::string list = "{";
            // The comma goes in only once something follows the brace: ids 7 and 8 give "{7", then
            // "{7,8", and the closing brace makes "{7,8}".
            for (const std::string& id : ids)
                list += (list.size() > 1 ? "," : "") + id;
            list += "}";
            const char* values[] = {list.c_str()};
            bench::bareExecParams(conn, "delete from zyl_namn_kortarkiv.v_stadnamn where stadnamn_id = any($1::bigint[])", 1,
                                  values);
            state.ResumeTiming();
        }
    });
}

} // namespace namnkortarkivbench

using namespace namnkortarkivbench;

// The cards are passed as a function, not as a list, so nothing touches the database until the
// case runs.
BENCHMARK_CAPTURE(ShowCardsOurs, CardLoad, &richCards, 20)->Name("CardLoad/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardLoadLibpq)->Name("CardLoad/Libpq")->Unit(benchmark::kMillisecond);
// The same function as for CardLoad; only the cards and the expected headword count differ.
BENCHMARK_CAPTURE(ShowCardsOurs, FacsimileOpen, &largePictureCards, 0)
    ->Name("FacsimileOpen/Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FacsimileOpenBare)->Name("FacsimileOpen/Bare")->Unit(benchmark::kMillisecond);
// Measured by the wall clock, as much of the time goes to waiting for the server, which the
// process's CPU time would leave out.
BENCHMARK(BulkStatusOurs)->Name("BulkStatus500/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BulkStatusLibpq, Bare, false)
    ->Name("BulkStatus500/LibpqExecParams")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Set beside the unguarded case, this shows what the extra connection, its set-up and the
// savepoints cost for the same 500 calls.
BENCHMARK_CAPTURE(BulkStatusLibpq, LikeTheRun, true)
    ->Name("BulkStatus500/LibpqCloneGuarded")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
