// The Sun's disc, the Moon and Jupiter pictures with their masks, the planets with
// their names, the published positions and the object-selection command.
#include "SkyLayersTestSupport.h"

#include "skymap/layers/sky/SolarSystemLayers.h"
#include "skymap/layers/sky/StockPictures.h"

#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"

#include <gtest/gtest.h>

using namespace SkyTest;

namespace {

// Draws the Sun, the Moon, Jupiter and the planets on small maps and checks their pixels, the
// radio object count and the positions published in the sky state. Expected positions come from
// direct calls to the astro functions and reach pixels through toScreen. Flags, dates and colours
// are set before the zoom, which draws and publishes. The 19 x 19 stock pictures are checked on
// their own and also serve to rebuild the block expected on the map. The last test drives the
// switches through PlanetDisplay, which must redraw by itself.
constexpr QRgb kYellow = 0xFFFFFF00u;  // Windows 0x0000FFFF
// A Windows colour keeps red in its lowest byte and blue in the third, the reverse of QRgb. So
// 0x0000FFFF, red and green, becomes FFFF00, while 800080 reads the same both ways. The leading FF
// is the opaque alpha.
constexpr QRgb kMagenta = 0xFF800080u; // Windows 0x00800080

struct SunMoon
{
    double moonRA = 0;
    double moonDec = 0;
    double sunRA = 0;
    double sunDec = 0;
};

// The positions are those seen from the test site. Parallax can shift the Moon by about a degree,
// so another site would move the expected picture off the drawn one.
SunMoon sunMoonAt(double date)
{
    SunMoon p;
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = kLatitude;
    site.longitudeDeg = kLongitude;
    ModuleMoon::SunMoonPosition(date, site, p.moonRA, p.moonDec, p.sunRA, p.sunDec);
    return p;
}

// An eighth of a degree at 64 pixels per degree is exactly 8 pixels, where the two rules meet: 5
// per degree would give 0.6 and is raised to 8, while 100 gives 12.5.
TEST(LayersSun, RadiusIsAnEighthDegreeButNeverBelowEightPixels)
{
    struct Case
    {
        double ppd;
        double want;
    };
    for (const Case c : {Case{5, 8}, Case{64, 8}, Case{100, 12.5}, Case{200, 25}})
        EXPECT_DOUBLE_EQ(SkyMap::sunRadiusPx(c.ppd), c.want) << "ppd " << c.ppd;
}

TEST(LayersSun, DiscRadiusOnTheMapAtFiveAndTwoHundredPixelsPerDegree)
{
    const SunMoon sun = sunMoonAt(kPinnedDate);
    struct Case
    {
        const char *name;
        int height;
        double decSpan;
        double raSpan;
        int radius;
    };
    for (const Case c : {Case{"5 px per degree", 900, 180, 23.99999, 8},
                         Case{"200 px per degree", 800, 4, 1.0, 25}}) {
        SkyFixture f(960, c.height);
        f.view().ShowSun = kFlagTrue;
        // The full map cannot be centred on the Sun, so the first case takes the fixed limits and
        // finds the disc wherever it falls.
        if (c.decSpan >= 180)
            f.map.ZoomTo(23.99999, 0, 90, -90);
        else
            zoomAround(f, sun.sunRA, sun.sunDec, c.raSpan, c.decSpan);
        // The wanted radii hold only at this scale, so the test stops here if it differs: 900 /
        // 180 = 5 and 800 / 4 = 200.
        ASSERT_NEAR(f.geo().PixelsPerDegree, c.height / c.decSpan, 1e-9);
        const QImage &img = f.pic2();
        const QPointF centre = f.geo().toScreen(sun.sunRA, sun.sunDec);
        const int r = c.radius;
        EXPECT_EQ(pixel(img, centre), kYellow) << c.name;
        // The same radius is asked in x and y although the close view has 64 pixels per degree
        // across and 200 down: the disc is round in pixels. The 2 pixel margins leave room for
        // rounding, so radius 25 is probed at 23, 25 and 27.
        for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
            EXPECT_EQ(pixel(img, centre + d * (r - 2)), kYellow) << c.name << " inside";
            EXPECT_TRUE(colourNear(img, centre + d * r, kMagenta, 1)) << c.name << " outline";
            EXPECT_EQ(pixel(img, centre + d * (r + 2)), kBlack) << c.name << " outside";
        }
        EXPECT_EQ(f.map.RadioObjectCount, 1);
        EXPECT_DOUBLE_EQ(f.sky->TaskSunRA, sun.sunRA);
        EXPECT_DOUBLE_EQ(f.sky->TaskSunDec, sun.sunDec);
        // This test switches on only the Sun, yet the Moon's position is published as well.
        EXPECT_DOUBLE_EQ(f.sky->TaskMoonRA, sun.moonRA);
        EXPECT_DOUBLE_EQ(f.sky->MoonDec, sun.moonDec);
    }
}

