#include "skymap/XorOverlay.h"

#include <QPainter>
#include <QPen>

namespace SkyMap {

void drawXorMark(QImage &img, const XorMark &mark)
{
    if (img.isNull())
        return;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32 &&
        img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::white);
    pen.setWidth(1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const QLineF &line : mark.lines)
        p.drawLine(line.toLine());
    if (mark.box)
        p.drawRect(mark.box->toRect().normalized());
}

} // namespace SkyMap
