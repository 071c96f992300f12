// Speed of the Sun and Moon series, of one rise and set search (1440 series
// evaluations) and of the beam outline with its in-beam test.
#include "astro/Beam.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleMoon.h"
#include "astro/RiseSet.h"

#include <benchmark/benchmark.h>

namespace {

// Times the Sun and Moon series, the Moon's rise, set and transit searches, and the beam outline
// with its in-beam test. The three Moon benchmarks share this fixed site, while the beam
// benchmarks fill in a geometry of their own. Each loop moves one input on after every pass, so
// successive passes do not repeat the same calculation, and results go through DoNotOptimize so
// the compiler cannot drop the calls.
const ModuleMoon::ParallaxSite kSite{38.4331, 79.8397, std::nullopt};

void BM_SunMoonPosition(benchmark::State &state)
{
    double when = DateTimeValue::fromParts(2026, 3, 20, 12, 0, 0);
    double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0, phase = 0, diameter = 0, distance = 0;
    for (auto _ : state) {
        ModuleMoon::SunMoonPosition(when, kSite, moonRA, moonDec, sunRA, sunDec, &phase, &diameter,
                                    &distance);
        benchmark::DoNotOptimize(moonRA);
        benchmark::DoNotOptimize(sunRA);
        // Times count in days, so this is a step of one minute.
        when += 1.0 / 1440.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunMoonPosition);

void BM_MoonRiseSet(benchmark::State &state)
{
    double date = DateTimeValue::fromParts(2026, 3, 20);
    for (auto _ : state) {
        double rise = 0, set = 0, riseAz = 0, setAz = 0;
        ModuleMoon::MoonRiseSet(date, kSite.latitudeDeg, kSite.longitudeDeg, kSite, rise, set,
                                riseAz, setAz);
        benchmark::DoNotOptimize(rise);
        benchmark::DoNotOptimize(set);
        date += 1.0;
    }
}
BENCHMARK(BM_MoonRiseSet)->Unit(benchmark::kMillisecond);

void BM_MoonTransit(benchmark::State &state)
{
    double start = DateTimeValue::fromParts(2026, 3, 20, 3, 0, 0);
    for (auto _ : state) {
        double t = 0, ra = 0, dec = 0;
        ModuleMoon::MoonTransit(start, kSite.longitudeDeg, kSite, t, ra, dec);
        benchmark::DoNotOptimize(t);
        // 0.37 of a day is about 8 h 53 min, so the searches start at changing times of day.
        start += 0.37;
    }
}
BENCHMARK(BM_MoonTransit)->Unit(benchmark::kMicrosecond);

void BM_CalcBeamEdge(benchmark::State &state)
{
    BeamGeometry beam;
    beam.BeamAlt = 30.0;
    beam.BeamAz = 180.0;
    beam.NsBw = 20.0f;
    beam.EwBw = 10.0f;
    BeamEdge edge;
    for (auto _ : state) {
        FormMain::CalcBeamEdge(beam, edge);
        benchmark::DoNotOptimize(edge.MinEl);
        // Wraps before 360 is reached: 358 gives 359, then 359 gives 0, so the azimuth stays in 0
        // to 359.
        beam.BeamAz = beam.BeamAz >= 359.0 ? 0.0 : beam.BeamAz + 1.0;
    }
}
BENCHMARK(BM_CalcBeamEdge)->Unit(benchmark::kMicrosecond);

// One in-beam test per catalogue record: the elliptical band lookup.
void BM_IsInBeam(benchmark::State &state)
{
    BeamGeometry beam;
    beam.BeamAlt = 30.0;
    beam.BeamAz = 180.0;
    beam.NsBw = 20.0f;
    beam.EwBw = 10.0f;
    beam.BeamRA = 6.0;
    beam.BeamDEC = -20.0;
    BeamEdge edge;
    // The outline is worked out once, outside the timed loop, so only the lookup in it is
    // measured.
    FormMain::CalcBeamEdge(beam, edge);
    const SkySite site{40.0, 0.0, 6.0};
    double ra = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormMain::IsInBeam(ra, -20.0, beam, edge, site, HorizonChoice{}));
        // Sweeps the right ascension through the 24 hours in steps of 0.01 h, about 2400
        // positions, at the beam centre's own declination.
        ra = ra >= 23.99 ? 0.0 : ra + 0.01;
    }
}
BENCHMARK(BM_IsInBeam);

} // namespace
