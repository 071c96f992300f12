// One call's round trip over the driver link: the host sends a property get to the fake
// driver process and waits, in its nested event loop, for the reply. The median over the
// repetitions is the figure to watch; the control point's clock makes a few such calls
// every second.
#include "platform/driverlink/DriverLink.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_driverlink";
    static char *argv[] = {name, nullptr};
    // Kept to the end of the process, with the drivers it starts.
    static auto *app = [] {
        if (qEnvironmentVariableIsEmpty("HORIZEL_BIN_DIR"))
            qputenv("HORIZEL_BIN_DIR", HORIZEL_BENCH_BIN_DIR);
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

void BM_DriverCallRoundTrip(benchmark::State &state)
{
    application();
    Platform::DriverLink link;
    QString error;
    if (!link.start(QStringLiteral("Fake_Axis_Driver"), {}, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    link.get(QStringLiteral("Identity")); // the driver is up
    for (auto _ : state) {
        const Platform::DriverResult r = link.get(QStringLiteral("ParkEL"));
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.errorText));
            break;
        }
        benchmark::DoNotOptimize(r.value);
    }
    link.shutDown();
}
BENCHMARK(BM_DriverCallRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_DriverCallWithReports(benchmark::State &state)
{
    // A position read that reports before it replies, as every read of a real driver does.
    application();
    Platform::DriverLink link;
    if (!link.start(QStringLiteral("Fake_Axis_Driver"))) {
        state.SkipWithError("the fake driver did not start");
        return;
    }
    link.let(QStringLiteral("AZreportHandle"),
             Platform::DriverLink::reportHandle(Platform::ReportChannel::AZ));
    for (auto _ : state) {
        const Platform::DriverResult r = link.get(QStringLiteral("AZ"));
        benchmark::DoNotOptimize(r.value);
    }
    link.shutDown();
}
BENCHMARK(BM_DriverCallWithReports)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
