// Start-up of a main window up to its first showing, offscreen, with a temporary
// program folder and settings store.
#include "window/FormMain.h"
#include "window/ProcessState.h"
#include "window/StartUp.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <sched.h>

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

// ---- Start-up as the user meets it: a fresh process until the main window is shown ---
//
// Horizel1 with the default data (seeded into the program folder by a first start that
// is not timed, the first-use questions answered) beside a bare Qt Widgets program
// with a menu bar and a 1920 x 1080 picture. Both run offscreen and end once their
// window is shown, through a library preloaded into them: neither program is changed.

QString besideThisProgram(const char *name)
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2) + u'/' +
           QString::fromLatin1(name);
}

// Horizel1 is built beside the benchmarks' folder, in bin/.
QString horizel1Program()
{
    const QString fromEnv = qEnvironmentVariable("HORIZEL_BIN_DIR");
    const QString dir = fromEnv.isEmpty() ? besideThisProgram("../bin") : fromEnv;
    return dir + QStringLiteral("/Horizel1");
}

bool startUntilShown(const QString &program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), besideThisProgram("libexit_when_shown.so"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Horizel1 asks the web for the pulsar catalogue's version at every start: the whole
// benchmark moves once into a network namespace of its own, where only the loopback
// interface exists (down), so no start reaches any host and every start finds itself
// offline. Needs the right to make one (root); false when it could not.
bool offTheNetwork()
{
    static const bool done = unshare(CLONE_NEWNET) == 0;
    return done;
}

void startUpInFreshProcesses(benchmark::State &state, const QString &program)
{
    environment();
    if (!offTheNetwork()) {
        state.SkipWithError("skipped: no network namespace of its own could be made (needs "
                            "root), and Horizel1 must not reach the network");
        return;
    }
    static const bool ready = [] {
        for (const char *key : {"FirstUse", "AutoNews"})
            Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                                  QStringLiteral("False"));
        // The started programs read the file: the answers reach it before they start.
        Platform::SyncSettings(StartUp::kApp);
        // The first start seeds the program folder from the default data.
        return startUntilShown(horizel1Program());
    }();
    if (!ready) {
        state.SkipWithError("Horizel1 did not start");
        return;
    }
    for (auto _ : state) {
        if (!startUntilShown(program)) {
            state.SkipWithError("the program did not start and show its window");
            return;
        }
    }
}

void BM_Horizel1StartToMainWindowShown(benchmark::State &state)
{
    startUpInFreshProcesses(state, horizel1Program());
}
BENCHMARK(BM_Horizel1StartToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: a bare window with a menu bar and a full-HD picture.
void BM_BareWindowStartToShownAnchor(benchmark::State &state)
{
    startUpInFreshProcesses(state, besideThisProgram("bare_window"));
}
BENCHMARK(BM_BareWindowStartToShownAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
