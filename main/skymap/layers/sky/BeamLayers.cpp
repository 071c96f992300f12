/*
 * Turns the beam's centre and widths into an outline, draws it with its centre cross and the
 * tracking marker, and runs the command that edits the beam. The outline is kept in the shared
 * state as elevation and azimuth, so calcBeamEdge has to run after a change of centre or widths
 * and before the next drawing. BeamLayer converts it for the place and time being drawn and leaves
 * the declination range it found in the same state. The command changes the values first, then the
 * outline and the centre's RA and Dec, and only then refreshes the map.
 */
#include "skymap/layers/sky/BeamLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/NumberPicture.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace SkyMap {

namespace {

// Holds the one-second clock off and gives it back its state on every way out.
class ClockOff
{
public:
    // The old state is read before the clock is switched off. Holders may therefore nest: an inner
    // one finds the clock off and leaves it off, and the outermost one restores the real state.
    explicit ClockOff(MapView &map) : m_map(map), m_was(map.clockEnabled())
    {
        m_map.setClockEnabled(false);
    }
    ~ClockOff() { m_map.setClockEnabled(m_was); }
    // A copy would give the clock back a second time, and too early.
    ClockOff(const ClockOff &) = delete;
    ClockOff &operator=(const ClockOff &) = delete;

private:
    MapView &m_map;
    bool m_was;
};

} // namespace

BeamGeometry beamGeometryOf(const MapView &map, const SkyLayerState &state)
{
    BeamGeometry beam;
    beam.BeamAlt = map.BeamAlt;
    beam.BeamAz = map.BeamAz;
    beam.NsBw = state.NsBw;
    beam.EwBw = state.EwBw;
    beam.BeamRA = map.BeamRA;
    beam.BeamDEC = map.BeamDEC;
    return beam;
}

void calcBeamEdge(const MapView &map, SkyLayerState &state)
{
    FormMain::CalcBeamEdge(beamGeometryOf(map, state), state.beamEdge);
}

void BeamLayer::draw(MapPaintContext &ctx)
{
    ClockOff clock(ctx.map);
    SkyLayerState &s = state();
    const QColor colour = beamColorOf(s.BeamColor);

    if (s.TaskRunState != -1 && s.showAntennaReadout)
        s.showAntennaReadout(NumberPicture::format(ctx.map.BeamAlt, QStringLiteral("#0.00")),
                             NumberPicture::format(ctx.map.BeamAz, QStringLiteral("##0.00")));

    // Both limits start beyond the real range of -90 to 90 and the wrong way round, so that the
    // first point sets both: a first declination of 40 gives 40 for minimum and maximum.
    s.BeamDecMin = 92.0;
    s.BeamDecMax = -92.0;
    const ViewRecord &view0 = ctx.map.workingView();
    const MapGeometry &g = ctx.geo;
    // ConvertALTAZRADEC (direction 1) in two steps: the hour angle and Dec for the
    // latitude, kept while the latitude and the outline stay, then the RA for the
    // sidereal time. Where it gives nothing, RA and Dec keep what they held.
    const double latitude = view0.Latitude;
    // Compared exactly, without a tolerance: the smallest change to the outline must give new
    // sides.
    const auto sameEdge = [](const BeamEdgePoint &a, const BeamEdgePoint &b) {
        return a.El == b.El && a.AzMinus == b.AzMinus && a.AzPlus == b.AzPlus;
    };
    // A latitude that is not a number never equals itself, so it leads to a new conversion at each
    // drawing instead of reusing old sides.
    if (!m_haveSides || !(m_sidesLatitude == latitude) ||
        !std::equal(m_sidesOf.begin(), m_sidesOf.end(), s.beamEdge.Points.begin(), sameEdge)) {
        // The flag stays down until the table, its outline and its latitude all belong together,
        // so a rebuild that is broken off is not taken for a finished one.
        m_haveSides = false;
        for (size_t i = 0; i < m_sides.size(); ++i) {
            const BeamEdgePoint &edge = s.beamEdge.Points[i];
            const double az[2] = {edge.AzMinus, edge.AzPlus};
            for (size_t side = 0; side < 2; ++side) {
                Side &out = m_sides[i][side];
                out.ok = ModuleHorizel::AltAzToHourAngle(latitude, edge.El, az[side], out.hourAngle,
                                                         out.dec);
            }
        }
        m_sidesOf = s.beamEdge.Points;
        m_sidesLatitude = latitude;
        m_haveSides = true;
    }
    // Only the RA needs the sidereal time, so a time that is not finite stops the positions below
    // but leaves the kept sides valid.
    const bool timeOk = std::isfinite(ctx.lmst);
    auto toSky = [&](const Side &side, double &ra, double &dec) {
        if (!timeOk || !side.ok)
            return;
        ra = ModuleHorizel::RAOfHourAngle(ctx.lmst, side.hourAngle);
        dec = side.dec;
    };

    // Stops before the last table entry, which is converted and compared above but neither drawn
    // nor counted in the range.
    for (int i = 0; i < BeamEdge::kPoints - 1; ++i) {
        const auto &sides = m_sides[static_cast<size_t>(i)];
        // Set back to 0 for each step, so no position carries over from the step before. Within a
        // step, a second side without a position repeats the first.
        double ra = 0.0;
        double dec = 0.0;
        toSky(sides[0], ra, dec);
        if (g.InRangeXY(ra, dec))
            setPoint(ctx.painter, g.toScreen(ra, dec), 3, colour);
        // Two separate tests, not an else: a first point has to set both limits, and a steadily
        // falling declination would otherwise never set the maximum.
        if (dec < s.BeamDecMin)
            s.BeamDecMin = dec;
        if (dec > s.BeamDecMax)
            s.BeamDecMax = dec;

        // The second side mirrors the first; it does not move the declination range.
        toSky(sides[1], ra, dec);
        if (g.InRangeXY(ra, dec))
            setPoint(ctx.painter, g.toScreen(ra, dec), 3, colour);
    }
}

