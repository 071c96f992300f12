#include "astro/ModuleMoon.h"

#include "astro/DateTimeValue.h"
#include "astro/FastTrig.h"
#include "astro/ModuleHorizel.h"
#include "astro/MoonSeries.h"
#include "text/CheckedNumber.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ModuleMoon {

namespace {

// Date-time values of 0100-01-01 and of the end of 9999-12-31: the dates a
// date-time value can hold. Outside them the calendar parts mean nothing.
constexpr double kFirstDateTime = -657434.0;
constexpr double kEndDateTime = 2958466.0;

// Newton's method on Kepler's equation converges in a few rounds for the
// Earth's eccentricity; the bound only keeps a damaged argument from spinning.
constexpr int kKeplerMaxRounds = 50;
constexpr double kKeplerTolerance = 1e-6;

double frac360(double x)
{
    return 360.0 * (x - std::floor(x));
}

// Brings an angle into 0..period by whole periods, as many as needed. The
// angles reaching this are a few periods at most; fmod keeps a damaged one
// from looping.
double reduce(double x, double period)
{
    if (x > 4.0 * period || x < -4.0 * period)
        x = std::fmod(x, period);
    while (x > period)
        x -= period;
    while (x < 0.0)
        x += period;
    return x;
}

double sinDeg(double x)
{
    return FastTrig::sinCos(DegToRad(x)).s;
}

double cosDeg(double x)
{
    return FastTrig::sinCos(DegToRad(x)).c;
}

// cos x and sin x of an angle x: multiples and sums of angles come from the
// angle-addition formulas, so a series needs the sine and cosine of its few
// fundamental arguments only, not one of every term.
// The cosine and sine of one term's argument as one pair of lanes, so that
// a coefficient times both is one multiplication.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

// (No default values: the tables of them are filled before use, and a call
// fills only the part of a table it needs.)
struct Phasor
{
    double c;
    double s;
};

Phasor phasor(double angle)
{
    const FastTrig::SinCos sc = FastTrig::sinCos(angle);
    return {sc.c, sc.s};
}

Phasor operator*(const Phasor &a, const Phasor &b)
{
    return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s};
}

Phasor conjugate(const Phasor &a)
{
    return {a.c, -a.s};
}

// The multiples -K..K of one angle.
template <int K> class Multiples
{
public:
    explicit Multiples(double angle)
    {
        const Phasor one = phasor(angle);
        m_p[K] = Phasor{1.0, 0.0};
        m_p[K + 1] = one;
        for (int k = 2; k <= K; ++k)
            m_p[K + k] = m_p[K + k - 1] * one;
        for (int k = 1; k <= K; ++k)
            m_p[K - k] = conjugate(m_p[K + k]);
    }
    const Phasor &operator[](int k) const { return m_p[K + k]; }

private:
    Phasor m_p[2 * K + 1];
};

// The lunar series in the order they are evaluated: the terms of each table
// grouped by their (M, F) multipliers, which also fix the power of E. Within a
// group the sum of c * e^(i(dD + mp M')) is taken first and turned by
// e^(i(mM + fF)) once, so a term costs two multiply-adds; the (D, M') pairs
// the tables use are listed once. Built on first use from the tables; the
// order of summation is free.
struct PlanTerm
{
    Pair coefficient = {0.0, 0.0}; // the same in both lanes
    int pair = 0;                  // index into MoonPlan::pairs
};

struct PlanGroup
{
    int turn = 0; // index into MoonPlan::turns
    int ePower = 0;
    int first = 0; // first term of the group
    int end = 0;   // one past its last
};

template <int N> struct SeriesPlan
{
    std::array<PlanTerm, N> terms{};
    std::array<PlanGroup, N> groups{};
    int groupCount = 0;
};

struct MoonPlan
{
    static constexpr int kMaxPairs = (2 * MoonSeries::kMaxD + 1) * (2 * MoonSeries::kMaxMp + 1);
    static constexpr int kMaxTurns = (2 * MoonSeries::kMaxM + 1) * (2 * MoonSeries::kMaxF + 1);
    using List = std::array<std::array<int, 2>, kMaxPairs>;
    List pairs{}; // (d, mp)
    int pairCount = 0;
    List turns{}; // (m, f)
    int turnCount = 0;
    SeriesPlan<MoonSeries::kLongitudeCount> longitude;
    SeriesPlan<MoonSeries::kLatitudeCount> latitude;
    SeriesPlan<MoonSeries::kParallaxCount> parallax;

