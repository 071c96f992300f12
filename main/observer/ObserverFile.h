#pragma once
// The observer file (.obs): Windows-1252 text with CR LF line ends, one value per line
// in double quotes. Values 1 to 3 (latitude, west-positive longitude, time zone) are
// required; values 4 to 7 (location, daylight-saving rule, horizon file, elevation)
// may be missing in older or shorter files.
#include "text/CheckedNumber.h"
#include "views/ViewFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ObserverFile {

inline constexpr int kValueCount = 7;
inline constexpr int kRequiredValues = 3;

// The ranges of the numbers the reader takes; the observer window checks the same before
// it saves, so that a file it writes always reads back.
inline constexpr NumberField kLatitudeField = LatitudeField(u"Latitude");
inline constexpr NumberField kLongitudeField{u"Longitude", -360.0, 360.0};
inline constexpr NumberField kTimeZoneField{u"Time zone", ViewFile::kMinTimeZoneHours,
                                            ViewFile::kMaxTimeZoneHours};
// Below the Dead Sea shore to well above any summit an antenna stands on.
inline constexpr NumberField kElevationField{u"Elevation", -1.0e4, 1.0e5};

// The values of an observer file as text, in file order. `values` holds every value the
// file has (at most seven, at least three on success). False, with `error` set to the
// reason, when the file cannot be read or ends before the third value; `values` then
// holds what was read before the failure.
bool readValues(const QString &path, QStringList *values, QString *error);

// The values in the text of a file, as the reader takes them: blanks before a value are
// skipped; a value that begins with a double quote runs to the next double quote and the
// rest of its line up to a comma or the line end is skipped; an unquoted value runs to
// the next comma or line end and loses its surrounding blanks. Reading stops at the end
// of the text or after `maxValues` values.
QStringList parseValues(const QString &text, int maxValues = kValueCount);

// The values of an observer file as the program takes them.
struct Observer
{
    double latitude = 0.0;  // degrees north positive, -90..90
    double longitude = 0.0; // degrees west positive, -360..360 (a typed east longitude
                            // is held negative)
    double timeZone = 0.0;  // hours east of UT, -24..24 as the observer window allows
    QString location;       // empty when the file has no fourth value
    bool hasLocation = false;
    double rule = 0.0;      // daylight-saving rule index as read, 0..12
    QString horizonFile;    // value 6 as read (may be empty)
    double elevation = 0.0; // metres

    // A value the file holds but that cannot be read as its field: its line (1-based)
    // and why. Its field above keeps its default (0), and the readers keep the value in
    // use instead.
    struct LeftOut
    {
        int line = 0;
        QString why;
    };
    QList<LeftOut> leftOut;
    // Whether the value of `line` (1-based) was read.
    bool took(int line) const;
};

// The line numbers of the values.
inline constexpr int kLatitudeLine = 1;
inline constexpr int kLongitudeLine = 2;
inline constexpr int kTimeZoneLine = 3;
inline constexpr int kRuleLine = 5;
inline constexpr int kElevationLine = 7;

// The text that tells the user which lines of the file at `path` were left out and that
// the values in use were kept for them.
QString leftOutMessage(const QString &path, const Observer &read);
// The same at start-up, when no value was in use yet to keep: after each line left out
// it names the value taken instead, from `taken` (the latitude, longitude, zone, rule and
// elevation the program computes with after the load).
QString startUpLeftOutMessage(const QString &path, const Observer &read, const Observer &taken);

// Reads the values of a file (latitude and longitude by LatLng; the zone with ","
// accepted; rule and elevation by their leading numbers) and checks every number against
// its range. A value out of range (a number too large for a double included), or a
// latitude, longitude or zone that holds no number at all, is left out (listed in `leftOut`, naming
// the value and what the file holds): one damaged line does not cost the observer the good ones.
// False, with `error` set, only when there are fewer than three values.
bool decodeValues(const QStringList &values, Observer *out, QString *error);

// The time zone of line 3 as the reader takes it: "," accepted as the decimal point, a
// blank value 0. A value without a digit, or out of range (past every double included),
// is refused with the message naming it. The observer window checks its zone box with
// this before it writes the box's text to a file.
std::optional<double> readTimeZone(const QString &text, QString *error = nullptr);

// The bytes of an observer file holding the seven values, each in double quotes on a
// line of its own. A double quote inside a value (which the format cannot hold) is
// written as an apostrophe, and a line break inside one as a blank, so the file always
// reads back as seven values.
QByteArray fileBytes(const std::array<QString, kValueCount> &values);

// Replaces `path` atomically with the seven values. False, with `error` set, when the
// file cannot be written; an old file is then left whole.
bool writeValues(const QString &path, const std::array<QString, kValueCount> &values,
                 QString *error);

} // namespace ObserverFile
