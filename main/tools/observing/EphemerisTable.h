// Ephemeris tables in the text form of the JPL Horizons service, with the program's own
// parameter lines that carry how the track is drawn.
//
// A table: parameter lines (anywhere before the column header, recognised by their
// fixed text), the column header line holding "Date__(UT)__HR:MN" and either "(ICRF"
// (positions in hours/degrees, minutes, seconds) or "_(J2000.0)_" (decimal degrees), one
// line that is skipped, then data lines up to a line holding "*************". Column
// positions count from 1 on the line with its blanks at both ends removed.
#pragma once

#include "skymap/layers/sky/EphemerisPoint.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace EphemerisTable {

// The marker line after which the parameter lines are put in.
inline constexpr char kGeneratorLine[] = "Ephemeris Generator";

// What the parameter lines of a table set; a line that is absent leaves its field
// empty.
struct DisplayParams
{
    std::optional<QString> pointSize; // the text of the point size field
    std::optional<qint32> colour;     // RGB colour number
    std::optional<bool> fill;
    std::optional<bool> labelDays;      // true Days, false Minutes
    std::optional<QString> interval;    // the text of the interval field
    std::optional<QString> labelFormat; // a date-time pattern
    // Why the first refused parameter line was refused (a number out of its field's
    // range); its field stays as it was. Empty when none was.
    QString refused;
};

// Applies every parameter line that `line` holds to `params`.
void applyParameterLine(const QString &line, DisplayParams &params);

// The six parameter lines, in the order they are written; the point size and interval
// texts without blanks around them.
QStringList parameterLines(const QString &pointSizeText, qint32 colour, bool fill, bool labelDays,
                           const QString &intervalText, const QString &labelFormat);

// The date of a data line's first 11 characters ("2024-May-17", also "2024-05-17"):
// its date-time value, or nullopt when they hold no date.
std::optional<double> dateOf(const QString &first11);

// What reading a table gave.
struct LoadResult
{
    bool complete = false;                            // read to the end of its data
    QVector<EphemerisPoint> points{EphemerisPoint{}}; // element 0 holds no point
    DisplayParams params;
    QString error; // a message for the user; empty when none
    // Data lines left out because their time, RA or Dec fields are not numbers through
    // and through, or their position lies outside the sky.
    int skipped = 0;
    int count() const { return static_cast<int>(points.size()) - 1; }
};

// Splits a file's text into lines; CR LF and LF endings are both taken as they stand.
QStringList splitLines(const QString &text);

// Reads a table from its lines.
LoadResult parse(const QStringList &lines);

// The file's lines with the parameter lines put in place of everything before the
// marker line; nullopt when the marker is missing, is the last line or stands below the
// column header (the table is then left as it is).
std::optional<QStringList> withParameterLines(const QStringList &lines,
                                              const QStringList &parameters);

} // namespace EphemerisTable
