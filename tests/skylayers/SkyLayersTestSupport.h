// Helpers of the sky-layer tests: a map with the sky layers installed, every layer
// switched off, a pinned observer and date; and pixel probes.
#pragma once

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayers.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace SkyTest {

// 2023-03-15 12:00 UT as a date-time value.
inline constexpr double kPinnedDate = 45000.5;
inline constexpr double kLatitude = 40.0;
inline constexpr double kLongitude = 75.0; // west
inline constexpr double kLmst = 6.0;

using SkyMap::MapGeometry;

inline constexpr QRgb kBlack = 0xFF000000u;

inline std::string hex(QRgb c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFFu);
    return buf;
}

inline QRgb rgbOf(qint32 windowsColour)
{
    return SkyMap::windowsColor(windowsColour).rgb();
}

struct SkyFixture
{
    explicit SkyFixture(int w = 960, int h = 480)
    {
        map.shared = &shared;
        shared.ObserverLatitude = kLatitude;
        shared.ObserverLongitude = kLongitude;
        map.setPictureSize(w, h);
        clock.setInterval(1000);
        clock.start();
        map.setClockTimer(&clock);
        sky = SkyMap::installSkyLayers(map);

        map.display = SkyMap::DisplayFlags{};
        map.display.ShowLabels = false;
        map.display.ShowMercury = map.display.ShowVenus = map.display.ShowMars = false;
        map.display.ShowSaturn = map.display.ShowUranus = map.display.ShowNeptune = false;
        map.display.ShowPluto = false;

        for (ViewRecord &v : map.viewSet().Views) {
            v.Latitude = kLatitude;
            v.Longitude = kLongitude;
            v.LMST = kLmst;
            v.ViewDate = kPinnedDate;
        }
        // Distinct colours so that each layer can be told apart on the picture.
        sky->GridColor = 0x00C0C0C0;
        sky->MeridianColor = 0x000000FF;        // red
        sky->EclipticColor = 0x0000FF00;        // green
        sky->GalacticEquatorColor = 0x00FF0000; // blue
        sky->HorizonColor = 0x00FFFF00;         // cyan
        sky->ConstellationColor = 0x00FF00FF;   // magenta
    }

    ViewRecord &view() { return map.currentView(); }
    const MapGeometry &geo() const { return map.geometry(); }
    const QImage &pic2() const { return map.pic2(); }

    SkyMap::SharedState shared;
    SkyMap::MapView map;
    QTimer clock;
    std::shared_ptr<SkyMap::SkyLayerState> sky;
};

// An RA brought into 0..24 h.
inline double wrapRA(double ra)
{
    ra = std::fmod(ra, 24.0);
    return ra < 0 ? ra + 24.0 : ra;
}

// Zooms the map to a view of raSpan hours and decSpan degrees centred on (ra, dec).
inline void zoomAround(SkyFixture &f, double ra, double dec, double raSpan, double decSpan)
{
    f.map.ZoomTo(wrapRA(ra + raSpan / 2), wrapRA(ra - raSpan / 2), dec + decSpan / 2,
                 dec - decSpan / 2);
}

inline QRgb pixel(const QImage &img, QPointF pos)
{
    const int x = SkyMap::pixelIndex(pos.x());
    const int y = SkyMap::pixelIndex(pos.y());
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return 0;
    return img.pixel(x, y) | 0xFF000000u;
}

// True when some pixel within `radius` of pos has exactly `colour`.
inline bool colourNear(const QImage &img, QPointF pos, QRgb colour, int radius = 1)
{
    const int cx = SkyMap::pixelIndex(pos.x());
    const int cy = SkyMap::pixelIndex(pos.y());
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
                (img.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u))
                return true;
    return false;
}

inline int countColour(const QImage &img, QRect box, QRgb colour)
{
    int n = 0;
    box = box.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u))
                ++n;
    return n;
}

inline int countColour(const QImage &img, QRgb colour)
{
    return countColour(img, img.rect(), colour);
}

// The pixels a text printed with its top-left corner at `pos` covers (in the default
// font), as a mask image of the size of `like`.
inline QImage textMask(const QImage &like, QPointF pos, const QString &text)
{
    QImage mask(like.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    SkyMap::printAt(p, pos, text, Qt::white);
    return mask;
}

// True when every pixel of `text` printed at `pos` has `colour` in `img` (and the text
// has at least one pixel).
inline bool textDrawn(const QImage &img, QPointF pos, const QString &text, QRgb colour)
{
    const QImage mask = textMask(img, pos, text);
    int n = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if ((mask.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                ++n;
                if ((img.pixel(x, y) | 0xFF000000u) != (colour | 0xFF000000u)) {
                    std::fprintf(stderr, "text pixel %d,%d is %s\n", x, y,
                                 hex(img.pixel(x, y)).c_str());
                    return false;
                }
            }
    return n > 0;
}

// The box a text printed at `pos` covers.
inline QRect textBox(const QImage &like, QPointF pos, const QString &text)
{
    const QImage mask = textMask(like, pos, text);
    QRect box;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if ((mask.pixel(x, y) & 0xFFFFFFu) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace SkyTest
