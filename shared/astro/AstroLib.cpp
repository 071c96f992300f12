#include "astro/AstroLib.h"

#include "astro/DateTimeValue.h"
#include "astro/PlutoSeries.h"

#include <erfa.h>
#include <erfam.h>
#include <libnova/jupiter.h>
#include <libnova/mars.h>
#include <libnova/mercury.h>
#include <libnova/neptune.h>
#include <libnova/saturn.h>
#include <libnova/uranus.h>
#include <libnova/venus.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace AstroLib {
namespace {

using Vec = double[3];
using Mat = double[3][3];

// TT instant as a two-part Julian date.
struct Tt
{
    double jd1;
    double jd2;

    bool operator==(const Tt &) const = default;
};

// The last result of a function of the instant alone, kept per thread. A redraw of the
// map asks for every planet and hundreds of ecliptic points at one instant: the time
// scale, the Earth and the rotations of date are then worked out once for all of them.
// The same instant gives the very same numbers either way; an instant that is not a
// number never matches, so its result is never kept.
template <typename Key, typename Value> class LastResult
{
public:
    template <typename Make> const Value &get(const Key &key, Make &&make)
    {
        if (!m_have || !(m_key == key)) {
            m_have = false;
            make(m_value);
            m_key = key;
            m_have = true;
        }
        return m_value;
    }

private:
    bool m_have = false;
    Key m_key{};
    Value m_value{};
};

struct Rotation
{
    Mat r;
};

Tt ttOf(double mj)
{
    thread_local LastResult<double, Tt> last;
    return last.get(mj, [mj](Tt &tt) { ttJulianDate(mj, tt.jd1, tt.jd2); });
}

void copyRotation(const Rotation &from, Mat to)
{
    std::memcpy(to, from.r, sizeof(Mat));
}

void setIfWanted(double *out, double value)
{
    if (out != nullptr)
        *out = value;
}

// Rotation from the mean equator and equinox of date to the mean ecliptic of
// date, by the mean obliquity.
void eclipticOfDate(const Tt &tt, Mat r)
{
    thread_local LastResult<Tt, Rotation> last;
    copyRotation(last.get(tt,
                          [&tt](Rotation &rot) {
                              eraIr(rot.r);
                              eraRx(eraObl06(tt.jd1, tt.jd2), rot.r);
                          }),
                 r);
}

// Rotation from the GCRS (J2000 axes) to the mean ecliptic and equinox of date.
void gcrsToEclipticOfDate(const Tt &tt, Mat r)
{
    thread_local LastResult<Tt, Rotation> last;
    copyRotation(last.get(tt,
                          [&tt](Rotation &rot) {
                              Mat rbp;
                              eraPmat06(tt.jd1, tt.jd2, rbp);
                              Mat ecl;
                              eclipticOfDate(tt, ecl);
                              eraRxr(ecl, rbp, rot.r);
                          }),
                 r);
}

// The Earth's heliocentric and barycentric position and velocity (AU, AU/day).
struct EarthState
{
    double pvh[2][3];
    double pvb[2][3];
};

const EarthState &earthAt(const Tt &tt)
{
    thread_local LastResult<Tt, EarthState> last;
    return last.get(tt, [&tt](EarthState &e) { eraEpv00(tt.jd1, tt.jd2, e.pvh, e.pvb); });
}

void toSpherical(const Vec v, double *lon, double *lat)
{
    double theta = 0.0;
    double phi = 0.0;
    eraC2s(const_cast<double *>(v), &theta, &phi);
    *lon = eraAnp(theta);
    *lat = phi;
}

// ---- Planets ------------------------------------------------------------------

constexpr int kPluto = 7;
constexpr int kPlanetCount = 8;

// Equatorial diameters (km) and the magnitude at 1 AU from Sun and Earth with
// the phase-angle terms (degrees) of the usual approximate formulas.
struct PlanetPhysics
{
    double diameterKm;
    double v0;
    double c1, c2, c3;
};

constexpr PlanetPhysics kPhysics[kPlanetCount] = {
    {4879.4, -0.42, 0.0380, -0.000273, 0.000002},    // Mercury
    {12103.6, -4.40, 0.0009, 0.000239, -0.00000065}, // Venus
    {6792.4, -1.52, 0.016, 0.0, 0.0},                // Mars
    {142984.0, -9.40, 0.005, 0.0, 0.0},              // Jupiter
    {120536.0, -8.88, 0.0, 0.0, 0.0},                // Saturn
    {51118.0, -7.19, 0.0, 0.0, 0.0},                 // Uranus
    {49528.0, -6.87, 0.0, 0.0, 0.0},                 // Neptune
    {2376.6, -1.00, 0.0, 0.0, 0.0},                  // Pluto
};

// A heliocentric position given by longitude and latitude (degrees) on the
// J2000 mean ecliptic and equinox and radius (AU), as a vector on the J2000
// equator (the GCRS axes, to the milliarcseconds of the frame bias).
void j2000EclipticToGcrs(double lonDeg, double latDeg, double radiusAu, Vec pos)
{
    Vec ecl;
    eraS2p(lonDeg * ERFA_DD2R, latDeg * ERFA_DD2R, radiusAu, ecl);
    Mat rx;
    eraIr(rx);
    eraRx(eraObl06(ERFA_DJ00, 0.0), rx);
    eraTrxp(rx, ecl, pos);
}

// Heliocentric position (AU, GCRS axes) of a planet at a TT instant: Mercury
// to Neptune from VSOP87, Pluto from its own series.
bool heliocentricPosition(int p, double jd1, double jd2, Vec pos)
{
    if (p == kPluto) {
        const double t = ((jd1 - ERFA_DJ00) + jd2) / ERFA_DJC;
        double lon = 0.0;
        double lat = 0.0;
        double r = 0.0;
        PlutoSeries::heliocentric(t, lon, lat, r);
        j2000EclipticToGcrs(lon, lat, r, pos);
        return true;
    }
    // VSOP87 (libnova): heliocentric longitude, latitude (degrees) and radius
    // (AU) on the J2000 mean ecliptic and equinox.
    using Theory = void (*)(double, ln_helio_posn *);
    static constexpr Theory kTheory[kPluto] = {
        ln_get_mercury_helio_coords, ln_get_venus_helio_coords,  ln_get_mars_helio_coords,
        ln_get_jupiter_helio_coords, ln_get_saturn_helio_coords, ln_get_uranus_helio_coords,
        ln_get_neptune_helio_coords,
    };
    // libnova keeps the last result of each planet in static variables, so
    // its calls take turns.
    static std::mutex libnovaMutex;
    ln_helio_posn helio{};
    {
        const std::lock_guard<std::mutex> lock(libnovaMutex);
        kTheory[p](jd1 + jd2, &helio);
    }
    if (!std::isfinite(helio.L) || !std::isfinite(helio.B) || !std::isfinite(helio.R))
        return false;
    j2000EclipticToGcrs(helio.L, helio.B, helio.R, pos);
    return true;
}

// Heliocentric position (AU, GCRS axes) from the short theories: ERFA's for
// Mercury to Neptune (within an arcminute), Pluto's own series. Good enough
// for the light time, and a small part of the cost of the full theory.
bool roughHeliocentricPosition(int p, double jd1, double jd2, Vec pos)
{
    if (p == kPluto)
        return heliocentricPosition(p, jd1, jd2, pos);
    // ERFA numbers the planets with the Earth-Moon barycentre third.
    static constexpr int kErfaNumber[kPluto] = {1, 2, 4, 5, 6, 7, 8};
    double pv[2][3];
    // Status 1 (outside 1000..3000 AD) still gives a usable, rougher value.
    if (eraPlan94(jd1, jd2, kErfaNumber[p], pv) < 0)
        return false;
    eraCp(pv[0], pos);
    return true;
}

} // namespace

