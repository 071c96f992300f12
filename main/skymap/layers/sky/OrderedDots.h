// Points of many colours set as if one after the other, but in one call per colour.
//
// A layer whose points come in many colours (the stars, one grey per brightness) adds
// them in drawing order; each colour's points wait in a batch of their own. A later
// point may only cover a pixel of an earlier one of another colour if the earlier one
// is on the picture first: when a point comes near (within the same 8-pixel cell as) a
// waiting point of another colour, that colour's batch goes out before the point
// joins its own. Waiting batches never overlap one another, so at finish() their order
// does not matter and the picture is exactly the one point-by-point drawing gives.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;

namespace SkyMap {

class OrderedDots
{
public:
    // Starts a run on a picture of `size` (the cells are kept from run to run).
    void begin(QPainter &painter, QSize size);
    // A point of draw width 1 to 3 (as setPoint sets it) in an opaque colour; nothing
    // for a position that is not finite.
    void add(QPointF pos, int width, QRgb colour);
    // Sets every waiting point; the painter's state is left as it was.
    void finish();

private:
    struct Batch
    {
        QRgb colour = 0;
        std::vector<QRect> rects;
    };
    static constexpr int kCellShift = 3; // 8 x 8 pixels per cell: small enough to stay in cache
    // The cells a rectangle touches on the picture, as a visitor over cell indexes.
    template <typename Visit> void forCells(const QRect &r, Visit &&visit);
    void flush(std::uint8_t batch);

    QPainter *m_painter = nullptr;
    int m_cellsX = 0;
    int m_cellsY = 0;
    int m_width = 0;
    int m_height = 0;
    // Per cell: 0 when no waiting point lies in it, else the index + 1 of the batch
    // whose point does.
    std::vector<std::uint8_t> m_cells;
    // The first m_used batches are the run's; the others keep their room for the next
    // runs, which then gather their points without allocating.
    std::vector<Batch> m_batches;
    size_t m_used = 0;
    // Batch index + 1 by colour.
    std::unordered_map<QRgb, std::uint8_t> m_byColour;
    // The last colour added and its batch, which most points repeat.
    QRgb m_lastColour = 0;
    std::uint8_t m_lastBatch = 0;
};

} // namespace SkyMap
