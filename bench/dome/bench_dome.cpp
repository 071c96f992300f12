// The full redraw of a 1920 x 1080 map with its background picture and the dome view
// shown: the background crop, the redraw, the dome with its background (sky gradient or
// the 65,341 dots of the colour reference), grids, catalogue objects and planets, and
// the beam overlay on the dome. Also the temperature map read and its export text.
#include "skymap/MapView.h"
#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/dome/BackgroundDomeInstall.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include "astro/DateTimeValue.h"
#include "settings/MainSettings.h"
#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A main window's map, catalogues and dome, as the program sets them up.
struct Window
{
    // Fills the catalogues and layer states first, then installs the background and dome on the
    // map. The flag chooses what lies behind the dome: the colour reference when true, the sky
    // gradient when false.
    explicit Window(bool domeBackground)
    {
        MapBench::guiApp();
        map.shared = &shared;
        map.setPictureSize(1920, 1080);
        map.setAllSkyPicture(MapBench::allSkyPicture());
        // A reference to the map's own working view, so the settings below take effect without
        // being handed back.
        ViewRecord &v = map.workingView();
        v.ViewDate = DateTimeValue::fromParts(2024, 3, 20, 22, 0, 0);
        v.Latitude = 52;
        v.Longitude = 354;
        v.LMST = 9.5;
        v.ShowBackground = v.ShowStars = v.ShowSource = v.ShowPulsars = kFlagTrue;
        v.ShowSun = v.ShowJupiter = v.ShowHorizon = v.ShowEcliptic = v.ShowBeam = kFlagTrue;
        map.display.ShowConstellations = true;

        // 2000 stars at generated positions, with magnitudes running through 0 to 6 in turn, so
        // runs do not depend on catalogue files.
        for (int i = 0; i < 2000; ++i) {
            Catalog::StarRecord s;
            double ra = 0, dec = 0;
            MapBench::spreadOverSphere(i, ra, dec);
            s.RA = static_cast<float>(ra);
            s.Dec = static_cast<float>(dec);
            s.Magnitude = static_cast<float>(i % 7);
            stars.Stars.append(s);
        }
        for (int i = 1; i < 700; ++i) {
            double ra1 = 0, dec1 = 0, ra2 = 0, dec2 = 0;
            MapBench::spreadOverSphere(i * 3, ra1, dec1);
            MapBench::spreadOverSphere(i * 3 + 1, ra2, dec2);
            // Each line is 0.3 h long and climbs 3 degrees. The end wraps at 24 h, so 23.9 gives
            // 0.2, and is held at the pole, so a start at 88 degrees ends at 90.
            stars.ConstellationLines.append(
                {ra1, std::fmod(ra1 + 0.3, 24.0), dec1, std::clamp(dec1 + 3.0, -90.0, 90.0)});
        }
        sources.Sources.clear();
        for (int i = 0; i < 5000; ++i) {
            Catalog::SourceRecord s;
            MapBench::spreadOverSphere(i + 7, s.RA, s.Dec);
            // Fluxes repeat every 100 sources, from 0 to 1980 in steps of 20. The shifted index
            // starts the sources at another place in the sequence than the stars.
            s.Flux[0] = (i % 100) * 20.0;
            sources.Sources.append(s);
        }
        for (int i = 0; i < 2500; ++i) {
            Catalog::PulsarRecord p;
            MapBench::spreadOverSphere(i + 11, p.RAHours, p.DecDeg);
            p.S400 = 20 + i % 50;
            pulsars.Pulsars.append(p);
        }
        // The layer state holds plain pointers to this window's members, so the window must stay
        // where it is for as long as the layers draw.
        catalog->stars = &stars;
        catalog->sources = &sources;
        catalog->pulsars = &pulsars;
        catalog->ShowPulsars = true;
        sky->ConstellationLines = &stars.ConstellationLines;
        // A level horizon, 5 degrees high in every direction.
        profile.altitudeDeg.fill(5.0);
        sky->horizon = HorizonChoice{true, true, &profile};
        // A made-up closed outline in one-degree steps. The first value swings between 35 and 55,
        // and the other two mirror each other about 180: k = 90 gives 55, 270 and 90. Adding 360
        // before the remainder keeps the last one from going negative, as at k = 359, where 180 -
        // 359 + 360 gives 181.
        for (int k = 0; k < 360; ++k)
            sky->beamEdge.Points[static_cast<size_t>(k)] = {45.0 + 10.0 * std::sin(k * 0.0174533),
                                                            std::fmod(180.0 + k, 360.0),
                                                            std::fmod(180.0 - k + 360.0, 360.0)};

        settings.ShowDomeALTAZ = true;
        settings.ShowDomeRADEC = true;
        settings.DomeBackground = domeBackground;
        installed = SkyMap::installBackgroundAndDome(map, settings, sky, catalog);
        // The reference belongs to the installed object, so it can only be filled after the
        // install. The multiplication binds before the mask, which keeps each colour within 24
        // bits; neighbouring entries differ by 37.
        for (int i = 0; i < SkyMap::DomeColorReference::kEntries; ++i)
            installed->reference->RADECColors[static_cast<size_t>(i)] = i * 37 & 0xFFFFFF;
        map.ShowDomeView = true;
    }

