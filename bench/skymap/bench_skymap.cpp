// One full redraw of a 1920 x 1080 map, offscreen: the background crop across 0 h,
// the redraw sequence and the copy onto the screen picture. The stand-in layer
// projects and plots a field of points the way the catalogue layers do.
#include "skymap/MapLayer.h"
#include "skymap/MapView.h"
#include "support/MapBench.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Plots every point of a fixed field that lies inside the view.
class PointField : public SkyMap::MapLayer
{
public:
    explicit PointField(int count)
    {
        m_points.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            double ra = 0, dec = 0;
            MapBench::spreadOverSphere(i, ra, dec);
            m_points.push_back({ra, dec});
        }
    }
    void draw(SkyMap::MapPaintContext &ctx) override
    {
        ctx.painter.setPen(QPen(Qt::green, 1));
        for (const QPointF &p : m_points) {
            if (ctx.geo.InRangeXY(p.x(), p.y()))
                ctx.painter.drawPoint(ctx.geo.toScreen(p.x(), p.y()));
        }
    }

private:
    std::vector<QPointF> m_points;
};

// A ring of 720 thick points around a position, as the beam outline is drawn.
class Ring : public SkyMap::MapLayer
{
public:
    void draw(SkyMap::MapPaintContext &ctx) override
    {
        ctx.painter.setPen(QPen(Qt::red, 3));
        for (int i = 0; i < 720; ++i) {
            const double a = i * 3.14159265358979 / 360.0;
            const double ra = 0.5 + std::cos(a);
            const double dec = 20.0 + 15.0 * std::sin(a);
            const double r = ra < 0 ? ra + 24.0 : ra;
            if (ctx.geo.InRangeXY(r, dec))
                ctx.painter.drawPoint(ctx.geo.toScreen(r, dec));
        }
    }
};

void setUpMap(SkyMap::MapView &map, SkyMap::SharedState &shared, int points)
{
    map.shared = &shared;
    map.setPictureSize(1920, 1080);
    map.setAllSkyPicture(MapBench::allSkyPicture());
    ViewRecord &v = map.currentView();
    v.ShowBackground = kFlagTrue;
    v.ShowStars = kFlagTrue;
    v.ShowBeam = kFlagTrue;
    if (points > 0)
        map.setLayer(SkyMap::LayerSlot::DrawStars, std::make_shared<PointField>(points));
    map.setLayer(SkyMap::LayerSlot::DrawBeam, std::make_shared<Ring>());
}

void BM_FullRedraw(benchmark::State &state)
{
    MapBench::guiApp();
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    setUpMap(map, shared, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A view across 0 h: two background pieces.
        map.RefreshView(SkyMap::ViewLimits{3, 21, 60, -40});
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.SetLabel("1920x1080, " + std::to_string(state.range(0)) + " points");
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RedrawAntennas(benchmark::State &state)
{
    MapBench::guiApp();
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    setUpMap(map, shared, 0);
    map.RefreshView(SkyMap::ViewLimits{3, 21, 60, -40});
    for (auto _ : state) {
        map.RedrawAntennas();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
}
BENCHMARK(BM_RedrawAntennas)->Unit(benchmark::kMillisecond);

void BM_Projection(benchmark::State &state)
{
    const SkyMap::MapGeometry g = SkyMap::MapGeometry::fromLimits(3, 21, 60, -40, 1920, 1080);
    double ra = 0.0;
    for (auto _ : state) {
        ra += 0.001;
        if (ra >= 24.0)
            ra = 0.0;
        double x = 0.0;
        if (g.InRangeXY(ra, 10.0))
            x = g.RA2Pix(ra) + g.Dec2Pix(10.0);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(g.Pix2RA(x));
    }
}
BENCHMARK(BM_Projection);

} // namespace
