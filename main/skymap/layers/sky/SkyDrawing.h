// Small drawing helpers the sky layers share: Windows colour numbers, single points of
// a given draw width, text printed with its top-left corner at a point, and the date
// patterns of the ephemeris labels.
#pragma once

#include "text/CheckedNumber.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <cmath>
#include <vector>

class QPainter;

namespace SkyMap {

// A Windows colour number 0x00BBGGRR as a colour. A negative number (top bit set) names
// a system colour by its low byte; the common ones get their usual value, any other
// one a neutral grey.
QColor windowsColor(qint64 value);

// The beam colour: exactly "R", "G" or "B" give red, green or blue; anything else is
// read as a number, rounded to a 32-bit integer (halves to even) and used as a Windows
// colour number. Throws std::runtime_error ("Type mismatch" for text that is no number,
// "Overflow" beyond 32 bits), which the redraw reports in the status line.
QColor beamColorOf(const QVariant &value);

// Pixel coordinates are held within +-kPixelLimit: far beyond any picture, and well
// inside the range of an int, so that every conversion below is defined for any double.
inline constexpr double kPixelLimit = 16777216.0;

// Pixel index of a pixel coordinate (nearest, halves up). A coordinate beyond
// +-kPixelLimit is taken as the limit; NaN gives -kPixelLimit (off every picture).
// Inline: it runs twice for every dot of every layer.
inline int pixelIndex(double v)
{
    // A point on a picture: floor(v + 0.5) of a value that is not negative is its whole
    // part.
    if (v >= 0.0 && v <= kPixelLimit)
        return static_cast<int>(v + 0.5);
    // floor(v + 0.5) of the held value; the NaN test is the negated range test.
    if (!(v >= -kPixelLimit))
        return ToInteger<int>(-kPixelLimit);
    if (v > kPixelLimit)
        v = kPixelLimit;
    const double h = v + 0.5;
    const int t = ToInteger<int>(h); // towards zero; |h| is far inside an int
    return h < t ? t - 1 : t;
}
// The same, halves to even.
int pixelIndexEven(double v);
// True when both coordinates are finite.
inline bool isDrawable(QPointF pos)
{
    return std::isfinite(pos.x()) && std::isfinite(pos.y());
}
// The segment from..to cut to the square +-kPixelLimit, its direction kept. False when
// an end is NaN or nothing of the segment lies in the square.
bool clipToPixelLimit(QPointF &from, QPointF &to);

// Fills `count` rectangles in `colour` without an outline, exactly as QPainter::drawRects
// with no pen and a solid brush of the colour does. On a plain picture (a 32-bit QImage,
// no transformation, clipping or opacity, an opaque colour, drawn over or replacing)
// the pixels are set directly, which costs a small part of the paint engine's way per
// rectangle; anything else goes through the painter.
void fillRects(QPainter &painter, const QRect *rects, int count, const QColor &colour);

// Sets one point of draw width `width` at `pos`: one pixel for width 1, a square of
// width x width pixels centred on it for 2 and 3, a round dot above that. A position
// that is not finite draws nothing.
void setPoint(QPainter &painter, QPointF pos, int width, const QColor &colour);

// The pixels of points of one draw width (1 to 3): the squares setPoint would fill,
// gathered so that they can be kept (for a view that did not change) and set in a
// single call per colour.
class DotList
{
public:
    explicit DotList(int width = 1) : m_width(width < 1 ? 1 : width > 3 ? 3 : width) {}

    void add(QPointF pos)
    {
        if (!isDrawable(pos))
            return;
        m_corners.push_back({pixelIndex(pos.x()) - m_width / 2, pixelIndex(pos.y()) - m_width / 2});
    }
    // The same for a position already known to be finite and not negative (a projected
    // point of the view); anything else takes the careful way above.
    void addNonNegative(double x, double y)
    {
        if (!(x <= kPixelLimit && y <= kPixelLimit && x >= 0.0 && y >= 0.0)) {
            add(QPointF(x, y));
            return;
        }
        // floor(v + 0.5) of a value that is not negative is its whole part.
        m_corners.push_back(
            {static_cast<int>(x + 0.5) - m_width / 2, static_cast<int>(y + 0.5) - m_width / 2});
    }
    // The point on pixel (x, y).
    void addPixel(int x, int y) { m_corners.push_back({x - m_width / 2, y - m_width / 2}); }
    // At most `most` points, as addPixel gives them: `each` is called once with a
    // function(int x, int y) that takes the pixel of each point. For long lists worked
    // out in one loop: the points go straight into room made for them.
    template <typename Each> void addPixels(size_t most, Each &&each)
    {
        const size_t start = m_corners.size();
        m_corners.resize(start + most);
        Corner *const first = m_corners.data() + start;
        Corner *out = first;
        const int half = m_width / 2;
        each([&out, half](int x, int y) { *out++ = Corner(x - half, y - half); });
        m_corners.resize(start + static_cast<size_t>(out - first));
    }
    void reserve(size_t count) { m_corners.reserve(count); }
    void clear() { m_corners.clear(); }
    bool empty() const { return m_corners.empty(); }
    size_t size() const { return m_corners.size(); }
    int width() const { return m_width; }
    // Sets every point in `colour`, in one call; the painter's state is left as it was.
    void fill(QPainter &painter, const QColor &colour) const;

private:
    // The top-left pixel of each square: all squares share the width, so a corner is
    // all a point needs, and a long list stays small.
    struct Corner
    {
        // Left unset: addPixels makes room that it then writes.
        Corner() {}
        Corner(int cx, int cy) : x(cx), y(cy) {}
        int x;
        int y;
    };
    int m_width;
    std::vector<Corner> m_corners;
};

// Points of one colour and one draw width (1 to 3) gathered and set in a single call,
// when flush() is called or the batch goes out of scope. The pixels are those setPoint
// gives point by point (nothing for a position that is not finite); the order among them does not
// matter, they are all alike. Keep anything drawn in another colour out of the batch's lifetime
// where the two overlap.
class PointBatch
{
public:
    // `expected`: about how many points will come, to gather them without regrowing.
    PointBatch(QPainter &painter, const QColor &colour, int width = 1, size_t expected = 512);
    ~PointBatch();
    PointBatch(const PointBatch &) = delete;
    PointBatch &operator=(const PointBatch &) = delete;

    void add(QPointF pos) { m_dots.add(pos); }
    void flush();

private:
    QPainter &m_painter;
    QColor m_colour;
    DotList m_dots;
};

// A straight 1-pixel line between two pixel positions, cut to +-kPixelLimit; nothing
// for an end that is NaN.
void drawLine(QPainter &painter, QPointF from, QPointF to, const QColor &colour);

// Prints `text` in the painter's font (without anti-aliasing) and `colour` with its
// top-left corner at `pos`; nothing for a position that is not finite.
void printAt(QPainter &painter, QPointF pos, const QString &text, const QColor &colour);

// Blank-signed number text of a whole number: " 10", " 0", "-20".
QString blankSigned(int value);

// A date-time value written through a pattern: YYYY the year, YY its last two digits,
// MM the month, DD the day, HH the hour, nn the minute and ss the second, each two
// digits but the year; letters are matched in any case; every other character is
// copied. The value is taken to the nearest second.
QString formatDatePattern(double dateTime, const QString &pattern);

} // namespace SkyMap
