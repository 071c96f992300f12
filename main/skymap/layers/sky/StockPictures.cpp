#include "skymap/layers/sky/StockPictures.h"

#include "skymap/layers/sky/SkyDrawing.h"

#include <QPainter>

#include <cmath>

namespace SkyMap {

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage filled(QRgb colour)
{
    QImage img(StockPictures::kSize, StockPictures::kSize, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Pixel centres at whole coordinates; an ellipse test with the given half-axes.
bool inEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// The mask's disc: columns 1..17 (17 px) and rows 2..17 (16 px).
constexpr double kMaskCx = 9.0;
constexpr double kMaskCy = 9.5;
constexpr double kMaskRx = 8.5;
constexpr double kMaskRy = 8.0;

QImage makeMask()
{
    QImage img = filled(kWhite);
    for (int y = 0; y < StockPictures::kSize; ++y)
        for (int x = 0; x < StockPictures::kSize; ++x)
            if (inEllipse(x, y, kMaskCx, kMaskCy, kMaskRx, kMaskRy))
                img.setPixel(x, y, kBlack);
    return img;
}

QImage makeMoon()
{
    QImage img = filled(kBlack);
    for (int y = 0; y < StockPictures::kSize; ++y) {
        for (int x = 0; x < StockPictures::kSize; ++x) {
            if (!inEllipse(x, y, 9.0, 9.0, 9.5, 9.5))
                continue;
            // A few darker seas make it read as the Moon rather than a grey dot.
            const bool sea = inEllipse(x, y, 6.0, 6.5, 3.0, 2.5) ||
                             inEllipse(x, y, 11.5, 8.0, 2.5, 2.0) ||
                             inEllipse(x, y, 8.5, 12.5, 2.0, 1.5);
            img.setPixel(x, y, sea ? qRgb(0x80, 0x80, 0x80) : qRgb(0xB8, 0xB8, 0xB8));
        }
    }
    return img;
}

QImage makeJupiter()
{
    QImage img = filled(kBlack);
    for (int y = 0; y < StockPictures::kSize; ++y) {
        for (int x = 0; x < StockPictures::kSize; ++x) {
            if (!inEllipse(x, y, kMaskCx, kMaskCy, kMaskRx - 1.0, kMaskRy - 1.0))
                continue;
            // Alternating cloud belts, two rows each.
            const bool belt = ((y / 2) % 2) == 0;
            img.setPixel(x, y, belt ? qRgb(0xA0, 0x62, 0x2D) : qRgb(0xD8, 0xB0, 0x80));
        }
    }
    return img;
}

// The cross figure: a ring 19 px across and the two lines through the centre.
bool onCross(int x, int y)
{
    constexpr int c = StockPictures::kSize / 2;
    if (x == c || y == c)
        return true;
    const double d = std::hypot(x - c, y - c);
    return d >= 8.5 && d <= 9.5;
}

QImage makeCross(QRgb figure, QRgb ground)
{
    QImage img = filled(ground);
    for (int y = 0; y < StockPictures::kSize; ++y)
        for (int x = 0; x < StockPictures::kSize; ++x)
            if (onCross(x, y))
                img.setPixel(x, y, figure);
    return img;
}

} // namespace

StockPictures::StockPictures()
    : PicMask(makeMask()), PicMoon(makeMoon()), PicJup(makeJupiter()),
      PicCross(makeCross(kWhite, kBlack)), PicCrossMask(makeCross(kBlack, kWhite))
{
}

QPoint symbolCorner(double x, double y, int w, int h)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return {pixelIndexEven(x - w / 2.0), pixelIndexEven(y - h / 2.0)};
}

void blitMasked(QPainter &painter, QPoint corner, const QImage &mask, const QImage &symbol, int w,
                int h)
{
    const QRect source(0, 0, w, h);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(corner, mask, source);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    painter.drawImage(corner, symbol, source);
    painter.restore();
}

} // namespace SkyMap
