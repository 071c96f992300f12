// The crop of the all-sky background picture: one piece, or two when the view wraps
// across 0 h, and the minimum source sizes.
#include "SkymapTestSupport.h"

#include "skymap/BackgroundCrop.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <vector>

using SkyMap::CropPiece;
using SkyMap::MapGeometry;
using SkymapTest::CallLog;
using SkymapTest::MapFixture;
using SkymapTest::RecordingLayer;

namespace {

// An all-sky picture whose pixel (x, y) tells where it came from: red = x mod 256,
// green = 64 x (x / 256), blue = y / 2.
QImage codedSky(int w = 1024, int h = 512)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, (x / 256) * 64, y / 2));
    return img;
}

// The picture column a buffer pixel was copied from.
int sourceColumn(QRgb c)
{
    return qRed(c) + (qGreen(c) / 64) * 256;
}
int sourceRow(QRgb c)
{
    return qBlue(c) * 2;
}

TEST(BackgroundCrop, UnwrappedViewIsOnePiece)
{
    const MapGeometry g = MapGeometry::fromLimits(12, 6, 30, -30, 240, 120);
    const std::vector<CropPiece> pieces = SkyMap::backgroundCropPieces(g, 1024, 512);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].target, QRect(0, 0, 240, 120));
    // RA 12 h is the middle column; 6 h of 24 is a quarter of the width.
    EXPECT_EQ(pieces[0].source.left(), 512);
    EXPECT_EQ(pieces[0].source.width(), 256);
    // Dec +30: 60 degrees below the top, a third of the height.
    EXPECT_EQ(pieces[0].source.top(), 171);
    EXPECT_EQ(pieces[0].source.bottom(), 340);
}

TEST(BackgroundCrop, WrappedViewIsTwoPiecesMeetingAtZeroHours)
{
    // Left edge 2 h, right edge 22 h: 2 h .. 0 h then 24 h .. 22 h.
    const MapGeometry g = MapGeometry::fromLimits(2, 22, 90, -90, 240, 120);
    ASSERT_TRUE(g.WrapsZeroHour);
    const std::vector<CropPiece> pieces = SkyMap::backgroundCropPieces(g, 1024, 512);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].target, QRect(0, 0, 120, 120));
    EXPECT_EQ(pieces[0].source.left(), 939);
    EXPECT_EQ(pieces[0].source.right(), 1023); // ends at the picture's right edge
    EXPECT_EQ(pieces[1].target, QRect(120, 0, 120, 120));
    EXPECT_EQ(pieces[1].source.left(), 0);
    EXPECT_EQ(pieces[1].source.width(), 85);

    // Painted into a buffer: the seam at x = 120 jumps from the picture's right end
    // to its left end.
    QImage buffer(240, 120, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    {
        QPainter p(&buffer);
        SkyMap::paintBackgroundCrop(p, codedSky(), g);
    }
    const int left0 = sourceColumn(buffer.pixel(0, 60));
    const int beforeSeam = sourceColumn(buffer.pixel(119, 60));
    const int afterSeam = sourceColumn(buffer.pixel(120, 60));
    const int right = sourceColumn(buffer.pixel(239, 60));
    EXPECT_NEAR(left0, 939, 1);
    EXPECT_GE(beforeSeam, 1020);
    EXPECT_LE(afterSeam, 1);
    EXPECT_NEAR(right, 84, 1);
    EXPECT_NEAR(sourceRow(buffer.pixel(10, 0)), 0, 2);
    EXPECT_NEAR(sourceRow(buffer.pixel(10, 119)), 510, 6);
}

TEST(BackgroundCrop, NarrowFirstPieceIsLeftOut)
{
    // Left edge 0.001 h: the stretch from there down to 0 h is under one pixel.
    const MapGeometry g = MapGeometry::fromLimits(0.001, 22, 30, -30, 240, 120);
    const std::vector<CropPiece> pieces = SkyMap::backgroundCropPieces(g, 1024, 512);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].source.left(), 0);
    EXPECT_EQ(pieces[0].target.left(), 0);
    EXPECT_EQ(pieces[0].target.width(), 240);
}

