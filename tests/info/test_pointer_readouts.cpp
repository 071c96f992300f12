// The readouts of the sky point under the pointer, the dome's inverse projection, the
// marks drawn in invert mode and the decision of a rubber-band drag.
#include "info/PointerReadouts.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "skymap/XorOverlay.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace Info;

TEST(PointerReadouts, BackgroundCellAtTheGridEdges)
{
    EXPECT_EQ(backgroundCell(6.0, 90.0), QPoint(540, 360));
    EXPECT_EQ(backgroundCell(0.0, 0.0), QPoint(720, 180));
    EXPECT_EQ(backgroundCell(23.99, -90.0), QPoint(0, 0));
    // Halves go to the even neighbour: row 0.5 -> 0, row 1.5 -> 2.
    EXPECT_EQ(backgroundCell(12.0, -89.75)->y(), 0);
    EXPECT_EQ(backgroundCell(12.0, -89.25)->y(), 2);
    EXPECT_EQ(backgroundCell(12.0, 90.3), std::nullopt) << "row 361 is off the grid";
    EXPECT_EQ(backgroundCell(24.5, 0.0), std::nullopt) << "a negative column";
    EXPECT_EQ(backgroundCell(12.0, -90.1), std::nullopt);
}

TEST(PointerReadouts, BackgroundValueText)
{
    EXPECT_EQ(mapBackgroundText(12.34f), QStringLiteral("12.3"));
    EXPECT_EQ(mapBackgroundText(999999.0f), QStringLiteral("999999.0"));
    // From one million up, or from minus one hundred thousand down: the short form.
    EXPECT_EQ(mapBackgroundText(1234567.0f), QStringLiteral("1234567"));
    EXPECT_EQ(mapBackgroundText(-123456.0f), QStringLiteral("-123456"));
    EXPECT_LE(mapBackgroundText(3.5e12f).size(), 12);
}

TEST(PointerReadouts, TransitTextsInBothModes)
{
    ReadoutContext ctx;
    ctx.viewDate = 46000.75; // 18:00 UT
    EXPECT_EQ(transitText(0.25, ctx), QStringLiteral("06:00:00")) << "time left";
    ctx.transitsAt = true;
    EXPECT_EQ(transitText(0.25, ctx), QStringLiteral("00:00:00")) << "time of day, UT";
    ctx.localTime = true;
    ctx.timeZone = -5.0;
    EXPECT_EQ(transitText(0.25, ctx), QStringLiteral("19:00:00")) << "local time of day";
}

TEST(PointerReadouts, MapReadoutsOfAPoint)
{
    ModuleHorizel::ShowRADEChhmmss = false;
    ModuleHorizel::ShowALTAZhhmmss = false;
    ReadoutContext ctx;
    ctx.latitude = 40.0;
    ctx.lmst = 6.0;
    ctx.viewDate = 46000.5;
    ctx.beamRA = 5.0;
    ctx.beamMinDec = 30.0;
    ctx.beamMaxDec = 50.0;
    int column = -1;
    int row = -1;
    ctx.temperature = [&](int c, int r) {
        column = c;
        row = r;
        return std::optional<float>(7.25f);
    };
    // On the meridian at the zenith.
    PointerReadouts r = mapReadouts(6.0, 40.0, ctx);
    EXPECT_EQ(r.LBLRA, ModuleHorizel::FormatRA(6.0));
    EXPECT_EQ(r.LBLDEC, ModuleHorizel::FormatDEC(40.0));
    EXPECT_NEAR(r.elevation, 90.0, 1e-6);
    EXPECT_EQ(r.LBLAlt, ModuleHorizel::FormatALT(r.elevation));
    EXPECT_EQ(r.LBLNextTransit, QStringLiteral("00:00:00"));
    // The beam at 5 h reaches 6 h one hour of sidereal time later.
    EXPECT_EQ(r.LBLNextBeamTransit, timeOfDayText(0.9972695677 / 24.0));
    EXPECT_EQ(r.LBLBKG, QStringLiteral("7.3"));
    EXPECT_EQ(column, 540);
    EXPECT_EQ(row, 260);
    ASSERT_TRUE(r.LBLglng && r.LBLglat);
    double l = 0.0;
    double b = 0.0;
    ModuleHorizel::RADECToGal(l, b, 6.0, 40.0);
    EXPECT_EQ(*r.LBLglat, QString::number(b, 'f', 2));

    // Outside the beam's declination range the beam never comes.
    r = mapReadouts(6.0, 20.0, ctx);
    EXPECT_EQ(r.LBLNextBeamTransit, QStringLiteral("Never"));
    // Off the background grid the three labels are left as they are.
    r = mapReadouts(6.0, 90.4, ctx);
    EXPECT_FALSE(r.LBLBKG);
    EXPECT_FALSE(r.LBLglng);
}

