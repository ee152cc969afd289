// A report of all objects as the search window runs it: the article list of demo
// application 1 over the 10,000 rows of a dataset, from the click to the laid-out preview,
// beside the same block and style sheet on a bare libpq connection.
//   Report/All/Ours           RunReport: the walk over the rows, a clone of the session,
//                             the block, the sheet on the server, the preview laid out
//   Report/All/Ids            only the walk (controls disabled, current row put back)
//   Report/All/CloneAndBlock  only a fresh clone and the block with its two variables
//   Report/All/Xslt           only the sheet on the server, on the metadata's session
//   Report/All/Layout         only the result into the hidden form and the preview
//   Report/All/Libpq          the block as a DO block with the ids inlined, its buffer
//                             read back, and zyl_rapport.apply_stylesheet, on one connection
//   Report/All/LibpqConnect   the same on a connection made for the run, as ours clones
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"

#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSource.h"
#include "platform/DataSet.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_ReportPlaceholders.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/PreviewCloser.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QScopeGuard>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace {

using bench::kArticleTable;
constexpr int kReportRows = 10000;
const char* const kReport = "ARTIKKELLISTE";
const char* const kSheetUrl = "zyl:rapport/artikkelliste.xsl";

// The window's rows and its grid link, as the report walks them.
class WindowRows final : public zyl::InterfacedObject, public IZylTableObjectIteratorProvider {
public:
    WindowRows(platform::DataSet* dataSet, TZylMetaData_Table* table, TZylDataSource* controls)
        : dataSet_(dataSet), table_(table), controls_(controls) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylTableObjectIteratorProvider>(this, iid, out)
               || InterfacedObject::queryInterface(iid, out);
    }
    zyl::Ref<IZylTableObjectIterator> GetTableObjectIterator(bool) override {
        return zyl::Ref<IZylTableObjectIterator>(new TZylDatasetTableObjectIterator(dataSet_, table_, controls_));
    }

private:
    platform::DataSet* dataSet_;
    TZylMetaData_Table* table_;
    TZylDataSource* controls_;
};

// Demo's metadata of application 1, a dataset of 10,000 article ids and the report's
// "all objects" action over it.
struct ReportRun {
    ReportRun() : session(bench::idleSession()) {
        metaData = zyl::Ref<IZYLMetaData>(new TZYLMetaData);
        metaData->BuildFromDatabaseConnection(
            zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(&session, false)), 1);
        ZylSetCurrentMetaData(metaData);
        TZylMetaData_Table* table = metaData->FindTableByID(kArticleTable);
        if (!table) throw std::runtime_error("no article table");
        dataSet.setSession(&session);
        dataSet.setSql(QStringLiteral("select g as artikkel_id from generate_series(1, %1) g").arg(kReportRows));
        dataSet.open();
        controls.setDataSet(&dataSet);
        rows = zyl::Ref<IZylTableObjectIteratorProvider>(new WindowRows(&dataSet, table, &controls));
        const zyl::Ref<IZylReportsForObjectType> reports = table->GetReports();
        for (int i = 0; i < reports->GetCount(); ++i)
            if (reports->GetReport(i)->GetName() == QLatin1String(kReport))
                report = reports->GetReport(i);
        if (!report) throw std::runtime_error("no article list report");
        action = std::make_unique<TZylReportAction>(nullptr, report, report->GetFormats()->GetItem(0),
                                                    table->GetDBServices(), rows, true);
    }
    ~ReportRun() { ZylSetCurrentMetaData({}); }

    QStringList ids() { return FillObjectIdList(rows->GetTableObjectIterator(true).get()); }
    // The block's document for the ids, on a fresh clone.
    QString block(const QStringList& ids) {
        const zyl::Ref<IZylDBServices> clone = action->DBServices()->CloneConnection();
        platform::Query query;
        clone->AssignConnectionTo(&query);
        query.setSql(ReplaceReportPlaceholders(report->GetImplementation(), kArticleTable));
        query.declareVariable(QStringLiteral("ResultatObjekt"), platform::otObject,
                              QStringLiteral("ZYL_Metadata.zyl_writer_t"));
        query.declareVariable(QStringLiteral("ObjektIDListe"), platform::otCollection,
                              QStringLiteral("ZYL_Metadata.objekt_id_liste_t"));
        query.setVariable(QStringLiteral("ResultatObjekt"), QVariantMap{{QStringLiteral("ResultatBuffer"), QString()}});
        query.setVariable(QStringLiteral("ObjektIDListe"), ids);
        query.execute();
        return query.getVariable(QStringLiteral("ResultatObjekt")).toMap().value(QStringLiteral("ResultatBuffer")).toString();
    }

    platform::Session& session;
    zyl::Ref<IZYLMetaData> metaData;
    platform::DataSet dataSet;
    TZylDataSource controls;
    zyl::Ref<IZylTableObjectIteratorProvider> rows;
    zyl::Ref<IZylReport> report;
    std::unique_ptr<TZylReportAction> action;
};

