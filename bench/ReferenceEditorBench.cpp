// How soon the reference-table editor shows the first rows of a 20,000-row table
// (ZYL_TEST_REF.MANGE, table 504 of the fixture application 5).
//   ReferenceEditor/FirstRows/Ours   ShowReferenceTableEditor on the run's session: the
//                                    metadata's table, the dataset's first block, the
//                                    grid's columns and rows, the search inspector over
//                                    the full search tree
//   ReferenceEditor/FirstRows/Libpq  begin, declare ... no scroll cursor of the editor's
//                                    select, fetch forward 100, values turned into the
//                                    program's types, commit
// Both report the rows shown as the counter "rows".
#include "bench/BenchDatabase.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "platform/Package.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/F_ReferanseTabellRedigering.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "tests/support/MetaControllerOnSession.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int kTable = 504;
constexpr int kReferenceApplication = 5;
constexpr int kFirstRows = 100;
const char kSelect[] = "Select ROWID, ZYL_TEST_REF.MANGE.* FROM ZYL_TEST_REF.MANGE";

void ReferenceEditorFirstRowsOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ZylInitializeQuerySystem();
        platform::Session& session = bench::idleSession();
        const testsupport::MetaControllerOnSession meta(&session, kReferenceApplication);
        TZYL_DOAMetaController* metaController = meta.controller;
        const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(&session, false));
        int rows = 0;
        for (auto _ : state) {
            const zyl::Ref<IZylBrowseTableArguments> arguments(
                new TZylBrowseTableArguments(metaController->MetaData()->FindTableByID(kTable), services));
            TfrmReferanseTabellRedigering* editor = ShowReferenceTableEditor(metaController, arguments);
            rows = std::min(editor->Grid()->rowCount(), kFirstRows);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < editor->Grid()->columnCount(); ++c)
                    benchmark::DoNotOptimize(editor->Grid()->cellValue(row, c));
            delete editor;
            session.rollback();
        }
        metaController->ReleaseMetaData();
        state.counters["rows"] = rows;
    });
}

void ReferenceEditorFirstRowsLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        int rows = 0;
        for (auto _ : state)
            rows = bench::bareFirstRows(conn, QByteArray(kSelect), 100);
        state.counters["rows"] = rows;
    });
}

} // namespace

BENCHMARK(ReferenceEditorFirstRowsOurs)->Name("ReferenceEditor/FirstRows/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceEditorFirstRowsLibpq)->Name("ReferenceEditor/FirstRows/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
