// The routines the map calls in its drawing loops must not allocate: a
// counting global operator new watches them.
#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The count covers the whole program, test framework included, so just the difference between two
// readings means something.
std::atomic<long> g_allocations{0};
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of 0, which would be mistaken for a lack of memory;
    // operator new must return a real pointer, so one byte is requested.
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // Going through the single-object form counts an array allocation once.
    return ::operator new(size);
}

// Memory now comes from malloc, so each form of delete has to hand it to free.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(NoAllocation, DrawingLoopRoutinesAndTheSunAndMoon)
{
    const double ut = DateTimeValue::fromParts(2024, 3, 4, 5, 6, 7);
    double sink = 0.0;
    const long before = g_allocations.load();
    // The first pass counts too, so a table allocated on first use would fail the test.
    for (int i = 0; i < 100; ++i) {
        double ra = i * 0.2, dec = i - 50.0, alt = 0.0, az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(40.0, 0.0, 3.0, ra, dec, alt, az, 0);
        ModuleHorizel::ConvertALTAZRADEC(40.0, 0.0, 3.0, ra, dec, alt, az, 1);
        sink += ModuleHorizel::CalcLST(ut + i, 75.0);
        double pra = 0.0, pdec = 0.0;
        ModuleHorizel::PlanetRADEC(ut + i, i % 8, pra, pdec);
        double l = 0.0, b = 0.0;
        ModuleHorizel::RADECToGal(l, b, ra, dec);
        ModuleHorizel::GalToRADEC(l, b, ra, dec);
        double moonRa = 0.0, moonDec = 0.0, sunRa = 0.0, sunDec = 0.0, phase = 0.0;
        ModuleMoon::SunMoonPosition(ut + i * 0.37, ModuleMoon::ParallaxSite{40.0, 75.0, {}}, moonRa,
                                    moonDec, sunRa, sunDec, &phase);
        sink += alt + az + pra + pdec + l + b + moonRa + sunDec + phase;
    }
    // The count is read before the checks, as the framework may itself allocate.
    const long after = g_allocations.load();
    EXPECT_EQ(after - before, 0) << "allocations in the drawing-loop routines";
    EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
