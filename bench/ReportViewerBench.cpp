// What a user of the report viewer waits for while stepping through runs, and what the
// dirty check costs in every idle pass.
//   ReportRunStep200/Ours    the viewer (application -1's table 2000) on a report of the
//                            session's user with 200 runs, each with a page, the "HTML" tab
//                            in front; each step moves to the next run (ShowRun)
//   ReportRunStep200/Libpq   the two selects a step needs (the run's MIME types, the tab's
//                            document) with PQexec; ShowRun sends them as one
//   ReportIsDirty/Ours       IsDirty on a search form of 200 text fields
//   ReportIsDirty/Libxml2    the same generation data built bare with libxml2
// The report and its runs are made once for the run and removed at its end.
#include "bench/BenchDatabase.h"
#include "bench/ViewerInBrowser.h"

#include "platform/BoundValue.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/HtmlFormView.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "viewers/reports/ZYLP_InitZYLRapport.h"
#include "viewers/reports/ZYLV_FrameZYLRapport.h"
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"
#include "viewers/reports/ZYLV_RapportTabsheet.h"

#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <libxml/tree.h>

namespace {

constexpr int kReportTable = 2000;
constexpr int kReportRuns = 200;
constexpr int kReportFields = 200;

// The report of many runs and the report of a large form: their ids.
struct ReportBenchIds {
    // Both reports are referred to by id text, which is pasted straight into the SQL below. The
    // ids are filled once by reportBenchMake.
    QString runs;
    QString form;
};

// The session in the reports' schema, as the search window's connection is, while it lives.
class ReportBenchSchema {
public:
    // The old search_path is read in the initializer list, before the body changes it, so the
    // destructor can put it back. A path of "public" becomes "zylrpt, public", and unqualified
    // names are then looked up in zylrpt first. The false argument makes the setting last beyond
    // the current transaction.
    explicit ReportBenchSchema(platform::Session& session)
        : session_(session), path_(session.execute(QStringLiteral("select current_setting('search_path')")).text(0, 0)) {
        session_.execute(QStringLiteral("select set_config('search_path', 'zylrpt, ' || current_setting('search_path'), false)"));
    }
    // The rollback comes first because PostgreSQL refuses further statements in a failed
    // transaction, and the restore would be refused with them. It also discards whatever the
    // benchmark left uncommitted.
    ~ReportBenchSchema() {
        session_.rollback();
        session_.execute(QStringLiteral("select set_config('search_path', $1, false)"), {platform::BoundValue(path_)});
    }
    // A copy would restore the path a second time, possibly while the original still needs the
    // reports' schema.
    ReportBenchSchema(const ReportBenchSchema&) = delete;
    ReportBenchSchema& operator=(const ReportBenchSchema&) = delete;

private:
    platform::Session& session_;
    QString path_;
};

// The first call makes both reports and commits them. Later calls return the ids kept in the
// static variable, so all benchmarks of one run share the same rows and none of them pays for the
// making within its timed loop.
ReportBenchIds reportBenchMake(platform::Session& session) {
    static ReportBenchIds ids;
    if (!ids.runs.isEmpty())
        return ids;
    // Makes one report and returns its id. The title 'Benk' is what the removal at the end of the
    // run searches for, so the two must stay the same.
    const auto make = [&](const QString& form, const QString& procedure) {
        const QString id = session.execute(QStringLiteral("select zylrpt_public.ny_rapport()")).text(0, 0);
        // The texts land inside SQL string literals, so a form or procedure passed here must not
        // contain a single quote. The three-argument arg() replaces all places in one pass, so a
        // percent sign within the form text is left alone.
        session.execute(QStringLiteral("update zylrpt.v_zylrpt_rapport set tittel = 'Benk', prosedyre = '%1', "
                                       "sokjeskjema = '%2' where rapport_id = %3")
                            .arg(procedure, form, id));
        return id;
    };
    ids.runs = make(QStringLiteral("<html><body><form><select name=\"sprak\"><option>NOR</option><option>SWE</option>"
                                   "</select></form></body></html>"),
                    QStringLiteral("zylrpt_rapportar.omsetjingar_som_manglar"));
    // One insert gives runs 'Køyring 1' to 'Køyring 200'. Their data answers the form's only
    // field, sprak, with SWE, one of its two options.
    session.execute(QStringLiteral("insert into zylrpt.v_zylrpt_generert (rapport_id, tittel, genereringsdata) "
                                   "select %1, 'Køyring ' || n, '<data formtype=\"html\"><form number=\"0\"><input name=\"sprak\">"
                                   "<value>SWE</value></input></form></data>' from generate_series(1, %2) n")
                        .arg(ids.runs)
                        .arg(kReportRuns));
    // Calls kjor_rapport once for each run just inserted; the step benchmarks read the resulting
    // documents.
    session.execute(QStringLiteral("select zylrpt_public.kjor_rapport(rapport_gen_id) from zylrpt.v_zylrpt_generert "
                                   "where rapport_id = %1").arg(ids.runs));
    QString fields;
    QStringList pairs;
    // Field and pair are built side by side so that names, values and order agree: i = 7 gives an
    // input named f7 with value v7, and the pair "f7=v7".
    for (int i = 0; i < kReportFields; ++i) {
        fields += QStringLiteral("<input type=\"text\" name=\"f%1\" value=\"v%1\">").arg(i);
        pairs << QStringLiteral("f%1=v%1").arg(i);
    }
    ids.form = make(QStringLiteral("<html><body><form>%1</form></body></html>").arg(fields),
                    QStringLiteral("zylrpt_rapportar.omsetjingar_som_manglar"));
    // Stored as the form builds it: the idle pass's check finds nothing to write.
    session.execute(QStringLiteral("insert into zylrpt.v_zylrpt_generert (rapport_id, tittel, genereringsdata) "
                                   "values (%1, 'Stor', '%2')")
                        .arg(ids.form, zylrapport::BuildGenerationData(QStringLiteral("html"), {pairs})));
    // Other connections, such as the bare libpq one, see the rows only after this commit. It also
    // keeps them through the rollback in ReportBenchSchema's destructor.
    session.commit();
    // The lambda runs long after this function has returned, so the session must live until the
    // end of the run. Deleting by title and owner instead of by id also removes 'Benk' reports
    // left by an earlier run that was cut short.
    bench::atRunEnd([&session] {
        session.execute(QStringLiteral("delete from zylrpt.v_zylrpt_rapport where tittel = 'Benk' and eigar = upper(session_user)"));
        session.commit();
    });
    return ids;
}

// The viewer in a browser on the benchmarks' reports, its session in the reports' schema
// as the search window's is.
struct ReportBenchViewer {
    explicit ReportBenchViewer(platform::Session& session)
        : ids(reportBenchMake(session)),
          schema(session),
          browser(session, kReportTable, {1000, 700}, zylrapport::InitializePackage, zylrapport::FinalizePackage) {}
    TZYLRapport& viewer() { return browser.viewer(); }

