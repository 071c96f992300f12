#include "astro/ModuleHorizel.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/DateTimeValue.h"
#include "astro/FastTrig.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ModuleHorizel {

double SystemClockTZ = 0.0;
double TZBias = 0.0;

namespace {

// The right angles and full circle as the conversions have always used them;
// they differ slightly from one another and the differences show in results.
constexpr double kRightAngleArcSin = 1.570796326794895;
constexpr double kRightAngleArcCos = 1.570796327;
constexpr double kZenithAltitude = 1.570796327;
constexpr double kFullCircleAz = 6.283185308;

// The galactic pole and node on the J2000 equator, the equator of every
// position the catalogues and the map hold (radians): the pole at RA
// 192.85948, Dec 27.12825; the north celestial pole at galactic longitude
// 122.93192, so the galactic equator rises through the celestial one at
// l = 122.93192 - 90.
constexpr double kPoleRA = 192.85948 * kDegToRad;
constexpr double kPoleDec = 27.12825 * kDegToRad;
constexpr double kNodeLongitude = (122.93192 - 90.0) * kDegToRad;
constexpr double kHalfCircle = 3.14159265358979;
constexpr double kFullCircle = 6.28318530717958;

constexpr double kTinyDenominator = 1e-20;

// "While x < 0 add period" without looping on large values; gives exactly the
// loop's result whenever one addition suffices.
double addUntilNotNegative(double x, double period)
{
    if (x < 0.0) {
        if (x < -period)
            x = std::fmod(x, period);
        if (x < 0.0)
            x += period;
    }
    return x;
}

// "While x > period subtract period"; a multiple of the period stays at the
// period, as the loop leaves it. Each subtraction of the loop is exact, and so
// is taking the whole multiple away at once: the result is the loop's.
double subtractWhileAbove(double x, double period)
{
    if (x > period) {
        if (x > 2.0 * period && x < 0x1p52) {
            x -= std::floor(x / period) * period;
            // The quotient may have rounded up to the next whole number.
            if (x <= 0.0)
                x += period;
        } else if (x > 2.0 * period) {
            x = std::fmod(x, period);
            if (x == 0.0)
                x = period;
        } else {
            x -= period;
        }
    }
    return x;
}

// The sine and cosine of the observer's latitude. The map converts thousands
// of positions for one observer between two changes of place, so each thread
// keeps them from its last call; they are the same numbers a fresh
// computation gives, so no result depends on what was converted before.
struct LatitudeTrig
{
    std::uint64_t latBits = 0;
    bool valid = false;
    double sinLat = 0.0;
    double cosLat = 1.0;
};

const LatitudeTrig &latitudeTrig(double latitudeDeg)
{
    thread_local LatitudeTrig memo;
    const auto bits = std::bit_cast<std::uint64_t>(latitudeDeg);
    if (!memo.valid || memo.latBits != bits) {
        const double lat = latitudeDeg * kDegToRad;
        memo.sinLat = std::sin(lat);
        memo.cosLat = std::cos(lat);
        memo.latBits = bits;
        memo.valid = true;
    }
    return memo;
}

// ArcSin's clamp with the library arcsine inside: the same angle as
// atan(x / sqrt(1 - x^2)) to the last bit or two, at a third of the cost.
double arcSinClamped(double x)
{
    if (std::fabs(x) >= 1.0)
        return (x > 0.0 ? 1.0 : -1.0) * kRightAngleArcSin;
    return std::asin(x);
}

// One spherical rotation serves both directions of ConvertALTAZRADEC: from
// (dec, hour angle) to (alt, az) and from (alt, az) to (dec, hour angle).
void rotate(const LatitudeTrig &lat, double a, double b, double &x, double &y)
{
    const FastTrig::SinCos atA = FastTrig::sinCos(a);
    const FastTrig::SinCos atB = FastTrig::sinCos(b);
    const double sinA = atA.s;
    const double cosA = atA.c;
    const double sinB = atB.s;
    const double cosB = atB.c;
    const double s = lat.sinLat * sinA + lat.cosLat * cosA * cosB;
    double d = 0.0;
    if (s == 1.0) {
        // The zenith's special value, whose cosine is a tiny negative number.
        x = kZenithAltitude;
        d = std::cos(x) * lat.cosLat;
    } else if (std::fabs(s) >= 1.0) {
        x = arcSinClamped(s);
        d = std::cos(x) * lat.cosLat;
    } else {
        // cos(asin(s)), without a cosine.
        x = std::asin(s);
        d = std::sqrt((1.0 - s) * (1.0 + s)) * lat.cosLat;
    }
    // Zero, negative or tiny near the zenith and for an observer at a pole.
    if (d < kTinyDenominator)
        d = kTinyDenominator;
    const double c = (sinA - s * lat.sinLat) / d;
    y = kRightAngleArcCos - arcSinClamped(c);
    if (sinB > 0.0)
        y = kFullCircleAz - y;
}

} // namespace

