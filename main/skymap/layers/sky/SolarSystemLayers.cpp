#include "skymap/layers/sky/SolarSystemLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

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

void KeptPlanetPositions::positionOf(double utDateTime, int code, double &raHours,
                                     double &decDeg)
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

void PlanetLayer::draw(MapPaintContext &ctx)
{
    const int code = ctx.item;
    // Only the codes the library knows; anything else has no position and no name.
    if (code < 0 || code > 7)
        return;
    double ra = 0.0;
    double dec = 0.0;
    m_kept.positionOf(ctx.map.workingView().ViewDate, code, ra, dec);
    if (!ctx.geo.InRangeXY(ra, dec))
        return;
    const QString name = Astronomy_Funcs::PlanetNameFromCode(code);
    if (name.isEmpty())
        return;
    const QPointF pos = ctx.geo.toScreen(ra, dec);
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