double deltaT(double year)
{
    const double y = year;
    if (y >= 1800.0 && y < 1860.0) {
        const double t = y - 1800.0;
        return 13.72 - 0.332447 * t + 0.0068612 * t * t + 0.0041116 * std::pow(t, 3) -
               0.00037436 * std::pow(t, 4) + 0.0000121272 * std::pow(t, 5) -
               0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
    }
    if (y >= 1860.0 && y < 1900.0) {
        const double t = y - 1860.0;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) -
               0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174.0;
    }
    if (y >= 1900.0 && y < 1920.0) {
        const double t = y - 1900.0;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) -
               0.000197 * std::pow(t, 4);
    }
    if (y >= 1920.0 && y < 1941.0) {
        const double t = y - 1920.0;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
    }
    if (y >= 1941.0 && y < 1961.0) {
        const double t = y - 1950.0;
        return 29.07 + 0.407 * t - t * t / 233.0 + std::pow(t, 3) / 2547.0;
    }
    if (y >= 1961.0 && y < 1986.0) {
        const double t = y - 1975.0;
        return 45.45 + 1.067 * t - t * t / 260.0 - std::pow(t, 3) / 718.0;
    }
    if (y >= 1986.0 && y < 2005.0) {
        const double t = y - 2000.0;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) +
               0.000651814 * std::pow(t, 4) + 0.00002373599 * std::pow(t, 5);
    }
    if (y >= 2005.0 && y < 2050.0) {
        const double t = y - 2000.0;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820.0) / 100.0;
    if (y >= 2050.0 && y < 2150.0)
        return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
    return -20.0 + 32.0 * u * u;
}

