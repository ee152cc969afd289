// Activating the metadata of a large application and asking every field's attributes:
// 500 tables of 10 fields with keys between them and some picture fields, planted as
// application 9500 (tables 950001-950500) by the run and removed again. Ours activates
// the meta controller as the main data module does, then asks each field's display
// name, type and pick-list query; it reports the statements one activation sends. The
// twin runs the build's statements for the application bare, the fields read once with
// every attribute, and turns every value into the program's types.
#include "bench/BenchDatabase.h"
#include "platform/Package.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/MetaControllerOnSession.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace {

// This id also stands as a literal 9500 in kRemove and kPlant, so a change here must be made in
// both scripts too.
constexpr int kPlantedApplication = 9500;
// The scripts spell out 500 tables and 10 fields themselves. These two constants only feed the
// checks at the end of each case, which throw when the scripts and constants drift apart.
constexpr int kTables = 500;
constexpr int kFieldsPerTable = 10;

// Rows that point at others go before the rows they point at. The id ranges follow kPlant's
// arithmetic: field ids run from 950001 * 100 + 1 = 95000101 to 950500 * 100 + 10 = 95050010, so
// the range given for picture fields covers them. With nothing planted, the script deletes no
// rows.
const char kRemove[] = R"(
delete from zyl_metadata.skjema__bilde_felt where felt_id between 95000100 and 95050099;
delete from zyl_metadata.skjema__fremmed_nokkel where nokkel_id between 950001 and 950500;
delete from zyl_metadata.skjema__felt where tabell_id between 950001 and 950500;
delete from zyl_metadata.skjema__tabell_for_appl where applikasjon_id = 9500;
delete from zyl_metadata.skjema__tabell where tabell_id between 950001 and 950500;
)";

// A field's id is its table's id times 100 plus its number, so table 25's field 10 is 95002510.
// Types rotate with 1 + f % 3: F1 is NUMBER, F2 DATE and F3 VARCHAR2, the last with length 200. In
// each 25th table F10 is a BLOB instead, and the last insert gives just those 20 fields a picture
// row. Keys link each table to the one before it, so they start at table 2 and number 499. F4
// alone carries a pick-list query.
const char kPlant[] = R"(
insert into zyl_metadata.skjema__tabell (tabell_id, navn, display_navn, tabell_type, primaer_nokkel_felt, skjema,
                                         sorteringsnr)
  select 950000 + t, 'BENCH_T' || t, 'Tabell ' || t, 1, 'F1', 'ZYL_BENCH_META', t::text
    from generate_series(1, 500) t;
insert into zyl_metadata.skjema__tabell_for_appl (applikasjon_id, tabell_id)
  select 9500, 950000 + t from generate_series(1, 500) t;
insert into zyl_metadata.skjema__felt (felt_id, tabell_id, navn, display_navn, default_bredde, data_type, data_lengde,
                                       ignorer, er_kontekst_felt, inkluder_i_kopiering, er_obligatorisk, bokstav_type,
                                       default_soeke_type, popup_type, popup_query, beskrivelse_kort, sorteringsnr)
  select (950000 + t) * 100 + f, 950000 + t, 'F' || f, 'Felt ' || f, 60 + f,
         case when f = 10 and t % 25 = 0 then 'BLOB' else (array['VARCHAR2', 'NUMBER', 'DATE'])[1 + f % 3] end,
         case when f % 3 = 0 then 200 end, '0', case when f = 9 then '1' else '0' end, '1',
         case when f = 1 then '1' else '0' end, f % 3, f % 4, case when f = 4 then 2 else 0 end,
         case when f = 4 then 'select navn as tekst from zyl_metadata.skjema__tabell_kategori order by navn' end,
         'Felt ' || f || ' i tabell ' || t, f
    from generate_series(1, 500) t, generate_series(1, 10) f;
insert into zyl_metadata.skjema__fremmed_nokkel (nokkel_id, navn, fra_tabell_id, til_tabell_id, bruk_invers, felt_par)
  select 950000 + t, 'BENCH_FK' || t, 950000 + t, 950000 + t - 1, case when t % 2 = 0 then '1' else '0' end, 'F2#F1'
    from generate_series(2, 500) t;
insert into zyl_metadata.skjema__bilde_felt (felt_id, format, maks_bredde, maks_hoyde)
  select (950000 + t) * 100 + 10, 'JPEG', 400, 300 from generate_series(25, 500, 25) t;
)";