    static int indexOf(List &list, int &count, int a, int b)
    {
        for (int k = 0; k < count; ++k) {
            if (list[k][0] == a && list[k][1] == b)
                return k;
        }
        list[count] = {a, b};
        return count++;
    }

    template <int N> void plan(const MoonSeries::Term (&terms)[N], SeriesPlan<N> &out)
    {
        // The groups in the order their first terms come, then each group's
        // terms in table order.
        int next = 0;
        for (int i = 0; i < N; ++i) {
            const MoonSeries::Term &t = terms[i];
            const int turn = indexOf(turns, turnCount, t.m, t.f);
            bool seen = false;
            for (int g = 0; g < out.groupCount; ++g)
                seen = seen || out.groups[g].turn == turn;
            if (seen)
                continue;
            PlanGroup &group = out.groups[out.groupCount++];
            group.turn = turn;
            group.ePower = t.ePower;
            group.first = next;
            for (int j = i; j < N; ++j) {
                if (terms[j].m == t.m && terms[j].f == t.f) {
                    const double c = terms[j].coefficient;
                    out.terms[next++] = {Pair{c, c},
                                         indexOf(pairs, pairCount, terms[j].d, terms[j].mp)};
                }
            }
            group.end = next;
        }
    }
};

const MoonPlan &moonPlan()
{
    static const MoonPlan plan = [] {
        MoonPlan p;
        p.plan(MoonSeries::kLongitude, p.longitude);
        p.plan(MoonSeries::kLatitude, p.latitude);
        p.plan(MoonSeries::kParallax, p.parallax);
        return p;
    }();
    return plan;
}

// The Moon's four arguments (radians), combined as the series use them: the
// (D, M') pairs and the (M, F) turns of the plan.
class MoonArguments
{
public:
    MoonArguments(const MoonPlan &plan, double M, double Mp, double D, double F)
    {
        const Multiples<MoonSeries::kMaxMp> mp(Mp);
        const Multiples<MoonSeries::kMaxD> d(D);
        for (int k = 0; k < plan.pairCount; ++k) {
            const int dk = plan.pairs[k][0];
            const int mpk = plan.pairs[k][1];
            const Phasor p = dk == 0 ? mp[mpk] : (mpk == 0 ? d[dk] : d[dk] * mp[mpk]);
            m_pairs[k] = Pair{p.c, p.s};
        }
        const Multiples<MoonSeries::kMaxM> m(M);
        const Multiples<MoonSeries::kMaxF> f(F);
        for (int k = 0; k < plan.turnCount; ++k) {
            const int mk = plan.turns[k][0];
            const int fk = plan.turns[k][1];
            m_turns[k] = mk == 0 ? f[fk] : (fk == 0 ? m[mk] : m[mk] * f[fk]);
        }
        m_sinMp = mp[1].s;
        m_sinM = m[1].s;
    }

    const Pair &pair(int k) const { return m_pairs[k]; }
    const Phasor &turn(int k) const { return m_turns[k]; }
    double sinM() const { return m_sinM; }
    double sinMp() const { return m_sinMp; }

private:
    std::array<Pair, MoonPlan::kMaxPairs> m_pairs;
    std::array<Phasor, MoonPlan::kMaxTurns> m_turns;
    double m_sinMp = 0.0;
    double m_sinM = 0.0;
};

// Sum of one series, result in degrees: the sines of the term arguments, or
// their cosines.
template <bool Cosine, int N>
double seriesSum(const SeriesPlan<N> &plan, const MoonArguments &args, double E)
{
    const double ePower[3] = {1.0, E, E * E};
    double total = 0.0;
    for (int g = 0; g < plan.groupCount; ++g) {
        const PlanGroup &group = plan.groups[g];
        Pair sum = {0.0, 0.0};
        for (int i = group.first; i < group.end; ++i) {
            const PlanTerm &t = plan.terms[i];
            sum += t.coefficient * args.pair(t.pair);
        }
        const double c = sum[0];
        const double s = sum[1];
        const Phasor &b = args.turn(group.turn);
        // Only the wanted part of the product (c, s) * b.
        const double part = Cosine ? c * b.c - s * b.s : s * b.c + c * b.s;
        total += ePower[group.ePower] * part;
    }
    return total;
}

