// The default background of the sky map made from an all-sky survey in galactic
// coordinates: the picture (the whole sky, RA falling from 24 h at the left edge to
// 0 h at the right, Dec from +90° at the top to -90° at the bottom), the temperature
// map beside it (a value per half degree of RA/Dec, J2000) and the dome view's colour
// reference, all sampled through the astronomy core's equatorial → galactic
// conversion.
#pragma once

#include "radiosky/HealpixMap.h"

#include <QImage>
#include <QString>

#include <vector>

namespace RadioSky {

// The picture's size: that of the map's built-in whole-sky picture.
inline constexpr int kPictureWidth = 1024;
inline constexpr int kPictureHeight = 512;

// The survey's value at J2000 RA `raHours`, Dec `decDeg`.
float valueAt(const HealpixMap &map, double raHours, double decDeg);

// The temperature map's values in file order: row r (0..359) at Dec = -90 + r / 2,
// value c (0..719) at RA = (719 - c) / 30 hours.
std::vector<float> temperatureValues(const HealpixMap &map);

// The colour of a value in mK: a rainbow from deep blue (the coldest sky, about
// -0.3 mK) through green and yellow to red and white (the galactic plane, 8 mK and
// more), on an arcsinh scale so that both the faint sky and the plane show. The picture
// shows the mean of nine samples round each pixel (the survey's own pixels are coarse);
// the temperature map keeps the survey's values.
QRgb colourOf(float milliKelvin);

// The whole-sky picture, kPictureWidth x kPictureHeight, each pixel sampled at its
// centre.
QImage backgroundPicture(const HealpixMap &map);

// The header text of the temperature map: FITS cards, one per line (CR LF), with the
// unit card "BUNIT" whose value is the readout's caption.
QString temperatureHeader(const QString &unitCaption);

// Writes the background set into `folder`: `pictureName` (BMP), its temperature map
// (the first six characters of the picture's name, ".HLT") and its dome colour
// reference (the picture's name with "RDC" for its last three characters). False with
// `error` when a file cannot be written.
bool writeBackgroundSet(const HealpixMap &map, const QString &folder, const QString &pictureName,
                        QString *error);

} // namespace RadioSky
