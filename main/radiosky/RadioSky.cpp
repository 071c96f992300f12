/*
 * Resamples a galactic survey map onto equatorial grids and writes the three files of a background
 * set. Picture and temperature map both get their samples from valueAt, but only the picture is
 * smoothed and coloured; the temperature map keeps single survey values. The dome reference is
 * read back from the finished picture, so its colours match what the picture shows.
 * writeBackgroundSet runs these steps in that order and stops at the first failure.
 */
#include "radiosky/RadioSky.h"

#include "astro/ModuleHorizel.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "text/CheckedNumber.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace RadioSky {

// Takes the value of the one survey pixel that holds the direction, with no interpolation between
// neighbours.
float valueAt(const HealpixMap &map, double raHours, double decDeg)
{
    double l = 0, b = 0;
    ModuleHorizel::RADECToGal(l, b, raHours, decDeg);
    return map.valueAtGalactic(l, b);
}

std::vector<float> temperatureValues(const HealpixMap &map)
{
    std::vector<float> values(static_cast<size_t>(SkyMap::kHltValueCount));
    for (int r = 0; r < SkyMap::kHltRows; ++r) {
        // Rows climb from -90 to 89.5, so the north pole itself has no row.
        const double dec = -90.0 + r / 2.0;
        for (int c = 0; c < SkyMap::kHltColumns; ++c) {
            // A column is 1/30 hour, or half a degree. RA falls along the row, from 719 / 30 =
            // 23.97 h at column 0 to 0 h at column 719.
            const double ra = (719 - c) / 30.0;
            values[static_cast<size_t>(r) * SkyMap::kHltColumns + c] = valueAt(map, ra, dec);
        }
    }
    return values;
}

QRgb colourOf(float milliKelvin)
{
    // Stops of the rainbow, from the coldest to the hottest sky.
    static constexpr std::array<std::array<int, 3>, 7> stops{{{0, 0, 64},
                                                              {0, 0, 200},
                                                              {0, 160, 255},
                                                              {0, 200, 80},
                                                              {240, 230, 0},
                                                              {255, 60, 0},
                                                              {255, 255, 255}}};
    constexpr double soft = 0.3; // mK: below it the scale is linear, above it logarithmic
    const double lo = std::asinh(-0.3 / soft);
    const double hi = std::asinh(8.0 / soft);
    // NaN and infinities are drawn as 0 mK, so they never reach the index computed below.
    double v = std::isfinite(milliKelvin) ? milliKelvin : 0.0;
    // The arcsinh range from -0.3 to 8 mK is mapped to 0..1, then stretched over the six gaps
    // between stops. For 0 mK, t = 0.881 / 4.858 = 0.181, times 6 gives 1.09: a little past the
    // second stop, the colour (0, 14, 205).
    double t = (std::asinh(v / soft) - lo) / (hi - lo);
    t = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    // At the hot end t is 6, past the last gap. Holding i at 5 makes f = 1, which yields the last
    // stop without reading beyond the array.
    const size_t i = std::min(ToInteger<size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    auto mix = [&](int k) {
        return ToInteger<int>(std::round(stops[i][k] + f * (stops[i + 1][k] - stops[i][k])));
    };
    return qRgb(mix(0), mix(1), mix(2));
}

QImage backgroundPicture(const HealpixMap &map)
{
    constexpr double kSmoothDeg = 0.9;
    QImage img(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y) {
        // The half pixel puts the sample at the pixel's centre: row 0 is at Dec 89.82, not at the
        // pole.
        const double dec = 90.0 - 180.0 * (y + 0.5) / kPictureHeight;
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x) {
            const double ra = 24.0 * (1.0 - (x + 0.5) / kPictureWidth);
            // The survey's pixels are almost 2 degrees wide: the mean of nine samples a
            // degree apart keeps their edges from showing as blocks.
            const double cosDec = std::max(std::cos(dec * std::numbers::pi / 180.0), 0.05);
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // A sample that would pass the pole is taken at the pole.
                    const double d = std::clamp(dec + dy * kSmoothDeg, -90.0, 90.0);
                    // RA circles shrink towards the poles, so the step in hours grows by 1 /
                    // cosDec to keep the same width on the sky. The floor of 0.05 on cosDec limits
                    // it to 0.9 / 15 / 0.05 = 1.2 h.
                    const double r = ra + dx * kSmoothDeg / 15.0 / cosDec;
                    // Adding 24 before fmod keeps the argument positive, as r is at least about
                    // -1.2; fmod alone would leave a negative RA negative.
                    sum += valueAt(map, std::fmod(r + 24.0, 24.0), d);
                }
            // The temperatures are averaged before colouring, because the colour scale is not
            // linear.
            line[x] = colourOf(static_cast<float>(sum / 9.0));
        }
    }
    return img;
}

