// The corpus window's handling of a large reply: a concordance of 20,000 lines parsed,
// filled into the window's result rows and grid in group mode (ShowReply), then sorted on
// "Venstrekontekst" with "Smart venstresortering" on and off, beside the bare libxml2
// parse of the same bytes.
#include "bench/BenchDatabase.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "platform/Session.h"
#include "tests/support/TestSession.h"
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"

#include <QCheckBox>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

namespace {

constexpr int kLines = 20000;

const QByteArray& reply() {
    static const QByteArray bytes = [] {
        static const char* const words[] = {"og", "så", "kom", "han", "det", "gamle", "huset", "ved", "fjorden",
                                            "bøkene", "på", "loftet", "ære", "øy", "år", "Sol"};
        QByteArray xml;
        QXmlStreamWriter out(&xml);
        out.writeStartDocument();
        out.writeStartElement(QStringLiteral("concordance"));
        out.writeStartElement(QStringLiteral("concheader"));
        out.writeTextElement(QStringLiteral("searchstr"), QStringLiteral("hus"));
        out.writeTextElement(QStringLiteral("searchsystem"), QStringLiteral("BENK"));
        out.writeEndElement();
        for (int i = 0; i < kLines; ++i) {
            QString left;
            for (int w = 0; w < 8; ++w)
                left += QString::fromUtf8(words[(i * 7 + w * 13 + i / 16) % 16]) + (w < 7 ? QStringLiteral(" ") : QString());
            out.writeStartElement(QStringLiteral("concline"));
            out.writeTextElement(QStringLiteral("leftcontext"), left);
            out.writeTextElement(QStringLiteral("searched"), QStringLiteral("hus"));
            out.writeTextElement(QStringLiteral("rightcontext"), QStringLiteral("stod nede ved fjorden i %1").arg(i));
            out.writeStartElement(QStringLiteral("info"));
            out.writeTextElement(QStringLiteral("ref"), QStringLiteral("REF%1").arg(i % 40));
            out.writeTextElement(QStringLiteral("textid"), QString::number(1000 + i));
            out.writeEndElement();
            out.writeEndElement();
        }
        out.writeEndElement();
        out.writeEndDocument();
        return xml;
    }();
    return bytes;
}

void BareKorpusParse(benchmark::State& state) {
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BareKorpusParse)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Window {
    Window() : session(testsupport::connectedSession(QStringLiteral("demo"))) {
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        window = std::make_unique<TZYLFormCorpus>();
        window->SetDBServices(services);
    }
    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZYLFormCorpus> window;
};

// Parse, fill and group mode.
void KorpusShowReply(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Window w;
        for (auto _ : state)
            w.window->ShowReply(reply());
        state.counters["lines"] = w.window->Grid()->dataRowCount();
    });
}
BENCHMARK(KorpusShowReply)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorting the shown lines on the left context (collation keys made once per value, so the
// first sort of a result pays for them): range 1 with the smart key, 0 without.
void KorpusSortLeftContext(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Window w;
        w.window->SmartSort()->setChecked(state.range(0) == 1);
        for (auto _ : state) {
            state.PauseTiming();
            w.window->ShowReply(reply());
            state.ResumeTiming();
            w.window->Grid()->sortBy(2);
        }
    });
}
BENCHMARK(KorpusSortLeftContext)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