TEST(LayersSun, CentreJustOutsideTheViewDrawsNothing)
{
    const SunMoon sun = sunMoonAt(kPinnedDate);
    SkyFixture f(960, 800);
    f.view().ShowSun = kFlagTrue;
    // The top edge 0.01 degree below the centre: the disc would reach 0.24 degree in.
    zoomAround(f, sun.sunRA, sun.sunDec - 2.01, 1.0, 4.0);
    // The centre alone decides: once it is outside, neither the part of the disc that would reach
    // into the view nor its outline is drawn, and the Sun is not counted.
    EXPECT_EQ(countColour(f.pic2(), kYellow), 0);
    EXPECT_EQ(countColour(f.pic2(), kMagenta), 0);
    EXPECT_EQ(f.map.RadioObjectCount, 0);
    // The position is published all the same.
    EXPECT_DOUBLE_EQ(f.sky->TaskSunRA, sun.sunRA);
}

TEST(LayersStockPictures, SizesAndShapes)
{
    const SkyMap::StockPictures pics;
    for (const QImage *img :
         {&pics.PicMask, &pics.PicMoon, &pics.PicJup, &pics.PicCross, &pics.PicCrossMask}) {
        EXPECT_EQ(img->size(), QSize(19, 19));
        EXPECT_EQ(img->format(), QImage::Format_RGB32);
    }
    // Gives the size of the smallest box round the pixels that inFigure accepts. Uniting with the
    // empty starting box yields the first pixel's own box. The alpha byte is cut off first,
    // because RGB32 pixels come back with FF there and black would never equal 0.
    auto extent = [](const QImage &img, auto inFigure) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (inFigure(img.pixel(x, y) & 0xFFFFFFu))
                    box |= QRect(x, y, 1, 1);
        return box.size();
    };
    // In the mask the figure is the black part, which clears the background; white leaves it
    // alone. The Moon picture reaches the full 19 x 19, so beyond the mask's 17 x 16 its pixels
    // are merged with the background.
    EXPECT_EQ(extent(pics.PicMask, [](QRgb c) { return c == 0; }), QSize(17, 16));
    EXPECT_EQ(extent(pics.PicMoon, [](QRgb c) { return c != 0; }), QSize(19, 19));
    EXPECT_EQ(extent(pics.PicCross, [](QRgb c) { return c != 0; }), QSize(19, 19));
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x) {
            const QRgb jup = pics.PicJup.pixel(x, y) & 0xFFFFFFu;
            if (jup != 0) {
                // A Jupiter pixel outside the black of the mask would be ORed with the background
                // and take on a wrong colour.
                EXPECT_EQ(pics.PicMask.pixel(x, y) & 0xFFFFFFu, 0u)
                    << "Jupiter outside the mask at " << x << "," << y;
            }
            const QRgb cross = pics.PicCross.pixel(x, y) & 0xFFFFFFu;
            const QRgb mask = pics.PicCrossMask.pixel(x, y) & 0xFFFFFFu;
            EXPECT_EQ(cross ^ mask, 0xFFFFFFu) << "cross mask is the negative at " << x << "," << y;
        }
        // Column 9 and row 9 are the middle of 0..18; y serves as the row here and as the column
        // in the next check.
        EXPECT_EQ(pics.PicCross.pixel(9, y) & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_EQ(pics.PicCross.pixel(y, 9) & 0xFFFFFFu, 0xFFFFFFu);
    }
}

TEST(LayersStockPictures, CornerRoundsHalvesToEven)
{
    struct Case
    {
        double x;
        double y;
        QPoint want;
    };
    // The corner is the centre less half of 19, that is 9.5, rounded: 10.0 gives 0.5 and goes to
    // 0, 11.0 gives 1.5 and 12.0 gives 2.5, both going to 2. Rounding halves up would give 1, 2
    // and 3.
    for (const Case c : {Case{10.0, 10.0, {0, 0}}, Case{11.0, 12.0, {2, 2}}, Case{9.6, 9.4, {0, 0}},
                         Case{100.7, 50.2, {91, 41}}})
        EXPECT_EQ(SkyMap::symbolCorner(c.x, c.y, 19, 19), c.want) << c.x << "," << c.y;
}