// The session that plants the application and activates the metadata: zyltest, who
// may write the metadata tables.
platform::Session& plantingSession()
{
    // Connected on the first call and shared from then on by planting, activation and removal.
    static const std::unique_ptr<platform::Session> session = testsupport::connectedSession(QStringLiteral("zyltest"));
    // Each call drops uncommitted work, so fetch the session before starting anything on it. The
    // rollback also ends a transaction that a failed statement has aborted, in which PostgreSQL
    // would refuse further statements.
    session->rollback();
    return *session;
}

// The application for the length of one case; a crashed run's rows go first.
class PlantedApplication {
public:
    PlantedApplication()
    {
        platform::Session& session = plantingSession();
        session.executeScript(QString::fromLatin1(kRemove));
        session.executeScript(QString::fromLatin1(kPlant));
        // The rows must be committed here: the case calls plantingSession() again straight
        // afterwards, and its rollback would otherwise take them away.
        session.commit();
    }
    // Runs on the way out of a case that throws as well, so a failed check still removes the rows.
    ~PlantedApplication()
    {
        platform::Session& session = plantingSession();
        session.executeScript(QString::fromLatin1(kRemove));
        session.commit();
    }
    // A copy's destructor would delete the rows while the first object's case is still reading
    // them.
    PlantedApplication(const PlantedApplication&) = delete;
    PlantedApplication& operator=(const PlantedApplication&) = delete;
};

void MetaDataActivateAllFieldsOurs(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        // Must be a named local: a temporary would be destroyed, and the rows removed, at the end
        // of this statement.
        const PlantedApplication application;
        platform::Session& session = plantingSession();
        unsigned long long statements = 0;
        int fields = 0;
        for (auto _ : state) {
            // Read before the controller exists, so the difference below covers its construction
            // and whatever the field getters send, but not the release and rollback at the end of
            // the pass.
            const unsigned long long before = session.statementCount();
            // Built inside the loop so that each pass pays for an activation of its own.
            const testsupport::MetaControllerOnSession meta(&session, kPlantedApplication);
            TZYL_DOAMetaController* metaController = meta.controller;
            const zyl::Ref<IZYLMetaData> metaData = metaController->MetaData();
            // Starts over in each pass, so the check after the loop sees one pass's 5,000 fields
            // and not a running total.
            fields = 0;
            for (int t = 0; t < metaData->GetTableCount(); ++t) {
                TZylMetaData_Table* table = metaData->GetTable(t);
                for (int f = 0; f < table->GetFieldCount(); ++f, ++fields) {
                    TZylMetaData_Field* field = table->GetField(f);
                    // The values are not used, so DoNotOptimize keeps the compiler from dropping
                    // the work of getting them.
                    benchmark::DoNotOptimize(field->GetDisplayName());
                    benchmark::DoNotOptimize(field->GetFieldType());
                    benchmark::DoNotOptimize(field->GetPopupQuery());
                }
            }
            statements = session.statementCount() - before;
            metaController->ReleaseMetaData();
            session.rollback();
        }
        if (fields != kTables * kFieldsPerTable)
            throw std::runtime_error("not every field was asked");
        state.counters["statements"] = double(statements);
    });
}