    // Members are destroyed in reverse order, so the installed background and dome go first, then
    // the layer states, and only then the catalogues, the map and this shared state they refer to.
    // Keep that order when adding members.
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    MainSettings settings;
    Catalog::StarCatalog stars;
    Catalog::SourceCatalog sources;
    Catalog::PulsarCatalog pulsars;
    HorizonProfile profile;
    std::shared_ptr<SkyMap::SkyLayerState> sky = std::make_shared<SkyMap::SkyLayerState>();
    std::shared_ptr<SkyMap::CatalogLayerState> catalog =
        std::make_shared<SkyMap::CatalogLayerState>();
    std::unique_ptr<SkyMap::BackgroundAndDome> installed;
};

// Building the window is outside the timed loop. The benchmark argument picks the dome's
// background, 0 for the gradient and 1 for the colour reference.
void BM_FullRedrawWithDome(benchmark::State &state)
{
    Window w(state.range(0) != 0);
    for (auto _ : state) {
        // A view across 0 h: two background pieces, then the dome and its beam.
        w.map.RefreshView(SkyMap::ViewLimits{3, 21, 60, -40});
        benchmark::DoNotOptimize(w.installed->dome->PicSkyMap().constBits());
    }
    state.SetLabel(state.range(0) ? "dome from the colour reference" : "dome sky gradient");
}
BENCHMARK(BM_FullRedrawWithDome)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DomeRedraw(benchmark::State &state)
{
    Window w(state.range(0) != 0);
    // One full refresh gives the map its view before the loop, which then times the dome's redraw
    // alone.
    w.map.RefreshView(SkyMap::ViewLimits{3, 21, 60, -40});
    for (auto _ : state) {
        w.installed->dome->SkyMap_UpdateSkymap(w.map);
        benchmark::DoNotOptimize(w.installed->dome->PicSkyMap().constBits());
    }
    state.SetLabel(state.range(0) ? "colour reference" : "sky gradient");
}
BENCHMARK(BM_DomeRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Draws map and dome once beforehand, then repeats only the beam step, so its cost can be compared
// with that of a whole dome redraw.
void BM_DomeBeamOverlay(benchmark::State &state)
{
    Window w(false);
    w.map.RefreshView(SkyMap::ViewLimits{3, 21, 60, -40});
    for (auto _ : state) {
        w.installed->dome->redrawBeam(w.map, true);
        benchmark::DoNotOptimize(w.installed->dome->PicSkyMap().constBits());
    }
}
BENCHMARK(BM_DomeBeamOverlay)->Unit(benchmark::kMillisecond);

void BM_TemperatureMapDecodeAndExport(benchmark::State &state)
{
    std::vector<float> values(SkyMap::kHltValueCount);
    // A smooth wave between -1000 and 1000 that repeats about every 6283 values, so the export has
    // to write signs and numbers of differing length.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(i * 0.001) * 1000.0);
    // Encoded once before timing, so each pass covers only the decoding and the building of the
    // export text.
    const QByteArray bytes = SkyMap::encodeHlt(QStringLiteral("BUNIT   = 'K'\r\nEND\r\n"),
                                               SkyMap::hltValueBytes(values));
    for (auto _ : state) {
        const SkyMap::HltReadResult r = SkyMap::decodeHlt(bytes);
        const QByteArray csv = SkyMap::csvExportText(r.content.values);
        benchmark::DoNotOptimize(csv.constData());
    }
}
BENCHMARK(BM_TemperatureMapDecodeAndExport)->Unit(benchmark::kMillisecond);

} // namespace