// The 19 x 19 block at `corner` is (background AND mask) OR symbol.
void expectMaskedSymbol(const QImage &img, QPoint corner, QRgb background, const QImage &mask,
                        const QImage &symbol, const char *what)
{
    // Only the first three wrong pixels are reported one by one; the total follows at the end.
    int mismatches = 0;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x) {
            // A black mask pixel leaves the symbol's colour alone, and a white one with a black
            // symbol pixel leaves the background. This needs a plain background and a block that
            // lies wholly inside the picture.
            const QRgb want = ((background & mask.pixel(x, y)) | symbol.pixel(x, y)) & 0xFFFFFFu;
            const QRgb got = img.pixel(corner.x() + x, corner.y() + y) & 0xFFFFFFu;
            if (want != got && ++mismatches <= 3)
                ADD_FAILURE() << what << " at " << x << "," << y << ": want " << hex(want)
                              << " got " << hex(got);
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

TEST(LayersMoon, PictureCopiedThroughItsMaskAtTheMoonsPosition)
{
    const SunMoon moon = sunMoonAt(kPinnedDate);
    SkyFixture f;
    // On a black background a symbol copied without its mask would look the same, so a mixed
    // colour is used.
    const QRgb background = 0xFF405060u;
    f.map.blankScreenColor = QColor::fromRgb(background);
    f.view().ShowMoon = kFlagTrue;
    zoomAround(f, moon.moonRA, moon.moonDec, 2.0, 20.0);
    const QPointF pos = f.geo().toScreen(moon.moonRA, moon.moonDec);
    expectMaskedSymbol(f.pic2(), SkyMap::symbolCorner(pos.x(), pos.y(), 19, 19), background,
                       f.sky->pictures.PicMask, f.sky->pictures.PicMoon, "Moon");
    EXPECT_EQ(f.map.RadioObjectCount, 1);
    EXPECT_DOUBLE_EQ(f.sky->MoonRA, moon.moonRA);
    EXPECT_DOUBLE_EQ(f.sky->TaskMoonDec, moon.moonDec);

    // Outside the view: nothing drawn, nothing counted.
    zoomAround(f, moon.moonRA + 2, moon.moonDec, 2.0, 20.0);
    // The view now starts 1 h of RA away from the Moon. The count falls from 1 to 0, so it starts
    // afresh with each redraw.
    EXPECT_EQ(f.map.RadioObjectCount, 0);
    EXPECT_EQ(countColour(f.pic2(), background), f.pic2().width() * f.pic2().height());
}

TEST(LayersJupiter, PictureOnlyWhileTheWindowFlagIsSet)
{
    double ra = 0;
    double dec = 0;
    // Planet code 3 is Jupiter and 2, used further down, is Mars.
    ModuleHorizel::PlanetRADEC(kPinnedDate, 3, ra, dec);
    SkyFixture f;
    const QRgb background = 0xFF202020u;
    f.map.blankScreenColor = QColor::fromRgb(background);
    f.view().ShowJupiter = kFlagTrue;
    zoomAround(f, ra, dec, 2.0, 20.0);
    const QPointF pos = f.geo().toScreen(ra, dec);
    expectMaskedSymbol(f.pic2(), SkyMap::symbolCorner(pos.x(), pos.y(), 19, 19), background,
                       f.sky->pictures.PicMask, f.sky->pictures.PicJup, "Jupiter");
    EXPECT_EQ(f.map.RadioObjectCount, 1);
    EXPECT_DOUBLE_EQ(f.sky->TaskJupRA, ra);
    EXPECT_DOUBLE_EQ(f.sky->TaskJupDec, dec);

    // The view's own flag stays set, so this switch alone must be enough to hide Jupiter.
    f.sky->ShowJupiter = false;
    // No real RA is negative, so a value written by the next redraw would show.
    f.sky->TaskJupRA = -1;
    zoomAround(f, ra, dec, 2.0, 20.0);
    EXPECT_EQ(f.map.RadioObjectCount, 0);
    EXPECT_EQ(countColour(f.pic2(), background), f.pic2().width() * f.pic2().height());
    EXPECT_EQ(f.sky->TaskJupRA, -1) << "positions keep their last value";
}

TEST(LayersPlanets, PlacedForTheWorkingViewsDateWithTheirNames)
{
    const double workingDate = kPinnedDate;
    const double currentDate = kPinnedDate + 60;
    double ra0 = 0, dec0 = 0, ra1 = 0, dec1 = 0;
    ModuleHorizel::PlanetRADEC(workingDate, 2, ra0, dec0);
    ModuleHorizel::PlanetRADEC(currentDate, 2, ra1, dec1);

    SkyFixture f;
    // View 1 becomes current with a date 60 days on while the working view keeps the pinned one,
    // so a planet placed by the wrong date lands on another pixel.
    f.map.viewSet().Views[1].ViewDate = currentDate;
    f.map.viewSet().CurrentView = 1;
    f.map.display.ShowMars = true;
    f.view().ShowSun = kFlagTrue;
    // Green text tells the name apart from the planet's white point.
    f.sky->ForeColor = 0x0000FF00;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    const QImage &img = f.pic2();

    const QPointF at0 = f.geo().toScreen(ra0, dec0);
    const QPointF at1 = f.geo().toScreen(ra1, dec1);
    EXPECT_EQ(pixel(img, at0), 0xFFFFFFFFu) << "Mars for the working view's date";
    EXPECT_EQ(pixel(img, at1), kBlack) << "not for the current view's date";
    EXPECT_TRUE(textDrawn(img, at0, QStringLiteral("Mars"), 0xFF00FF00u));
    // Planets do not count as radio objects; the Sun (current view's date) does.
    EXPECT_EQ(f.map.RadioObjectCount, 1);
    EXPECT_DOUBLE_EQ(f.sky->TaskSunRA, sunMoonAt(currentDate).sunRA);
}

TEST(LayersPlanets, CodesWithoutANameDrawNothing)
{
    SkyFixture f;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    // The layer is called directly with its own image and the code as the context's item, so codes
    // the map might not pass can be tried.
    SkyMap::PlanetLayer layer(f.sky);
    for (int code : {8, 9, 12, -1}) {
        QImage img(960, 480, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        SkyMap::MapPaintContext ctx{p, f.geo(), f.map, SkyMap::PaintTarget::Buffer, code, 0.0};
        layer.draw(ctx);
        p.end();
        EXPECT_EQ(countColour(img, kBlack), 960 * 480) << "code " << code;
    }
}

TEST(LayersPlanetDisplay, EntriesOfOneShowAndEverythingElseHides)
{
    SkyFixture f;
    std::array<qint16, 18> show{};
    // Entries not named below stay 0, and Saturn is expected hidden for that reason.
    show.fill(0);
    show[0] = 1;  // Mercury
    show[1] = 2;  // Venus: not 1, hidden
    show[2] = -1; // Mars: hidden
    show[3] = 1;  // Jupiter
    show[10] = 0; // Sun
    show[11] = 1; // Moon
    show[13] = 1; // stars
    show[14] = 1; // constellations
    show[15] = 0; // meridian
    show[16] = 1; // galactic equator
    show[17] = 1; // ecliptic
    // Both are on beforehand, so the call has to clear flags as well as set them.
    f.view().ShowSun = kFlagTrue;
    f.view().ShowMeridian = kFlagTrue;
    f.map.ZoomTo(23.99999, 0, 90, -90);

    // No zoom follows, so the count and the status text checked at the end come from the redraw
    // made by this call.
    SkyMap::PlanetDisplay(f.map, *f.sky, show);

    EXPECT_TRUE(f.map.display.ShowMercury);
    EXPECT_FALSE(f.map.display.ShowVenus);
    EXPECT_FALSE(f.map.display.ShowMars);
    // Some switches live in the map's display settings and others in the sky state; the latter
    // must also reach the view record checked below.
    EXPECT_TRUE(f.sky->ShowJupiter);
    EXPECT_FALSE(f.map.display.ShowSaturn);
    EXPECT_FALSE(f.sky->ShowSun);
    EXPECT_TRUE(f.sky->ShowMoon);
    EXPECT_TRUE(f.sky->ShowStars);
    EXPECT_TRUE(f.map.display.ShowConstellations);
    EXPECT_FALSE(f.sky->ShowMeridian);
    EXPECT_TRUE(f.sky->ShowGalacticEquator);

    const ViewRecord &v = f.view();
    EXPECT_FALSE(isSet(v.ShowSun));
    EXPECT_TRUE(isSet(v.ShowMoon));
    EXPECT_TRUE(isSet(v.ShowJupiter));
    EXPECT_TRUE(isSet(v.ShowStars));
    EXPECT_FALSE(isSet(v.ShowMeridian));
    EXPECT_TRUE(isSet(v.ShowGalacticEquator));
    EXPECT_TRUE(isSet(v.ShowEcliptic));
    // The map was refreshed: the Moon and Jupiter are drawn, the Sun is not.
    EXPECT_EQ(f.map.RadioObjectCount, 2);
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("2 Radio Objects."));
}

} // namespace