bool DrawCross(QPainter &painter, const MapGeometry &geo, const StockPictures &pictures,
               double cxRA, double cxDec)
{
    if (!geo.InRangeXY(cxRA, cxDec))
        return false;
    const QPointF pos = geo.toScreen(cxRA, cxDec);
    const int w = pictures.PicJup.width();
    const int h = pictures.PicJup.height();
    blitMasked(painter, symbolCorner(pos.x(), pos.y(), w, h), pictures.PicCrossMask,
               pictures.PicCross, w, h);
    return true;
}

void BeamCenterLayer::draw(MapPaintContext &ctx)
{
    DrawCross(ctx.painter, ctx.geo, state().pictures, ctx.map.BeamRA, ctx.map.BeamDEC);
    // The screen is refreshed whether or not the cross was copied.
    ctx.map.refreshPic1();
}

void TrackingLinesLayer::draw(MapPaintContext &ctx)
{
    const SkyLayerState &s = state();
    MapView &map = ctx.map;
    // The marker is taken away at its old place first, so this call has to come before PointerX
    // and PointerY are overwritten.
    map.MarkPoint = false;
    map.PointHere(map.PointerX, map.PointerY);
    // MarkerDrawn is read after the call above, so a new marker is set only when none is left on
    // the map.
    if (ctx.geo.InRangeXY(s.TrackingRA, s.TrackingDec) && !map.MarkerDrawn) {
        const QPointF pos = ctx.geo.toScreen(s.TrackingRA, s.TrackingDec);
        map.PointerX = pos.x();
        map.PointerY = pos.y();
        map.MarkPoint = true;
        map.PointHere(map.PointerX, map.PointerY);
    }
}

void mnuBeamCharacteristics_Click(MapView &map, SkyLayerState &state, const BeamCommandHooks &hooks)
{
    // Real time and the clock are held off while the dialog is open, so that no tick
    // redraws the map in between; both are given back on every way out.
    struct Hold
    {
        MapView &map;
        bool realTime;
        bool clock;
        // Lets giveBack act once: the command calls it after the refresh, and the destructor's
        // later call then does nothing.
        bool held = true;
        explicit Hold(MapView &m)
            : map(m), realTime(m.shared->RealTimeMode), clock(m.clockEnabled())
        {
            map.setClockEnabled(false);
            map.shared->RealTimeMode = false;
        }
        void giveBack()
        {
            if (!held)
                return;
            held = false;
            map.shared->RealTimeMode = realTime;
            map.setClockEnabled(clock);
            // The redraw under the hold enabled the picker; real time is back now.
            map.updatePickerEnabled();
        }
        ~Hold() { giveBack(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    } hold(map);

    // The dialog edits copies, so map and state keep their old values while it is open. Without a
    // dialog hook, or when it is not confirmed, the same values are written back and the remaining
    // steps still run.
    BeamDialogValues values{map.BeamAlt, map.BeamAz,     state.NsBw,
                            state.EwBw,  state.ShowBeam, map.MarkBeamCenter};
    if (hooks.showPlaceBeam)
        hooks.showPlaceBeam(values);
    map.BeamAlt = values.BeamAlt;
    map.BeamAz = values.BeamAz;
    state.NsBw = values.NsBw;
    state.EwBw = values.EwBw;
    state.ShowBeam = values.ShowBeam;
    map.MarkBeamCenter = values.MarkBeamCenter;

    // Needs the centre and widths just stored, and must precede RefreshView so that the map is not
    // drawn with the old outline.
    calcBeamEdge(map, state);

    ViewRecord &view = map.currentView();
    view.ShowBeam = toFlag(state.ShowBeam);
    if (hooks.setPlaceBeamMenuVisible)
        hooks.setPlaceBeamMenuVisible(state.ShowBeam);

    // Direction 1 goes from elevation and azimuth to BeamRA and BeamDEC; the call gets local
    // copies, so the map's own angles stay as the dialog left them.
    double alt = map.BeamAlt;
    double az = map.BeamAz;
    ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, map.BeamRA,
                                     map.BeamDEC, alt, az, 1);

    map.RefreshView();
    // Given back here and not at the end, so that saving and the list refresh run with the clock
    // and real time as they were.
    hold.giveBack();

    // The same number text as Save Settings writes, so that the two never disagree.
    const QString app = QStringLiteral("Horizel1");
    const QString section = QStringLiteral("Settings");
    // The widths are floats and use the single-precision text: 0.1 held as a float is about
    // 0.100000001 once widened to double.
    Platform::SaveSetting(app, section, QStringLiteral("NsBw"), PlainSingleText(state.NsBw));
    Platform::SaveSetting(app, section, QStringLiteral("EwBw"), PlainSingleText(state.EwBw));
    Platform::SaveSetting(app, section, QStringLiteral("BeamAlt"), PlainNumberText(map.BeamAlt));
    Platform::SaveSetting(app, section, QStringLiteral("BeamAz"), PlainNumberText(map.BeamAz));

    // Calling an empty std::function throws, so all three hooks are tested before the first is
    // used. The title match minds case: "beam" does not count.
    if (hooks.sourceListTitle && hooks.sourceListVisible && hooks.GetBeamSources &&
        hooks.sourceListTitle().contains(QLatin1String("Beam"), Qt::CaseSensitive) &&
        hooks.sourceListVisible())
        hooks.GetBeamSources();
}

} // namespace SkyMap
