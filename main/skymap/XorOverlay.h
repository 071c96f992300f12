// Marks drawn in invert mode over a picture (the zoom box, the pointer arrows). They
// are kept apart from the picture and put on top of it each time it is shown, so
// taking one away gives back exactly the pixels underneath, and a repaint never
// leaves half of one behind.
#pragma once

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QVector>

#include <optional>

namespace SkyMap {

struct XorMark
{
    QVector<QLineF> lines;     // each inverted once, width 1
    std::optional<QRectF> box; // an unfilled box, its outline inverted once
};

// Inverts the mark's pixels of `img` (white in invert mode). Applying it twice gives
// back the same image.
void drawXorMark(QImage &img, const XorMark &mark);

} // namespace SkyMap
