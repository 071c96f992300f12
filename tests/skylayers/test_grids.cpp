// The coordinate grids: RA/Dec lines and their labels by span, the azimuth, elevation
// and galactic grids where the conversions put them, and the text colour they leave.
#include "SkyLayersTestSupport.h"

#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

using namespace SkyTest;

namespace {

// Turns a horizon position into a picture point. The conversion writes RA and Dec into the two
// zeroed variables for the fixture's latitude, longitude and sidereal time, and the map geometry
// then projects them. The expected places of the azimuth and elevation grids therefore come from
// the conversion itself and not from stored pixels.
QPointF altAzPixel(const MapGeometry &g, double alt, double az)
{
    double ra = 0.0;
    double dec = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(kLatitude, kLongitude, kLmst, ra, dec, alt, az, 1);
    return g.toScreen(ra, dec);
}

// ra1 is the left edge and ra2 the right one. RA grows to the left, so an unwrapped view spans ra1
// - ra2 hours, for example 18 - 6 = 12.
struct HourLabelCase
{
    const char *name;
    double ra1;
    double ra2;
    int hour;
    bool labelled;
};

// Up to and including a span of 12 h each hour carries a label; beyond it only even hours do. The
// cases sit on both sides of that limit: 18.005 - 5.995 = 12.01 h already drops 07h but keeps 08h.
// The line itself must be there in either case.
TEST(LayersRADecGrid, HourLabelsFollowTheRASpan)
{
    const HourLabelCase cases[] = {
        {"span 12 h, odd hour", 18.0, 6.0, 7, true},
        {"span 12 h, even hour", 18.0, 6.0, 8, true},
        {"span 12.01 h, odd hour", 18.005, 5.995, 7, false},
        {"span 12.01 h, even hour", 18.005, 5.995, 8, true},
        {"full sky, odd hour", 23.99999, 0.0, 23, false},
        {"full sky, even hour", 23.99999, 0.0, 22, true},
        {"full sky, hour 2", 23.99999, 0.0, 2, true},
        {"full sky, hour 1", 23.99999, 0.0, 1, false},
    };
    for (const HourLabelCase &c : cases) {
        SkyFixture f;
        f.view().ShowGrid = kFlagTrue;
        // The top edge is no multiple of 10, so no declination label sits at the top.
        f.map.ZoomTo(c.ra1, c.ra2, 55, -55);
        const QImage &img = f.pic2();
        const QRgb grid = rgbOf(f.sky->GridColor);
        const double x = f.geo().RA2Pix(c.hour);
        // Hours are padded to two digits, so hour 7 is looked for as "07h".
        const QString text = QStringLiteral("%1h").arg(c.hour, 2, 10, QLatin1Char('0'));

        // Dec 5 lies midway between the declination lines at 0 and 10, so a grid-coloured pixel
        // here belongs to the hour line.
        EXPECT_EQ(pixel(img, {x, f.geo().Dec2Pix(5)}), grid | 0xFF000000u)
            << c.name << ": hour line missing at x " << x;
        if (c.labelled) {
            EXPECT_TRUE(textDrawn(img, {x + 2, 4}, text, grid)) << c.name;
        } else {
            // The box starts 2 pixels to the right of the hour line, so the line's own pixels do
            // not spoil the count of zero.
            EXPECT_EQ(countColour(img, textBox(img, {x + 2, 4}, text), grid), 0) << c.name;
        }
    }
}

struct DecLabelCase
{
    const char *name;
    double dec1;
    double dec2;
    int dec;
    bool labelled;
};

// At a span of 90 degrees each multiple of 10 is labelled, at 100 degrees and more only multiples
// of 20. So 10 loses its label between the views 45 to -45 and 50 to -50, while 20 and -40 keep
// theirs.
TEST(LayersRADecGrid, DeclinationLabelsFollowTheDecSpan)
{
    const DecLabelCase cases[] = {
        {"span 90, 10 deg", 45, -45, 10, true},    {"span 90, -10 deg", 45, -45, -10, true},
        {"span 90, equator", 45, -45, 0, true},    {"span 100, 10 deg", 50, -50, 10, false},
        {"span 100, 20 deg", 50, -50, 20, true},   {"span 100, -40 deg", 50, -50, -40, true},
        {"full sky, 80 deg", 90, -90, 80, true},   {"full sky, 70 deg", 90, -90, 70, false},
        {"full sky, -80 deg", 90, -90, -80, true}, {"full sky, -30 deg", 90, -90, -30, false},
    };
    for (const DecLabelCase &c : cases) {
        SkyFixture f;
        f.view().ShowGrid = kFlagTrue;
        f.map.ZoomTo(13.0, 11.0, c.dec1, c.dec2);
        const QImage &img = f.pic2();
        const QRgb grid = rgbOf(f.sky->GridColor);
        const double y = f.geo().Dec2Pix(c.dec);
        // The sign is put in front separately so that it does not use up the padding width: 0
        // gives "00 deg." and -40 gives "-40 deg.".
        const QString digits = QStringLiteral("%1").arg(std::abs(c.dec), 2, 10, QLatin1Char('0'));
        const QString text =
            (c.dec < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" deg.");

        // Sampled near the right edge, because the label starts at x 4 and its text could be
        // mistaken for the line.
        EXPECT_EQ(pixel(img, {img.width() - 3.0, y}), grid | 0xFF000000u)
            << c.name << ": declination line missing at y " << y;
        if (c.labelled) {
            EXPECT_TRUE(textDrawn(img, {4, y}, text, grid)) << c.name << " " << text.toStdString();
        } else {
            EXPECT_EQ(countColour(img, textBox(img, {4, y}, text), grid), 0) << c.name;
        }
    }
}

// In the full view the hour lines put roughly 24 pixels into the top row, whereas a line along the
// pole would fill its 960, so a bound of 30 tells the two apart.
TEST(LayersRADecGrid, NoLinesAtThePolesAndNoneOutsideTheView)
{
    SkyFixture f(960, 480);
    f.view().ShowGrid = kFlagTrue;
    f.map.ZoomTo(23.99999, 0.0, 90, -90);
    const QRgb grid = rgbOf(f.sky->GridColor);
    // Rows 0 and 479 are the poles; only the hour lines cross them.
    EXPECT_LT(countColour(f.pic2(), QRect(0, 0, 960, 1), grid), 30);

    SkyFixture z(960, 480);
    z.view().ShowGrid = kFlagTrue;
    // One hour over 960 pixels and 10 degrees over 480 put 10 h near x 480 and 20 degrees near y
    // 240. Row 400 and column 700 keep clear of both lines and of their labels, so each count of 1
    // is a single crossing.
    z.map.ZoomTo(10.5, 9.5, 25, 15);
    // Only 10 h and 20 degrees lie inside: one vertical and one horizontal line.
    const QImage &img = z.pic2();
    const double x10 = z.geo().RA2Pix(10);
    EXPECT_EQ(pixel(img, {x10, 400}), grid | 0xFF000000u);
    EXPECT_EQ(countColour(img, QRect(0, 400, 960, 1), grid), 1) << "one hour line only";
    EXPECT_EQ(countColour(img, QRect(700, 0, 1, 480), grid), 1) << "one declination line only";
}

TEST(LayersRADecGrid, WrappedViewShowsHourLinesOnBothSidesOfZero)
{
    SkyFixture f;
    f.view().ShowGrid = kFlagTrue;
    // A left edge smaller than the right one makes the view run through 0 h: from 2 h down to 0 h
    // and on to 22 h, 4 h in all.
    f.map.ZoomTo(2.0, 22.0, 30, -30);
    const QImage &img = f.pic2();
    const QRgb grid = rgbOf(f.sky->GridColor);
    const double row = f.geo().Dec2Pix(5);
    for (int h : {23, 0, 1})
        EXPECT_EQ(pixel(img, {f.geo().RA2Pix(h), row}), grid | 0xFF000000u) << "hour " << h;
    // 2 h and 22 h are the edges of a wrapped view and are not inside it.
    EXPECT_EQ(countColour(img, QRect(0, SkyMap::pixelIndex(row), img.width(), 1), grid), 3);
}

// The RA/Dec grid changes ForeColor for good, unlike the azimuth, elevation and galactic grids,
// which must hand it back. Text drawn later with ForeColor depends on this difference.
TEST(LayersRADecGrid, LeavesTheTextColourAtGridColour)
{
    SkyFixture f;
    f.sky->GridColor = 0x00123456;
    f.sky->ForeColor = 0x00FFFFFF;
    f.view().ShowGrid = kFlagTrue;
    f.map.ZoomTo(23.99999, 0.0, 90, -90);
    EXPECT_EQ(f.sky->ForeColor, 0x00123456);
}

TEST(LayersAZGrid, LinesMeetAtTheZenithAndAreLabelledOnTheHorizon)
{
    SkyFixture f;
    f.map.display.ShowAZGrid = true;
    // A distinctive value, so that a text colour left behind by the layer shows up in the last
    // check.
    f.sky->ForeColor = 0x00ABCDEF;
    f.map.ZoomTo(23.99999, 0.0, 90, -90);
    const QImage &img = f.pic2();
    const QRgb grid = rgbOf(f.sky->GridColor);

    // Every azimuth line starts at the zenith: RA = sidereal time, Dec = latitude.
    EXPECT_TRUE(colourNear(img, f.geo().toScreen(kLmst, kLatitude), grid, 0));
    for (double az : {30.0, 180.0, 300.0})
        for (double alt : {20.0, 60.0})
            EXPECT_TRUE(colourNear(img, altAzPixel(f.geo(), alt, az), grid, 0))
                << "az " << az << " alt " << alt;
    // Between the lines nothing is set.
    EXPECT_FALSE(colourNear(img, altAzPixel(f.geo(), 30, 185), grid, 1));

    // Azimuth labels stand at altitude 0, with a leading space and no padding, unlike the hour
    // labels.
    EXPECT_TRUE(textDrawn(img, altAzPixel(f.geo(), 0, 180), QStringLiteral(" 180"), grid));
    EXPECT_TRUE(textDrawn(img, altAzPixel(f.geo(), 0, 0), QStringLiteral(" 0"), grid));
    // The text colour is the one it had before.
    EXPECT_EQ(f.sky->ForeColor, 0x00ABCDEF);
}

// The elevation grid leaves out both ends of the range: altitude 0, and altitude 90, where a
// circle would shrink to the zenith point.
TEST(LayersELGrid, CirclesAtTenToEightyDegreesAndNoHorizon)
{
    SkyFixture f;
    f.map.display.ShowELGrid = true;
    f.sky->ForeColor = 0x00ABCDEF;
    f.map.ZoomTo(23.99999, 0.0, 90, -90);
    const QImage &img = f.pic2();
    const QRgb grid = rgbOf(f.sky->GridColor);

    for (double el : {10.0, 30.0, 80.0})
        for (double az : {45.0, 90.0, 270.0})
            EXPECT_TRUE(colourNear(img, altAzPixel(f.geo(), el, az), grid, 0))
                << "el " << el << " az " << az;
    EXPECT_FALSE(colourNear(img, altAzPixel(f.geo(), 0, 90), grid, 1)) << "no horizon circle";
    EXPECT_FALSE(colourNear(img, altAzPixel(f.geo(), 90, 0), grid, 1)) << "no zenith point";

    EXPECT_TRUE(textDrawn(img, altAzPixel(f.geo(), 30, 180), QStringLiteral(" 30"), grid));
    // Azimuth 360 is the same direction as 0, so each circle is labelled on both sides of the
    // meridian.
    EXPECT_TRUE(textDrawn(img, altAzPixel(f.geo(), 30, 360), QStringLiteral(" 30"), grid));
    EXPECT_EQ(f.sky->ForeColor, 0x00ABCDEF);
}

TEST(LayersGalacticGrid, MeridiansAndParallelsWhereTheConversionPutsThem)
{
    SkyFixture f;
    f.map.display.ShowGalGrid = true;
    f.sky->ForeColor = 0x00ABCDEF;
    f.map.ZoomTo(23.99999, 0.0, 90, -90);
    const QImage &img = f.pic2();
    // This grid is drawn in GalacticEquatorColor, not in GridColor like the other grids.
    const QRgb blue = rgbOf(f.sky->GalacticEquatorColor);

    struct LB
    {
        double l;
        double b;
    };
    // Each point lies on a meridian or a parallel at a multiple of 10 degrees, and on the 0.2
    // degree steps of the dots along it: 10.4 is a step on meridian 30, and 123.4 a step on
    // parallel 20. With tolerance 0, a value between two steps could miss the dots.
    for (const LB p : {LB{0, 0}, LB{30, 10.4}, LB{123.4, 20}, LB{250, -60}, LB{90, 90}}) {
        double ra = 0.0;
        double dec = 0.0;
        ModuleHorizel::GalToRADEC(p.l, p.b, ra, dec);
        EXPECT_TRUE(colourNear(img, f.geo().toScreen(ra, dec), blue, 0))
            << "l " << p.l << " b " << p.b;
    }
    double ra = 0.0;
    double dec = 0.0;
    // Longitude 35 and latitude 5 are the middle of a grid cell, 5 degrees from the lines at 30,
    // 40, 0 and 10.
    ModuleHorizel::GalToRADEC(35, 5, ra, dec);
    EXPECT_FALSE(colourNear(img, f.geo().toScreen(ra, dec), blue, 0)) << "between the lines";
    EXPECT_EQ(f.sky->ForeColor, 0x00ABCDEF) << "no labels, no change of the text colour";
}

} // namespace
