// Appending to the strip-chart communication log on a long run. The box is bounded, so an
// entry should cost the same after a night of status lines as after the first one.
#include "control_point/Core.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_Add2TMLogAtTheBound(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench_cp_strip_chart_log";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // A program folder of its own: nothing of the user's is touched.
    QTemporaryDir home;
    qputenv("HORIZEL_HOME", home.path().toUtf8());
    Platform::resetProgramFolderCache();

    ControlPoint::Core core;
    const QString text = QStringLiteral("Status Received: Chart Is Running, Server Mode, "
                                        "Is Published");
    // A long run has filled the box up to its bound already.
    while (core.panel().txtTM.size() < ControlPoint::Core::kTMLogKeep)
        core.Add2TMLog(text);
    for (auto _ : state)
        core.Add2TMLog(text);
    state.SetItemsProcessed(state.iterations());
    if (core.panel().txtTM.size() > ControlPoint::Core::kTMLogMax)
        state.SkipWithError("the log box grew beyond its bound");
}
BENCHMARK(BM_Add2TMLogAtTheBound);

} // namespace
