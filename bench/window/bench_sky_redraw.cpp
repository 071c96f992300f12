// The full redraw of a main window's map as the clock makes it at every periodic refresh:
// the default stars, constellation figures, radio sources and pulsars of the program
// folder, every grid and sky line, the Sun, Moon and planets, and the beam. The map must
// redraw well within the shortest update interval (5 s).
#include "window/FormMainCore.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"

#include "platform/Internet.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchWindow::environment;

void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// A started window with every layer on and the default catalogues loaded.
std::unique_ptr<Horizel::FormMainCore> startAllLayers(int width, int height)
{
    environment();
    resetProcessState();
    setSetting("FirstUse", "False");
    setSetting("AutoNews", "False");
    for (const char *key : {"ShowPulsars", "ShowELGrid", "ShowAZGrid", "ShowGalGrid",
                            "ShowEcliptic", "ShowConstellations", "MarkBeamCenter"})
        setSetting(key, "True");
    auto core = std::make_unique<Horizel::FormMainCore>(&Horizel::skyWindowServices);
    dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView().setPictureSize(width, height);
    core->Form_Load();
    core->Timer1.stop();
    return core;
}

void BM_FullRedrawDefaultCatalogues(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(1600, 800);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    if (map.RadioObjectCount < 100)
        state.SkipWithError("the default catalogues did not load");
    for (auto _ : state) {
        core->map().SetViewtoMeridian();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.counters["RadioObjects"] = map.RadioObjectCount;
}
BENCHMARK(BM_FullRedrawDefaultCatalogues)->Unit(benchmark::kMillisecond);

void BM_ZoomedRedrawDefaultCatalogues(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(1600, 800);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    for (auto _ : state) {
        core->map().ZoomTo(Horizel::MapLimits{20.0, 16.0, 50.0, 10.0});
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
}
BENCHMARK(BM_ZoomedRedrawDefaultCatalogues)->Unit(benchmark::kMillisecond);

} // namespace
