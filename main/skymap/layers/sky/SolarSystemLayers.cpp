#include "skymap/layers/sky/SolarSystemLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"

#include <QPainter>
#include <QPen>

namespace SkyMap {

namespace {

constexpr int kJupiterCode = 3;

ModuleMoon::ParallaxSite siteOf(const ViewRecord &view)
{
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = view.Latitude;
    site.longitudeDeg = view.Longitude;
    return site;
}

// The Moon's (and, when asked, the Sun's) position for the current view; outputs keep
// their values for a date the series cannot take.
void sunMoonOfView(MapPaintContext &ctx, SkyLayerState &s, double &sunRA, double &sunDec)
{
    const ViewRecord &view = ctx.map.currentView();
    ModuleMoon::SunMoonPosition(view.ViewDate, siteOf(view), s.MoonRA, s.MoonDec, sunRA, sunDec);
    s.TaskMoonRA = s.MoonRA;
    s.TaskMoonDec = s.MoonDec;
}

void drawSymbol(MapPaintContext &ctx, const StockPictures &pics, double ra, double dec,
                const QImage &symbol)
{
    const QPointF pos = ctx.geo.toScreen(ra, dec);
    const int w = pics.PicJup.width();
    const int h = pics.PicJup.height();
    blitMasked(ctx.painter, symbolCorner(pos.x(), pos.y(), w, h), pics.PicMask, symbol, w, h);
}

} // namespace

void KeptPlanetPositions::positionOf(double utDateTime, int code, double &raHours, double &decDeg)
{
    raHours = 0.0;
    decDeg = 0.0;
    if (code < 0 || code >= static_cast<int>(m_entries.size())) {
        ModuleHorizel::PlanetRADEC(utDateTime, code, raHours, decDeg);
        return;
    }
    Entry &e = m_entries[static_cast<size_t>(code)];
    if (!e.have || e.date != utDateTime) {
        e.have = false;
        ModuleHorizel::PlanetRADEC(utDateTime, code, raHours, decDeg);
        e = Entry{true, utDateTime, raHours, decDeg};
        return;
    }
    raHours = e.ra;
    decDeg = e.dec;
}

double sunRadiusPx(double pixelsPerDegree)
{
    const double r = 0.125 * pixelsPerDegree;
    return r < 8.0 ? 8.0 : r;
}

void SunLayer::draw(MapPaintContext &ctx)
{
    SkyLayerState &s = state();
    double sunRA = s.TaskSunRA;
    double sunDec = s.TaskSunDec;
    sunMoonOfView(ctx, s, sunRA, sunDec);
    s.TaskSunRA = sunRA;
    s.TaskSunDec = sunDec;

    if (!ctx.geo.InRangeXY(sunRA, sunDec))
        return;
    const double r = sunRadiusPx(ctx.geo.PixelsPerDegree);
    ++ctx.map.RadioObjectCount;
    const QPointF pos = ctx.geo.toScreen(sunRA, sunDec);
    QPainter &p = ctx.painter;
    p.save();
    p.setPen(QPen(windowsColor(0x00800080), 0));
    p.setBrush(windowsColor(0x0000FFFF));
    p.drawEllipse(QPointF(pixelIndex(pos.x()), pixelIndex(pos.y())), r, r);
    p.restore();
}

void MoonLayer::draw(MapPaintContext &ctx)
{
    SkyLayerState &s = state();
    double sunRA = 0.0;
    double sunDec = 0.0;
    sunMoonOfView(ctx, s, sunRA, sunDec);
    if (!ctx.geo.InRangeXY(s.MoonRA, s.MoonDec))
        return;
    drawSymbol(ctx, s.pictures, s.MoonRA, s.MoonDec, s.pictures.PicMoon);
    ++ctx.map.RadioObjectCount;
}

void JupiterLayer::draw(MapPaintContext &ctx)
{
    SkyLayerState &s = state();
    if (!s.ShowJupiter)
        return;
    double ra = 0.0;
    double dec = 0.0;
    m_kept.positionOf(ctx.map.currentView().ViewDate, kJupiterCode, ra, dec);
    s.TaskJupRA = ra;
    s.TaskJupDec = dec;
    if (!ctx.geo.InRangeXY(ra, dec))
        return;
    ++ctx.map.RadioObjectCount;
    drawSymbol(ctx, s.pictures, ra, dec, s.pictures.PicJup);
}

double planetMotionBoundDegPerDay(int code)
{
    // Speed relative to the Earth (its own greatest and the Earth's added, km/s) over
    // the least distance (AU): the planet's nearest to the Sun less the Earth's
    // farthest, or the Earth's nearest less the planet's farthest.
    struct Bound
    {
        double speedKmS;
        double leastDistanceAu;
    };
    constexpr Bound kBounds[8] = {
        {59.0 + 30.3, 0.516}, // Mercury
        {35.3 + 30.3, 0.255}, // Venus
        {26.5 + 30.3, 0.364}, // Mars
        {13.7 + 30.3, 3.93},  // Jupiter
        {10.2 + 30.3, 7.99},  // Saturn
        {7.1 + 30.3, 17.2},   // Uranus
        {5.5 + 30.3, 28.7},   // Neptune
        {6.1 + 30.3, 28.6},   // Pluto
    };
    if (code < 0 || code > 7)
        return 0.0;
    constexpr double kKmPerAu = 1.495978707e8;
    const Bound &b = kBounds[code];
    const double radiansPerDay = b.speedKmS * 86400.0 / (b.leastDistanceAu * kKmPerAu);
    return 2.0 * radiansPerDay * ModuleHorizel::kRadToDeg;
}

std::optional<PlanetPlacement> placementNearby(const MapGeometry &geo, double raHours,
                                               double decDeg, double days, double degreesPerDay)
{
    // A little for the round-off of the series.
    constexpr double kRoundOffDeg = 1e-6;
    // Near the poles a small motion is a large change of RA; no planet goes there.
    constexpr double kMaxDecDeg = 60.0;
    const double moveDeg = degreesPerDay * std::abs(days) + kRoundOffDeg;
    if (!(moveDeg < 1.0) || !std::isfinite(raHours) || !(std::abs(decDeg) + moveDeg < kMaxDecDeg))
        return std::nullopt;
    // Along a parallel a degree of arc is 1 / cos(dec) degrees of RA.
    const double moveHours =
        moveDeg / std::cos((std::abs(decDeg) + moveDeg) * ModuleHorizel::kDegToRad) / 15.0;
    const double raLow = raHours - moveHours;
    const double raHigh = raHours + moveHours;
    const double decLow = decDeg - moveDeg;
    const double decHigh = decDeg + moveDeg;
    // Across 0 h the RA jumps; at an edge of the view the range test and the projection
    // change their way. Between them both are steady and the pixel never decreases.
    auto crosses = [](double low, double high, double edge) { return low <= edge && edge <= high; };
    if (raLow < 0.0 || raHigh >= 24.0 || crosses(raLow, raHigh, geo.RALeft) ||
        crosses(raLow, raHigh, geo.RARight) || crosses(decLow, decHigh, geo.DecTop) ||
        crosses(decLow, decHigh, geo.DecBottom))
        return std::nullopt;
    PlanetPlacement placement;
    if (!geo.InRangeXY(raHours, decDeg))
        return placement;
    const int x = pixelIndex(geo.RA2Pix(raLow));
    const int y = pixelIndex(geo.Dec2Pix(decLow));
    if (x != pixelIndex(geo.RA2Pix(raHigh)) || y != pixelIndex(geo.Dec2Pix(decHigh)))
        return std::nullopt;
    placement.drawn = true;
    placement.x = x;
    placement.y = y;
    return placement;
}

void PlanetLayer::draw(MapPaintContext &ctx)
{
    const int code = ctx.item;
    // Only the codes the library knows; anything else has no position and no name.
    if (code < 0 || code > 7)
        return;
    const double date = ctx.map.workingView().ViewDate;
    // The position is a function of the TT instant alone.
    double jd1 = 0.0;
    double jd2 = 0.0;
    AstroLib::ttJulianDate(date - AstroLib::kDayNumberOffset, jd1, jd2);
    Known &known = m_known[static_cast<size_t>(code)];
    std::optional<PlanetPlacement> placement;
    if (known.have)
        placement =
            placementNearby(ctx.geo, known.ra, known.dec, (jd1 - known.jd1) + (jd2 - known.jd2),
                            planetMotionBoundDegPerDay(code));
    if (!placement) {
        double ra = 0.0;
        double dec = 0.0;
        m_kept.positionOf(date, code, ra, dec);
        known = Known{true, jd1, jd2, ra, dec};
        placement = PlanetPlacement{};
        if (ctx.geo.InRangeXY(ra, dec)) {
            const QPointF pos = ctx.geo.toScreen(ra, dec);
            if (isDrawable(pos))
                placement = PlanetPlacement{true, pixelIndex(pos.x()), pixelIndex(pos.y())};
        }
    }
    if (!placement->drawn)
        return;
    const QString name = Astronomy_Funcs::PlanetNameFromCode(code);
    if (name.isEmpty())
        return;
    // The dot and the name are set at the pixel of the position, whole pixels alike.
    const QPointF pos(placement->x, placement->y);
    setPoint(ctx.painter, pos, 6, QColor(0xFF, 0xFF, 0xFF));
    printAt(ctx.painter, pos, name, windowsColor(state().ForeColor));
}

void PlanetDisplay(MapView &map, SkyLayerState &state, const std::array<qint16, 18> &ShowThese)
{
    auto shown = [&](size_t i) { return ShowThese[i] == 1; };
    DisplayFlags &d = map.display;
    d.ShowMercury = shown(0);
    d.ShowVenus = shown(1);
    d.ShowMars = shown(2);
    state.ShowJupiter = shown(3);
    d.ShowSaturn = shown(4);
    d.ShowUranus = shown(5);
    d.ShowNeptune = shown(6);
    d.ShowPluto = shown(7);
    state.ShowSun = shown(10);
    state.ShowMoon = shown(11);
    state.ShowStars = shown(13);
    d.ShowConstellations = shown(14);
    state.ShowMeridian = shown(15);
    state.ShowGalacticEquator = shown(16);

    ViewRecord &view = map.currentView();
    view.ShowSun = toFlag(state.ShowSun);
    view.ShowMoon = toFlag(state.ShowMoon);
    view.ShowMeridian = toFlag(state.ShowMeridian);
    view.ShowGalacticEquator = toFlag(state.ShowGalacticEquator);
    view.ShowStars = toFlag(state.ShowStars);
    view.ShowJupiter = toFlag(state.ShowJupiter);
    view.ShowEcliptic = toFlag(shown(17));

    map.RefreshView();
}

} // namespace SkyMap