TEST(BackgroundCrop, NarrowSecondPieceIsLeftOut)
{
    // Right edge 23.999 h: from 24 h down to it is under one picture pixel.
    const MapGeometry g = MapGeometry::fromLimits(2, 23.999, 30, -30, 240, 120);
    const std::vector<CropPiece> pieces = SkyMap::backgroundCropPieces(g, 1024, 512);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].source.right(), 1023);
}

TEST(BackgroundCrop, TinyUnwrappedViewStillCopiesOnePixel)
{
    // 0.01 h over 1024 pixels is under half a picture pixel.
    const MapGeometry g = MapGeometry::fromLimits(12.01, 12.0, 0.2, 0.1, 240, 120);
    const std::vector<CropPiece> pieces = SkyMap::backgroundCropPieces(g, 1024, 512);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].source.width(), 1);
    EXPECT_EQ(pieces[0].source.height(), 1);

    QImage buffer(240, 120, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    {
        QPainter p(&buffer);
        SkyMap::paintBackgroundCrop(p, codedSky(), g);
    }
    // The whole buffer is that one picture pixel.
    EXPECT_EQ(buffer.pixel(0, 0), buffer.pixel(239, 119));
    EXPECT_EQ(sourceColumn(buffer.pixel(100, 50)), pieces[0].source.left());
}

// The map's own sampling of the crop gives the very pixels the painter gives: for the
// real picture sizes and for odd ones, across 0 h and not, stretched, shrunk and one to
// one, tiny views and views whose pieces come to one pixel.
TEST(BackgroundCrop, DirectCropIsThePaintersCropPixelForPixel)
{
    QRandomGenerator random(58);
    auto noise = [&random](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
        return img;
    };
    struct Case
    {
        QSize sky;
        QSize buffer;
        double ra1, ra2, dec1, dec2;
    };
    std::vector<Case> cases = {
        {{1024, 512}, {1920, 1080}, 23.99999, 0, 90, -90},
        {{1024, 512}, {1920, 1080}, 2, 22, 90, -90},
        {{1024, 512}, {1920, 1080}, 20, 16, 50, 10},
        {{1024, 512}, {1920, 1080}, 12.01, 12.0, 0.2, 0.1},
        {{1024, 512}, {1920, 1080}, 0.001, 22, 30, -30},
        {{1024, 512}, {1920, 1080}, 2, 23.999, 30, -30},
        {{1024, 512}, {512, 256}, 23.99999, 0, 90, -90},
        {{1024, 512}, {1024, 512}, 24, 0, 90, -90},
        {{1000, 333}, {641, 479}, 7.3, 19.1, 61.7, -12.2},
        {{17, 9}, {1920, 1080}, 3.5, 1.25, 89.9, -89.9},
        {{2048, 1024}, {300, 1000}, 13.0, 12.99, 45.0, 44.99},
    };
    // Views at random, each across 0 h or not.
    for (int i = 0; i < 60; ++i) {
        const double ra1 = random.bounded(24.0);
        const double span = 0.005 + random.bounded(23.99);
        double ra2 = ra1 - span;
        if (ra2 < 0)
            ra2 += 24.0;
        const double dec1 = -89.0 + random.bounded(179.0);
        const double dec2 = std::max(-90.0, dec1 - 0.002 - random.bounded(120.0));
        cases.push_back({{1024, 512},
                         {1 + random.bounded(1920), 1 + random.bounded(1080)},
                         ra1,
                         ra2,
                         dec1,
                         dec2});
    }
    const QColor blank(1, 2, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ra1 << " " << c.ra2 << " " << c.dec1 << " " << c.dec2
                                        << " on " << c.buffer.width() << "x" << c.buffer.height());
        const QImage sky = noise(c.sky.width(), c.sky.height());
        const MapGeometry g = MapGeometry::fromLimits(c.ra1, c.ra2, c.dec1, c.dec2,
                                                      c.buffer.width(), c.buffer.height());
        QImage painted(c.buffer, QImage::Format_RGB32);
        painted.fill(blank);
        {
            QPainter p(&painted);
            SkyMap::paintBackgroundCrop(p, sky, g);
        }
        // Drawn over whatever the picture held before.
        QImage direct = noise(c.buffer.width(), c.buffer.height());
        SkyMap::drawBackgroundCrop(
            direct, sky, SkyMap::backgroundCropPieces(g, sky.width(), sky.height()), blank);
        ASSERT_TRUE(direct == painted);
    }
}

