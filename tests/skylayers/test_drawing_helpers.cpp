// The shared pixel helpers of the layers: defined results for any double, lines that
// keep their direction when cut to the pixel limit, nothing drawn for NaN.
#include "skymap/layers/sky/SkyDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const int kLimit = static_cast<int>(SkyMap::kPixelLimit);

TEST(DrawingHelpers, PixelIndexIsDefinedForAnyDouble)
{
    const struct
    {
        double in;
        int want;
    } cases[] = {{0.5, 1},       {-0.5, 0},      {2.49, 2},        {1e300, kLimit},
                 {-1e300, -kLimit}, {kInf, kLimit}, {-kInf, -kLimit}, {kNaN, -kLimit},
                 {1e9, kLimit},  {-3e9, -kLimit}};
    for (const auto &c : cases) {
        EXPECT_EQ(SkyMap::pixelIndex(c.in), c.want) << c.in;
        EXPECT_EQ(SkyMap::pixelIndexEven(c.in), c.in == 0.5 ? 0 : c.in == 2.49 ? 2 : c.want)
            << c.in;
    }
}

TEST(DrawingHelpers, ClippedLineKeepsItsDirection)
{
    // A line towards a far point is cut where it leaves the square, on the same ray.
    QPointF from(100, 100);
    QPointF to(1e295, 5e294);
    ASSERT_TRUE(SkyMap::clipToPixelLimit(from, to));
    EXPECT_EQ(from, QPointF(100, 100));
    EXPECT_DOUBLE_EQ(to.x(), SkyMap::kPixelLimit);
    EXPECT_NEAR(to.y(), 100 + (SkyMap::kPixelLimit - 100) / 2, 1.0);

    // Wholly outside: nothing to draw; NaN: nothing to draw.
    QPointF a(1e300, 1e300), b(2e300, 1e300);
    EXPECT_FALSE(SkyMap::clipToPixelLimit(a, b));
    QPointF c(kNaN, 0), d(10, 10);
    EXPECT_FALSE(SkyMap::clipToPixelLimit(c, d));
    // An infinite end is held at the limit.
    QPointF e(0, 0), f(kInf, -kInf);
    ASSERT_TRUE(SkyMap::clipToPixelLimit(e, f));
    EXPECT_EQ(f, QPointF(SkyMap::kPixelLimit, -SkyMap::kPixelLimit));
}

TEST(DrawingHelpers, HostilePositionsDrawOnlyWhatLiesOnThePicture)
{
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300};
        for (const double v : bad) {
            SkyMap::setPoint(p, QPointF(v, 10), 1, Qt::white);
            SkyMap::setPoint(p, QPointF(10, v), 5, Qt::white);
            SkyMap::printAt(p, QPointF(v, v), QStringLiteral("x"), Qt::white);
            SkyMap::drawLine(p, QPointF(v, v), QPointF(kNaN, 3), Qt::white);
        }
        // A horizontal line from the picture to 1e300 is drawn up to the edge.
        SkyMap::drawLine(p, QPointF(5, 20), QPointF(1e300, 20), Qt::red);
    }
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(5, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(49, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 21), QColor(Qt::black));
}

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
