#include "astro/Beam.h"

#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "text/CheckedNumber.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kNearZenith = 89.99999;

// Into 0 <= az < 360. For the azimuths an accepted beam produces (within one
// turn of the range) this is exactly the single addition or subtraction of 360
// the outline has always made.
double wrapAzimuth(double az)
{
    double r = std::fmod(az, 360.0);
    if (r < 0.0)
        r += 360.0;
    if (r >= 360.0)
        r -= 360.0;
    return r;
}

// Row of the elevation band for an azimuth: its whole part, 360 counting as 0;
// -1 for a value that is not a finite number.
int bandRow(double az)
{
    if (!std::isfinite(az))
        return -1;
    const auto row = ToInteger<int>(std::floor(wrapAzimuth(az)));
    return (row >= 0 && row < BeamEdge::kBandRows) ? row : 0;
}

void updateBand(BeamEdge &edge, double az, double el)
{
    const int row = bandRow(az);
    if (row >= 0) {
        auto &band = edge.ElBand[static_cast<std::size_t>(row)];
        if (band[0] > el)
            band[0] = el;
        if (band[1] < el)
            band[1] = el;
    }
    if (el < edge.MinEl)
        edge.MinEl = el;
}

// Widens the band rows between two successive outline points: the outline
// runs on between them, and where it spreads over many azimuths (a beam high
// in the sky) the points alone leave rows it crosses empty. Along the segment,
// taken the short way round in azimuth, the elevation is interpolated
// linearly; the extremes of its part in a row lie at the row's edges or at the
// two points, which updateBand has entered already. The interpolated
// elevations lie between the two points', so MinEl does not move.
void fillBandBetween(BeamEdge &edge, double az1, double el1, double az2, double el2)
{
    if (!std::isfinite(az1) || !std::isfinite(az2) || !std::isfinite(el1) || !std::isfinite(el2))
        return;
    const double span = std::remainder(az2 - az1, 360.0);
    if (span == 0.0)
        return;
    double from = az1;
    double to = az1 + span;
    double elFrom = el1;
    double elTo = el2;
    if (from > to) {
        std::swap(from, to);
        std::swap(elFrom, elTo);
    }
    for (double edgeAz = std::floor(from) + 1.0; edgeAz < to; edgeAz += 1.0) {
        const double el = elFrom + (elTo - elFrom) * (edgeAz - from) / (to - from);
        for (double rowAz : {edgeAz, edgeAz - 1.0}) {
            auto &band = edge.ElBand[static_cast<std::size_t>(bandRow(rowAz))];
            if (band[0] > el)
                band[0] = el;
            if (band[1] < el)
                band[1] = el;
        }
    }
}

bool belowHorizon(double alt, double az, const HorizonChoice &horizon)
{
    if (horizon.usesProfile())
        return alt < horizon.profile->altitudeAt(az);
    return alt < 0.0;
}

} // namespace

BeamEdge::BeamEdge()
{
    for (auto &row : ElBand)
        row = {kBandLowUnset, kBandHighUnset};
}

