// The XML of 200 articles as the print window fetches it: the block that turns progress
// on and calls xml.artiklar2xml with the id list as the schema's collection type, run in
// the query's thread and waited for on the event loop, beside the same routine called
// bare with the ids as one bound array. The ids cycle through the demo articles
// (duplicates are printed as often as they come).
#include "bench/BenchDatabase.h"
#include "platform/FieldType.h"
#include "platform/PgResult.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>

namespace {

constexpr int kArticles = 200;

QStringList demoIds(platform::Session& session) {
    const platform::PgResult ids =
        session.execute(QStringLiteral("select artikkel_id from zyl_leks_brimlex.artikkel order by artikkel_id"));
    QStringList cycled;
    for (int i = 0; i < kArticles && ids.rowCount() > 0; ++i)
        cycled << ids.text(i % ids.rowCount(), 0);
    session.rollback();
    return cycled;
}

void PrintXmlOurs(benchmark::State& state) {
    platform::Session& session = bench::idleSession();
    bench::reportingErrors(state, [&] {
        session.execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX', true)"));
        const QStringList ids = demoIds(session);
        platform::Query query;
        query.setSession(&session);
        query.setSql(QStringLiteral("begin perform xml.progresjon_paa(); :p_xml := xml.artiklar2xml(:p_id_list); end;"));
        query.declareVariable(QStringLiteral("p_id_list"), platform::otCollection,
                              QStringLiteral("\"zyl_leks_brimlex\".artikkel_id_liste_type"));
        query.declareVariable(QStringLiteral("p_xml"), platform::otCLOB);
        QEventLoop loop;
        QString error;
        QObject::connect(&query, &platform::Query::threadFinished, &loop, &QEventLoop::quit);
        QObject::connect(&query, &platform::Query::threadError, &loop, [&](const platform::DatabaseError& e) {
            error = e.message();
            loop.quit();
        });
        for (auto _ : state) {
            query.setVariable(QStringLiteral("p_id_list"), ids);
            query.setVariable(QStringLiteral("p_xml"), QString());
            query.executeInThread();
            loop.exec();
            if (!error.isEmpty())
                throw platform::Exception(error);
            // The session opened no pipe, so its reports go nowhere.
            benchmark::DoNotOptimize(query.getVariable(QStringLiteral("p_xml")).toString().size());
        }
        session.rollback();
    });
}

void PrintXmlLibpq(benchmark::State& state) {
    PGconn* conn = bench::idleBareConnection();
    platform::Session& session = bench::idleSession();
    bench::reportingErrors(state, [&] {
        bench::bareExec(conn, "select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX', true)");
        const std::string ids = ('{' + demoIds(session).join(u',') + '}').toStdString();
        for (auto _ : state) {
            const char* values[] = {ids.c_str()};
            const bench::BareResult xml = bench::bareExecParams(conn, "select xml.artiklar2xml($1::bigint[])", 1, values);
            benchmark::DoNotOptimize(PQgetlength(xml.get(), 0, 0));
        }
    });
}

} // namespace

BENCHMARK(PrintXmlOurs)->Name("PrintXml200/QueryThreadBlock")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrintXmlLibpq)->Name("PrintXml200/LibpqExecParams")->UseRealTime()->Unit(benchmark::kMillisecond);