TEST(DomePointer, InverseProjectionAtTheCentreTheCompassAndTheHorizon)
{
    const struct
    {
        double x, y, elevation, azimuth;
    } cases[] = {
        {0.0, 0.0, 90.0, 360.0},  {0.0, 0.5, 45.0, 360.0}, {-0.5, 0.0, 45.0, 90.0},
        {0.0, -0.5, 45.0, 180.0}, {0.5, 0.0, 45.0, 270.0}, {1.0, 0.0, 0.0, 270.0},
        {0.0, 1.0, 0.0, 360.0},
    };
    for (const auto &c : cases) {
        const DomeSkyPoint p = domeInverse(c.x, c.y);
        EXPECT_NEAR(p.elevation, c.elevation, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(p.azimuth, c.azimuth, 1e-12) << c.x << "," << c.y;
    }
    // The forward projection and the inverse agree everywhere above the horizon.
    for (double el = 5.0; el < 90.0; el += 17.0) {
        for (double az = 3.0; az < 360.0; az += 29.0) {
            const QPointF q = domePoint(el, az);
            const DomeSkyPoint p = domeInverse(q.x(), q.y());
            EXPECT_NEAR(p.elevation, el, 1e-9);
            EXPECT_NEAR(std::fmod(p.azimuth, 360.0), az, 1e-9);
        }
    }
}

TEST(DomePointer, ReadoutsInsideTheCircleOnly)
{
    ModuleHorizel::ShowRADEChhmmss = false;
    ModuleHorizel::ShowALTAZhhmmss = false;
    ReadoutContext ctx;
    ctx.latitude = 40.0;
    ctx.lmst = 6.0;
    ctx.beamRA = 6.0;
    ctx.beamMinDec = 92.0; // no outline: the map would say "Never"
    ctx.beamMaxDec = -92.0;
    ctx.temperature = [](int, int) { return std::optional<float>(7.25f); };
    const auto zenith = domeReadouts(0.0, 0.0, ctx);
    ASSERT_TRUE(zenith);
    EXPECT_NEAR(zenith->ra, 6.0, 1e-6);
    EXPECT_NEAR(zenith->dec, 40.0, 1e-6);
    EXPECT_EQ(zenith->LBLAlt, ModuleHorizel::FormatALT(90.0));
    EXPECT_EQ(zenith->LBLAZ, ModuleHorizel::FormatAZ(360.0));
    EXPECT_EQ(zenith->LBLBKG, QStringLiteral("7.25")) << "two decimals on the dome";
    EXPECT_NE(zenith->LBLNextBeamTransit, QStringLiteral("Never"));
    // The galactic readouts are the dome point's too.
    double l = 0.0;
    double b = 0.0;
    ModuleHorizel::RADECToGal(l, b, zenith->ra, zenith->dec);
    EXPECT_EQ(zenith->LBLglng, QString::number(l, 'f', 2));
    EXPECT_EQ(zenith->LBLglat, QString::number(b, 'f', 2));
    EXPECT_TRUE(domeReadouts(1.0, 0.0, ctx)) << "the horizon circle itself is handled";
    EXPECT_FALSE(domeReadouts(0.8, 0.8, ctx)) << "below the horizon";
    EXPECT_FALSE(domeReadouts(-1.0, -0.05, ctx));
}

TEST(XorMarks, DrawingTwiceGivesBackThePicture)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(QColor(10, 80, 200));
    img.setPixel(20, 20, qRgb(255, 255, 255));
    const QImage before = img.copy();
    SkyMap::XorMark mark;
    mark.lines = arrowLines(QPointF(20, 20), kMapArrowA, kMapArrowB);
    mark.box = QRectF(QPointF(5, 5), QPointF(50, 30));
    SkyMap::drawXorMark(img, mark);
    EXPECT_NE(img, before);
    EXPECT_EQ(img.pixel(28, 28), qRgb(255 - 10, 255 - 80, 255 - 200)) << "the arrow's end";
    EXPECT_EQ(img.pixel(25, 20), qRgb(245, 175, 55));
    SkyMap::drawXorMark(img, mark);
    EXPECT_EQ(img, before);
}

TEST(RubberBand, ZoomDecisions)
{
    // 24 h over 960 pixels (40 px per hour = 6 degrees per 15 px... 2.67 px per degree),
    // 180 degrees over 480 pixels.
    const auto full = SkyMap::MapGeometry::fullMap(960, 480);
    ZoomDecision d = decideZoom(full, 400, 100, 100, 250);
    EXPECT_EQ(d.outcome, ZoomOutcome::Zoom);
    EXPECT_NEAR(d.ra1, full.Pix2RA(100), 1e-12) << "x values ordered, left edge first";
    EXPECT_NEAR(d.ra2, full.Pix2RA(400), 1e-12);
    EXPECT_NEAR(d.dec1, full.Pix2Dec(100), 1e-12) << "y values kept as they came";

    EXPECT_EQ(decideZoom(full, 100, 100, 100, 300).outcome, ZoomOutcome::Click) << "one axis";
    EXPECT_EQ(decideZoom(full, 100, 100, 300, 100).outcome, ZoomOutcome::Click);
    EXPECT_EQ(decideZoom(full, 100, 100, 400, 110).outcome, ZoomOutcome::TooSmall)
        << "wider than ten times its height";
    EXPECT_EQ(decideZoom(full, 100, 10, 101, 400).outcome, ZoomOutcome::TooSmall)
        << "higher than ten times its width";

    // A tiny region: under 0.002 degrees either way.
    const auto tiny = SkyMap::MapGeometry::fromLimits(1.0001, 1.0, 0.0015, 0.0, 960, 480);
    EXPECT_EQ(decideZoom(tiny, 0, 0, 960, 479).outcome, ZoomOutcome::TooSmall);

    // Across 0 h: the left edge at 2 h, the right one at 22 h.
    const auto across = SkyMap::MapGeometry::fromLimits(2.0, 22.0, 40.0, -40.0, 400, 200);
    d = decideZoom(across, across.RA2Pix(1.0), 50, across.RA2Pix(23.0), 150);
    EXPECT_EQ(d.outcome, ZoomOutcome::Zoom);
    EXPECT_NEAR(d.ra1, 1.0, 1e-9);
    EXPECT_NEAR(d.ra2, 23.0, 1e-9);
}