struct Nutation
{
    double dPsi = 0.0; // degrees
    double dEps = 0.0; // degrees
};

// Nutation in longitude and obliquity for day number dj (0 h UT of the date).
Nutation nutation(double dj)
{
    const double tn = dj / 36525.0;
    const double tn2 = tn * tn;
    const Phasor L = phasor(DegToRad(279.6967 + 0.000303 * tn2 + frac360(100.0021358 * tn)));
    const Phasor l = phasor(DegToRad(270.4342 - 0.001133 * tn2 + frac360(1336.855231 * tn)));
    const Phasor M = phasor(DegToRad(358.4758 - 0.00015 * tn2 + frac360(99.99736056 * tn)));
    const Phasor Mp = phasor(DegToRad(296.1046 + 0.009192 * tn2 + frac360(1325.552359 * tn)));
    const Phasor Om = phasor(DegToRad(259.1833 + 0.002078 * tn2 - frac360(5.372616667 * tn)));
    const Phasor L2 = L * L;
    const Phasor l2 = l * l;
    const Phasor Om2 = Om * Om;
    const Phasor L2M = L2 * M;              // 2L + M
    const Phasor l2Om = l2 * conjugate(Om); // 2l - Om
    const Phasor l2Mp = l2 * Mp;            // 2l + M'
    const Phasor L2mM = L2 * conjugate(M);  // 2L - M
    const Phasor L2Om = L2 * conjugate(Om); // 2L - Om

    double psi = (-17.2327 - 0.01737 * tn) * Om.s;
    psi += (-1.2729 - 0.00013 * tn) * L2.s;
    psi += 0.2088 * Om2.s;
    psi += -0.2037 * l2.s;
    psi += (0.1261 - 0.00031 * tn) * M.s;
    psi += 0.0675 * Mp.s;
    psi += (-0.0497 + 0.00012 * tn) * L2M.s;
    psi += -0.0342 * l2Om.s;
    psi += -0.0261 * l2Mp.s;
    psi += 0.0214 * L2mM.s;
    psi += -0.0149 * (L2 * conjugate(l2) * Mp).s; // 2L - 2l + M'
    psi += 0.0124 * L2Om.s;
    psi += 0.0114 * (l2 * conjugate(Mp)).s; // 2l - M'

    double eps = (9.21 + 0.00091 * tn) * Om.c;
    eps += (0.5522 - 0.00029 * tn) * L2.c;
    eps += -0.0904 * Om2.c;
    eps += 0.0884 * l2.c;
    eps += 0.0216 * L2M.c;
    eps += 0.0183 * l2Om.c;
    eps += 0.0113 * l2Mp.c;
    eps += -0.0093 * L2mM.c;
    eps += -0.0066 * L2Om.c;

    return {psi / 3600.0, eps / 3600.0};
}

struct Obliquity
{
    double deg = 0.0;
    double sine = 0.0;
    double cosine = 0.0;
};

// The day number, nutation and obliquity depend on the date alone (0 h UT of
// it), and the searches evaluate the series at many moments of one day: each
// thread keeps them for the last date it was asked. They are the numbers a
// fresh computation gives, so no result depends on earlier calls.
struct DateTerms
{
    long long date = 0; // the date-time value of 0 h of the date
    bool valid = false;
    std::optional<double> dayNumber;
    Nutation nutation;
    Obliquity obliquity;
};

const DateTerms &dateTermsOf(long long date)
{
    thread_local DateTerms memo;
    if (memo.valid && memo.date == date)
        return memo;
    const DateTimeValue::Parts parts = DateTimeValue::toParts(static_cast<double>(date));
    memo.dayNumber = DayNumber(parts.year, parts.month, parts.day);
    if (memo.dayNumber) {
        const double dj = *memo.dayNumber;
        memo.nutation = nutation(dj);
        const double To = dj / 36525.0 - 1.0;
        Obliquity &eps = memo.obliquity;
        eps.deg = 23.43929167 - (46.815 * To + 0.0006 * To * To - 0.00181 * To * To * To) / 3600.0 +
                  memo.nutation.dEps;
        const Phasor e = phasor(DegToRad(eps.deg));
        eps.sine = e.s;
        eps.cosine = e.c;
    }
    memo.date = date;
    memo.valid = true;
    return memo;
}

