#include "catalog/TransitList.h"

#include "astro/ModuleHorizel.h"
#include "astro/RiseSet.h"
#include "catalog/SourceComments.h"

#include <algorithm>
#include <cmath>

namespace Catalog {

namespace {

constexpr double kDegToRad = 0.017453292519943278;

struct Passage
{
    double enter = 0.0;
    double leave = 0.0;
    double transit = 0.0;
};

// The passage of an object at `ra` hours, `dec` degrees, its transit timed from the
// sidereal time `fromLST`.
Passage passage(double ra, double dec, double fromLST, const TransitInput &in)
{
    Passage p;
    p.transit = in.ViewDate + ModuleHorizel::TimeToTransit(fromLST, ra);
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
        h = std::min(w / 359.017 / cosDec, kMaxHalfDurationDays);
    if (!std::isfinite(h))
        h = kMaxHalfDurationDays;
    p.enter = p.transit - h;
    p.leave = p.transit + h;
    return p;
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
    const double halfNs = in.NsBw / 2.0;
    if (!(in.BeamDEC - halfNs <= dec1 && dec1 <= in.BeamDEC + halfNs))
        return;
    append(list, xName, ra1, dec1, passage(ra1, dec1, in.LMST, in));
}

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
                   passage(p.RAHours, p.DecDeg, in.LMST, in));
            out.xtFlux.append(std::nullopt);
        }
    }

    // The Sun's and the Moon's positions near the view date; their entries are timed
    // from the view's sidereal time like every other body. A search that finds no
    // transit (a date the series does not cover) lists nothing.
    double transit = 0.0;
    double ra = 0.0;
    double dec = 0.0;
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
