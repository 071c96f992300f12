// Start-up of a main window up to its first showing, offscreen, with a temporary
// program folder and settings store.
#include "window/FormMain.h"
#include "window/ProcessState.h"
#include "window/StartUp.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

namespace {

using BenchWindow::environment;

void closeWindow(Horizel::FormMain *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_StartUpToFirstShownWindow(benchmark::State &state)
{
    environment();
    // Start-ups after the first use, as on every day but the first.
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    Platform::ScriptedPrompter prompts;
    for (auto _ : state) {
        resetProcessState();
        Horizel::FormMain *w = Horizel::FormMain::open();
        benchmark::DoNotOptimize(w->isVisible());
        state.PauseTiming();
        closeWindow(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstShownWindow)->Unit(benchmark::kMillisecond);

void BM_FirstUseStartUp(benchmark::State &state)
{
    environment();
    Platform::ScriptedPrompter prompts;
    for (auto _ : state) {
        state.PauseTiming();
        Platform::DeleteSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"));
        resetProcessState();
        state.ResumeTiming();
        Horizel::FormMain *w = Horizel::FormMain::open();
        benchmark::DoNotOptimize(w->isVisible());
        state.PauseTiming();
        closeWindow(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstUseStartUp)->Unit(benchmark::kMillisecond);

} // namespace
