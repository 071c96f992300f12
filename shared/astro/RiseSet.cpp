#include "astro/RiseSet.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"

#include <cmath>

namespace ModuleMoon {

namespace {

enum class Body { Sun, Moon };

// The transit refinement lands within a second in a handful of steps; near
// the end a step can become too small to move the sidereal time, which is
// counted in whole seconds, so the number of steps is bounded.
constexpr int kMaxTransitSteps = 100;

// Step 2 carries the date to about the next 0 h of sidereal time with this
// factor, slightly longer than a sidereal day; step 3 absorbs the difference.
constexpr double kCarryFactor = 0.997279513;

constexpr int kMinutesPerDay = 1440;

void bodyAt(Body body, double date, const ParallaxSite &site, double &ra, double &dec)
{
    double moonRA = 0.0;
    double moonDec = 0.0;
    double sunRA = 0.0;
    double sunDec = 0.0;
    SunMoonPosition(date, site, moonRA, moonDec, sunRA, sunDec);
    ra = body == Body::Sun ? sunRA : moonRA;
    dec = body == Body::Sun ? sunDec : moonDec;
}

void transit(Body body, double start, double longitude, const ParallaxSite &site,
             double &transitDate, double &RA, double &Dec)
{
    const double lng = static_cast<float>(longitude);
    double d = start;
    if (!std::isfinite(d) || !std::isfinite(lng)) {
        transitDate = d;
        RA = 0.0;
        Dec = 0.0;
        return;
    }
    double ra = 0.0;
    double dec = 0.0;
    double lst = ModuleHorizel::CalcLST(d, lng);
    bodyAt(body, d, site, ra, dec);

    // Already past the meridian: go on to about the next 0 h of sidereal time.
    for (int step = 0; ra < lst && step < kMaxTransitSteps; ++step) {
        d = d + (24.0 - lst) * kCarryFactor / 24.0;
        lst = ModuleHorizel::CalcLST(d, lng);
        bodyAt(body, d, site, ra, dec);
    }
    // Close in on the meridian, taking the sidereal difference as solar hours.
    // After the first step the body is close to the meridian, so the
    // difference is taken the short way round: a body whose RA passed 24 h
    // during the step (the Moon once a month, the Sun at the March equinox), or
    // a sidereal time that did, is still ahead of or just past the meridian,
    // not a day away from it.
    for (int step = 0; step < kMaxTransitSteps; ++step) {
        double ahead = ra - lst;
        if (step > 0)
            ahead = std::remainder(ahead, 24.0);
        if (!(ahead > 0.0))
            break;
        const double next = d + ahead / 24.0;
        if (next == d)
            break;
        d = next;
        bodyAt(body, d, site, ra, dec);
        lst = ModuleHorizel::CalcLST(d, lng);
    }
    transitDate = d;
    RA = ra;
    Dec = dec;
}

void riseSet(Body body, double date, double latitude, double longitude, const ParallaxSite &site,
             double &riseDate, double &setDate, double &riseAz, double &setAz)
{
    const double start = std::floor(date);
    if (!std::isfinite(start) || !std::isfinite(latitude) || !std::isfinite(longitude)) {
        riseDate = kNoCrossing;
        setDate = kNoCrossing;
        riseAz = 0.0;
        setAz = 0.0;
        return;
    }
    int minute = 0;
    double t = start;
    double alt = 0.0;
    double az = 0.0;
    auto evaluate = [&] {
        t = start + static_cast<double>(minute) / kMinutesPerDay;
        const double lst = ModuleHorizel::CalcLST(t, longitude);
        double ra = 0.0;
        double dec = 0.0;
        bodyAt(body, t, site, ra, dec);
        ModuleHorizel::ConvertALTAZRADEC(latitude, longitude, lst, ra, dec, alt, az, 0);
    };
    // Steps minute by minute while the body stays on its side of the horizon
    // and the day lasts; true when the crossing was found within the day.
    auto findRise = [&] {
        while (alt < 0.0 && minute < kMinutesPerDay) {
            ++minute;
            evaluate();
        }
        return !(alt < 0.0);
    };
    auto findSet = [&] {
        while (alt > 0.0 && minute < kMinutesPerDay) {
            ++minute;
            evaluate();
        }
        return !(alt > 0.0);
    };

    evaluate();
    if (alt < 0.0) {
        if (!findRise()) {
            riseDate = kNoCrossing;
            setDate = kNoCrossing;
            riseAz = 0.0;
            setAz = 0.0;
            return;
        }
        riseDate = t;
        riseAz = az;
        if (findSet()) {
            setDate = t;
            setAz = az;
        } else {
            setDate = kNoCrossing;
            setAz = 0.0;
        }
    } else {
        if (!findSet()) {
            setDate = kNoCrossing;
            riseDate = kNoCrossing;
            setAz = 0.0;
            riseAz = 0.0;
            return;
        }
        setDate = t;
        setAz = az;
        if (findRise()) {
            riseDate = t;
            riseAz = az;
        } else {
            riseDate = kNoCrossing;
            riseAz = 0.0;
        }
    }
}

} // namespace

void SunTransit(double start, double longitude, double &transitDate, double &RA, double &Dec)
{
    transit(Body::Sun, start, longitude, ParallaxSite{}, transitDate, RA, Dec);
}

void MoonTransit(double start, double longitude, const ParallaxSite &site, double &transitDate,
                 double &RA, double &Dec)
{
    transit(Body::Moon, start, longitude, site, transitDate, RA, Dec);
}

void SunRiseSet(double date, double latitude, double longitude, double &riseDate, double &setDate,
                double &riseAz, double &setAz)
{
    riseSet(Body::Sun, date, latitude, longitude, ParallaxSite{}, riseDate, setDate, riseAz, setAz);
}

void MoonRiseSet(double date, double latitude, double longitude, const ParallaxSite &site,
                 double &riseDate, double &setDate, double &riseAz, double &setAz)
{
    riseSet(Body::Moon, date, latitude, longitude, site, riseDate, setDate, riseAz, setAz);
}

} // namespace ModuleMoon

namespace FormMain {

void ObjectRiseSet(double ra, double dec, double viewLatitudeDeg, double &RiseLMST, double &SetLMST,
                   double &RiseAz, double &SetAz, int &Status)
{
    double riseAzRad = 0.0;
    double setAzRad = 0.0;
    AstroLib::riset(Astronomy_Funcs::HoursToRad(ra), Astronomy_Funcs::DegToRad(dec),
                    Astronomy_Funcs::DegToRad(viewLatitudeDeg), 0.0, &RiseLMST, &SetLMST,
                    &riseAzRad, &setAzRad, &Status);
    RiseAz = Astronomy_Funcs::RadToDeg(riseAzRad);
    SetAz = Astronomy_Funcs::RadToDeg(setAzRad);
}

double TransitElevation(double DecS, double view0LatitudeDeg)
{
    return (90.0 - view0LatitudeDeg) + DecS;
}

} // namespace FormMain
