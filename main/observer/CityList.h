#pragma once
// The city list latlngtz.txt from which the observer window picks a place. A line that
// begins with "*" opens a region and holds its name after the star; each city of the
// region follows as five lines: its name (listed only when it holds a comma), latitude
// (decimal degrees, north positive), longitude (decimal degrees west-positive 0..360),
// time-zone text (hours east of UT) and daylight-saving rule index.
#include <QString>
#include <QStringList>

#include <optional>

namespace CityList {

// The entry that closes the picker, first and last in every city list.
inline const QString kCancelEntry = QStringLiteral("<CANCEL>");

// Observer/latlngtz.txt in the program folder.
QString defaultPath();

// Region names in file order; empty when the file is missing or unreadable.
QStringList regions(const QString &path);

// The city list of a region, between two kCancelEntry entries: every line containing a
// comma after the line "*" + region (exact match), up to and including the next line
// that begins with "*" or the end of the file; the file's last line is never listed.
// nullopt when the file holds no such region line (or cannot be read).
std::optional<QStringList> cities(const QString &path, const QString &region);

struct City
{
    double latitude = 0.0;      // degrees, north positive (the line's leading number)
    double longitudeWest = 0.0; // degrees west-positive (the line's leading number)
    QString timeZoneText;       // the zone line unchanged
    int rule = 0;               // the rule line's leading number, rounded
};

// The four lines after the first line of the file equal to `name` (the first match
// anywhere wins, also in another region). nullopt when there is no such line, fewer
// than four lines follow it, or the file cannot be read.
std::optional<City> lookup(const QString &path, const QString &name);

} // namespace CityList
