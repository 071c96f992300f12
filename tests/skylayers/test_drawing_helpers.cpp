// The shared pixel helpers of the layers: defined results for any double, lines that
// keep their direction when cut to the pixel limit, nothing drawn for NaN.
#include "skymap/layers/sky/SkyDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The limit as an int, for the QRect values and the expected pixel numbers.
const int kLimit = static_cast<int>(SkyMap::kPixelLimit);

// Halves go up in pixelIndex, so 0.5 gives 1 and -0.5 gives 0. Values beyond the limit, infinities
// included, stop at the limit of their sign, and NaN gives the lower one. Converting such doubles
// to int directly would be undefined.
TEST(DrawingHelpers, PixelIndexIsDefinedForAnyDouble)
{
    const struct
    {
        double in;
        int want;
    } cases[] = {{0.5, 1},          {-0.5, 0},      {2.49, 2},        {1e300, kLimit},
                 {-1e300, -kLimit}, {kInf, kLimit}, {-kInf, -kLimit}, {kNaN, -kLimit},
                 {1e9, kLimit},     {-3e9, -kLimit}};
    for (const auto &c : cases) {
        EXPECT_EQ(SkyMap::pixelIndex(c.in), c.want) << c.in;
        // The even variant rounds halves to the even number. Among these inputs only 0.5 tells the
        // two apart, giving 0 instead of 1; -0.5 becomes 0 either way.
        EXPECT_EQ(SkyMap::pixelIndexEven(c.in), c.in == 0.5    ? 0
                                                : c.in == 2.49 ? 2
                                                               : c.want)
            << c.in;
    }
}

TEST(DrawingHelpers, ClippedLineKeepsItsDirection)
{
    // A line towards a far point is cut where it leaves the square, on the same ray.
    QPointF from(100, 100);
    // The slope is one half, so at x equal to the limit y must have risen by half of the way
    // covered in x. Holding each coordinate at the limit separately would give a slope of about
    // one.
    QPointF to(1e295, 5e294);
    // Both ends are passed by reference and changed in place; an end already inside the square
    // stays as it was.
    ASSERT_TRUE(SkyMap::clipToPixelLimit(from, to));
    EXPECT_EQ(from, QPointF(100, 100));
    EXPECT_DOUBLE_EQ(to.x(), SkyMap::kPixelLimit);
    EXPECT_NEAR(to.y(), 100 + (SkyMap::kPixelLimit - 100) / 2, 1.0);

    // Wholly outside: nothing to draw; NaN: nothing to draw.
    QPointF a(1e300, 1e300), b(2e300, 1e300);
    // Both ends lie far beyond the same side, so no part of the line enters the square.
    EXPECT_FALSE(SkyMap::clipToPixelLimit(a, b));
    QPointF c(kNaN, 0), d(10, 10);
    // A single NaN coordinate is enough to reject the line, although the other end is on the
    // picture.
    EXPECT_FALSE(SkyMap::clipToPixelLimit(c, d));
    // An infinite end is held at the limit.
    QPointF e(0, 0), f(kInf, -kInf);
    ASSERT_TRUE(SkyMap::clipToPixelLimit(e, f));
    // There is no finite slope to follow here, so each coordinate is held at the limit of its own
    // sign.
    EXPECT_EQ(f, QPointF(SkyMap::kPixelLimit, -SkyMap::kPixelLimit));
}

TEST(DrawingHelpers, HostilePositionsDrawOnlyWhatLiesOnThePicture)
{
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300};
        for (const double v : bad) {
            SkyMap::setPoint(p, QPointF(v, 10), 1, Qt::white);
            SkyMap::setPoint(p, QPointF(10, v), 5, Qt::white);
            SkyMap::printAt(p, QPointF(v, v), QStringLiteral("x"), Qt::white);
            // One end has a NaN coordinate, so nothing may be drawn for any v.
            SkyMap::drawLine(p, QPointF(v, v), QPointF(kNaN, 3), Qt::white);
        }
        // A horizontal line from the picture to 1e300 is drawn up to the edge.
        SkyMap::drawLine(p, QPointF(5, 20), QPointF(1e300, 20), Qt::red);
    }
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(5, 20), QColor(Qt::red));
    // Column 49 is the last of the picture, so the line has to reach the edge. Row 21 staying
    // black shows that it is one pixel thick.
    EXPECT_EQ(img.pixelColor(49, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 21), QColor(Qt::black));
}

