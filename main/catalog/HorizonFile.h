#pragma once
// Horizon profile files (Horizons folder): one "azimuth altitude" pair per line, in
// degrees, separated by a blank; lines with "#" are comments. The reader fills every
// whole azimuth 0..359 by straight-line interpolation around the circle.
#include "astro/HorizonProfile.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Catalog {

// Altitude per whole azimuth 0..360; HorizonProfile::kUndefined marks an azimuth
// without a value.
using HorizonTable = decltype(HorizonProfile::altitudeDeg);
inline constexpr double kHorizonUndefined = HorizonProfile::kUndefined;

struct HorizonParse
{
    // Set when the file gave enough points: entries 0..359 defined, entry 360 undefined.
    std::optional<HorizonTable> table;
    // Why not, as the user is told it.
    QString message;
};

// The entries a file's text gives, before interpolation (undefined elsewhere).
HorizonTable readHorizonEntries(const QString &text);
// Fills the gaps of a table in place. False when too few azimuths are defined for the
// wrap-around through north (no azimuth 0 and fewer than two usable ones).
bool interpolateHorizon(HorizonTable &table);
// Reads and interpolates a horizon file's text.
HorizonParse parseHorizonText(const QString &text);
// Reads and interpolates a horizon file; nothing is shown.
HorizonParse parseHorizonFile(const QString &path);
// The text of a horizon file; nullopt with `message` ("Error Loading Horizon File:", CR
// LF and the reason) when it cannot be read, is empty or too large to be a profile.
std::optional<QString> readHorizonFileText(const QString &path, QString *message);

// One defined point of a profile as the editor saves it.
struct HorizonPoint
{
    int azimuth = 0;
    double altitude = 0.0;
};
// The text the profile editor saves: the five comment lines, an empty line, then one
// line "azimuth altitude" (formats "0" and "0.0") per point, each ended by CR LF.
QString horizonFileText(const QVector<HorizonPoint> &points);

} // namespace Catalog
