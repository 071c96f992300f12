// Calls per second of the routines the map runs inside its drawing loops.
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"

#include <benchmark/benchmark.h>
#include <erfa.h>
#include <erfam.h>

namespace {

// Steps the right ascension on each pass so that the input varies, going once round 24 hours in
// about 24,000 calls. The call gets the copy r, so the stepping does not depend on what the
// routine does with its argument.
void BM_ConvertALTAZRADEC_ToAltAz(benchmark::State &state)
{
    double ra = 0.0;
    for (auto _ : state) {
        double r = ra, dec = 23.5, alt = 0.0, az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(52.0, 0.0, 7.25, r, dec, alt, az, 0);
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(alt);
        benchmark::DoNotOptimize(az);
        ra += 0.001;
        if (ra >= 24.0)
            ra = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertALTAZRADEC_ToAltAz);

// The same work done plainly by ERFA, the anchor the conversion is measured
// against: hour angle from the same sidereal time and RA, same declination
// and latitude, altitude and azimuth back in degrees.
void BM_ErfaHd2ae_Anchor(benchmark::State &state)
{
    double ra = 0.0;
    for (auto _ : state) {
        // Hours times 15 are degrees, then radians: at ra 1.25 the difference is 6 hours, or 90
        // degrees. A negative angle needs no wrapping, since only its sine and cosine matter.
        const double ha = (7.25 - ra) * 15.0 * ERFA_DD2R;
        double az = 0.0, el = 0.0;
        eraHd2ae(ha, 23.5 * ERFA_DD2R, 52.0 * ERFA_DD2R, &az, &el);
        double alt = el * ERFA_DR2D;
        // Converting back to degrees belongs to the timed work, so that both routines are compared
        // on the same units.
        az *= ERFA_DR2D;
        benchmark::DoNotOptimize(alt);
        benchmark::DoNotOptimize(az);
        ra += 0.001;
        if (ra >= 24.0)
            ra = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ErfaHd2ae_Anchor);

// The opposite direction, chosen by the final argument 1: altitude stays at 30 while the azimuth
// steps by 0.01 round the circle, about 36,000 calls a turn.
void BM_ConvertALTAZRADEC_ToRaDec(benchmark::State &state)
{
    double az = 0.0;
    for (auto _ : state) {
        double ra = 0.0, dec = 0.0, alt = 30.0, z = az;
        ModuleHorizel::ConvertALTAZRADEC(52.0, 0.0, 7.25, ra, dec, alt, z, 1);
        benchmark::DoNotOptimize(ra);
        benchmark::DoNotOptimize(dec);
        az += 0.01;
        if (az >= 360.0)
            az = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertALTAZRADEC_ToRaDec);

void BM_CalcLST(benchmark::State &state)
{
    double ut = DateTimeValue::fromParts(2024, 1, 1);
    for (auto _ : state) {
        double lst = 0.0;
        ModuleHorizel::CalcLST(ut, 71.1, lst);
        benchmark::DoNotOptimize(lst);
        // Moves on by one second, taking the value as a count of days, so no two calls get the
        // same time.
        ut += 1.0 / 86400.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcLST);

void BM_PlanetRADEC(benchmark::State &state)
{
    // The registered argument is read once, outside the timed loop.
    const int code = static_cast<int>(state.range(0));
    double ut = DateTimeValue::fromParts(2024, 1, 1);
    for (auto _ : state) {
        double ra = 0.0, dec = 0.0;
        ModuleHorizel::PlanetRADEC(ut, code, ra, dec);
        benchmark::DoNotOptimize(ra);
        benchmark::DoNotOptimize(dec);
        ut += 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends, so codes 0 to 7 give eight separately reported results.
BENCHMARK(BM_PlanetRADEC)->DenseRange(0, 7);

} // namespace
