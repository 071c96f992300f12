/*
 * Draws the sky lines by working in RA hours and Dec degrees, dropping what lies outside the
 * current view and projecting the rest to pixels. The galactic equator is converted once, and the
 * ecliptic and horizon keep their points until their inputs change; the meridian and
 * constellations are worked out at each draw. Colours are read from the shared state every time,
 * so a new colour needs no rebuild.
 */
#include "skymap/layers/sky/SkyLineLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"

#include <QPainter>

namespace SkyMap {

double flatHorizonAltitude(double elevationM)
{
    // The negated test also sends NaN to 0.
    if (!(elevationM > 0.0))
        return 0.0;
    constexpr double kEarthRadiusKm = 6372.8;
    // The ratio is the cosine of the dip, so its arcsine is 90 degrees less the dip, and taking
    // off 90 leaves the dip as a negative altitude. For 8000 m: 6372.8 / 6380.8 = 0.99875, giving
    // about -2.87.
    return ModuleHorizel::ArcSin(kEarthRadiusKm / (elevationM / 1000.0 + kEarthRadiusKm)) *
               ModuleHorizel::kRadToDeg -
           90.0;
}

bool constellationSegmentDrawn(const MapGeometry &geo, double ra1, double ra2)
{
    const double t = FormMain::MinRAdiff(ra1, ra2);
    // Hours between the ends as drawn. Stars 1 h apart on the sky but 23 h apart on the picture
    // give 1 > 18.4, which fails.
    const double s = ModuleHorizel::AbsDiff(geo.RA2Pix(ra1), geo.RA2Pix(ra2)) / geo.PixelsPerHour;
    return t > 0.8 * s;
}

void MeridianLayer::draw(MapPaintContext &ctx)
{
    const ViewRecord &view = ctx.map.currentView();
    const MapGeometry &g = ctx.geo;
    if (!g.InRangeX(view.LMST))
        return;
    const double x = g.RA2Pix(view.LMST);
    drawLine(ctx.painter, {x, g.Dec2Pix(view.Dec1)}, {x, g.Dec2Pix(view.Dec2)},
             windowsColor(state().MeridianColor));
}

void EclipticLayer::draw(MapPaintContext &ctx)
{
    const QColor colour = windowsColor(state().EclipticColor);
    const MapGeometry &g = ctx.geo;
    const double dayNumber = ctx.map.workingView().ViewDate - AstroLib::kDayNumberOffset;
    // The kept points are sky positions, not pixels, so panning or zooming only projects them
    // again. The flag is needed because a real day number could equal the initial 0.
    if (!m_haveDate || dayNumber != m_dayNumber) {
        m_raDec.clear();
        // Every half degree of ecliptic longitude: 0, 0.5 .. 359.5 (exact binary steps).
        for (double lambda = 0.0; lambda <= 359.9; lambda += 0.5) {
            double ra = 0.0;
            double dec = 0.0;
            AstroLib::ecl_eq(dayNumber, 0.0, Astronomy_Funcs::DegToRad(lambda), &ra, &dec);
            // Radians to degrees, then 15 degrees to the hour: an RA of 90 degrees is stored as 6.
            m_raDec.emplace_back(Astronomy_Funcs::RadToDeg(ra) / 15.0,
                                 Astronomy_Funcs::RadToDeg(dec));
        }
        m_dayNumber = dayNumber;
        m_haveDate = true;
    }
    PointBatch points(ctx.painter, colour);
    for (const QPointF &p : m_raDec)
        if (g.InRangeXY(p.x(), p.y()))
            points.add(g.toScreen(p.x(), p.y()));
}

void GalacticEquatorLayer::draw(MapPaintContext &ctx)
{
    // Fixed on the sky: converted once.
    static const std::vector<QPointF> raDec = [] {
        std::vector<QPointF> out;
        for (int l = 0; l <= 360; ++l) {
            double ra = 0.0;
            double dec = 0.0;
            ModuleHorizel::GalToRADEC(l, 0.0, ra, dec);
            out.emplace_back(ra, dec);
        }
        return out;
    }();
    const QColor colour = windowsColor(state().GalacticEquatorColor);
    const MapGeometry &g = ctx.geo;
    PointBatch points(ctx.painter, colour);
    for (const QPointF &p : raDec)
        if (g.InRangeXY(p.x(), p.y()))
            points.add(g.toScreen(p.x(), p.y()));
}

void HorizonLayer::draw(MapPaintContext &ctx)
{
    const SkyLayerState &s = state();
    const QColor colour = windowsColor(s.HorizonColor);
    const MapGeometry &g = ctx.geo;
    const ViewRecord &view = ctx.map.currentView();
    const HorizonProfile *profile = s.horizon.usesProfile() ? s.horizon.profile : nullptr;
    const double flatAlt = flatHorizonAltitude(s.oElevation);

    // Azimuth 360 takes the value of azimuth 0, which closes the curve.
    std::array<double, 361> altitudes{};
    for (size_t az = 0; az < altitudes.size(); ++az)
        altitudes[az] = profile ? profile->altitudeDeg[az == 360 ? 0 : az] : flatAlt;

    const LocalSkyKey key = LocalSkyKey::of(ctx);
    // The altitudes are compared too, since the elevation or the profile can change while the key
    // stays equal.
    if (m_key != key || altitudes != m_altitudes) {
        // Cleared first and set again last, so a rebuild cut short by an exception is not taken
        // for a finished one at the next draw.
        m_key.reset();
        m_dots.clear();
        m_altAz.resize(altitudes.size());
        for (size_t az = 0; az < altitudes.size(); ++az)
            m_altAz[az] = AltAzPoint{altitudes[az], static_cast<double>(az)};
        m_points.forEach(view.Latitude, view.LMST, m_altAz, [&](double ra, double dec) {
            if (g.InRangeXY(ra, dec))
                m_dots.add(g.toScreen(ra, dec));
        });
        m_altitudes = altitudes;
        m_key = key;
    }
    m_dots.fill(ctx.painter, colour);
}

void ConstellationLayer::draw(MapPaintContext &ctx)
{
    const SkyLayerState &s = state();
    if (!s.ConstellationLines)
        return;
    const QVector<Catalog::ConstellationSegment> &lines = *s.ConstellationLines;
    const QColor colour = windowsColor(s.ConstellationColor);
    const QColor star(0xFF, 0xFF, 0xFF);
    const MapGeometry &g = ctx.geo;

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Catalog::ConstellationSegment &seg = lines.at(i);
        // A segment with one end outside is left out whole, not cut at the edge; the test after
        // this one relies on both ends being inside.
        if (!g.InRangeXY(seg.RA1, seg.Dec1) || !g.InRangeXY(seg.RA2, seg.Dec2))
            continue;
        if (!constellationSegmentDrawn(g, seg.RA1, seg.RA2))
            continue;
        const QPointF a = g.toScreen(seg.RA1, seg.Dec1);
        const QPointF b = g.toScreen(seg.RA2, seg.Dec2);
        drawLine(ctx.painter, a, b, colour);
        // Set after the line, so the white points lie on top of its ends.
        setPoint(ctx.painter, a, 2, star);
        setPoint(ctx.painter, b, 2, star);
    }
}

} // namespace SkyMap
