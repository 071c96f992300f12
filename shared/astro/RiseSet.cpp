#include "astro/RiseSet.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"

#include <cmath>
#include <limits>

namespace ModuleMoon {

namespace {

enum class Body { Sun, Moon };

// The transit search lands within a second in a handful of steps; the bound
// only ends a search that cannot converge (a date the series do not cover).
constexpr int kMaxTransitSteps = 100;

// Step 2 carries the date to about the next 0 h of sidereal time with this
// factor, slightly longer than a sidereal day; step 3 absorbs the difference.
constexpr double kCarryFactor = 0.997279513;

// Solar time per unit of sidereal time: step 3 turns the sidereal hours the
// body is still ahead of the meridian into the solar hours it takes the
// sky to turn that far.
constexpr double kSolarPerSidereal = 0.9972695677;

// The sidereal time counts whole seconds of UT, so a step shorter than one
// second may not move it at all; no step of the search is shorter.
constexpr double kOneSecond = 1.0 / 86400.0;

// A result must lie on the meridian to the second the sidereal time counts
// in; anything further off is no transit.
constexpr double kTransitHourAngleLimit = 2.0 / 3600.0;

constexpr int kMinutesPerDay = 1440;

// The body's position at `date`; false for a date the series do not cover.
bool bodyAt(Body body, double date, const ParallaxSite &site, double &ra, double &dec)
{
    // The series leave their outputs alone for a date they do not cover.
    constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    double moonRA = kUnset;
    double moonDec = kUnset;
    double sunRA = kUnset;
    double sunDec = kUnset;
    SunMoonPosition(date, site, moonRA, moonDec, sunRA, sunDec);
    ra = body == Body::Sun ? sunRA : moonRA;
    dec = body == Body::Sun ? sunDec : moonDec;
    if (std::isnan(ra) || std::isnan(dec)) {
        ra = 0.0;
        dec = 0.0;
        return false;
    }
    return true;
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
    bool known = bodyAt(body, d, site, ra, dec);

    // Already past the meridian: go on to about the next 0 h of sidereal
    // time. The carry ends once the sidereal time has come round past 0 h,
    // even when the body's RA is then still just below it: a body that close
    // to 0 h of RA is on the meridian there, and carrying on would skip that
    // transit.
    if (known && ra < lst) {
        for (int step = 0; step < kMaxTransitSteps && known; ++step) {
            d += std::fmax((24.0 - lst) * kCarryFactor / 24.0, kOneSecond);
            const double before = lst;
            lst = ModuleHorizel::CalcLST(d, lng);
            known = bodyAt(body, d, site, ra, dec);
            if (lst < before || !(ra < lst))
                break;
        }
    }
    // Close in on the meridian. After the first step the body is close to the
    // meridian, so the difference is taken the short way round: a body whose
    // RA passed 24 h during the step (the Moon once a month, the Sun at the
    // March equinox), or a sidereal time that did, is still ahead of or just
    // past the meridian, not a day away from it.
    for (int step = 0; step < kMaxTransitSteps && known; ++step) {
        double ahead = ra - lst;
        if (step > 0)
            ahead = std::remainder(ahead, 24.0);
        if (!(ahead > 0.0))
            break;
        d += std::fmax(ahead * kSolarPerSidereal / 24.0, kOneSecond);
        known = bodyAt(body, d, site, ra, dec);
        lst = ModuleHorizel::CalcLST(d, lng);
    }
    // Only a moment on the meridian is reported as the transit.
    const double hourAngle = std::remainder(lst - ra, 24.0);
    if (!known || !(hourAngle >= 0.0 && hourAngle <= kTransitHourAngleLimit)) {
        transitDate = kNoCrossing;
        RA = 0.0;
        Dec = 0.0;
        return;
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
