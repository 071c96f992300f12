/*
 * Sorts small squares into batches by colour, and keeps a grid of 8-pixel cells in which each mark
 * names the batch waiting there. begin() must come first, since it stores the painter and sizes
 * the grid. add() reads the marks under the new square, has flush() paint any other batch it finds
 * there, then marks the cells for its own. flush() also wipes its batch's marks, so finish()
 * leaves the grid all zero for the next run.
 */
#include "skymap/layers/sky/OrderedDots.h"

#include "skymap/layers/sky/SkyDrawing.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace SkyMap {

void OrderedDots::begin(QPainter &painter, QSize size)
{
    m_painter = &painter;
    m_width = std::max(size.width(), 0);
    m_height = std::max(size.height(), 0);
    // The extra cell covers a partly filled last column: a width of 100 gives 12 + 1 cells, and
    // pixel 99 falls in cell 12.
    m_cellsX = (m_width >> kCellShift) + 1;
    m_cellsY = (m_height >> kCellShift) + 1;
    const size_t cells = static_cast<size_t>(m_cellsX) * static_cast<size_t>(m_cellsY);
    if (m_cells.size() != cells)
        m_cells.assign(cells, 0);
    // A run that ended early (an exception in the layer) may have left marks.
    else if (m_used != 0)
        std::fill(m_cells.begin(), m_cells.end(), std::uint8_t{0});
    for (size_t i = 0; i < m_used; ++i)
        m_batches[i].rects.clear();
    m_used = 0;
    m_byColour.clear();
    m_lastBatch = 0;
}

template <typename Visit> void OrderedDots::forCells(const QRect &r, Visit &&visit)
{
    const int left = std::max(r.left(), 0);
    const int right = std::min(r.right(), m_width - 1);
    const int top = std::max(r.top(), 0);
    const int bottom = std::min(r.bottom(), m_height - 1);
    if (left > right || top > bottom)
        return; // off the picture: nothing of it shows, nothing to keep in order
    for (int cy = top >> kCellShift; cy <= bottom >> kCellShift; ++cy)
        for (int cx = left >> kCellShift; cx <= right >> kCellShift; ++cx)
            visit(static_cast<size_t>(cy) * static_cast<size_t>(m_cellsX) +
                  static_cast<size_t>(cx));
}

void OrderedDots::add(QPointF pos, int width, QRgb colour)
{
    if (!m_painter || !isDrawable(pos))
        return;
    width = width < 1 ? 1 : width > 3 ? 3 : width;
    // Width 3 at pixel 10 covers 9 to 11, and width 2 covers 9 and 10.
    const QRect rect(pixelIndex(pos.x()) - width / 2, pixelIndex(pos.y()) - width / 2, width,
                     width);

    std::uint8_t own = m_lastBatch != 0 && m_lastColour == colour ? m_lastBatch : 0;
    if (own == 0) {
        std::uint8_t &known = m_byColour[colour];
        if (known == 0) {
            // Marks are one byte and 0 means empty, so 255 colours fit; the 256th lands here. The
            // repeated add() finds m_used at 0 and cannot come back to this branch.
            if (m_used >= std::numeric_limits<std::uint8_t>::max()) {
                // Out of batch numbers: everything waiting goes out, numbering starts afresh.
                for (size_t i = 0; i < m_used; ++i)
                    flush(static_cast<std::uint8_t>(i + 1));
                m_used = 0;
                m_byColour.clear();
                m_lastBatch = 0;
                add(pos, width, colour);
                return;
            }
            if (m_used < m_batches.size())
                m_batches[m_used].colour = colour; // its rects were left empty
            else
                m_batches.push_back(Batch{colour, {}});
            ++m_used;
            known = static_cast<std::uint8_t>(m_used);
        }
        own = known;
        m_lastColour = colour;
        m_lastBatch = own;
    }

    // A waiting point of another colour under this one goes out first.
    forCells(rect, [&](size_t cell) {
        // Flushing zeroes that batch's marks, so the square's remaining cells do not trigger it
        // again.
        const std::uint8_t other = m_cells[cell];
        if (other != 0 && other != own)
            flush(other);
    });
    forCells(rect, [&](size_t cell) { m_cells[cell] = own; });
    m_batches[own - 1u].rects.push_back(rect);
}

void OrderedDots::flush(std::uint8_t batch)
{
    Batch &b = m_batches[batch - 1u];
    if (b.rects.empty())
        return;
    // fromRgb ignores the alpha in the key, so the batch is painted opaque.
    fillRects(*m_painter, b.rects.data(), static_cast<int>(b.rects.size()),
              QColor::fromRgb(b.colour));
    for (const QRect &r : b.rects)
        forCells(r, [&](size_t cell) {
            // Squares of one batch may share cells, so a mark may already be 0 here.
            if (m_cells[cell] == batch)
                m_cells[cell] = 0;
        });
    b.rects.clear();
}

void OrderedDots::finish()
{
    if (!m_painter)
        return;
    for (size_t i = 0; i < m_used; ++i)
        flush(static_cast<std::uint8_t>(i + 1));
    m_used = 0;
    m_byColour.clear();
    m_lastBatch = 0;
    m_painter = nullptr;
}

} // namespace SkyMap