void ttJulianDate(double mj, double &jd1, double &jd2)
{
    const double value = mj + kDayNumberOffset; // the UT date-time value asked for
    const double year = 2000.0 + (value + DateTimeValue::kJulianDateOfZero - ERFA_DJ00) / 365.25;
    jd1 = DateTimeValue::kJulianDateOfZero;
    jd2 = value + deltaT(year) / ERFA_DAYSEC;
}

void plans(double mj, int p, double *lpd0, double *psi0, double *rp0, double *rho0, double *lam,
           double *bet, double *dia, double *mag)
{
    if (p < 0 || p >= kPlanetCount)
        return;
    const Tt tt = ttOf(mj);

    const EarthState earthState = earthAt(tt);
    const double *earth = earthState.pvh[0];

    // Where the planet was when the light now arriving left it. The light
    // time comes from the short theory, whose distances are good to a small
    // fraction of a light second; the full one is then evaluated once, at the
    // moment the light left.
    Vec planet{};
    Vec geo{};
    double tau = 0.0;
    for (int i = 0; i < 2; ++i) {
        if (!roughHeliocentricPosition(p, tt.jd1, tt.jd2 - tau, planet))
            return;
        eraPmp(planet, const_cast<double *>(earth), geo);
        tau = eraPm(geo) * ERFA_AULT / ERFA_DAYSEC;
    }
    if (!heliocentricPosition(p, tt.jd1, tt.jd2 - tau, planet))
        return;
    eraPmp(planet, const_cast<double *>(earth), geo);

    Mat toEcliptic;
    gcrsToEclipticOfDate(tt, toEcliptic);
    Vec geoEcl;
    Vec helioEcl;
    eraRxp(toEcliptic, geo, geoEcl);
    eraRxp(toEcliptic, planet, helioEcl);

    double lamGeo = 0.0;
    double betGeo = 0.0;
    toSpherical(geoEcl, &lamGeo, &betGeo);
    double lamHelio = 0.0;
    double betHelio = 0.0;
    toSpherical(helioEcl, &lamHelio, &betHelio);

    const double r = eraPm(planet);
    const double delta = eraPm(geo);
    const double sunEarth = eraPm(const_cast<double *>(earth));

    setIfWanted(lpd0, lamHelio);
    setIfWanted(psi0, betHelio);
    setIfWanted(rp0, r);
    setIfWanted(rho0, delta);
    setIfWanted(lam, lamGeo);
    setIfWanted(bet, betGeo);

    const PlanetPhysics &phys = kPhysics[p];
    setIfWanted(dia, phys.diameterKm / (delta * ERFA_DAU / 1000.0) / ERFA_DAS2R);
    if (mag != nullptr) {
        double cosPhase = (r * r + delta * delta - sunEarth * sunEarth) / (2.0 * r * delta);
        cosPhase = std::fmax(-1.0, std::fmin(1.0, cosPhase));
        const double i = std::acos(cosPhase) * ERFA_DR2D;
        *mag = phys.v0 + 5.0 * std::log10(r * delta) + phys.c1 * i + phys.c2 * i * i +
               phys.c3 * i * i * i;
    }
}

void ab_ecl(double mj, double lsn, double *lam, double *bet)
{
    (void)lsn;
    const Tt tt = ttOf(mj);
    // The heliocentric motion of the Earth-Moon barycentre stands in for the
    // Earth's barycentric velocity: they differ by some 25 m/s, 0.02" of
    // aberration, and this costs a hundredth of the full Earth series.
    struct Motion
    {
        double pv[2][3];
    };
    thread_local LastResult<Tt, Motion> last;
    const Motion &embMotion =
        last.get(tt, [&tt](Motion &m) { eraPlan94(tt.jd1, tt.jd2, 3, m.pv); });
    double emb[2][3];
    std::memcpy(emb, embMotion.pv, sizeof(emb));

    // The velocity in units of c, on the ecliptic of date.
    Mat toEcliptic;
    gcrsToEclipticOfDate(tt, toEcliptic);
    Vec velocity;
    eraRxp(toEcliptic, emb[1], velocity);
    eraSxp(ERFA_AULT / ERFA_DAYSEC, velocity, velocity);
    const double bm1 = std::sqrt(1.0 - eraPdp(velocity, velocity));

    Vec direction;
    eraS2c(*lam, *bet, direction);
    Vec apparent;
    eraAb(direction, velocity, eraPm(emb[0]), bm1, apparent);
    toSpherical(apparent, lam, bet);
}