QString temperatureHeader(const QString &unitCaption)
{
    const QStringList cards{
        QStringLiteral("COMMENT   WMAP seven-year sky map, V band (61 GHz), Stokes I"),
        QStringLiteral("COMMENT   thermodynamic temperature, HEALPix NSIDE 32 (about 1.8 deg)"),
        QStringLiteral("COMMENT   resampled to 0.5 deg in J2000 RA and Dec"),
        QStringLiteral("ORIGIN  = 'NASA WMAP Science Team'"),
        QStringLiteral("TELESCOP= 'WMAP'"),
        QStringLiteral("FREQ    = 61.0 / GHz"),
        QStringLiteral("BUNIT   = ") + unitCaption,
    };
    QString text;
    // leftJustified pads but does not cut, so the unit caption must stay within 70 characters for
    // its card to keep the 80-character width.
    for (const QString &card : cards)
        text += card.leftJustified(80, QLatin1Char(' ')) + QStringLiteral("\r\n");
    return text;
}

namespace {

// A picture colour as the dome reference keeps it: 0x00BBGGRR.
qint32 windowsColour(QRgb c)
{
    // Red goes to the lowest byte, the reverse of QRgb, and alpha is dropped: (255, 60, 0) becomes
    // 0x00003CFF.
    return static_cast<qint32>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

} // namespace

// The files are written one after another with no rollback: if a later one fails, those before it
// stay in the folder.
bool writeBackgroundSet(const HealpixMap &map, const QString &folder, const QString &pictureName,
                        QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make ") + folder;
        return false;
    }
    const QString picturePath = folder + QLatin1Char('/') + pictureName;
    const QImage picture = backgroundPicture(map);
    {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing picture as it was.
        QSaveFile file(picturePath);
        QImageWriter writer(&file, "bmp");
        if (!file.open(QIODevice::WriteOnly) || !writer.write(picture) || !file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write ") + picturePath;
            return false;
        }
    }

    // "WMAP_V_61GHz.bmp" gives "WMAP_V.HLT". Pictures in one folder must differ in their first six
    // characters, or they share one temperature map.
    const QString hltPath =
        folder + QLatin1Char('/') + pictureName.left(6) + QStringLiteral(".HLT");
    if (!SkyMap::writeHltFile(hltPath, temperatureHeader(map.unit), temperatureValues(map), error))
        return false;

    // The dome reference: the picture's colour at every whole degree of RA and Dec.
    SkyMap::DomeColorReference reference;
    for (int j = 0; j < SkyMap::DomeColorReference::kDecDegrees; ++j) {
        const double dec = j - 90.0;
        // The inverse of the row formula in backgroundPicture. Dec -90 gives 511.5, which rounds
        // to 512, and Dec 90 gives -0.5, which rounds to -1; the clamp brings both back onto the
        // edge rows.
        const int y =
            std::clamp(ToInteger<int>(std::round((90.0 - dec) / 180.0 * kPictureHeight - 0.5)), 0,
                       kPictureHeight - 1);
        for (int i = 0; i < SkyMap::DomeColorReference::kRADegrees; ++i) {
            const double ra = i / 15.0;
            // RA 0 h lands on 1023.5, rounds to 1024 and is clamped to the last column, since RA
            // falls from left to right.
            const int x =
                std::clamp(ToInteger<int>(std::round((1.0 - ra / 24.0) * kPictureWidth - 0.5)), 0,
                           kPictureWidth - 1);
            reference.set(i, j, windowsColour(picture.pixel(x, y)));
        }
    }
    // Exactly three characters are replaced, so the picture's name needs a three-letter extension;
    // the dot before it is kept.
    const QString rdcPath = picturePath.left(picturePath.size() - 3) + QStringLiteral("RDC");
    return reference.write(rdcPath, error);
}

} // namespace RadioSky
