/*
 * Turns pointer positions on the Earth map into latitude and longitude, and paints that map with
 * its grid and labels. positionAt maps pixels to degrees, and xOf and yOf in picture apply the
 * inverse with the same scale and origin, so the text from positionText agrees with the lines on
 * the screen. The picture is drawn in layers: Earth or plain colour first, then faint lines,
 * stronger lines and labels.
 */
#include "observer/WorldMap.h"

#include "platform/ProgramFolder.h"
#include "text/LatLng.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace WorldMap {

std::optional<Position> positionAt(double x, double y)
{
    Position p;
    p.latitude = 90.0 - y * kDegreesPerPixel;
    // The bottom edge still counts as map: y = 320 gives exactly -90, while y = 321 gives -90.5625
    // and no position.
    if (p.latitude < -90.0)
        return std::nullopt;
    p.longitudeWest = 180.0 - x * kDegreesPerPixel;
    // East of Greenwich the west-positive value would go negative, so it wraps: x = 480 gives 180
    // - 270 = -90, which becomes 270 west, that is 90 east.
    if (p.longitudeWest < 0.0)
        p.longitudeWest = 360.0 - std::fabs(p.longitudeWest);
    return p;
}

QString positionText(const Position &p, bool displayWest)
{
    const QString lat = QStringLiteral("Lat: ") + LatLng::FormatLatDMS(p.latitude);
    if (displayWest)
        return lat + QStringLiteral("   Lng:") + LatLng::FormatLngDMS(p.longitudeWest) +
               QStringLiteral(" W");
    // East longitudes also run over the full circle: 270 west reads as 90 E, and 75 west as 285 E.
    return lat + QStringLiteral("   Lng:") + LatLng::FormatLngDMS(360.0 - p.longitudeWest) +
           QStringLiteral(" E");
}

QString earthPicturePath()
{
    return Platform::programPath(QStringLiteral("Observer/WorldMap.jpg"));
}

QImage scaledEarth(const QImage &source)
{
    if (source.isNull())
        return {};
    // Smooth scaling averages every source pixel a map pixel covers, so a coast keeps
    // its place to a fraction of a pixel and no single source pixel decides a colour.
    return source.convertToFormat(QImage::Format_RGB32)
        .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage picture(const QImage &earth)
{
    QImage image = earth.size() == QSize(kWidth, kHeight)
                       ? earth.convertToFormat(QImage::Format_RGB32)
                       : scaledEarth(earth);
    // A null source passes through scaledEarth as a null image and is caught here, because a
    // painter cannot draw on a null image.
    if (image.isNull()) {
        image = QImage(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(QColor(24, 54, 96));
    }
    QPainter p(&image);
    // These must stay the inverse of positionAt: longitude 0 falls at x = 320 and 90 east at x =
    // 480.
    const auto xOf = [](double eastDeg) { return (eastDeg + 180.0) / kDegreesPerPixel; };
    const auto yOf = [](double latDeg) { return (90.0 - latDeg) / kDegreesPerPixel; };

    // The lines are light and see-through, so the land and sea under them stay visible.
    p.setPen(QPen(QColor(255, 255, 255, 55), 1));
    for (int lng = -180; lng <= 180; lng += 15)
        p.drawLine(QPointF(xOf(lng), 0), QPointF(xOf(lng), kHeight));
    for (int lat = -75; lat <= 75; lat += 15)
        p.drawLine(QPointF(0, yOf(lat)), QPointF(kWidth, yOf(lat)));

    // Tropics and polar circles.
    p.setPen(QPen(QColor(255, 255, 255, 80), 1, Qt::DashLine));
    for (double lat : {23.44, -23.44, 66.56, -66.56})
        p.drawLine(QPointF(0, yOf(lat)), QPointF(kWidth, yOf(lat)));

    // Drawn after the 15-degree grid, which already has lines here, so that both reference lines
    // stand out.
    p.setPen(QPen(QColor(255, 255, 255, 130), 1));
    p.drawLine(QPointF(0, yOf(0)), QPointF(kWidth, yOf(0)));
    p.drawLine(QPointF(xOf(0), 0), QPointF(xOf(0), kHeight));

    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    // Light text with a dark shadow reads over sea, land and ice alike.
    const auto label = [&p](QPointF at, const QString &text) {
        p.setPen(QColor(0, 0, 0, 170));
        p.drawText(at + QPointF(1, 1), text);
        p.setPen(QColor(235, 240, 250));
        p.drawText(at, text);
    };
    // Labels stop at 150 because one for 180 E would start at x = 642, outside the picture.
    for (int lng = -150; lng <= 150; lng += 30) {
        const QString text = lng == 0  ? QStringLiteral("0")
                             : lng < 0 ? QString::number(-lng) + QStringLiteral("W")
                                       : QString::number(lng) + QStringLiteral("E");
        label(QPointF(xOf(lng) + 2, yOf(0) - 2), text);
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        // The longitude loop has already written "0" at this very point.
        if (lat == 0)
            continue;
        const QString text = lat < 0 ? QString::number(-lat) + QStringLiteral("S")
                                     : QString::number(lat) + QStringLiteral("N");
        label(QPointF(xOf(0) + 2, yOf(lat) - 2), text);
    }
    return image;
}

QImage picture()
{
    return picture(QImage(earthPicturePath()));
}

} // namespace WorldMap