void UpdateTZBias()
{
    TZBias = SystemClockTZ / 24.0 * -1.0;
}

double GetTimeZoneAt(const QDateTime &instant)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || !instant.isValid())
        return 0.0;
    return zone.offsetFromUtc(instant) / 3600.0;
}

double GetTimeZone()
{
    return GetTimeZoneAt(QDateTime::currentDateTimeUtc());
}

void CalcLST(double utDateTime, double longitudeDeg, double &lstHours)
{
    // Time of day in whole seconds, rounded to the nearest second. The day
    // stays the one the value lies in, so 23:59:59.7 is second 86400 of it,
    // which is the same sidereal time as 0 h of the next day.
    const double s = DateTimeValue::secondsOfDay(utDateTime);
    const double jd0 = DateTimeValue::dayOf(utDateTime) + DateTimeValue::kJulianDateOfZero;
    const double t = (jd0 - 2451545.0) / 36525.0;
    double g = 8640184.812866 * t + 0.093104 * t * t - 6.2e-6 * t * t * t;
    g = addUntilNotNegative(g, 86400.0);
    const double g0 = 24110.54841 + g;
    double h = (1.002737908 * s + g0) / 3600.0;
    h = subtractWhileAbove(h, 24.0);
    h = addUntilNotNegative(h, 24.0);
    lstHours = addUntilNotNegative(h - longitudeDeg / 15.0, 24.0);
}

double CalcLST(double utDateTime, double longitudeDeg)
{
    double lst = 0.0;
    CalcLST(utDateTime, longitudeDeg, lst);
    return lst;
}

double TimeOfLST(double lstHours, double date, double longitudeDeg)
{
    const double day = std::floor(date);
    const double lst0 = CalcLST(day, longitudeDeg);
    if (lstHours == lst0)
        return day;
    if (lst0 < lstHours)
        return day + (lstHours - lst0) * 0.997269567 / 24.0;
    return day + (lstHours + 24.0 - lst0) * 0.997269567 / 24.0;
}

double TimeToTransit(double lstNowHours, double raHours)
{
    double t = 0.9972695677 * (raHours - lstNowHours) / 24.0;
    if (t < 0.0)
        t = t + 0.9972695677;
    return t;
}

void ConvertALTAZRADEC(double latitudeDeg, double longitude, double lstHours, double &ra,
                       double &dec, double &alt, double &az, short direction)
{
    (void)longitude;
    if (!std::isfinite(latitudeDeg) || !std::isfinite(lstHours))
        return;
    double x = 0.0;
    double y = 0.0;
    if (direction == 0) {
        if (!std::isfinite(ra) || !std::isfinite(dec))
            return;
        const double h = addUntilNotNegative(lstHours - ra, 24.0);
        rotate(latitudeTrig(latitudeDeg), dec * kDegToRad, h * kDegToRad * 15.0, x, y);
        az = subtractWhileAbove(y * kRadToDeg, 360.0);
        alt = x * kRadToDeg;
    } else {
        double h = 0.0;
        if (!AltAzToHourAngle(latitudeDeg, alt, az, h, dec))
            return;
        ra = RAOfHourAngle(lstHours, h);
    }
}

bool AltAzToHourAngle(double latitudeDeg, double alt, double az, double &hourAngle, double &dec)
{
    if (!std::isfinite(latitudeDeg) || !std::isfinite(alt) || !std::isfinite(az))
        return false;
    double x = 0.0;
    double y = 0.0;
    rotate(latitudeTrig(latitudeDeg), alt * kDegToRad, az * kDegToRad, x, y);
    hourAngle = y * kRadToDeg / 15.0;
    dec = x * kRadToDeg;
    return true;
}

double RAOfHourAngle(double lstHours, double hourAngle)
{
    const double r = addUntilNotNegative(lstHours - hourAngle, 24.0);
    return subtractWhileAbove(r, 24.0);
}

