#include "skymap/BackgroundCrop.h"

#include "skymap/layers/sky/SkyDrawing.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace SkyMap {

namespace {

int px(double v)
{
    return pixelIndex(v);
}

QRect rectOf(double x, double y, double w, double h)
{
    const int left = px(x);
    const int top = px(y);
    return QRect(left, top, px(x + w) - left, px(y + h) - top);
}

void paintPieces(QPainter &painter, const QImage &image, const std::vector<CropPiece> &pieces)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const CropPiece &piece : pieces) {
        if (piece.source.width() > 0 && piece.source.height() > 0 && piece.target.width() > 0 &&
            piece.target.height() > 0)
            painter.drawImage(piece.target, image, piece.source);
    }
    painter.restore();
}

} // namespace

std::vector<CropPiece> backgroundCropPieces(const MapGeometry &geo, int pictureWidth,
                                            int pictureHeight)
{
    const double PW = pictureWidth;
    const double PH = pictureHeight;
    const double W = geo.widthPx;
    const double H = geo.heightPx;

    const double sourceTop = PH * (90.0 - geo.DecTop) / 180.0;
    const double sourceHeight = PH * geo.DecSpan / 180.0;
    const double a = 24.0 - geo.RALeft;
    const double b = 24.0 - geo.RARight;
    const double sourceLeft = PW * a / 24.0;

    std::vector<CropPiece> pieces;
    if (!geo.WrapsZeroHour) {
        const double sw = std::max(PW * geo.RASpan / 24.0, 1.0);
        const double sh = std::max(sourceHeight, 1.0);
        // The source is at least one pixel even when rounding would shrink it.
        QRect source = rectOf(sourceLeft, sourceTop, sw, sh);
        if (source.width() < 1)
            source.setWidth(1);
        if (source.height() < 1)
            source.setHeight(1);
        pieces.push_back({source, QRect(0, 0, px(W), px(H))});
        return pieces;
    }

    const double w1 = W * geo.RALeft / geo.RASpan;
    const int w1px = px(w1);
    const double firstSourceWidth = PW * geo.RALeft / 24.0;
    if (w1 >= 1.0 && firstSourceWidth >= 1.0) {
        pieces.push_back({rectOf(sourceLeft, sourceTop, firstSourceWidth, sourceHeight),
                          QRect(0, 0, w1px, px(H))});
    }
    const double secondSourceWidth = PW * b / 24.0;
    if (W - w1 >= 1.0 && secondSourceWidth >= 1.0) {
        pieces.push_back({rectOf(0.0, sourceTop, secondSourceWidth, sourceHeight),
                          QRect(w1px, 0, px(W) - w1px, px(H))});
    }
    return pieces;
}

void paintBackgroundCrop(QPainter &painter, const QImage &allSky, const MapGeometry &geo)
{
    if (allSky.isNull())
        return;
    paintPieces(painter, allSky, backgroundCropPieces(geo, allSky.width(), allSky.height()));
}

void paintWholeBackground(QPainter &painter, const QImage &allSky, int widthPx, int heightPx)
{
    if (allSky.isNull())
        return;
    paintPieces(painter, allSky,
                {{allSky.rect(), QRect(0, 0, std::max(widthPx, 1), std::max(heightPx, 1))}});
}

} // namespace SkyMap
