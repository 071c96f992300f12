#include "catalog/TransitList.h"

#include "astro/ModuleHorizel.h"
#include "astro/RiseSet.h"
#include "catalog/SourceComments.h"

#include <algorithm>
#include <cmath>

namespace Catalog {

namespace {

constexpr double kDegToRad = 0.017453292519943278;

// The hour angle turns 360 degrees in one sidereal day (TimeToTransit's day length), so
// 360.9856 degrees in a solar day: the rate at which an object crosses the beam.
constexpr double kSiderealDayDays = 0.9972695677;
constexpr double kHourAngleDegPerDay = 360.0 / kSiderealDayDays;

struct Passage
{
    double enter = 0.0;
    double leave = 0.0;
    double transit = 0.0;
};

// The passage of an object at `dec` degrees whose transit is at the UT date-time
// `transitUT`.
Passage passageAt(double transitUT, double dec, const TransitInput &in)
{
    Passage p;
    p.transit = transitUT;
    if (in.ShowLocalTime)
        p.transit += in.ObserverTimeZone / 24.0;
    const double a = in.EwBw / 2.0;
    const double b = in.NsBw / 2.0;
    const double q = std::pow(ModuleHorizel::AbsDiff(dec, in.BeamDEC), 2);
    // The absolute value keeps the width real for an object beyond the north-south
    // half width (listed by the outline's declination range all the same).
    const double ratio = b != 0.0 ? q / (b * b) : 0.0;
    const double w = std::sqrt(std::fabs((1.0 - ratio) * a * a));
    const double cosDec = std::fabs(std::cos(dec * kDegToRad));
    double h = kMaxHalfDurationDays;
    if (cosDec > 0.0)
        h = std::min(w / kHourAngleDegPerDay / cosDec, kMaxHalfDurationDays);
    if (!std::isfinite(h))
        h = kMaxHalfDurationDays;
    p.enter = p.transit - h;
    p.leave = p.transit + h;
    return p;
}

// The passage of an object at `ra` hours, `dec` degrees, its transit timed from the
// sidereal time `fromLST`.
Passage passage(double ra, double dec, double fromLST, const TransitInput &in)
{
    return passageAt(in.ViewDate + ModuleHorizel::TimeToTransit(fromLST, ra), dec, in);
}

// Within half the north-south width of the beam centre's declination (inclusive).
bool inNorthSouthHalfWidth(double dec, const TransitInput &in)
{
    const double halfNs = in.NsBw / 2.0;
    return in.BeamDEC - halfNs <= dec && dec <= in.BeamDEC + halfNs;
}

bool passesPulsarFilters(const PulsarRecord &p, const TransitInput &in)
{
    if (p.DM != 0.0 && (p.DM < in.PulsarMinDispersion || p.DM > in.PulsarMaxDispersion))
        return false;
    if (p.S400 < in.PulsarMinFlux || p.S400 > in.PulsarMaxFlux)
        return false;
    if (p.P0 != 0.0 && (p.P0 < in.PulsarMinPeriod || p.P0 > in.PulsarMaxPeriod))
        return false;
    return true;
}

void append(TransitList &list, const QString &name, double ra, double dec, const Passage &p)
{
    list.xtName.append(name);
    list.xtRA.append(ra);
    list.xtDec.append(dec);
    list.xtEnter.append(p.enter);
    list.xtLeave.append(p.leave);
    list.xtXt.append(p.transit);
}

bool inBand(double dec, const TransitInput &in)
{
    return in.BeamDecMin <= dec && dec <= in.BeamDecMax;
}

} // namespace

void AddToTransitList(double ra1, double dec1, const QString &xName, TransitList &list,
                      const TransitInput &in)
{
    if (!inNorthSouthHalfWidth(dec1, in))
        return;
    append(list, xName, ra1, dec1, passage(ra1, dec1, in.LMST, in));
}

namespace {

// When the Sun or the Moon reaches the beam's hour angle, with its position then: the
// body moves on the sky while the beam's RA catches up with it, so the time and the
// position are refined together, the time moving freely (the Moon, just past the beam,
// is next reached a little more than a sidereal day later). False when the series
// cover no such date.
bool bodyAtBeam(bool moon, const TransitInput &in, double &transit, double &ra, double &dec)
{
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = in.Latitude;
    site.longitudeDeg = in.Longitude;
    auto position = [&](double at) {
        double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
        ModuleMoon::SunMoonPosition(at, site, moonRA, moonDec, sunRA, sunDec);
        ra = moon ? moonRA : sunRA;
        dec = moon ? moonDec : sunDec;
        return (ra != 0.0 || dec != 0.0) && std::isfinite(ra) && std::isfinite(dec);
    };
    if (!position(in.ViewDate))
        return false;
    transit = in.ViewDate + ModuleHorizel::TimeToTransit(in.BeamRA, ra);
    // Each round leaves a few hundredths of the error (the Moon moves about 13 degrees a
    // day against the sky's 361): six rounds leave far less than a second.
    for (int round = 0; round < 6; ++round) {
        if (!position(transit))
            return false;
        const double beamRA = in.BeamRA + (transit - in.ViewDate) / kSiderealDayDays * 24.0;
        const double ahead = std::remainder(ra - beamRA, 24.0);
        transit += ahead / 24.0 * kSiderealDayDays;
    }
    return position(transit);
}

} // namespace

void GetTransitList(TransitList &list, const TransitInput &in, bool IsBeamTransit)
{
    // Made apart and handed over whole: a window reading the list meanwhile sees the old
    // one or the new one, never half of it.
    TransitList out = list;
    const double sourceLST = IsBeamTransit ? in.BeamRA : in.LMST;

    if (in.sources) {
        for (const SourceRecord &r : *in.sources) {
            // A record at RA 0 and Dec 0 holds no source (an unloaded catalogue is one).
            if (r.isEmpty() || !inBand(r.Dec, in))
                continue;
            append(out, FormMain::GetSrcNames(r.Comment).value(0), r.RA, r.Dec,
                   passage(r.RA, r.Dec, sourceLST, in));
            out.xtFlux.append(r.Flux[0]);
        }
    }

    if (in.ShowPulsars && in.pulsars) {
        for (const PulsarRecord &p : *in.pulsars) {
            if (p.RAHours == 0.0 && p.DecDeg == 0.0)
                continue;
            if (!inBand(p.DecDeg, in) || !passesPulsarFilters(p, in))
                continue;
            append(out, QStringLiteral("[p] ") + p.JName, p.RAHours, p.DecDeg,
                   passage(p.RAHours, p.DecDeg, sourceLST, in));
            out.xtFlux.append(std::nullopt);
        }
    }

    // The Sun and the Moon are timed like every other row: at the meridian with their
    // positions at the next meridian transit, or at the beam with their positions when
    // they reach it. A date the series do not cover lists nothing.
    double transit = 0.0;
    double ra = 0.0;
    double dec = 0.0;
    if (IsBeamTransit) {
        for (const bool moon : {false, true}) {
            if (bodyAtBeam(moon, in, transit, ra, dec) && inNorthSouthHalfWidth(dec, in))
                append(out, moon ? QStringLiteral("Moon") : QStringLiteral("Sun"), ra, dec,
                       passageAt(transit, dec, in));
        }
    } else {
        ModuleMoon::SunTransit(in.ViewDate, in.Longitude, transit, ra, dec);
        if (transit != ModuleMoon::kNoCrossing && (ra != 0.0 || dec != 0.0))
            AddToTransitList(ra, dec, QStringLiteral("Sun"), out, in);

        ModuleMoon::ParallaxSite site;
        site.latitudeDeg = in.Latitude;
        site.longitudeDeg = in.Longitude;
        transit = 0.0;
        ra = 0.0;
        dec = 0.0;
        ModuleMoon::MoonTransit(in.ViewDate, in.Longitude, site, transit, ra, dec);
        if (transit != ModuleMoon::kNoCrossing && (ra != 0.0 || dec != 0.0))
            AddToTransitList(ra, dec, QStringLiteral("Moon"), out, in);
    }

    list = std::move(out);
}

double HalfBWRA(double tBeamDec, double BeamDEC, float EwBw, float NsBw)
{
    if (EwBw <= 0.0f || NsBw <= 0.0f)
        return 0.0;
    const double a = EwBw / 2.0;
    const double b = NsBw / 2.0;
    const double c = BeamDEC + 90.0;
    double s = tBeamDec + 90.0;
    if (s > 180.0)
        s -= 180.0;
    if (s < 0.0)
        s += 180.0;
    const double e = std::fabs(s - c);
    if (e > b)
        return 0.0;
    const double cosDec = std::fabs(std::cos((s - 90.0) * kDegToRad));
    const double widthHours = std::sqrt(1.0 - e * e / (b * b)) * a / 15.0;
    // Near a pole the width over cos(Dec) has no bound: every RA is inside.
    if (cosDec <= 0.0 || widthHours / cosDec > 12.0)
        return 12.0;
    return widthHours / cosDec;
}

} // namespace Catalog