void ecl_eq(double mj, double lat, double lng, double *ra, double *dec)
{
    const Tt tt = ttOf(mj);
    Mat toEcliptic;
    eclipticOfDate(tt, toEcliptic);
    Vec ecl;
    eraS2c(lng, lat, ecl);
    Vec eq;
    eraTrxp(toEcliptic, ecl, eq);
    double a = 0.0;
    double d = 0.0;
    toSpherical(eq, &a, &d);
    setIfWanted(ra, a);
    setIfWanted(dec, d);
}

void nut_eq(double mj, double *ra, double *dec)
{
    const Tt tt = ttOf(mj);
    thread_local LastResult<Tt, Rotation> last;
    Mat nutation;
    copyRotation(last.get(tt,
                          [&tt](Rotation &rot) {
                              double dpsi = 0.0;
                              double deps = 0.0;
                              // The 77-term series: a milliarcsecond is far below
                              // anything the program shows, and it is many times
                              // faster than the full one.
                              eraNut00b(tt.jd1, tt.jd2, &dpsi, &deps);
                              eraNumat(eraObl06(tt.jd1, tt.jd2), dpsi, deps, rot.r);
                          }),
                 nutation);
    Vec mean;
    eraS2c(*ra, *dec, mean);
    Vec trueOfDate;
    eraRxp(nutation, mean, trueOfDate);
    toSpherical(trueOfDate, ra, dec);
}

void precess(double mj1, double mj2, double *ra, double *dec)
{
    const Tt from = ttOf(mj1);
    const Tt to = ttOf(mj2);
    Mat p1;
    Mat p2;
    eraPmat06(from.jd1, from.jd2, p1);
    eraPmat06(to.jd1, to.jd2, p2);
    Vec v;
    eraS2c(*ra, *dec, v);
    Vec j2000;
    eraTrxp(p1, v, j2000);
    Vec out;
    eraRxp(p2, j2000, out);
    toSpherical(out, ra, dec);
}

void eq_gal(double mj, double ra, double dec, double *lt, double *lg)
{
    const Tt tt = ttOf(mj);
    Mat p;
    eraPmat06(tt.jd1, tt.jd2, p);
    Vec v;
    eraS2c(ra, dec, v);
    Vec icrs;
    eraTrxp(p, v, icrs);
    double a = 0.0;
    double d = 0.0;
    toSpherical(icrs, &a, &d);
    double l = 0.0;
    double b = 0.0;
    eraIcrs2g(a, d, &l, &b);
    setIfWanted(lt, b);
    setIfWanted(lg, eraAnp(l));
}

void hadec_aa(double lt, double ha, double dec, double *alt, double *az)
{
    double a = 0.0;
    double e = 0.0;
    eraHd2ae(ha, dec, lt, &a, &e);
    setIfWanted(alt, e);
    setIfWanted(az, a);
}

void aa_hadec(double lt, double alt, double az, double *ha, double *dec)
{
    double h = 0.0;
    double d = 0.0;
    eraAe2hd(az, alt, lt, &h, &d);
    setIfWanted(ha, eraAnp(h));
    setIfWanted(dec, d);
}

void riset(double ra, double dec, double lt, double dis, double *lstr, double *lsts, double *azr,
           double *azs, int *status)
{
    if (!std::isfinite(ra) || !std::isfinite(dec) || !std::isfinite(lt) || !std::isfinite(dis)) {
        if (status != nullptr)
            *status = 2;
        return;
    }
    // The object crosses the horizon when its altitude is -dis:
    // cos H = (sin(-dis) - sin(lat) sin(dec)) / (cos(lat) cos(dec)).
    const double horizon = -dis;
    const double numerator = std::sin(horizon) - std::sin(lt) * std::sin(dec);
    const double denominator = std::cos(lt) * std::cos(dec);
    int result = 0;
    double cosH = 0.0;
    if (std::fabs(denominator) < 1e-12) {
        // At a pole of the observer or the sky the altitude never changes.
        result = numerator < 0.0 ? -1 : 1;
    } else {
        cosH = numerator / denominator;
        if (cosH >= 1.0)
            result = 1;
        else if (cosH <= -1.0)
            result = -1;
    }
    if (status != nullptr)
        *status = result;
    if (result != 0)
        return;

    const double h = std::acos(cosH);
    const double raHours = eraAnp(ra) * ERFA_DR2D / 15.0;
    const double hHours = h * ERFA_DR2D / 15.0;
    const double rise = std::fmod(raHours - hHours + 24.0, 24.0);
    const double set = std::fmod(raHours + hHours, 24.0);
    setIfWanted(lstr, rise);
    setIfWanted(lsts, set);

    // Azimuth where the object crosses: measured from north through east.
    const double cosA =
        (std::sin(dec) - std::sin(lt) * std::sin(horizon)) / (std::cos(lt) * std::cos(horizon));
    const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, cosA)));
    setIfWanted(azr, a);
    setIfWanted(azs, ERFA_D2PI - a);
}

} // namespace AstroLib
