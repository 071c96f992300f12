// Start-up of a main window up to its first showing, offscreen, with a temporary
// program folder and settings store.
#include "window/FormMain.h"
#include "window/ProcessState.h"
#include "window/StartUp.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The application and an isolated home, made once for the whole run.
struct Environment
{
    Environment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const QByteArray root = home.path().toUtf8();
        for (const char *sub : {"/config", "/data", "/horizel", "/run"})
            QDir().mkpath(QString::fromUtf8(root + sub));
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_RUNTIME_DIR", root + "/run");
        qputenv("HORIZEL_HOME", root + "/horizel");
        // Kept to the end of the process: destroying it at exit would race the
        // settings store's own clean-up.
        app = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Horizel1"));
        QApplication::setQuitOnLastWindowClosed(false);
    }
    QTemporaryDir home;
    int argc = 1;
    char name[16] = "bench_window";
    char *argv[2] = {name, nullptr};
    QApplication *app = nullptr;
};

Environment &environment()
{
    static Environment env;
    return env;
}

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
