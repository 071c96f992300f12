// Points of many colours set in one call per colour must leave exactly the picture that
// setting them one by one leaves: where they overlap, the later point is on top.
#include "SkyLayersTestSupport.h"

#include "skymap/layers/sky/OrderedDots.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

// Paints each list of points twice, one at a time with SkyMap::setPoint and through
// SkyMap::OrderedDots, and demands equal pictures. oneByOne gives the reference and batched the
// picture under test, both on a fresh black image of the same size. batched takes the batch object
// by reference, so one object can go through several pictures, each run being begin, add in
// painting order, then finish.
struct Dot
{
    QPointF pos;
    int width;
    QRgb colour;
};

QImage oneByOne(QSize size, const std::vector<Dot> &dots)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    for (const Dot &d : dots)
        SkyMap::setPoint(p, d.pos, d.width, QColor::fromRgb(d.colour));
    return img;
}

QImage batched(SkyMap::OrderedDots &batches, QSize size, const std::vector<Dot> &dots)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    batches.begin(p, size);
    for (const Dot &d : dots)
        batches.add(d.pos, d.width, d.colour);
    // The image is read only after finish(), so the batch is free to hold points back until this
    // call.
    batches.finish();
    return img;
}

struct Crowd
{
    const char *name;
    QSize size;
    int count;
    int colours;
    double spread; // positions fall in 0..spread times the picture
};

TEST(OrderedDots, SameAsOneByOneHoweverTheyOverlap)
{
    const Crowd crowds[] = {
        {"sparse, many greys", {640, 360}, 2000, 100, 1.0},
        {"dense, three colours", {64, 48}, 3000, 3, 1.0},
        {"dense, many colours", {40, 30}, 2000, 250, 1.0},
        {"half off the picture", {100, 80}, 1500, 20, 2.0},
        {"odd size, cells cut at the edges", {37, 23}, 800, 7, 1.1},
        {"more colours than one run numbers", {300, 200}, 4000, 700, 1.0},
    };
    SkyMap::OrderedDots batches; // one for all: what a run keeps must not leak into the next
    std::mt19937 random(20231);
    for (const Crowd &c : crowds) {
        // Starting at -2 lets points hang over the left and top edges. With spread 2.0 on 100 x 80
        // pixels, x runs to 200 and y to 160, so only about a quarter of the points land on the
        // picture.
        std::uniform_real_distribution<double> x(-2.0, c.size.width() * c.spread);
        std::uniform_real_distribution<double> y(-2.0, c.size.height() * c.spread);
        std::uniform_int_distribution<int> width(1, 3);
        std::uniform_int_distribution<int> grey(0, c.colours - 1);
        std::vector<Dot> dots;
        for (int i = 0; i < c.count; ++i) {
            const int k = grey(random);
            // Red comes from the low byte of k and green from the bits above it, so no two k below
            // 700 share a colour: k = 300 gives 211, 60, 60.
            dots.push_back({QPointF(x(random), y(random)), width(random),
                            qRgb(255 - (k & 0xFF), (k >> 8) * 60, (k * 13) & 0xFF)});
        }
        EXPECT_TRUE(oneByOne(c.size, dots) == batched(batches, c.size, dots)) << c.name;
    }
}

TEST(OrderedDots, LaterPointOnTopOfAnEarlierOneOfAnotherColour)
{
    SkyMap::OrderedDots batches;
    const QSize size(20, 20);
    // A, then B over it, then A again beside: B must stay on top where it covers A.
    const std::vector<Dot> dots = {{QPointF(5, 5), 3, qRgb(255, 0, 0)},
                                   {QPointF(6, 5), 3, qRgb(0, 255, 0)},
                                   {QPointF(7, 5), 1, qRgb(255, 0, 0)},
                                   {QPointF(5, 5), 1, qRgb(0, 255, 0)}};
    const QImage img = batched(batches, size, dots);
    EXPECT_TRUE(oneByOne(size, dots) == img);
    // Red covers columns 4 to 6, then green 5 to 7, and the later single red takes 7 back.
    // Painting all greens before all reds would leave 5 and 6 red.
    EXPECT_EQ(img.pixel(6, 5), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(7, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 255, 0));
}

TEST(OrderedDots, HostilePositionsDrawOnlyWhatSetPointDraws)
{
    // NaN, infinity and 1e300 fit no int, and converting them unchecked is undefined behaviour in
    // C++.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Dot> dots = {
        {QPointF(nan, 3), 2, qRgb(1, 2, 3)},       {QPointF(3, inf), 2, qRgb(4, 5, 6)},
        {QPointF(-1e300, 4), 3, qRgb(7, 8, 9)},    {QPointF(4, 1e300), 1, qRgb(10, 11, 12)},
        {QPointF(-0.6, -0.6), 3, qRgb(200, 0, 0)}, {QPointF(15.4, 9.5), 3, qRgb(0, 200, 0)},
        {QPointF(8, 5), 0, qRgb(0, 0, 200)},       {QPointF(9, 5), 7, qRgb(0, 0, 100)},
    };
    SkyMap::OrderedDots batches;
    const QSize size(16, 10);
    // The reference gets width 3 where the batch gets 7; width 0 goes to both as it is.
    EXPECT_TRUE(oneByOne(size, {dots[0], dots[1], dots[2], dots[3], dots[4], dots[5], dots[6],
                                {dots[7].pos, 3, dots[7].colour}}) ==
                batched(batches, size, dots))
        << "widths are held to 1..3";
}

} // namespace