TEST(BackgroundCrop, NullPicturePaintsNothing)
{
    const MapGeometry g = MapGeometry::fromLimits(12, 6, 30, -30, 64, 32);
    QImage buffer(64, 32, QImage::Format_RGB32);
    buffer.fill(Qt::blue);
    const QImage before = buffer;
    {
        QPainter p(&buffer);
        SkyMap::paintBackgroundCrop(p, QImage(), g);
    }
    EXPECT_EQ(buffer, before);
}

TEST(BackgroundCrop, ZoomToPaintsTheCropOnlyWithTheBackgroundFlag)
{
    MapFixture f(240, 120);
    f.map.setAllSkyPicture(codedSky());
    f.map.blankScreenColor = QColor(1, 2, 3);
    f.map.currentView().ShowBackground = kFlagTrue;
    f.map.ZoomTo(2, 22, 90, -90);
    EXPECT_GE(sourceColumn(f.map.pic2().pixel(119, 60)), 1020);
    EXPECT_LE(sourceColumn(f.map.pic2().pixel(120, 60)), 1);
    // The screen shows the buffer.
    EXPECT_EQ(f.map.pic1(), f.map.pic2());

    f.map.currentView().ShowBackground = kFlagFalse;
    f.map.ZoomTo(2, 22, 90, -90);
    EXPECT_EQ(f.map.pic2().pixel(119, 60), qRgb(1, 2, 3));
}

