// The bind parser on a 5 KB PL/pgSQL block (no database): finding the variables, and
// turning the text into its `$n` form, beside one plain pass over the same text that
// only looks for colons, the least any scanner must do.
#include "platform/BindParser.h"
#include "platform/BindVariable.h"
#include "platform/BoundStatement.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// One step of the block: variables beside everything that looks like one but is not
// (casts, assignments, colons in literals, comments, quoted names and dollar quotes).
const char kStep[] = R"(
  -- step %1: count the entries changed since :since (not a variable in a comment)
  v_count := v_count + 1;
  select count(*) into v_total
    from zyl_entry e
   where e.collection_id = :collection_id
     and e.lemma like :pattern || '%'
     and e.changed_at > :since::timestamp;
  if v_total > 0 then
    v_text := 'Steg %1: ' || v_total::text || ' oppslag; tid 12:30:00';
    insert into zyl_log (id, message, author, "Note:Kind")
    values (nextval('zyl_log_seq'), v_text, :author_%1, $note$kind: :plain$note$);
  end if;
  /* a block comment with :colons and 'quotes' */
)";

QString blockText() {
    QString text = QStringLiteral("declare\n  v_count integer := 0;\n  v_total integer;\n  v_text text;\nbegin\n");
    for (int step = 1; text.size() < 5 * 1024; ++step) text += QString::fromLatin1(kStep).arg(step);
    text += QStringLiteral("  :result := v_count;\nend;\n");
    return text;
}

QList<platform::BindVariable> variablesOf(const QString& text) {
    QList<platform::BindVariable> variables;
    for (const platform::BindReference& r : platform::findBindVariables(text))
        if (platform::findBindVariable(variables, r.name) < 0) variables.append({r.name, platform::otString, r.name, {}});
    return variables;
}

void FindVariables(benchmark::State& state) {
    const QString text = blockText();
    for (auto _ : state) benchmark::DoNotOptimize(platform::findBindVariables(text));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["variables"] = double(platform::findBindVariables(text).size());
}

void BindStatement(benchmark::State& state) {
    const QString text = blockText();
    const QList<platform::BindVariable> variables = variablesOf(text);
    for (auto _ : state) benchmark::DoNotOptimize(platform::bindStatement(text, variables));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void ScanColons(benchmark::State& state) {
    const QString text = blockText();
    for (auto _ : state) {
        int colons = 0;
        for (const QChar c : text) colons += c == u':';
        benchmark::DoNotOptimize(colons);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(FindVariables)->Name("BindParser5K/FindVariables")->Unit(benchmark::kMicrosecond);
BENCHMARK(BindStatement)->Name("BindParser5K/BindStatement")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanColons)->Name("BindParser5K/ScanColons")->Unit(benchmark::kMicrosecond);
