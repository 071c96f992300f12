// Calls per second of the routines the map runs inside its drawing loops.
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ConvertALTAZRADEC_ToAltAz(benchmark::State &state)
{
    double ra = 0.0;
    for (auto _ : state) {
        double r = ra, dec = 23.5, alt = 0.0, az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(52.0, 0.0, 7.25, r, dec, alt, az, 0);
        benchmark::DoNotOptimize(alt);
        benchmark::DoNotOptimize(az);
        ra += 0.001;
        if (ra >= 24.0)
            ra = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertALTAZRADEC_ToAltAz);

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
        ut += 1.0 / 86400.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcLST);

void BM_PlanetRADEC(benchmark::State &state)
{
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
BENCHMARK(BM_PlanetRADEC)->DenseRange(0, 7);

} // namespace
