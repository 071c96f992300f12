// One full redraw of a 1920 x 1080 map with every sky layer switched on: RA/Dec, azimuth,
// elevation and galactic grids, meridian, horizon, ecliptic, galactic equator, Sun,
// Moon, Jupiter, the planets, constellation figures, an ephemeris track and the beam.
// The map redraws on the window's thread every update interval (5 s at the least), so
// this has to stay far below that.
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyLayers.h"
#include "support/MapBench.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <cmath>
#include <memory>

namespace {

// Segments scattered over the sky, about as many as the figure file holds.
QVector<Catalog::ConstellationSegment> syntheticFigures()
{
    QVector<Catalog::ConstellationSegment> lines{Catalog::ConstellationSegment{}};
    for (int i = 0; i < 700; ++i) {
        const double ra = std::fmod(i * 0.7371, 24.0);
        const double dec = std::fmod(i * 13.37, 160.0) - 80.0;
        lines.push_back({ra, std::fmod(ra + 0.3, 24.0), dec, dec + 4.0});
    }
    return lines;
}

struct FullMap
{
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    std::shared_ptr<SkyMap::SkyLayerState> sky;
    QVector<Catalog::ConstellationSegment> figures = syntheticFigures();

    FullMap()
    {
        MapBench::guiApp();
        map.shared = &shared;
        shared.ObserverLatitude = 40.0;
        shared.ObserverLongitude = 75.0;
        map.setPictureSize(1920, 1080);
        sky = SkyMap::installSkyLayers(map);
        sky->ConstellationLines = &figures;
        for (int i = 1; i <= 500; ++i)
            sky->EphemerisTrack.push_back({45000.0 + i, std::fmod(i * 0.05, 24.0), 10.0});

        ViewRecord &v = map.currentView();
        v.Latitude = 40.0;
        v.Longitude = 75.0;
        v.LMST = 6.0;
        v.ViewDate = 45000.5;
        for (qint16 ViewRecord::*flag :
             {&ViewRecord::ShowGrid, &ViewRecord::ShowMeridian, &ViewRecord::ShowHorizon,
              &ViewRecord::ShowEcliptic, &ViewRecord::ShowGalacticEquator, &ViewRecord::ShowMoon,
              &ViewRecord::ShowJupiter, &ViewRecord::ShowSun, &ViewRecord::ShowBeam})
            v.*flag = kFlagTrue;
        map.display.ShowELGrid = map.display.ShowAZGrid = map.display.ShowGalGrid = true;
        map.display.ShowConstellations = map.display.ShowEphem = true;
        map.display.ShowLabels = false;
        map.TrackingOn = true;
        map.MarkBeamCenter = true;
        sky->TrackingRA = 6.0;
        sky->TrackingDec = 20.0;
    }
};

void BM_FullSkyRedrawAllSkyLayers(benchmark::State &state)
{
    FullMap m;
    for (auto _ : state) {
        m.map.ZoomTo(23.99999, 0.0, 90.0, -90.0);
        benchmark::DoNotOptimize(m.map.pic1().constBits());
    }
}
BENCHMARK(BM_FullSkyRedrawAllSkyLayers)->Unit(benchmark::kMillisecond);

void BM_ZoomedRedrawAllSkyLayers(benchmark::State &state)
{
    FullMap m;
    for (auto _ : state) {
        m.map.ZoomTo(8.0, 4.0, 40.0, -20.0);
        benchmark::DoNotOptimize(m.map.pic1().constBits());
    }
}
BENCHMARK(BM_ZoomedRedrawAllSkyLayers)->Unit(benchmark::kMillisecond);

} // namespace