// Rectangles set straight into the picture give exactly what the paint engine gives,
// on every picture and painter state, the fast way or not.
TEST(DrawingHelpers, FilledRectanglesAreThePaintEnginesOwn)
{
    // The picture is 40 by 30. The list covers rectangles cut by its edges, such as {-1, -1, 3, 3}
    // with 2 by 2 pixels left, some wholly outside, a zero width, negative sizes, positions at the
    // limit, and one full row and column.
    const QVector<QRect> rects = {
        {3, 4, 1, 1},   {10, 10, 2, 2},   {20, 5, 3, 3},     {-1, -1, 3, 3},
        {38, 28, 3, 3}, {39, 29, 5, 5},   {-10, 5, 3, 3},    {5, 100, 2, 2},
        {15, 15, 0, 4}, {25, 25, -3, -2}, {kLimit, 0, 3, 3}, {-kLimit, -kLimit, 1, 1},
        {0, 0, 40, 1},  {12, 0, 1, 30},
    };
    // Each case names a picture format, a colour and a painter state; the state is applied alike
    // to both painters.
    struct Case
    {
        const char *what;
        QImage::Format format;
        QColor colour;
        std::function<void(QPainter &)> state;
    };
    // Apart from the first, the cases change the pixel format or the way a colour reaches the
    // picture. Writing the plain colour at the given coordinates would be wrong for a clip, a
    // shift, half opacity, a see-through colour or XOR.
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, QColor(200, 100, 50), [](QPainter &) {}},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, QColor(1, 2, 3), [](QPainter &) {}},
        {"alpha", QImage::Format_ARGB32, QColor(9, 8, 7), [](QPainter &) {}},
        {"source mode", QImage::Format_RGB32, QColor(Qt::green),
         [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Source); }},
        {"clipped", QImage::Format_RGB32, QColor(Qt::red),
         [](QPainter &p) { p.setClipRect(QRect(5, 5, 20, 20)); }},
        {"moved", QImage::Format_RGB32, QColor(Qt::red), [](QPainter &p) { p.translate(3, 2); }},
        {"half opacity", QImage::Format_RGB32, QColor(Qt::white),
         [](QPainter &p) { p.setOpacity(0.5); }},
        {"see-through colour", QImage::Format_RGB32, QColor(255, 0, 0, 128), [](QPainter &) {}},
        {"xor", QImage::Format_RGB32, QColor(Qt::yellow),
         [](QPainter &p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"16 bits", QImage::Format_RGB16, QColor(Qt::cyan), [](QPainter &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage fast(40, 30, c.format);
        // The ground is not black, because XOR with black equals a plain write and would hide a
        // mistake.
        fast.fill(QColor(30, 60, 90));
        QImage engine = fast.copy();
        {
            QPainter p(&fast);
            c.state(p);
            SkyMap::fillRects(p, rects.constData(), int(rects.size()), c.colour);
        }
        {
            QPainter p(&engine);
            c.state(p);
            // Without this the pen would outline each rectangle and make it larger than its width
            // and height.
            p.setPen(Qt::NoPen);
            p.setBrush(c.colour);
            p.drawRects(rects.constData(), int(rects.size()));
        }
        EXPECT_TRUE(fast == engine);
    }
}

// Lines along a row or a column, and dots of every width, set on a plain picture give the
// paint engine's own pixels, in every state of the painter the map may be in.
TEST(DrawingHelpers, GridLinesAndDotsAreThePaintEnginesOwn)
{
    // Rows and columns run in both directions, across the edges and outside the picture. Some only
    // look straight: {2.4, 5.6} to {2.6, 20.2} goes from column 2 to 3, and {8.5, 11.5} to {30.4,
    // 11.49} from row 12 to 11. A shortcut must therefore judge the rounded pixels, not the
    // doubles.
    const std::vector<std::pair<QPointF, QPointF>> lines = {
        {{5, 3}, {5, 25}},
        {{5, 25}, {5, 3}},
        {{0, 7}, {39, 7}},
        {{39, 8}, {0, 8}},
        {{-20, 9}, {60, 9}},
        {{12, -5}, {12, 100}},
        {{3, 3}, {4, 3}},
        {{7, 2}, {7, 3}},
        {{45, 4}, {60, 4}},
        {{10, 29}, {30, 29}},
        {{39, 0}, {39, 29}},
        {{2.4, 5.6}, {2.6, 20.2}},
        {{8.5, 11.5}, {30.4, 11.49}},
        {{3, 4}, {20, 17}},
        {{6, 6}, {6, 6}},
        {{-kLimit, 2}, {kLimit, 2}},
        {{1, -kLimit}, {1, kLimit}},
    };
    // Several dots sit at a rounding or picture edge: 39.4 rounds to the last column, 40.2 to
    // column 40, so its centre is outside but widths 2 and 3 still reach column 39, and -0.6
    // rounds to -1.
    const std::vector<QPointF> dots = {{3, 4},       {0, 0},      {39.4, 29.4},   {-0.6, 5},
                                       {40.2, 3},    {12.5, 7.5}, {-5, -5},       {20, 35},
                                       {7.49, 8.51}, {1e300, 2},  {5, kLimit * 2}};
    struct Case
    {
        const char *what;
        QImage::Format format;
        QColor colour;
        std::function<void(QPainter &)> state;
    };
    const Case cases[] = {
        {"plain", QImage::Format_RGB32, QColor(200, 100, 50), [](QPainter &) {}},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, QColor(1, 2, 3), [](QPainter &) {}},
        {"source mode", QImage::Format_RGB32, QColor(Qt::green),
         [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Source); }},
        {"clipped", QImage::Format_RGB32, QColor(Qt::red),
         [](QPainter &p) { p.setClipRect(QRect(5, 5, 20, 20)); }},
        {"moved", QImage::Format_RGB32, QColor(Qt::red), [](QPainter &p) { p.translate(3, 2); }},
        {"see-through colour", QImage::Format_RGB32, QColor(255, 0, 0, 128), [](QPainter &) {}},
        {"16 bits", QImage::Format_RGB16, QColor(Qt::cyan), [](QPainter &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage fast(40, 30, c.format);
        fast.fill(QColor(30, 60, 90));
        QImage engine = fast.copy();
        {
            QPainter p(&fast);
            c.state(p);
            for (const auto &[from, to] : lines)
                SkyMap::drawLine(p, from, to, c.colour);
        }
        {
            QPainter p(&engine);
            c.state(p);
            // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's transform.
            p.setPen(QPen(c.colour, 0));
            // The ends are taken by value because clipToPixelLimit moves them, and the list is
            // used again in the next case.
            for (auto [from, to] : lines) {
                // Lines the clip rejects are left out of the reference, so drawLine must show
                // nothing for them either.
                if (SkyMap::clipToPixelLimit(from, to))
                    p.drawLine(QPoint(SkyMap::pixelIndex(from.x()), SkyMap::pixelIndex(from.y())),
                               QPoint(SkyMap::pixelIndex(to.x()), SkyMap::pixelIndex(to.y())));
            }
        }
        EXPECT_TRUE(fast == engine) << "lines";

        for (int width = 1; width <= 3; ++width) {
            SCOPED_TRACE(width);
            QImage fastDots(40, 30, c.format);
            fastDots.fill(QColor(30, 60, 90));
            QImage engineDots = fastDots.copy();
            SkyMap::DotList list(width);
            for (const QPointF &dot : dots) {
                list.add(dot);
                // Each dot is added a second time, moved by one pixel each way. This brings all
                // coordinates to zero or above except those of (-5, -5), which become -4; at these
                // widths that dot cannot reach the picture.
                list.addNonNegative(dot.x() + 1.0, dot.y() + 1.0);
            }
            {
                QPainter p(&fastDots);
                c.state(p);
                list.fill(p, c.colour);
            }
            {
                QPainter p(&engineDots);
                c.state(p);
                p.setPen(Qt::NoPen);
                p.setBrush(c.colour);
                for (const QPointF &dot : dots) {
                    // The same two positions as in the list above. Overlapping dots are drawn one
                    // by one, so with the see-through colour a shared pixel is blended twice, and
                    // the list has to do the same.
                    for (const QPointF pos : {dot, dot + QPointF(1.0, 1.0)}) {
                        // Positions that are not drawable are skipped before rounding, which would
                        // otherwise turn them into a pixel at the limit.
                        if (!SkyMap::isDrawable(pos))
                            continue;
                        // Integer division places the square: width 1 covers x alone, width 2
                        // covers x-1 and x, and width 3 covers x-1 to x+1.
                        const int x = SkyMap::pixelIndex(pos.x()) - width / 2;
                        const int y = SkyMap::pixelIndex(pos.y()) - width / 2;
                        p.drawRect(QRect(x, y, width, width));
                    }
                }
            }
            EXPECT_TRUE(fastDots == engineDots) << "dots";
        }
    }
}

// Labels are printed from glyphs laid out once: each one, printed again and again, in
// two fonts and at fractional positions, must show exactly what drawText shows with its
// top-left corner at the position's pixel, texts of other letters, tabs and line breaks
// included.
TEST(DrawingHelpers, LabelsAreThePaintEnginesOwnText)
{
    // The list includes an empty text, a tab, a line break, an accented letter and Hebrew letters,
    // which run right to left.
    const QStringList texts = {QStringLiteral(" 10"),       QStringLiteral("-20 deg."),
                               QStringLiteral("12h"),       QStringLiteral("Mars"),
                               QStringLiteral("Neptune"),   QStringLiteral(""),
                               QStringLiteral("a\tb"),      QStringLiteral("two\nlines"),
                               QStringLiteral("M\u00e4rz"), QStringLiteral("\u05e9\u05dc")};
    QFont small;
    small.setPixelSize(11);
    QFont large;
    large.setPointSize(14);
    large.setBold(true);
    for (const QFont &font : {small, large}) {
        // The second round prints the same texts in the same font again, so anything kept from the
        // first is put to use.
        for (int round = 0; round < 2; ++round) {
            for (const QString &text : texts) {
                // The pixels are (3, 4), (20, 8) and (-2, 31): halves go up for negative values
                // too, and the last position cuts the text at the left edge.
                for (const QPointF pos : {QPointF(3, 4), QPointF(20.4, 7.6), QPointF(-2.5, 30.5)}) {
                    QImage printed(120, 60, QImage::Format_RGB32);
                    printed.fill(Qt::black);
                    const QImage blank = printed.copy();
                    QImage drawn = printed.copy();
                    {
                        QPainter p(&printed);
                        p.setFont(font);
                        SkyMap::printAt(p, pos, text, Qt::green);
                    }
                    {
                        QPainter p(&drawn);
                        QFont plain = font;
                        // The reference turns smoothing off, while printAt below is given the font
                        // without this setting. It must therefore print unsmoothed by itself, with
                        // pixels of the pure text colour.
                        plain.setStyleStrategy(QFont::NoAntialias);
                        p.setFont(plain);
                        p.setPen(QPen(Qt::green, 0));
                        const QFontMetricsF metrics(plain);
                        // drawText expects the baseline, so the ascent is added to bring the top
                        // of the text to the position's pixel.
                        p.drawText(QPointF(SkyMap::pixelIndex(pos.x()),
                                           SkyMap::pixelIndex(pos.y()) + metrics.ascent()),
                                   text);
                    }
                    // Guards against comparing two blank pictures. The empty text shows nothing,
                    // and at the negative position the visible part may be cut away, so both are
                    // left out.
                    if (!text.isEmpty() && pos.x() > 0) {
                        EXPECT_FALSE(drawn == blank) << text.toStdString() << " shows";
                    }
                    EXPECT_TRUE(printed == drawn) << text.toStdString() << " at " << pos.x() << ", "
                                                  << pos.y() << ", round " << round;
                }
            }
        }
    }
}

// Dates count days from 1899-12-30, which is what NaN falls back to as day zero. Values too large
// or too small stop at the last minute of 9999 and the first day of 0100. In the pattern MM is the
// month and nn the minute.
TEST(DrawingHelpers, DatePatternOfHostileDatesIsDefined)
{
    EXPECT_EQ(SkyMap::formatDatePattern(kNaN, QStringLiteral("YYYY-MM-DD")),
              QStringLiteral("1899-12-30"));
    EXPECT_EQ(SkyMap::formatDatePattern(1e300, QStringLiteral("YYYY-MM-DD HH:nn")),
              QStringLiteral("9999-12-31 23:59"));
    EXPECT_EQ(SkyMap::formatDatePattern(-kInf, QStringLiteral("YYYY-MM-DD")),
              QStringLiteral("0100-01-01"));
}

} // namespace