// ArcSin with the library arcsine: the same angle to a bit or two, at a third
// of the cost; like ArcSin, it fails for |x| > 1.
double arcSin(double x)
{
    if (!(std::fabs(x) <= 1.0))
        throw std::domain_error("ArcSin: argument outside -1..1");
    return std::asin(x);
}

struct Equatorial
{
    double ra = 0.0;  // radians 0..2pi
    double dec = 0.0; // radians
    double cosBeta = 1.0;
};

// Ecliptic longitude and latitude (radians) to RA/Dec (radians). `twoPi` is
// the full circle the RA is reduced with; the Moon's and the Sun's
// conversions have always used slightly different values.
Equatorial eclipticToEquatorial(double lambda, double beta, const Obliquity &eps, double twoPi)
{
    const FastTrig::SinCos b = FastTrig::sinCos(beta);
    double cb = b.c;
    if (std::fabs(cb) < 1e-20)
        cb = 1e-20;
    const double tb = b.s / cb;
    const Phasor l = phasor(lambda);
    Equatorial out;
    out.cosBeta = cb;
    out.dec = arcSin(b.s * eps.cosine + cb * eps.sine * l.s);
    double a = std::atan((l.s * eps.cosine - tb * eps.sine) / l.c);
    if (l.c < 0.0)
        a += kPi;
    while (a > twoPi)
        a -= twoPi;
    while (a < 0.0)
        a += twoPi;
    out.ra = a;
    return out;
}

// The same on the ecliptic (latitude 0), as the Sun stands: the same numbers,
// without the terms of the latitude, which are exactly 0 and 1 there.
Equatorial eclipticToEquatorial(double lambda, const Obliquity &eps, double twoPi)
{
    const Phasor l = phasor(lambda);
    Equatorial out;
    out.dec = arcSin(eps.sine * l.s);
    double a = std::atan(l.s * eps.cosine / l.c);
    if (l.c < 0.0)
        a += kPi;
    while (a > twoPi)
        a -= twoPi;
    while (a < 0.0)
        a += twoPi;
    out.ra = a;
    return out;
}

} // namespace

double ArcSin(double x)
{
    if (!(std::fabs(x) <= 1.0))
        throw std::domain_error("ArcSin: argument outside -1..1");
    return std::atan(x / (std::sqrt(1.0 - x * x) + 1e-20));
}

std::optional<double> DayNumber(int year, int month, int day)
{
    const long long date = year * 10000LL + month * 100LL + day;
    if (date >= 15821005 && date <= 15821014)
        return std::nullopt;
    double y = year;
    double m = month;
    if (month == 1 || month == 2) {
        y = year - 1;
        m = month + 12;
    }
    double b = 0.0;
    if (date >= 15821015) {
        const double a = std::floor(y / 100.0);
        b = 2.0 - a + std::floor(a / 4.0);
    }
    return b + std::floor(365.25 * y) - 694025.0 + std::floor(30.6001 * (m + 1.0)) + day - 0.5;
}