void HADEC2ALTAZ(double latitudeDeg, double longitude, double lstHours, double raHours,
                 double decDeg, double &altDeg, double &azDeg, double unused)
{
    (void)longitude;
    (void)unused;
    const double h = addUntilNotNegative(lstHours - raHours, 24.0);
    AstroLib::hadec_aa(latitudeDeg * kDegToRad, h * 15.0 * kDegToRad, decDeg * kDegToRad, &altDeg,
                       &azDeg);
    altDeg *= kRadToDeg;
    azDeg *= kRadToDeg;
}

void GalToRADEC(double lDeg, double bDeg, double &raHours, double &decDeg)
{
    const double l = lDeg * kDegToRad;
    const double b = bDeg * kDegToRad;
    const double delta = l - kNodeLongitude;
    const double sinDec =
        std::sin(delta) * std::cos(kPoleDec) * std::cos(b) + std::sin(kPoleDec) * std::sin(b);
    const double dec = ArcSin(sinDec);
    const double n = std::cos(delta) * std::cos(b);
    double m =
        std::cos(kPoleDec) * std::sin(b) - std::sin(delta) * std::sin(kPoleDec) * std::cos(b);
    if (std::fabs(m) < kTinyDenominator)
        m = kTinyDenominator;
    double alpha = std::atan(n / m) + kPoleRA;
    if (m < 0.0)
        alpha += kHalfCircle;
    if (alpha < 0.0)
        alpha += kFullCircle;
    if (alpha > kFullCircle)
        alpha -= kFullCircle;
    raHours = alpha * kRadToDeg / 15.0;
    decDeg = dec * kRadToDeg;
}

void RADECToGal(double &lDeg, double &bDeg, double raHours, double decDeg)
{
    const double alpha = kDegToRad * (15.0 * raHours);
    const double dec = decDeg * kDegToRad;
    const double delta = alpha - kPoleRA;
    const double sinB =
        std::cos(delta) * std::cos(kPoleDec) * std::cos(dec) + std::sin(kPoleDec) * std::sin(dec);
    const double b = ArcSin(sinB);
    const double n = std::sin(dec) - std::sin(kPoleDec) * std::sin(b);
    double m = std::cos(kPoleDec) * std::sin(delta) * std::cos(dec);
    if (std::fabs(m) < kTinyDenominator)
        m = kTinyDenominator;
    double l = std::atan(n / m) + kNodeLongitude;
    if (m < 0.0)
        l += kHalfCircle;
    if (l < 0.0)
        l += kFullCircle;
    if (l > kFullCircle)
        l -= kFullCircle;
    lDeg = l * kRadToDeg;
    bDeg = b * kRadToDeg;
}

void PlanetRADEC(double utDateTime, int code, double &raHours, double &decDeg)
{
    const double m = utDateTime - AstroLib::kDayNumberOffset;
    double lam = 0.0;
    double bet = 0.0;
    AstroLib::plans(m, code, nullptr, nullptr, nullptr, nullptr, &lam, &bet, nullptr, nullptr);
    AstroLib::ab_ecl(m, 0.0, &lam, &bet);
    AstroLib::ecl_eq(m, bet, lam, &raHours, &decDeg);
    AstroLib::nut_eq(m, &raHours, &decDeg);
    raHours = Astronomy_Funcs::RadToHours(raHours);
    decDeg = decDeg * 57.29577951;
}

double ArcSin(double x)
{
    if (std::fabs(x) >= 1.0)
        return (x > 0.0 ? 1.0 : -1.0) * kRightAngleArcSin;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double ArcCos(double x)
{
    return kRightAngleArcCos - ArcSin(x);
}

double RADiff(double ra1Hours, double ra2Hours)
{
    if (ra1Hours == ra2Hours)
        return 0.0;
    const double a = std::min(ra1Hours, ra2Hours);
    const double b = std::max(ra1Hours, ra2Hours);
    const double d1 = b - a;
    const double d2 = 24.0 - b + a;
    return d1 < d2 ? d1 : d2;
}

double AbsDiff(double a, double b)
{
    // Larger minus smaller; the sign cases of the old code all come to this
    // one subtraction in floating point.
    if (a == b)
        return 0.0;
    return std::max(a, b) - std::min(a, b);
}

double Log10(double x)
{
    if (!(x > 0.0))
        throw std::domain_error("logarithm of a number that is not positive");
    return std::log(x) / std::log(10.0);
}

double FluxAtFreq(double alpha, double f0, double s0, double f)
{
    if (f0 == 0.0)
        throw std::domain_error("reference frequency is zero");
    return s0 / std::pow(10.0, alpha * Log10(f / f0));
}

bool FileReadable(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    file.close();
    return ok;
}

} // namespace ModuleHorizel
