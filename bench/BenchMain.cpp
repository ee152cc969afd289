// The benchmark program: a widget application object on the offscreen platform, because
// the access layer and the services show their busy cursor through it as the program does,
// and the tree, explorer and search benchmarks drive widgets.
#include "bench/BenchDatabase.h"
#include "bench/SearchStatement.h"
#include "platform/FreedMemory.h"
#include "platform/LocalTimeZone.h"
#include "tests/support/TestDatabasePool.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // As the program does, so its freed memory and local times cost what they cost there.
    platform::keepFreedMemory();
    platform::nameLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::takeSearchArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    testsupport::takeOwnDatabase();
    benchmark::RunSpecifiedBenchmarks();
    bench::runEndCleanups();
    benchmark::Shutdown();
    return 0;
}
