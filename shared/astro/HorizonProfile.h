// The observer's local horizon: its altitude for every whole degree of
// azimuth, and which horizon the above-horizon and in-beam tests use.
#pragma once

#include <array>

// Horizon altitude in degrees per whole azimuth 0..360 (from north through
// east). The horizon file reader fills entries 0..359 and marks what it has
// not filled with kUndefined; entry 360 is never filled. Until the first load
// every entry is 0. One table serves the whole program.
struct HorizonProfile
{
    static constexpr int kEntries = 361;
    static constexpr double kUndefined = -99.0;

    std::array<double, kEntries> altitudeDeg{};

    // The altitude at `azDeg` rounded to the nearest whole degree (halves to
    // the even degree). The azimuth is first brought into 0..360, and one that
    // rounds to 360 takes the entry of azimuth 0, so no index leaves the table.
    // An azimuth that is not a finite number gives NaN, which compares false
    // with everything.
    double altitudeAt(double azDeg) const;
};

// The horizon a test uses: the profile only when the window's two flags are
// set (`UseHorizonFile`, the user's choice, and `HorizonFileLoaded`, set by a
// successful load) and a profile is given; otherwise the flat horizon at 0.
struct HorizonChoice
{
    bool UseHorizonFile = false;
    bool HorizonFileLoaded = false;
    const HorizonProfile *profile = nullptr;

    bool usesProfile() const { return UseHorizonFile && HorizonFileLoaded && profile; }
};
