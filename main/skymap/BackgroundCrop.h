// The part of the all-sky background picture that a view shows, painted into the
// buffer as stretched copies. The picture covers RA 24 h at its left edge down to
// 0 h at its right edge, and Dec +90 at its top down to -90 at its bottom, at any
// size. A view across 0 h takes two pieces: from its left edge down to 0 h (the
// picture's right end) and from 24 h (the picture's left end) down to its right edge.
#pragma once

#include "skymap/MapGeometry.h"

#include <QRect>

#include <vector>

class QColor;
class QImage;
class QPainter;

namespace SkyMap {

struct CropPiece
{
    QRect source; // in the all-sky picture's pixels
    QRect target; // in the buffer's pixels
};

// The pieces for the view `geo` (its picture size is the buffer's) from a picture of
// pictureWidth x pictureHeight pixels. Without wrap there is always one piece whose
// source is at least 1 x 1 pixel; with wrap each piece is present only when both its
// target width and its source width come to at least one pixel (its source height is
// taken as it comes). Rectangles are rounded to whole pixels.
std::vector<CropPiece> backgroundCropPieces(const MapGeometry &geo, int pictureWidth,
                                            int pictureHeight);

// Paints the view's crop of `allSky` with plain stretched copies. A null picture
// paints nothing.
void paintBackgroundCrop(QPainter &painter, const QImage &allSky, const MapGeometry &geo);

// Makes `picture` the view's background: the blank colour `blank` with the pieces of
// `allSky` over it, exactly as filling it with the colour and painting the pieces with
// paintBackgroundCrop's painter gives. On 32-bit pictures whose pieces lie inside the
// all-sky picture the rows are sampled directly, each source row once, and only what the
// pieces leave uncovered is filled; anything else goes through the painter.
void drawBackgroundCrop(QImage &picture, const QImage &allSky, const std::vector<CropPiece> &pieces,
                        const QColor &blank);

// Paints the whole picture stretched over widthPx x heightPx (the full-map reset).
void paintWholeBackground(QPainter &painter, const QImage &allSky, int widthPx, int heightPx);

} // namespace SkyMap