// The build's statements with the application id, in its order, and the fields once
// with every attribute.
QList<QByteArray> buildStatements()
{
    const QByteArray app = QByteArray::number(kPlantedApplication);
    // The planted tables as a subselect, spliced into the statements that are limited to the
    // application.
    const QByteArray tables = "(SELECT TABELL_ID FROM MA_SKJEMA__TABELL_FOR_APPL WHERE APPLIKASJON_ID = " + app + ")";
    // Adjacent literals join before any + is applied, so the id and subselect can be added between
    // them. The second statement reads only each field's id, table and name; the last reads 18
    // columns per field, the number the twin's check relies on.
    return {
        "SELECT TABELL_ID, NAVN, DISPLAY_NAVN, TABELL_TYPE, PRIMAER_NOKKEL_FELT, NORMALISERING, DEFAULT_FELT_OPPSETT_ID, "
        "KATEGORI_ID, LISTE_QUERY, SKJEMA, SEKVENS, DEFAULT_SOEKE_OPPSETT_ID, SORTERINGSNR, OBJEKTVISER_FLAPP_TITTEL, "
        "BESKRIVELSE_KORT, PRIMAER_SOEKE_FELT FROM MA_SKJEMA__TABELL WHERE TABELL_ID IN " + tables + " ORDER BY TABELL_ID",
        "SELECT f.FELT_ID, f.TABELL_ID, f.NAVN FROM SKJEMA__FELT f WHERE f.tabell_id IN " + tables
            + " ORDER BY f.tabell_id, f.SORTERINGSNR, f.DISPLAY_NAVN",
        "SELECT * FROM SKJEMA__FREMMED_NOKKEL WHERE ((IGNORER<>'1' or IGNORER is null) and FRA_TABELL_ID in " + tables
            + " AND TIL_TABELL_ID IN " + tables + ")",
        "SELECT * FROM MA_SKJEMA__TABELL_KATEGORI",
        "SELECT * FROM SKJEMA__OPERASJON WHERE TABELL_ID IN " + tables + " ORDER BY OPERASJON_ID",
        "SELECT SKJEMA__BILDE_FELT.* FROM SKJEMA__BILDE_FELT,SKJEMA__FELT,MA_SKJEMA__TABELL_FOR_APPL WHERE "
        "MA_SKJEMA__TABELL_FOR_APPL.APPLIKASJON_ID=" + app + " AND MA_SKJEMA__TABELL_FOR_APPL.TABELL_ID=SKJEMA__FELT.TABELL_ID "
        "AND SKJEMA__FELT.FELT_ID = SKJEMA__BILDE_FELT.FELT_ID",
        "SELECT * FROM ZYL_METADATA.ZYL__IMAGE_FORMAT",
        "select Name, Format, T.IMAGE lobColumn from ZYL_METADATA.ZYL__IMAGE T order by format",
        "select Tabell_ID, ikon_lite lobColumn from ZYL_METADATA.skjema__tabell T where ikon_lite is not null and "
        "tabell_id in " + tables,
        "select Tabell_ID, ikon_stort lobColumn from ZYL_METADATA.skjema__tabell T where ikon_stort is not null and "
        "tabell_id in " + tables,
        "select * from zyl_metadata.tre__nodetype",
        "select * from zyl_metadata.tre__barn_for_nodetype order by forelder_nodetype_id, sorteringsnr",
        "SELECT FELT_ID, TABELL_ID, NAVN, DISPLAY_NAVN, DEFAULT_BREDDE, DATA_TYPE, DATA_LENGDE, IGNORER, ER_KONTEKST_FELT, "
        "INKLUDER_I_KOPIERING, ER_OBLIGATORISK, BOKSTAV_TYPE, DEFAULT_SOEKE_TYPE, MIME_TYPE, POPUP_QUERY, POPUP_TYPE, "
        "BESKRIVELSE_KORT, SORTERINGSNR FROM SKJEMA__FELT WHERE TABELL_ID IN " + tables,
    };
}

void MetaDataActivateAllFieldsLibpq(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        const PlantedApplication application;
        PGconn* conn = bench::idleBareConnection();
        // Built before the loop, so putting the texts together is not timed.
        const QList<QByteArray> statements = buildStatements();
        long long values = 0;
        for (auto _ : state) {
            values = 0;
            // One transaction spans all the statements; without it each would run in its own.
            bench::bareExec(conn, "begin");
            for (const QByteArray& sql : statements) {
                // The result must outlive the loops below, since the views passed to convertText
                // point into its memory.
                const bench::BareResult r = bench::bareExec(conn, sql.constData());
                for (int row = 0; row < PQntuples(r.get()); ++row)
                    for (int c = 0; c < PQnfields(r.get()); ++c, ++values)
                        benchmark::DoNotOptimize(platform::PgResult::convertText(
                            PQftype(r.get(), c), QByteArrayView(PQgetvalue(r.get(), row, c), PQgetlength(r.get(), row, c))));
            }
            bench::bareExec(conn, "commit");
        }
        // A lower bound, 500 * 10 * 18 = 90,000, because the other statements' values are counted
        // as well.
        if (values < kTables * kFieldsPerTable * 18)
            throw std::runtime_error("the application's fields were not all read");
        // Counts the 13 listed statements; begin and commit are left out.
        state.counters["statements"] = double(statements.size());
    });
}

} // namespace

// Much of a pass is spent waiting for the server, which CPU time would miss, so both cases are
// measured by wall clock.
BENCHMARK(MetaDataActivateAllFieldsOurs)->Name("MetaData/ActivateAllFields/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MetaDataActivateAllFieldsLibpq)->Name("MetaData/ActivateAllFields/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