std::optional<SunMoonGeocentric> SunMoonGeocentricPosition(double DateUT)
{
    if (!std::isfinite(DateUT) || DateUT < kFirstDateTime || DateUT >= kEndDateTime)
        return std::nullopt;

    // 1. Time of day, in whole seconds; the last half second of a day is 0 h
    // of the next.
    auto date = ToInteger<long long>(std::floor(DateUT));
    int seconds = DateTimeValue::secondsOfDay(DateUT);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++date;
    }
    const int hour = seconds / 3600;
    const int minute = seconds / 60 % 60;
    const int second = seconds % 60;
    const double H = ((second / 60.0 + minute) / 60.0) + hour;

    // 2. Day number of 0 h UT of the date.
    const DateTerms &dateTerms = dateTermsOf(date);
    if (!dateTerms.dayNumber)
        return std::nullopt;
    const double DJ = *dateTerms.dayNumber;

    SunMoonGeocentric out;
    out.dayNumber = DJ;
    out.hoursUT = H;

    // 3. Moon: mean elements in degrees, with their small periodic additions.
    const double Q = DJ + H / 24.0;
    const double T = DJ / 36525.0 + H / 876600.0;
    const double T2 = T * T;
    double Lp = 270.434164 + frac360(Q / 27.32158213) - (0.001133 - 0.0000019 * T) * T2;
    double M = 358.475833 + frac360(Q / 365.2596407) - (0.00015 + 0.0000033 * T) * T2;
    double Mp = 296.104608 + frac360(Q / 27.55455094) + (0.009192 + 0.0000144 * T) * T2;
    double D = 350.737486 + frac360(Q / 29.53058868) - (0.001436 - 0.0000019 * T) * T2;
    double F = 11.250889 + frac360(Q / 27.21222039) - (0.003211 + 0.0000003 * T) * T2;
    double Om = 259.183275 - frac360(Q / 6798.363307) + (0.002078 + 0.0000022 * T) * T2;

    const double s1 = sinDeg(51.2 + 20.2 * T);
    const Phasor node = phasor(DegToRad(Om));
    const double s2 = node.s;
    const double s3 = 0.003964 * sinDeg(346.56 + (132.87 - 0.0091731 * T) * T);
    const Phasor nodeShifted = phasor(DegToRad(Om + 275.05 - 2.3 * T));
    const double s4 = nodeShifted.s;
    Lp += 0.000233 * s1 + s3 + 0.001964 * s2;
    M -= 0.001778 * s1;
    Mp += 0.000817 * s1 + s3 + 0.002541 * s2;
    F += s3 - 0.024691 * s2 - 0.004328 * s4;
    D += 0.002011 * s1 + s3 + 0.001964 * s2;
    Lp = DegToRad(Lp);
    const MoonPlan &plan = moonPlan();
    const MoonArguments args(plan, DegToRad(M), DegToRad(Mp), DegToRad(D), DegToRad(F));

    const double E = 1.0 - (0.002495 + 0.00000752 * T) * T;
    const double sumLongitude = seriesSum<false>(plan.longitude, args, E);
    const double sumLatitude = seriesSum<false>(plan.latitude, args, E);
    const double sumParallax = seriesSum<true>(plan.parallax, args, E);

    const double moonLambda = reduce(Lp + DegToRad(sumLongitude), kTwoPi);
    const double moonBeta =
        DegToRad(sumLatitude) * (1.0 - 0.0004664 * node.c - 0.0000754 * nodeShifted.c);
    const double parallax = DegToRad(sumParallax);

    // 4. and 5. Nutation and the obliquity of the ecliptic, for 0 h UT of the
    // date.
    const Nutation &nut = dateTerms.nutation;
    const Obliquity &eps = dateTerms.obliquity;
    out.nutationLongitude = nut.dPsi;
    out.nutationObliquity = nut.dEps;
    out.obliquity = eps.deg;

    // 6. The Moon, geocentric, with nutation in longitude.
    const Equatorial moon = eclipticToEquatorial(DegToRad(RadToDeg(moonLambda) + nut.dPsi),
                                                 moonBeta, eps, kTwoPiMoonRA);
    out.moonRA = RadToDeg(moon.ra) / 15.0;
    out.moonDec = RadToDeg(moon.dec);

    // 7. The Moon's distance and apparent size.
    out.moonDistanceKm = kEarthRadiusKm / FastTrig::sinCos(parallax).s;
    out.moonDiameter = kMoonMeanDiameterDeg / (out.moonDistanceKm / kMoonMeanDistanceKm);

    // 8. The Sun.
    const double Ls = 279.69668 + 0.0003025 * T2 + frac360(100.0021359 * T);
    const double Ms = 358.47583 - (0.00015 + 0.0000033 * T) * T2 + frac360(99.99736042 * T);
    const double e = 0.01675104 - 0.0000418 * T - 0.000000126 * T2;
    const double m = DegToRad(Ms) - kTwoPi * std::floor(DegToRad(Ms) / kTwoPi);
    double eccentric = m;
    Phasor atE = phasor(eccentric);
    bool converged = false;
    for (int round = 0; round < kKeplerMaxRounds; ++round) {
        if (round > 0)
            atE = phasor(eccentric);
        const double d = eccentric - e * atE.s - m;
        if (std::fabs(d) < kKeplerTolerance) {
            converged = true;
            break;
        }
        eccentric -= d / (1.0 - e * atE.c);
    }
    // tan(E / 2) from the sine and cosine the last round left.
    const double tanHalfE = converged ? atE.s / (1.0 + atE.c) : std::tan(eccentric / 2.0);
    const double nu = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * tanHalfE);
    const double A = 153.23 + frac360(62.55209472 * T);
    const double B = 216.57 + frac360(125.1041894 * T);
    const double C = 312.69 + frac360(91.56766028 * T);
    const double Dp = 350.74 - 0.00144 * T2 + frac360(1236.853095 * T);
    const double G = 231.19 + 20.2 * T;
    const double dL = 0.00134 * cosDeg(A) + 0.00154 * cosDeg(B) + 0.002 * cosDeg(C) +
                      0.00179 * sinDeg(Dp) + 0.00178 * sinDeg(G);
    const double sunLambda = reduce(nu + DegToRad(Ls - Ms + dL), kTwoPi);

    // 9. The Moon's phase and the Sun's apparent place.
    const double cosPsi = FastTrig::sinCos(moonLambda - sunLambda).c * moon.cosBeta;
    const double elongation = kHalfPiElongation - arcSin(cosPsi);
    const double c = 0.1468 * FastTrig::sinCos(elongation).s * (1.0 - 0.0549 * args.sinMp()) /
                     (1.0 - 0.0167 * args.sinM());
    const double i = (kPi - elongation) - DegToRad(c);
    const double k = (1.0 + FastTrig::sinCos(i).c) / 2.0;
    out.moonPhase = std::floor(1000.0 * k + 0.5) / 1000.0;

    const double sunApparent = RadToDeg(sunLambda) + nut.dPsi - 0.00669;
    const Equatorial sun = eclipticToEquatorial(DegToRad(sunApparent), eps, kTwoPi);
    out.sunRA = RadToDeg(sun.ra / 15.0);
    out.sunDec = RadToDeg(sun.dec);

    out.moonLongitude = RadToDeg(moonLambda);
    out.moonLatitude = RadToDeg(moonBeta);
    out.moonParallax = RadToDeg(parallax);
    out.sunLongitude = RadToDeg(sunLambda);
    return out;
}

