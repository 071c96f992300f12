#pragma once
// Doubles become integers here, in one way defined for every double.
// Qt's configuration comes first: moc, which reads this header through the windows'
// headers, then takes the standard headers below as the compiler does.
#include <QtGlobal>

#include <concepts>
#include <limits>
#include <optional>

// `value` as the integer type T, defined for every double:
// - a finite value whose whole part T holds: that whole part (truncated toward zero,
//   exactly as static_cast does; round first with std::round, std::floor, std::nearbyint
//   for another rule),
// - a value below T's range and -Infinity: T's smallest value,
// - a value above T's range and +Infinity: T's largest value,
// - NaN: 0.
// Use it for every double that becomes an integer; a number from outside is first
// checked with the checked readers (text/CheckedNumber.h), so that the limits here only keep a
// computation that ran away from undefined behaviour.
template <std::integral T>
requires(!std::same_as<T, bool>) constexpr T ToInteger(double value) noexcept
{
    if (value != value)
        return 0;
    // Both bounds are exact doubles: 0 or -2^digits below, 2^digits above.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double aboveHighest =
        static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= lowest)
        return std::numeric_limits<T>::min();
    if (value >= aboveHighest)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// `value` taken to the nearest whole number, halves to the even neighbour, when that lies
// inside [low, high] and inside the range of a 64-bit integer; else nullopt (NaN and the
// infinities included).
std::optional<long long> NearestWholeNumber(double value, double low, double high);