// The background buffer is kept between redraws of the same crop; each change of
// what it is made from must show on the next redraw, and a layer painting on the
// buffer must never paint on the kept one.
TEST(BackgroundCrop, KeptBackgroundFollowsEveryChange)
{
    struct Case
    {
        const char *what;
        std::function<void(MapFixture &)> change;
        std::function<void(const QImage &)> expect;
    };
    const std::vector<Case> cases = {
        {"new picture", [](MapFixture &f) { f.map.setAllSkyPicture(codedSky(1024, 256)); },
         [](const QImage &pic) { EXPECT_NEAR(sourceRow(pic.pixel(10, 119)), 254, 2); }},
        {"picture removed", [](MapFixture &f) { f.map.setAllSkyPicture(QImage()); },
         [](const QImage &pic) { EXPECT_EQ(pic.pixel(10, 60), qRgb(1, 2, 3)); }},
        {"other crop", [](MapFixture &f) { f.map.ZoomTo(12, 6, 90, -90); },
         [](const QImage &pic) { EXPECT_NEAR(sourceColumn(pic.pixel(0, 60)), 512, 3); }},
        {"other size", [](MapFixture &f) { f.map.setPictureSize(120, 60); },
         [](const QImage &pic) { EXPECT_EQ(pic.size(), QSize(120, 60)); }},
        {"nothing", [](MapFixture &) {},
         [](const QImage &pic) { EXPECT_NE(pic.pixel(5, 5), qRgb(255, 0, 255)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f(240, 120);
        f.map.setAllSkyPicture(codedSky());
        f.map.blankScreenColor = QColor(1, 2, 3);
        f.map.currentView().ShowBackground = kFlagTrue;
        // A layer that paints over the corner of the buffer on every redraw.
        CallLog log;
        f.map.setLayer(
            SkyMap::LayerSlot::DrawPulsars,
            std::make_shared<RecordingLayer>(log, "paint", [](SkyMap::MapPaintContext &ctx) {
                ctx.painter.fillRect(0, 0, 10, 10, QColor(255, 0, 255));
            }));
        f.map.ZoomTo(24, 0, 90, -90);
        ASSERT_EQ(f.map.pic2().pixel(5, 5), qRgb(255, 0, 255));
        f.map.setLayer(SkyMap::LayerSlot::DrawPulsars, nullptr);
        c.change(f);
        if (f.map.geometry().RALeft == 24)
            f.map.ZoomTo(24, 0, 90, -90);
        c.expect(f.map.pic2());
    }
}

TEST(BackgroundCrop, WholePictureStretchesOverTheBuffer)
{
    QImage buffer(256, 128, QImage::Format_RGB32);
    {
        QPainter p(&buffer);
        SkyMap::paintWholeBackground(p, codedSky(), 256, 128);
    }
    EXPECT_NEAR(sourceColumn(buffer.pixel(0, 0)), 0, 3);
    EXPECT_NEAR(sourceColumn(buffer.pixel(255, 0)), 1020, 4);
}

// Pans, zooms and redraws of the clock draw into the pixels the earlier redraws gave up:
// after the first view change no picture is made afresh, and every picture shows what a
// map drawing that view for the first time shows.
TEST(BackgroundCrop, ViewChangesReuseThePicturesAndShowWhatAFreshMapShows)
{
    struct Step
    {
        const char *what;
        std::function<void(SkyMap::MapView &)> change;
    };
    const std::vector<Step> steps = {
        {"pan", [](SkyMap::MapView &m) { m.ScrollLeft(); }},
        {"pan again", [](SkyMap::MapView &m) { m.ScrollLeft(); }},
        {"zoom", [](SkyMap::MapView &m) { m.ZoomTo(20, 16, 50, 10); }},
        {"zoom across 0 h", [](SkyMap::MapView &m) { m.ZoomTo(2, 22, 30, -30); }},
        {"redraw of the clock", [](SkyMap::MapView &m) { m.RefreshView(); }},
        {"background off",
         [](SkyMap::MapView &m) {
             m.currentView().ShowBackground = kFlagFalse;
             m.ScrollRight();
         }},
        {"background on",
         [](SkyMap::MapView &m) {
             m.currentView().ShowBackground = kFlagTrue;
             m.ScrollUp();
         }},
    };
    auto prepare = [](MapFixture &f, CallLog &log) {
        f.map.setAllSkyPicture(codedSky());
        f.map.blankScreenColor = QColor(1, 2, 3);
        f.map.currentView().ShowBackground = kFlagTrue;
        f.map.currentView().ShowBeam = kFlagTrue;
        // A buffer layer and a screen layer that paint on every redraw.
        f.map.setLayer(
            SkyMap::LayerSlot::DrawGrid,
            std::make_shared<RecordingLayer>(log, "grid", [](SkyMap::MapPaintContext &ctx) {
                ctx.painter.fillRect(QRectF(ctx.geo.toScreen(12.0, 0.0), QSizeF(9, 9)),
                                     QColor(255, 0, 255));
            }));
        f.map.setLayer(
            SkyMap::LayerSlot::DrawBeam,
            std::make_shared<RecordingLayer>(log, "beam", [](SkyMap::MapPaintContext &ctx) {
                ctx.painter.fillRect(QRectF(ctx.geo.toScreen(6.0, 30.0), QSizeF(5, 5)),
                                     QColor(0, 255, 0));
            }));
    };
    CallLog keptLog;
    MapFixture kept(240, 120);
    prepare(kept, keptLog);
    kept.map.ZoomTo(24, 0, 90, -90);
    kept.map.ScrollLeft();
    kept.map.ScrollLeft();
    const int made = kept.map.picturesMade();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(kept.map);
        EXPECT_EQ(kept.map.picturesMade(), made) << "no picture is made afresh";

        CallLog freshLog;
        MapFixture fresh(240, 120);
        prepare(fresh, freshLog);
        fresh.map.currentView() = kept.map.currentView();
        fresh.map.ReDraw();
        EXPECT_TRUE(kept.map.pic2() == fresh.map.pic2());
        EXPECT_TRUE(kept.map.pic1() == fresh.map.pic1());
    }
}

} // namespace