void SunMoonPosition(double DateUT, const ParallaxSite &site, double &MoonRA, double &MoonDec,
                     double &SunRA, double &SunDec, double *MoonPhase, double *MoonDiameter,
                     double *MoonDistance)
{
    const std::optional<SunMoonGeocentric> g = SunMoonGeocentricPosition(DateUT);
    if (!g)
        return;

    // The outputs are written in the order callers have always seen them.
    MoonRA = g->moonRA;
    MoonDec = g->moonDec;
    if (MoonDistance)
        *MoonDistance = g->moonDistanceKm;
    if (MoonDiameter)
        *MoonDiameter = g->moonDiameter;
    SunRA = g->sunRA;
    SunDec = g->sunDec;
    if (MoonPhase)
        *MoonPhase = g->moonPhase;

    // 10. Parallax: lower the Moon in altitude by the horizontal parallax times
    // the cosine of its altitude, and convert back.
    const double lst =
        site.lstHours ? *site.lstHours : ModuleHorizel::CalcLST(DateUT, site.longitudeDeg);
    double ra = g->moonRA;
    double dec = g->moonDec;
    double alt = 0.0;
    double az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(site.latitudeDeg, site.longitudeDeg, lst, ra, dec, alt, az, 0);
    double lowered = alt - g->moonParallax * FastTrig::sinCos(DegToRad(alt)).c;
    ModuleHorizel::ConvertALTAZRADEC(site.latitudeDeg, site.longitudeDeg, lst, ra, dec, lowered, az,
                                     1);
    MoonRA = ra;
    MoonDec = dec;
}

} // namespace ModuleMoon