void Ours(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportRun run;
        testsupport::PreviewCloser closer(0);
        for (auto _ : state)
            RunReport(run.action.get());
        state.counters["rows"] = kReportRows;
    });
}

void Ids(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportRun run;
        for (auto _ : state)
            benchmark::DoNotOptimize(run.ids());
    });
}

void CloneAndBlock(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportRun run;
        const QStringList ids = run.ids();
        for (auto _ : state)
            benchmark::DoNotOptimize(run.block(ids));
    });
}

void Xslt(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportRun run;
        const QString xml = run.block(run.ids());
        for (auto _ : state) {
            benchmark::DoNotOptimize(ApplyStylesheetForReport(xml, QStringLiteral("artikkelliste")));
            run.session.rollback();
        }
    });
}

void Layout(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportRun run;
        const QString html = ApplyStylesheetForReport(run.block(run.ids()), QStringLiteral("artikkelliste"));
        run.session.rollback();
        testsupport::PreviewCloser closer(0);
        for (auto _ : state)
            ShowReportResult(html);
    });
}

// The block of the catalogue with its placeholders as local variables of a DO block.
QByteArray bareBlock(PGconn* conn) {
    const bench::BareResult text = bench::bareExecParams(
        conn, "select implementasjon from zyl_metadata.rapport__rapport where rapportnavn = $1", 1, &kReport);
    QString body = QString::fromUtf8(PQgetvalue(text.get(), 0, 0));
    body.replace(QStringLiteral("[%ResultatObjekt%]"), QStringLiteral("r"))
        .replace(QStringLiteral("[%ObjektIDListe%]"), QStringLiteral("ids"))
        .replace(QStringLiteral("[%ObjektTypeID%]"), QString::number(kArticleTable));
    body.replace(QStringLiteral("end;"), QStringLiteral("perform set_config('bench.rapport', r.resultatbuffer, false);\nend;"));
    QString ids;
    for (int i = 1; i <= kReportRows; ++i)
        ids += (i > 1 ? QStringLiteral(",") : QString()) + QString::number(i);
    return "do $do$ declare r zyl_metadata.zyl_writer_t := row(''); ids zyl_metadata.objekt_id_liste_t := '{"
           + ids.toUtf8() + "}';\n" + body.toUtf8() + " $do$";
}

void bareRun(PGconn* conn, const QByteArray& block) {
    bench::bareExec(conn, block.constData());
    const bench::BareResult xml = bench::bareExec(conn, "select current_setting('bench.rapport')");
    const char* params[] = {PQgetvalue(xml.get(), 0, 0), kSheetUrl};
    const bench::BareResult html = bench::bareExecParams(conn, "call zyl_rapport.apply_stylesheet($1, $2, null)", 2, params);
    benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(html.get(), 0, 0)));
}

void Libpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QByteArray block = bareBlock(conn);
        for (auto _ : state)
            bareRun(conn, block);
        state.counters["rows"] = kReportRows;
    });
}

void LibpqConnect(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const QByteArray block = bareBlock(bench::idleBareConnection());
        const QByteArray conninfo = testsupport::conninfo().toUtf8();
        for (auto _ : state) {
            PGconn* conn = PQconnectdb(conninfo.constData());
            const auto finish = qScopeGuard([conn] { PQfinish(conn); });
            if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
            PQsetClientEncoding(conn, "UTF8");
            bareRun(conn, block);
        }
        state.counters["rows"] = kReportRows;
    });
}

} // namespace

BENCHMARK(Ours)->Name("Report/All/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ids)->Name("Report/All/Ids")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CloneAndBlock)->Name("Report/All/CloneAndBlock")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Xslt)->Name("Report/All/Xslt")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layout)->Name("Report/All/Layout")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Libpq)->Name("Report/All/Libpq")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibpqConnect)->Name("Report/All/LibpqConnect")->Unit(benchmark::kMillisecond)->UseRealTime();
