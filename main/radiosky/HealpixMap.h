// An all-sky map on the HEALPix grid (equal-area pixels on rings of constant
// latitude), as survey teams publish their maps, and the pixel of a direction on it.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace RadioSky {

// The pixel of the RING-ordered HEALPix grid of resolution `nside` (12 nside² pixels)
// that holds the direction at colatitude `theta` (0 at the north pole, π at the south
// pole) and longitude `phi` (radians, any value: it is taken modulo 2π).
long ang2pixRing(int nside, double theta, double phi);

struct HealpixMap
{
    int nside = 0;
    QString coordinateSystem; // "G" galactic, "C" celestial, "E" ecliptic
    QString unit;             // the column's unit as the file names it
    std::vector<float> values; // 12 nside² values in RING order

    // The value in the direction of galactic latitude `bDeg` and longitude `lDeg`.
    float valueAtGalactic(double lDeg, double bDeg) const;
};

// Reads the first column named `column` of the first binary table of a HEALPix FITS
// file. The map must be in RING order with a whole number of pixels for its NSIDE;
// anything else gives nothing and `error` says why.
std::optional<HealpixMap> readHealpixFits(const QString &path, const QString &column,
                                          QString *error);

} // namespace RadioSky
