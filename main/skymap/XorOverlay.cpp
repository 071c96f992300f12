/*
 * Draws a mark's lines and then its optional box through an XOR painter, changing the caller's
 * image in place.
 */
#include "skymap/XorOverlay.h"
#include "text/CheckedNumber.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace SkyMap {

void drawXorMark(QImage &img, const XorMark &mark)
{
    if (img.isNull())
        return;
    // An image in another format is replaced by a 32-bit copy, and the caller keeps that format.
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32 &&
        img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setRenderHint(QPainter::Antialiasing, false);
    // XOR with white flips the colour bits: an opaque 0x102030 becomes 0xEFDFCF, and the same
    // stroke again restores it.
    QPen pen(Qt::white);
    pen.setWidth(1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Whole pixels as QLineF::toLine and QRectF::toRect give them, through the one
    // conversion that is defined for every double.
    const auto whole = [](double v) { return ToInteger<int>(std::round(v)); };
    for (const QLineF &line : mark.lines)
        p.drawLine(QLine(whole(line.x1()), whole(line.y1()), whole(line.x2()), whole(line.y2())));
    if (mark.box) {
        const QRectF &b = *mark.box;
        // A negative width or height is turned round first.
        p.drawRect(
            QRect(whole(b.x()), whole(b.y()), whole(b.width()), whole(b.height())).normalized());
    }
}

} // namespace SkyMap
