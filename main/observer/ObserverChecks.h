#pragma once
// The checks of the observer window's boxes, as plain functions.
#include <QString>

#include <optional>

namespace ObserverChecks {

// What checking the boxes gives. The checks run in order and stop at the first
// failure; the values of the checks that passed are filled in.
struct Result
{
    bool ok = false;
    // The message of the failed check and its title (empty: the program's title).
    QString message;
    QString title;
    std::optional<double> latitude;      // degrees, north positive
    std::optional<double> longitudeWest; // degrees, west-positive
    std::optional<double> timeZone;      // hours east of UT
    std::optional<double> clockTimeZone; // hours east of UT
    std::optional<double> elevation;     // metres
    // The elevation box's text as the check rewrites it (plain number text).
    QString elevationText;
};

// Checks the latitude, longitude (typed east-positive when `displayWest` is clear),
// observer zone, clock zone and elevation texts, in that order.
Result CheckValues(const QString &latText, const QString &lngText, bool displayWest,
                   const QString &tzText, const QString &clockTzText, const QString &elevationText);

// The longitude as the box shows it: west-positive, or 360 minus it in east display.
QString longitudeText(double longitudeWest, bool displayWest);

} // namespace ObserverChecks
