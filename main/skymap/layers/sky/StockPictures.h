// The small symbol pictures of the map, painted by the program itself when a window
// starts: the Moon, Jupiter and the beam-centre cross, each with the mask that is
// copied first (AND) so that the symbol (OR) lands on a clean hole.
//
// Every picture is 19 x 19 pixels, RGB32:
//   PicMask       black disc 17 px wide and 16 px high on white
//   PicMoon       grey disc 19 px across (with darker seas) on black
//   PicJup        banded brownish disc on black, inside the mask's disc
//   PicCross      white ring 19 px across with a horizontal and a vertical line
//                 through its centre, on black
//   PicCrossMask  the same figure black on white
#pragma once

#include <QImage>
#include <QPoint>

class QPainter;

namespace SkyMap {

struct StockPictures
{
    static constexpr int kSize = 19;

    StockPictures();

    QImage PicMask;
    QImage PicMoon;
    QImage PicJup;
    QImage PicCross;
    QImage PicCrossMask;
};

// The top-left corner of a symbol copy centred on pixel position (x, y): x - w/2 and
// y - h/2 rounded to the nearest integer, halves to even.
QPoint symbolCorner(double x, double y, int w, int h);

// Copies `mask` (w x h from its top-left corner) onto the painter's picture at `corner`
// with a bitwise AND, then `symbol` the same way with a bitwise OR. The painter must
// draw onto an RGB32 image (raster operations).
void blitMasked(QPainter &painter, QPoint corner, const QImage &mask, const QImage &symbol, int w,
                int h);

} // namespace SkyMap