namespace FormMain {

void CalcBeamEdge(const BeamGeometry &beam, BeamEdge &edge)
{
    edge = BeamEdge();
    const double alt0 = beam.BeamAlt;
    // The half widths are taken in single precision, as the widths are held.
    const double hNS = static_cast<double>(beam.NsBw / 2.0f);
    const double hEW = static_cast<double>(beam.EwBw / 2.0f);

    std::array<bool, 360> folded{};
    for (int a = 0; a < 360; ++a) {
        const double angle = a * ModuleHorizel::kDegToRad;
        double az = beam.BeamAz;
        const double dx = std::cos(angle) * hEW;
        double e = alt0 + std::sin(angle) * hNS;
        if (e > 90.0) {
            // Beyond the zenith: fold the point over it onto the opposite azimuth.
            folded[static_cast<std::size_t>(a)] = true;
            edge.EnclosesZenith = true;
            e = 180.0 - e;
            az = az + 180.0;
            if (az >= 360.0)
                az -= 360.0;
        } else if (e == 90.0) {
            e = kNearZenith;
        }
        const double z = 90.0 - e;
        // Lines of equal offset across elevation open up towards the zenith.
        const double c = 0.35 * dx * (1.0 - std::cos(z * ModuleHorizel::kDegToRad));
        BeamEdgePoint &point = edge.Points[static_cast<std::size_t>(a)];
        point.El = 90.0 - std::sqrt(dx * dx + z * z);

        point.AzMinus =
            wrapAzimuth(az - (std::atan(dx / (z + 0.000001)) * ModuleHorizel::kRadToDeg + c));
        updateBand(edge, point.AzMinus, point.El);

        point.AzPlus =
            wrapAzimuth(az + (std::atan(dx / (z + 0.0000001)) * ModuleHorizel::kRadToDeg + c));
        updateBand(edge, point.AzPlus, point.El);
    }

    // Each side of the outline runs from record to record, closing from 359 to
    // 0. Folding a point over the zenith turns the vertical it lies on half a
    // circle, which swaps the sides: the outline runs on from one side's last
    // unfolded point to the other side's first folded one.
    for (int a = 0; a < 360; ++a) {
        const int b = (a + 1) % 360;
        const BeamEdgePoint &p = edge.Points[static_cast<std::size_t>(a)];
        const BeamEdgePoint &q = edge.Points[static_cast<std::size_t>(b)];
        const bool swapped =
            folded[static_cast<std::size_t>(a)] != folded[static_cast<std::size_t>(b)];
        fillBandBetween(edge, p.AzMinus, p.El, swapped ? q.AzPlus : q.AzMinus, q.El);
        fillBandBetween(edge, p.AzPlus, p.El, swapped ? q.AzMinus : q.AzPlus, q.El);
    }
}

bool IsInBeam(double ObjectRa, double ObjectDec, const BeamGeometry &beam, const BeamEdge &edge,
              const SkySite &view0, const HorizonChoice &horizon)
{
    if (!std::isfinite(ObjectRa) || !std::isfinite(ObjectDec))
        return false;
    double ra = ObjectRa;
    double dec = ObjectDec;
    double alt = 0.0;
    double az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(view0.latitudeDeg, view0.longitudeDeg, view0.lstHours, ra, dec,
                                     alt, az, 0);
    if (!std::isfinite(alt) || !std::isfinite(az))
        return false;
    if (alt < edge.MinEl)
        return false;
    if (belowHorizon(alt, az, horizon))
        return false;

    if (beam.NsBw == beam.EwBw) {
        const auto separation =
            static_cast<float>(FormMain::AngSep(beam.BeamRA, beam.BeamDEC, ObjectRa, ObjectDec));
        return separation <= beam.NsBw / 2.0f;
    }

    const int row = bandRow(az);
    if (row < 0)
        return false;
    const double lo = edge.ElBand[static_cast<std::size_t>(row)][0];
    const double hi = edge.ElBand[static_cast<std::size_t>(row)][1];
    if (!(lo < BeamEdge::kBandLowUnset))
        return false;
    // An outline round the zenith holds everything above it at each azimuth.
    if (lo == hi || edge.EnclosesZenith)
        return alt >= lo;
    if (lo <= alt && alt <= hi)
        return true;
    // Outside the band: the circle inscribed in the outline still counts.
    const double separation = FormMain::AngSep(beam.BeamRA, beam.BeamDEC, ObjectRa, ObjectDec);
    const double smaller =
        std::fmin(static_cast<double>(beam.NsBw), static_cast<double>(beam.EwBw));
    return separation <= smaller / 2.0;
}

bool AboveHorizonALTAZ(double ALTu, double AZu, const HorizonChoice &horizon)
{
    if (horizon.usesProfile())
        return ALTu > horizon.profile->altitudeAt(AZu);
    return ALTu > 0.0;
}

bool AboveHorizonRADEC(double RAu, double DECu, const SkySite &currentView,
                       const HorizonChoice &horizon)
{
    if (!std::isfinite(RAu) || !std::isfinite(DECu))
        return false;
    double ra = RAu;
    double dec = DECu;
    double alt = 0.0;
    double az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(currentView.latitudeDeg, currentView.longitudeDeg,
                                     currentView.lstHours, ra, dec, alt, az, 0);
    return AboveHorizonALTAZ(alt, az, horizon);
}

double AngRelToBeam(double r2, double d2, const BeamGeometry &beam)
{
    const double dRA = 15.0 * (r2 - beam.BeamRA);
    const double dDec = d2 - beam.BeamDEC;
    const double length = std::sqrt(dRA * dRA + dDec * dDec);
    if (!(length > 0.0))
        return 0.0;
    return ModuleHorizel::ArcCos(dRA / length) * ModuleHorizel::kRadToDeg;
}

} // namespace FormMain