    // The order of these members matters. The reports are made first, then the path is changed,
    // and the browser comes last so that its viewer starts in the reports' schema. Destruction
    // goes the other way: the viewer is gone before the path is restored.
    const ReportBenchIds ids;
    const ReportBenchSchema schema;
    bench::ViewerInBrowser<TZYLRapport> browser;
};

void ReportRunStepOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportBenchViewer shown(bench::idleSession());
        TZYLRapport& viewer = shown.viewer();
        viewer.ShowObject(shown.ids.runs, {});
        platform::DataSet* runs = viewer.Runs();
        // Visits the last row before timing starts, then returns, so the first timed step goes
        // from the first run to the second.
        runs->last();
        runs->first();
        viewer.RunPages()->setCurrentWidget(viewer.OutputTabs().at(2));
        for (auto _ : state) {
            // Stepping past the last run wraps to the first, so the loop can take any number of
            // iterations.
            runs->next();
            if (runs->eof())
                runs->first();
            // Tab 2 is the one put in front above. Without this check a step that skipped loading
            // the page would be counted as a very fast one.
            if (!viewer.OutputTabs().at(2)->Loaded())
                throw std::runtime_error("the run's page was not loaded");
        }
        state.counters["runs"] = runs->recordCount();
    });
}

void ReportRunStepLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const ReportBenchIds ids = reportBenchMake(bench::idleSession());
        PGconn* conn = bench::idleBareConnection();
        const bench::BareResult runs = bench::bareExec(
            conn, QStringLiteral("select rapport_gen_id from zylrpt.v_zylrpt_generert where rapport_id = %1 "
                                 "order by generering_slutt desc, autostart desc").arg(ids.runs).toUtf8().constData());
        const int count = PQntuples(runs.get());
        int row = 0;
        for (auto _ : state) {
            // Starts with the second row, as the viewer's loop does, and wraps: with 200 runs, row
            // 199 is followed by row 0. The count must not be zero, which the runs made above
            // ensure.
            row = (row + 1) % count;
            const QByteArray id = PQgetvalue(runs.get(), row, 0);
            // The view is named with its schema because ReportBenchSchema changes only the
            // session's path, not this connection's.
            const bench::BareResult types =
                bench::bareExec(conn, QByteArray("select mimetype from zylrpt.v_zylrpt_dokument where rapport_gen_id = " + id).constData());
            const bench::BareResult page = bench::bareExec(
                conn, QByteArray("select lopenummer, dokument, mimetype from zylrpt.v_zylrpt_dokument where rapport_gen_id = "
                                 + id + " and mimetype in ('text/html')")
                          .constData());
            // Column 1 is dokument; column 0 is lopenummer.
            benchmark::DoNotOptimize(PQgetvalue(page.get(), 0, 1));
            benchmark::DoNotOptimize(PQntuples(types.get()));
        }
    });
}

void ReportIsDirtyOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ReportBenchViewer shown(bench::idleSession());
        TZYLRapport& viewer = shown.viewer();
        viewer.ShowObject(shown.ids.form, {});
        // The stored data was built from the same pairs as the form's fields, so a dirty answer
        // means the two have drifted apart and the timing would be of another case.
        for (auto _ : state)
            if (viewer.IsDirty())
                throw std::runtime_error("the stored data differs from the form's");
        state.counters["pairs"] = viewer.SearchForm()->formData(0).size();
    });
}

void ReportIsDirtyLibxml2(benchmark::State& state) {
    QList<QByteArray> values;
    for (int i = 0; i < kReportFields; ++i)
        values << "v" + QByteArray::number(i);
    for (auto _ : state) {
        // Builds the same shape as the stored data: a data element with formtype html, a form
        // numbered 0, and per field an input such as f7 holding a value element with v7.
        xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("data"), nullptr);
        xmlDocSetRootElement(doc, root);
        xmlNewProp(root, reinterpret_cast<const xmlChar*>("formtype"), reinterpret_cast<const xmlChar*>("html"));
        xmlNode* form = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("form"), nullptr);
        xmlNewProp(form, reinterpret_cast<const xmlChar*>("number"), reinterpret_cast<const xmlChar*>("0"));
        for (int i = 0; i < kReportFields; ++i) {
            xmlNode* input = xmlNewChild(form, nullptr, reinterpret_cast<const xmlChar*>("input"), nullptr);
            const QByteArray name = "f" + QByteArray::number(i);
            xmlNewProp(input, reinterpret_cast<const xmlChar*>("name"), reinterpret_cast<const xmlChar*>(name.constData()));
            xmlNode* value = xmlNewChild(input, nullptr, reinterpret_cast<const xmlChar*>("value"), nullptr);
            // The content is added as raw text and escaped when dumped. The content argument of
            // xmlNewChild would instead read an ampersand as the start of an entity.
            xmlNodeAddContent(value, reinterpret_cast<const xmlChar*>(values[i].constData()));
        }
        xmlBuffer* buffer = xmlBufferCreate();
        // Dumps from the root element without indentation, so the text has no XML declaration.
        xmlNodeDump(buffer, doc, root, 0, 0);
        // The conversion copies the text, so it has to come before the buffer is freed.
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer))));
        xmlBufferFree(buffer);
        // Frees the whole tree, since the root was attached to the document; each iteration builds
        // a new one.
        xmlFreeDoc(doc);
    }
}

} // namespace

BENCHMARK(ReportRunStepOurs)->Name("ReportRunStep200/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReportRunStepLibpq)->Name("ReportRunStep200/Libpq")->Unit(benchmark::kMillisecond);
BENCHMARK(ReportIsDirtyOurs)->Name("ReportIsDirty/Ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReportIsDirtyLibxml2)->Name("ReportIsDirty/Libxml2")->Unit(benchmark::kMicrosecond);
