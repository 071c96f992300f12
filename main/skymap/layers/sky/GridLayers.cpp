#include "skymap/layers/sky/GridLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/ModuleHorizel.h"
#include "text/CheckedNumber.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace SkyMap {

namespace {

// A whole number written with at least two digits ("05", "00", "-20").
QString twoDigits(int v)
{
    const QString digits = QStringLiteral("%1").arg(v < 0 ? -v : v, 2, 10, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

struct SkyPoint
{
    double ra;
    double dec;
};

// The galactic grid's points in RA/Dec: fixed on the sky, so converted once.
const std::vector<SkyPoint> &galacticGridPoints()
{
    static const std::vector<SkyPoint> points = [] {
        std::vector<SkyPoint> out;
        auto add = [&out](double l, double b) {
            SkyPoint p{0.0, 0.0};
            ModuleHorizel::GalToRADEC(l, b, p.ra, p.dec);
            out.push_back(p);
        };
        // The steps are added up as floating-point values, as the curves always were.
        constexpr double kStep = 0.2;
        for (int l = 0; l <= 360; l += 10)
            for (double b = 90.0; b >= -90.0; b -= kStep)
                add(l, b);
        for (int b = 90; b >= -90; b -= 10)
            for (double l = 0.0; l <= 360.0; l += kStep)
                add(l, b);
        return out;
    }();
    return points;
}

// Draws a local-sky grid in the grid colour: its dots and labels are made again only when
// the place, time or view changed. `labelOf` gives the label a point carries, if any.
template <typename LabelOf>
void drawLocalGrid(MapPaintContext &ctx, SkyLayerState &s, LocalGridDots &kept,
                   const std::vector<AltAzPoint> &grid, LabelOf labelOf)
{
    const qint32 oldFore = s.ForeColor;
    s.ForeColor = s.GridColor;
    const QColor colour = windowsColor(s.GridColor);

    const LocalSkyKey key = LocalSkyKey::of(ctx);
    if (kept.key != key) {
        kept.key.reset();
        kept.dots.clear();
        kept.labels.clear();
        size_t i = 0;
        kept.points.forEach(key.latitude, key.lmst, grid, [&](double ra, double dec) {
            const AltAzPoint &p = grid[i++];
            if (!key.geo.InRangeXY(ra, dec))
                return;
            const QPointF pos = key.geo.toScreen(ra, dec);
            kept.dots.add(pos);
            if (const std::optional<int> label = labelOf(p))
                kept.labels.push_back({pos, *label});
        });
        kept.key = key;
    }
    // Labels and points share the colour, so the points may all go out at the end.
    for (const LocalGridDots::Label &label : kept.labels)
        printAt(ctx.painter, label.pos, blankSigned(label.value), colour);
    kept.dots.fill(ctx.painter, colour);
    s.ForeColor = oldFore;
}

} // namespace

void RADecGridLayer::draw(MapPaintContext &ctx)
{
    SkyLayerState &s = state();
    const MapGeometry &g = ctx.geo;
    const ViewRecord &view = ctx.map.currentView();
    QPainter &p = ctx.painter;

    s.ForeColor = s.GridColor;
    const QColor colour = windowsColor(s.GridColor);

    const double yTop = g.Dec2Pix(view.Dec1);
    const double yBottom = g.Dec2Pix(view.Dec2);
    for (int h = 0; h <= 23; ++h) {
        if (!g.InRangeX(h))
            continue;
        const double x = g.RA2Pix(h);
        drawLine(p, {x, yTop}, {x, yBottom}, colour);
        if (h % 2 == 0 || g.RASpan <= 12.0)
            printAt(p, {x + 2.0, 4.0}, twoDigits(h) + QLatin1Char('h'), colour);
    }

    for (int d = 80; d >= -80; d -= 10) {
        if (!g.InRangeY(d))
            continue;
        const double y = g.Dec2Pix(d);
        drawLine(p, {0.0, y}, {static_cast<double>(g.widthPx), y}, colour);
        if (d % 20 == 0 || g.DecSpan <= 90.0)
            printAt(p, {4.0, y}, twoDigits(d) + QStringLiteral(" deg."), colour);
    }
}

void AZGridLayer::draw(MapPaintContext &ctx)
{
    // Azimuth lines every 10 degrees, from the zenith down, one point per degree.
    static const std::vector<AltAzPoint> grid = [] {
        std::vector<AltAzPoint> out;
        for (int az = 0; az <= 350; az += 10)
            for (int alt = 90; alt >= 0; --alt)
                out.push_back({static_cast<double>(alt), static_cast<double>(az)});
        return out;
    }();
    drawLocalGrid(ctx, state(), m_kept, grid, [](const AltAzPoint &p) -> std::optional<int> {
        if (p.alt == 0.0)
            return ToInteger<int>(p.az);
        return std::nullopt;
    });
}

void ELGridLayer::draw(MapPaintContext &ctx)
{
    // Elevation circles every 10 degrees, one point per degree of azimuth.
    static const std::vector<AltAzPoint> grid = [] {
        std::vector<AltAzPoint> out;
        for (int el = 10; el <= 80; el += 10)
            for (int az = 0; az <= 360; ++az)
                out.push_back({static_cast<double>(el), static_cast<double>(az)});
        return out;
    }();
    drawLocalGrid(ctx, state(), m_kept, grid, [](const AltAzPoint &p) -> std::optional<int> {
        if (p.az == 180.0 || p.az == 360.0)
            return ToInteger<int>(p.alt);
        return std::nullopt;
    });
}

void GalacticGridLayer::draw(MapPaintContext &ctx)
{
    const QColor colour = windowsColor(state().GalacticEquatorColor);
    const MapGeometry &g = ctx.geo;
    if (m_keptFor != g) {
        const std::vector<SkyPoint> &grid = galacticGridPoints();
        // A point is set at the pixel of its projection when it lies inside the view and
        // both of its coordinates are finite. The rows change only with the view's
        // declinations: the clock, recentring the view, and a pan move the columns alone.
        // A point whose RA is not finite never has a finite column, so it is left out.
        // The dots are all alike, one pixel in one colour: their order does not matter.
        const DecProjection rowsFor{g.DecTop, g.DecBottom, g.PixelsPerDegree};
        if (m_rowsFor != rowsFor) {
            m_rowsFor.reset();
            m_rowed.clear();
            m_rowed.reserve(grid.size());
            for (const SkyPoint &p : grid) {
                const double y = g.Dec2Pix(p.dec);
                if (g.InRangeY(p.dec) && std::isfinite(y) && std::isfinite(p.ra))
                    m_rowed.push_back({p.ra, pixelIndex(y)});
            }
            std::stable_sort(m_rowed.begin(), m_rowed.end(),
                             [](const RowedPoint &a, const RowedPoint &b) { return a.ra < b.ra; });
            m_rowsFor = rowsFor;
        }
        m_keptFor.reset();
        m_dots.clear();
        // A copy of the projection, that the loops keep in registers.
        const MapGeometry geo = g;
        constexpr int kNoColumn = std::numeric_limits<int>::min();
        auto columnOf = [&geo](double ra) {
            if (!geo.InRangeX(ra))
                return kNoColumn;
            const double x = geo.RA2Pix(ra);
            return std::isfinite(x) ? pixelIndex(x) : kNoColumn;
        };
        // Between the places where the RA passes the view's edges, whether a point is in
        // the view and which way its column is worked out stay the same, and its column
        // is a rounded, monotonic function of its RA (each step of the arithmetic is).
        // So within such a stretch, two points on one column have every point between
        // them on it too: a run of points on one column is found by testing a few of
        // them, and its points take that column without working it out again.
        const auto byRA = [](const RowedPoint &p, double ra) { return p.ra < ra; };
        const auto raBy = [](double ra, const RowedPoint &p) { return ra < p.ra; };
        const auto first = m_rowed.begin();
        const auto last = m_rowed.end();
        std::array<size_t, 6> cuts = {
            0,
            size_t(std::lower_bound(first, last, geo.RALeft, byRA) - first),
            size_t(std::upper_bound(first, last, geo.RALeft, raBy) - first),
            size_t(std::lower_bound(first, last, geo.RARight, byRA) - first),
            size_t(std::upper_bound(first, last, geo.RARight, raBy) - first),
            m_rowed.size()};
        std::sort(cuts.begin(), cuts.end());
        m_dots.addPixels(m_rowed.size(), [&](auto &&addPixel) {
            for (size_t c = 0; c + 1 < cuts.size(); ++c) {
                const size_t end = cuts[c + 1];
                size_t i = cuts[c];
                while (i < end) {
                    const int column = columnOf(m_rowed[i].ra);
                    if (column == kNoColumn) {
                        ++i;
                        continue;
                    }
                    // The last point of the run: grow the step while the point it reaches
                    // is still on the column, then halve it back.
                    size_t onColumn = i;
                    size_t step = 1;
                    while (onColumn + step < end &&
                           columnOf(m_rowed[onColumn + step].ra) == column) {
                        onColumn += step;
                        step *= 2;
                    }
                    while (step > 1) {
                        step /= 2;
                        if (onColumn + step < end &&
                            columnOf(m_rowed[onColumn + step].ra) == column)
                            onColumn += step;
                    }
                    for (; i <= onColumn; ++i)
                        addPixel(column, m_rowed[i].row);
                }
            }
        });
        m_keptFor = g;
    }
    m_dots.fill(ctx.painter, colour);
}

} // namespace SkyMap
