// Helpers shared by the background and dome tests: a map on a fixed picture with its
// own shared values and a running clock, companion files made in a temporary folder,
// and small pixel probes.
#pragma once

#include "skymap/MapView.h"
#include "skymap/layers/background/HltFile.h"

#include "platform/Cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace DomeTest {

struct MapFixture
{
    explicit MapFixture(int w = 480, int h = 240)
    {
        map.shared = &shared;
        map.setPictureSize(w, h);
        clock.setInterval(1000);
        clock.start();
        map.setClockTimer(&clock);
        // Nothing of the planets unless a test asks for it.
        map.display.ShowMercury = map.display.ShowVenus = map.display.ShowMars = false;
        map.display.ShowSaturn = map.display.ShowUranus = map.display.ShowNeptune = false;
        map.display.ShowPluto = false;
    }

    SkyMap::SharedState shared;
    SkyMap::MapView map;
    QTimer clock;
};

// A folder of its own under the test's temporary home.
struct Folder
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A whole-sky picture of four bands: RA 24..18 h red, 18..12 h green, 12..6 h blue,
// 6..0 h white (columns from the left), so a pixel tells which RA it shows.
inline QImage bandPicture(int w = 1024, int h = 512)
{
    QImage img(w, h, QImage::Format_RGB32);
    const QRgb bands[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, bands[std::min(3, x * 4 / w)]);
    return img;
}

// The test map's values: row r, value c holds (-1 on odd rows) x (r + c / 4).
inline float testValue(int r, int c)
{
    const float v = static_cast<float>(r) + static_cast<float>(c) / 4.0f;
    return (r % 2) ? -v : v;
}

inline std::vector<float> testValues()
{
    std::vector<float> values(SkyMap::kHltValueCount);
    for (int r = 0; r < SkyMap::kHltRows; ++r)
        for (int c = 0; c < SkyMap::kHltColumns; ++c)
            values[static_cast<size_t>(r * SkyMap::kHltColumns + c)] = testValue(r, c);
    return values;
}

// A header of trimmed FITS cards, each followed by CR LF.
inline QString testHeader(const QString &bunitCard = QStringLiteral("BUNIT   = 'K'"))
{
    QString h = QStringLiteral("SIMPLE  = T\r\nBITPIX  = -32\r\n");
    if (!bunitCard.isEmpty())
        h += bunitCard + QStringLiteral("\r\n");
    h += QStringLiteral("END\r\n");
    return h;
}

inline QByteArray hltBytes(const QString &header = testHeader())
{
    return SkyMap::encodeHlt(header, SkyMap::hltValueBytes(testValues()));
}

// A colour scheme as the colour dialog writes it.
inline QByteArray schemeFor(const QString &picture)
{
    QString t = QStringLiteral("Color Scheme for ") + picture + QStringLiteral("\r\n");
    t += QStringLiteral("SourceColor =  255\r\n"
                        "PulsarColor =  65280\r\n"
                        "SourceFill = True\r\n"
                        "PulsarFill = False\r\n"
                        "GridColor =  16711680\r\n"
                        "HorizonColor =  65535\r\n"
                        "MeridianColor =  16776960\r\n"
                        "GalacticEquatorColor =  16711935\r\n"
                        "EclipticColor =  8421504\r\n"
                        "BlankScreenColor =  4210752\r\n"
                        "BeamColor =  128\r\n"
                        "ConstellationColor =  32768\r\n");
    return Platform::Cp1252::encode(t);
}

inline bool sameRgb(QRgb a, QRgb b)
{
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

// How many pixels of `img` within `radius` of (x, y) have colour `rgb`.
inline int countNear(const QImage &img, int x, int y, int radius, QRgb rgb)
{
    int n = 0;
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx)
            if (xx >= 0 && yy >= 0 && xx < img.width() && yy < img.height() &&
                sameRgb(img.pixel(xx, yy), rgb))
                ++n;
    return n;
}

inline int countAll(const QImage &img, QRgb rgb)
{
    return countNear(img, img.width() / 2, img.height() / 2, std::max(img.width(), img.height()),
                     rgb);
}

} // namespace DomeTest
