// The dome redraw: background, grids, lines and objects, drawn only above the horizon;
// the beam overlay on the visible picture only.
#include "DomeTestSupport.h"

#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "skymap/layers/dome/DomeView.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "platform/Prompter.h"

#include <QPainter>

#include <cmath>
#include <memory>

using namespace SkyMap;

namespace {

// Redraws the dome into memory and judges it by its pixels and by the status text. A typical test
// builds a Fixture, which ties a map, the shared sky and catalogue state and a DomeView together
// at a pinned time and place, changes a few switches or records, calls redraw(), and then counts
// the pixels of one colour near the expected spot and over the whole picture. Equal counts prove
// that nothing else was drawn in that colour. The beam tests add a second step, because the beam
// is laid over a finished redraw.
constexpr QRgb kRed = 0xFF0000;     // Windows colour 0x000000FF
// The settings keep red in the lowest byte while a pixel has it in the highest, so a colour set in
// a test and the colour counted afterwards look reversed.
constexpr QRgb kGreen = 0x00FF00;   // 0x0000FF00
constexpr QRgb kMagenta = 0xFF00FF; // 0x00FF00FF
constexpr QRgb kCyan = 0x00FFFF;    // 0x00FFFF00
constexpr QRgb kYellow = 0xFFFF00;  // 0x0000FFFF

// Everything one redraw needs, with the noisy parts switched off. A test changes the public
// members directly and then calls redraw(); nothing is drawn before that.
struct Fixture
{
    Fixture()
    {
        // The Moon and the altitude-azimuth grid are off so that pixel counts see only what a test
        // switches on. The grid colour matters too: magenta is also the colour counted for Mars.
        sky->ShowMoon = false;
        sky->GridColor = 0x00FF00FF;
        sky->HorizonColor = 0x00808080;
        // The catalogue state keeps plain pointers to the members below, so records put into them
        // later reach the next redraw without another call. A copied Fixture would still point
        // into the first one.
        catalog->stars = &stars;
        catalog->sources = &sources;
        catalog->pulsars = &pulsars;
        catalog->SourceColor = 0x000000FF;
        catalog->PulsarColor = 0x0000FF00;
        dome.ShowDomeALTAZ = false;
        // A pinned instant and place; the Sun is put where each test needs it.
        ViewRecord &v = f.map.workingView();
        v.ViewDate = DateTimeValue::fromParts(2024, 3, 20, 12, 0, 0);
        // Latitude 40 with a sidereal time of 6 h puts RA 6 h, Dec 40 at the zenith, which is
        // pixel (167, 166) of the small dome, and RA 18 h, Dec -40 at the nadir. The source, star
        // and pulsar tests are written around these two points.
        v.Latitude = 40;
        v.Longitude = 0;
        v.LMST = 6;
        // The main map shows the full range of RA and Dec, since the dome leaves out planets that
        // lie outside the main map's view.
        f.map.ZoomTo(23.99999, 0, 90, -90);
        sources.Sources.clear();
    }

    ViewRecord &view() { return f.map.workingView(); }
    const QImage &pic() const { return dome.PicSkyMap(); }
    void redraw() { dome.SkyMap_UpdateSkymap(f.map); }

    // Puts (ra, dec) at the zenith.
    void zenithAt(double ra, double dec)
    {
        // An object stands at the zenith when the sidereal time equals its RA and the latitude
        // equals its declination.
        view().LMST = ra;
        view().Latitude = dec;
    }
    // The pixel of an RA/Dec (assumed above the horizon).
    QPointF pixelOfRaDec(double ra, double dec)
    {
        double alt = 0, az = 0;
        ModuleHorizel::ConvertALTAZRADEC(view().Latitude, 0, view().LMST, ra, dec, alt, az, 0);
        // The frame is built from the current picture size, so a pixel worked out before the dome
        // changes size is no longer valid after it.
        return DomeFrame{pic().width(), pic().height()}.toPixel(domePolar(alt, az));
    }
    // The pixel of an altitude and azimuth.
    QPoint pixelOf(double alt, double az) const
    {
        const QPointF p = DomeFrame{pic().width(), pic().height()}.toPixel(domePolar(alt, az));
        // Adding 0.5 and taking the floor rounds to the nearest pixel. Altitude 45, azimuth 180
        // projects to (0, -0.5), that is (167, 249.75), and gives (167, 250).
        return {static_cast<int>(std::floor(p.x() + 0.5)),
                static_cast<int>(std::floor(p.y() + 0.5))};
    }

    DomeTest::MapFixture f;
    std::shared_ptr<SkyLayerState> sky = std::make_shared<SkyLayerState>();
    std::shared_ptr<CatalogLayerState> catalog = std::make_shared<CatalogLayerState>();
    std::shared_ptr<DomeColorReference> reference = std::make_shared<DomeColorReference>();
    Catalog::StarCatalog stars;
    Catalog::SourceCatalog sources;
    Catalog::PulsarCatalog pulsars;
    // Members are built in the order they are declared, so the dome must come after the three
    // shared states that its initialiser hands over.
    DomeView dome{reference, sky, catalog};
    Platform::ScriptedPrompter prompts;
};

// The sun at a chosen altitude on the meridian (or below the horizon opposite it).
void sunAt(Fixture &x, double altitude)
{
    // The Sun's place depends on the pinned date, so the observer is moved instead of the Sun.
    const auto s = DomeView::solarSystemPositions(x.view());
    if (altitude > 0) {
        x.view().LMST = s.sunRA;
        // On the meridian the zenith distance is latitude minus declination. For altitude 45 and a
        // declination of 0 the latitude becomes 45, and the Sun stands due south at azimuth 180.
        x.view().Latitude = s.sunDec + (90 - altitude);
    } else {
        // Only the sign of the argument counts here. Twelve hours from the meridian on the
        // equator, the Sun is near the nadir, so an argument of -1 does not mean one degree below
        // the horizon.
        x.view().LMST = std::fmod(s.sunRA + 12, 24);
        x.view().Latitude = 0;
    }
    double alt = 0, az = 0, ra = s.sunRA, dec = s.sunDec;
    ModuleHorizel::ConvertALTAZRADEC(x.view().Latitude, 0, x.view().LMST, ra, dec, alt, az, 0);
    // A failed ASSERT leaves only this helper, and the calling test goes on with its redraw.
    if (altitude > 0)
        ASSERT_NEAR(alt, altitude, 1e-6);
    else
        ASSERT_LT(alt, 0);
}

TEST(DomeGradient, SunBelowTheHorizonRunsFromBlueRimToDarkCentre)
{
    Fixture x;
    sunAt(x, -1);
    x.redraw();
    const QImage &p = x.pic();
    // The sample pixels in these tests are chosen for this size. The centre is (167, 166.5) and
    // the dome's radius is 167 pixels.
    ASSERT_EQ(p.size(), QSize(334, 333));
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(167, 166), qRgb(1, 1, 31)))
        << std::hex << p.pixel(167, 166);
    // 165 pixels out: inside the rim disc, outside the next one.
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(50, 283), qRgb(1, 1, 255)))
        << std::hex << p.pixel(50, 283);
    // The corners lie about 235 pixels from the centre, well outside the dome, and must stay
    // black.
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(0, 0), qRgb(0, 0, 0)));
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(333, 332), qRgb(0, 0, 0)));
}

TEST(DomeGradient, SunAtFortyFiveDegreesGivesOneColour)
{
    Fixture x;
    sunAt(x, 45);
    x.redraw();
    const QImage &p = x.pic();
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(167, 166), qRgb(45, 45, 255)))
        << std::hex << p.pixel(167, 166);
    // Near the rim the colour equals that of the centre, so at this altitude the gradient is flat.
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(50, 283), qRgb(45, 45, 255)));
    EXPECT_TRUE(DomeTest::sameRgb(p.pixel(0, 0), qRgb(0, 0, 0)));
}

TEST(DomeBackground, ColourReferencePaintsTheSkyAndSkipsSamplesOffThePicture)
{
    Fixture x;
    // With this switch on, the colours come from the reference table instead of the gradient.
    x.dome.DomeBackground = true;
    x.reference->RADECColors.fill(0x0000FF00);
    x.redraw();
    EXPECT_TRUE(DomeTest::sameRgb(x.pic().pixel(167, 166), kGreen));
    EXPECT_TRUE(DomeTest::sameRgb(x.pic().pixel(50, 283), kGreen));
    EXPECT_TRUE(DomeTest::sameRgb(x.pic().pixel(0, 0), 0));

    // Entries without a sample leave black. This also shows that the redraw wiped the green of the
    // previous one and that no gradient lies underneath, since its darkest blue is 31 and not 0.
    x.reference->RADECColors.fill(kNoColorSample);
    x.redraw();
    EXPECT_TRUE(DomeTest::sameRgb(x.pic().pixel(167, 166), 0));
}

TEST(DomeObjects, SourcesOnlyAboveTheHorizonAndCounted)
{
    Fixture x;
    x.view().ShowSource = kFlagTrue;
    Catalog::SourceRecord up;
    up.RA = 6;
    up.Dec = 40;
    up.Flux[0] = 10;
    Catalog::SourceRecord down = up;
    // Twelve hours from the meridian at Dec -60, this source stands at altitude -70.
    down.RA = 18;
    down.Dec = -60;
    Catalog::SourceRecord faint = up;
    faint.Flux[0] = 0.5;
    x.sources.Sources = {Catalog::SourceRecord::blank(), up, down, faint};
    x.view().MinFlux = 1;
    // The redraw appends its count to the text already there, so the text is seeded here and
    // emptied before the second redraw.
    x.f.map.setStatusText(QStringLiteral(" 0 Radio Objects."));
    x.redraw();
    const int near = DomeTest::countNear(x.pic(), 167, 166, 4, kRed);
    EXPECT_GT(near, 0);
    // If every red pixel lies near the zenith, neither the low source nor the blank record was
    // drawn anywhere.
    EXPECT_EQ(DomeTest::countAll(x.pic(), kRed), near);
    EXPECT_EQ(x.f.map.controls().LBLStatus,
              QStringLiteral(" 0 Radio Objects.   1 Sources Visible."));

    // A minimum flux of 0 takes the faint one too.
    x.view().MinFlux = 0;
    x.f.map.setStatusText(QString());
    x.redraw();
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("   2 Sources Visible."));
}

TEST(DomeObjects, NoCatalogueCountsNoSource)
{
    Fixture x;
    x.view().ShowSource = kFlagTrue;
    x.sources.Sources = {Catalog::SourceRecord::blank()};
    x.f.map.setStatusText(QString());
    x.redraw();
    // The count is reported even when it is zero, as long as sources are switched on.
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("   0 Sources Visible."));
    EXPECT_EQ(DomeTest::countAll(x.pic(), kRed), 0);
}

TEST(DomeObjects, SourceCircleGrowsWithTheSquareRootOfTheFlux)
{
    const struct
    {
        double flux;
        double radius;
    } cases[] = {{1, 0.009}, {506.25, 0.009}, {2500, 0.02}, {10000, 0.04}, {1e6, 0.04}};
    for (const auto &c : cases) {
        Fixture x;
        x.view().ShowSource = kFlagTrue;
        Catalog::SourceRecord s;
        s.RA = 6;
        s.Dec = 40;
        s.Flux[0] = c.flux;
        x.sources.Sources = {s};
        x.redraw();
        // The size is read back as the distance from the dome's centre to the farthest red pixel,
        // measured at pixel centres. A radius of 0.04 is 6.7 pixels, and a circle that was never
        // drawn would give 0 and fail.
        double farthest = 0;
        const QImage &p = x.pic();
        for (int y = 0; y < p.height(); ++y)
            for (int xx = 0; xx < p.width(); ++xx)
                if (DomeTest::sameRgb(p.pixel(xx, y), kRed))
                    farthest = std::max(farthest, std::hypot(xx + 0.5 - 167, y + 0.5 - 166.5));
        EXPECT_NEAR(farthest, c.radius * 167, 1.0) << "flux " << c.flux;
    }
}

TEST(DomeObjects, StarsBrighterThanSixthMagnitudeAboveTheHorizon)
{
    // Bright stars cover four pixels and fainter ones a single pixel, grey by magnitude 5. The
    // limit itself is excluded, so magnitude 6.0 is checked against both colours.
    const struct
    {
        float magnitude;
        QRgb colour;
        int pixels;
    } cases[] = {{0.5f, 0xFFFFFF, 4}, {1.0f, 0xFFFFFF, 4}, {4.0f, 0xFFFFFF, 1},
                 {5.0f, 0xCCCCCC, 1}, {6.0f, 0xFFFFFF, 0}, {6.0f, 0xCCCCCC, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.magnitude);
        Fixture x;
        x.view().ShowStars = kFlagTrue;
        Catalog::StarRecord star;
        star.RA = 6;
        star.Dec = 40;
        star.Magnitude = c.magnitude;
        // The same star at the nadir, so a missing horizon check would show up in the count over
        // the whole picture.
        Catalog::StarRecord below = star;
        below.RA = 18;
        below.Dec = -40;
        x.stars.Stars = {star, below};
        x.redraw();
        EXPECT_EQ(DomeTest::countNear(x.pic(), 167, 166, 3, c.colour), c.pixels);
        EXPECT_EQ(DomeTest::countAll(x.pic(), c.colour), c.pixels);
    }
}

TEST(DomeObjects, PulsarsPassTheFiltersInOrder)
{
    Fixture x;
    x.view().ShowPulsars = kFlagTrue;
    // Pulsars need two switches, the view's flag and this one; the end of the test turns only this
    // one off.
    x.catalog->ShowPulsars = true;
    Catalog::PulsarRecord good;
    good.RAHours = 6;
    good.DecDeg = 40;
    good.S400 = 50; // no DM and no period: judged by its flux alone
    // Each of the next records differs from the good one in a single respect, so a count above 1
    // means that some filter let its record through.
    Catalog::PulsarRecord weak = good;
    weak.S400 = 5;
    Catalog::PulsarRecord dispersed = good;
    dispersed.DM = 500000;
    Catalog::PulsarRecord slow = good;
    slow.P0 = 5e6;
    Catalog::PulsarRecord below = good;
    below.RAHours = 18;
    below.DecDeg = -40;
    Catalog::PulsarRecord empty;
    x.pulsars.Pulsars = {empty, good, weak, dispersed, slow, below};
    x.f.map.setStatusText(QString());
    x.redraw();
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("   1 Pulsars Visible"));
    const int near = DomeTest::countNear(x.pic(), 167, 166, 4, kGreen);
    EXPECT_GT(near, 0);
    EXPECT_EQ(DomeTest::countAll(x.pic(), kGreen), near);

    // The window's switch off: the pass draws and counts nothing.
    x.catalog->ShowPulsars = false;
    x.f.map.setStatusText(QString());
    x.redraw();
    // With the pass off the status stays empty, without even a zero count.
    EXPECT_EQ(x.f.map.controls().LBLStatus, QString());
    EXPECT_EQ(DomeTest::countAll(x.pic(), kGreen), 0);
}

TEST(DomeObjects, PlanetsOnlyInsideTheMainMapViewAndAboveTheHorizon)
{
    Fixture x;
    x.f.map.display.ShowMars = true;
    double ra = 0, dec = 0;
    ModuleHorizel::PlanetRADEC(x.view().ViewDate, 2, ra, dec);
    // Adding 24 before the remainder brings a negative RA into the range 0 to 24.
    x.zenithAt(std::fmod(ra + 24, 24), dec);
    x.redraw();
    EXPECT_GT(DomeTest::countNear(x.pic(), 167, 166, 4, kMagenta), 0);

    // The main map zoomed away from Mars: the dome leaves it out.
    const double far = std::fmod(ra + 12, 24);
    // This view is two hours wide on the opposite side of the sky: for RA 20 h, far is 8 h and the
    // edges are 9 h and 7 h. Mars is still at the zenith, so only the main map's view can remove
    // it.
    x.f.map.ZoomTo(std::fmod(far + 1, 24), std::fmod(far + 23, 24), 10, -10);
    x.redraw();
    EXPECT_EQ(DomeTest::countAll(x.pic(), kMagenta), 0);

    // Back in view but below the horizon.
    x.f.map.ZoomTo(23.99999, 0, 90, -90);
    // With the full view restored and Mars at the nadir, only the horizon check is left to remove
    // it.
    x.zenithAt(far, -dec);
    x.redraw();
    EXPECT_EQ(DomeTest::countAll(x.pic(), kMagenta), 0);
}

TEST(DomeObjects, TheSunIsAYellowDiscAboveTheHorizonOnly)
{
    Fixture x;
    x.view().ShowSun = kFlagTrue;
    sunAt(x, 45);
    x.redraw();
    const QPoint at = x.pixelOf(45, 180);
    // More than ten yellow pixels within reach of (167, 250) show a filled disc and not a single
    // dot.
    EXPECT_GT(DomeTest::countNear(x.pic(), at.x(), at.y(), 3, kYellow), 10);

    sunAt(x, -1);
    x.redraw();
    EXPECT_EQ(DomeTest::countAll(x.pic(), kYellow), 0);
}

TEST(DomeObjects, MoonAndJupiterSymbolsAboveTheHorizonOnly)
{
    for (const bool moon : {true, false}) {
        SCOPED_TRACE(moon ? "Moon" : "Jupiter");
        Fixture x;
        const auto s = DomeView::solarSystemPositions(x.view());
        const double ra = std::fmod((moon ? s.moonRA : s.jupRA) + 24, 24);
        const double dec = moon ? s.moonDec : s.jupDec;
        // The two switches live in different places, the Moon's in the sky state and Jupiter's in
        // the view.
        auto show = [&](bool on) {
            if (moon)
                x.sky->ShowMoon = on;
            else
                x.view().ShowJupiter = toFlag(on);
        };
        // The picture is returned by value, so the next redraw cannot change the one kept for
        // comparison.
        auto pictureWith = [&](bool on) {
            show(on);
            x.redraw();
            return x.pic();
        };
        // At the zenith the symbol covers the centre of the dome.
        x.zenithAt(ra, dec);
        const QImage with = pictureWith(true);
        const QImage without = pictureWith(false);
        int changed = 0;
        for (int dy = -9; dy <= 9; ++dy)
            for (int dx = -9; dx <= 9; ++dx)
                if (!DomeTest::sameRgb(with.pixel(167 + dx, 166 + dy),
                                       without.pixel(167 + dx, 166 + dy)))
                    ++changed;
        // The symbol has no single colour to count, so the pictures with and without it are
        // compared over the 19 x 19 pixels around the centre, and over 100 of those 361 must
        // differ.
        EXPECT_GT(changed, 100);
        // The top 150 rows end well above the symbol, so they must match exactly.
        EXPECT_EQ(with.copy(0, 0, 334, 150), without.copy(0, 0, 334, 150));

        // At the nadir nothing is copied.
        x.zenithAt(std::fmod(ra + 12, 24), -dec);
        EXPECT_EQ(pictureWith(true), pictureWith(false));
    }
}

TEST(DomeLines, ConstellationSegmentsNeedBothEndsAboveTheHorizon)
{
    Fixture x;
    x.f.map.display.ShowConstellations = true;
    x.sky->ConstellationColor = 0x0000FFFF;
    // The vector starts with one default segment, which puts the segment under test at index 1.
    QVector<Catalog::ConstellationSegment> lines(1);
    // Both ends high in the sky, on either side of the meridian.
    lines.append({4, 8, 40, 40});
    x.sky->ConstellationLines = &lines;
    x.redraw();
    const QPointF a = x.pixelOfRaDec(4, 40);
    const QPointF b = x.pixelOfRaDec(8, 40);
    // The ends are two hours either side of the meridian, and the line between their pixels is
    // straight, so it passes through their average.
    const QPointF mid = (a + b) / 2;
    EXPECT_GT(DomeTest::countNear(x.pic(), int(mid.x()), int(mid.y()), 2, kYellow), 0);

    // The first end is at the zenith and the second at altitude -50. The segment is dropped as a
    // whole and not cut off at the horizon.
    lines[1] = {6, 18, 40, -80}; // the second end below the horizon
    x.redraw();
    EXPECT_EQ(DomeTest::countAll(x.pic(), kYellow), 0);
}

TEST(DomeLines, HorizonProfileOnlyWithBothFlagsAndAProfile)
{
    HorizonProfile profile;
    profile.altitudeDeg.fill(10);
    const struct
    {
        bool use, loaded;
        const HorizonProfile *p;
        bool drawn;
    } cases[] = {{true, true, &profile, true},
                 {true, false, &profile, false},
                 {false, true, &profile, false},
                 {true, true, nullptr, false}};
    for (const auto &c : cases) {
        Fixture x;
        // This flag is on in every case, so it is not enough by itself to draw the profile.
        x.view().ShowHorizon = kFlagTrue;
        x.sky->HorizonColor = 0x00FFFF00;
        x.sky->horizon = HorizonChoice{c.use, c.loaded, c.p};
        x.redraw();
        // A point of the 10 degree profile due north, away from the compass letters.
        const QPoint at = x.pixelOf(10, 30);
        // The expected spot is pixel (93, 38), and the two-pixel margin allows for rounding of the
        // line.
        EXPECT_EQ(DomeTest::countNear(x.pic(), at.x(), at.y(), 2, kCyan) > 0, c.drawn)
            << c.use << c.loaded << (c.p != nullptr);
    }
}

TEST(DomeLines, EclipticAndGridsFollowTheirSwitches)
{
    Fixture x;
    x.sky->EclipticColor = 0x0000FFFF;
    x.redraw();
    EXPECT_EQ(DomeTest::countAll(x.pic(), kYellow), 0);
    x.view().ShowEcliptic = kFlagTrue;
    x.redraw();
    EXPECT_GT(DomeTest::countAll(x.pic(), kYellow), 50);

    // A second fixture keeps the ecliptic out of the grid counts.
    Fixture g;
    g.redraw();
    EXPECT_EQ(DomeTest::countAll(g.pic(), kMagenta), 0);
    g.dome.ShowDomeALTAZ = true;
    g.redraw();
    const int altaz = DomeTest::countAll(g.pic(), kMagenta);
    EXPECT_GT(altaz, 1000);
    g.dome.ShowDomeALTAZ = false;
    g.dome.ShowDomeRADEC = true;
    g.redraw();
    EXPECT_GT(DomeTest::countAll(g.pic(), kMagenta), 500);
}

TEST(DomeRedraw, LabelsAreHandedOnWithTheClockOff)
{
    Fixture x;
    x.f.map.display.ShowLabels = true;
    ObjectLabel on;
    on.Enabled = kFlagTrue;
    ObjectLabel off;
    // Only indices 1 and 3 are enabled, and the hook must receive them in this order.
    x.view().Labels = {ObjectLabel{}, on, off, on};
    std::vector<int> drawn;
    // It starts as true so that a hook that never runs fails the check below.
    bool clockDuring = true;
    x.dome.hooks.drawObjectLabel = [&](QPainter &, const DomeFrame &frame, MapView &map, int i) {
        drawn.push_back(i);
        clockDuring = map.clockEnabled();
        EXPECT_EQ(frame.W, 334);
    };
    ASSERT_TRUE(x.f.map.clockEnabled());
    // Set beforehand to show that a redraw clears the flag.
    x.dome.DomeMarkerDrawn = true;
    x.redraw();
    EXPECT_EQ(drawn, (std::vector<int>{1, 3}));
    EXPECT_FALSE(clockDuring);
    EXPECT_TRUE(x.f.map.clockEnabled());
    EXPECT_FALSE(x.dome.DomeMarkerDrawn);
    // With the beam off, the visible picture and the clean copy are the same after a redraw.
    EXPECT_EQ(x.dome.PicSkyMap(), x.dome.PicSkyMap2());
}

TEST(DomeBeam, DrawnOnTheVisiblePictureOnlyAndAboveTheHorizon)
{
    Fixture x;
    x.sky->BeamColor = QVariant(static_cast<qint64>(0x000000FF));
    // The first value of a point is its altitude. At 30 degrees a dot lies 2/3 * 167 = 111 pixels
    // from the centre; at -10 degrees it would lie about 186 pixels out, where the corners of the
    // picture could still show it.
    BeamEdge &edge = x.sky->beamEdge;
    for (int k = 0; k < 360; ++k) {
        // Half the outline at 30 degrees, half below the horizon.
        edge.Points[static_cast<size_t>(k)] = {k < 180 ? 30.0 : -10.0, double(k), double(k) + 0.5};
    }
    // The redraw comes first because it fills the clean copy that the overlay starts from.
    x.redraw();
    x.view().ShowBeam = kFlagTrue;
    x.dome.redrawBeam(x.f.map, true);
    const QImage &p = x.pic();
    int red = 0;
    double farthest = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int xx = 0; xx < p.width(); ++xx)
            if (DomeTest::sameRgb(p.pixel(xx, y), kRed)) {
                ++red;
                farthest = std::max(farthest, std::hypot(xx + 0.5 - 167, y + 0.5 - 166.5));
            }
    EXPECT_GT(red, 200);
    // Every dot on the 30 degree circle (2/3 of the radius), none on the 1.11 circle.
    EXPECT_LT(farthest, 167 * 2.0 / 3.0 + 3);
    // The clean copy must never take the beam, or an old outline would remain under each new one.
    EXPECT_EQ(DomeTest::countAll(x.dome.PicSkyMap2(), kRed), 0);

    // The overlay without the beam puts the clean copy back.
    x.dome.redrawBeam(x.f.map, false);
    EXPECT_EQ(x.dome.PicSkyMap(), x.dome.PicSkyMap2());
    // The working view's switch off: the pass draws nothing even when called.
    x.view().ShowBeam = kFlagFalse;
    // The argument and the view's flag must both be on for the beam to appear.
    x.dome.redrawBeam(x.f.map, true);
    EXPECT_EQ(DomeTest::countAll(x.pic(), kRed), 0);
}

TEST(DomeBeam, AnUnreadableBeamColourReachesTheCaller)
{
    Fixture x;
    x.sky->BeamColor = QVariant(QStringLiteral("purple"));
    // One point above the horizon gives the pass something to draw.
    x.sky->beamEdge.Points[0] = {30, 0, 1};
    x.view().ShowBeam = kFlagTrue;
    EXPECT_THROW(x.dome.SkyMap_PlotBeam(x.f.map), std::runtime_error);
    // The clock must be running after the exception too, or the map would stay stopped after one
    // bad setting.
    EXPECT_TRUE(x.f.map.clockEnabled());
}

TEST(DomeCommands, SizeButtonAndPopUpEntries)
{
    Fixture x;
    x.f.map.setPictureSize(1000, 600);
    x.dome.SizeDome(x.f.map);
    EXPECT_EQ(x.dome.cmdDomeSizeCaption(), QStringLiteral("^"));
    EXPECT_EQ(x.dome.cmdDomeSizeToolTip(), QStringLiteral("Enlarge Dome View"));
    x.dome.setDomePosition(2, x.f.map);
    // Position 2 is the bottom right corner: 1000 - 334 = 666 and 600 - 333 = 267.
    EXPECT_EQ(x.dome.position(), QPoint(666, 267));

    x.dome.cmdDomeSize_Click(x.f.map);
    EXPECT_EQ(x.dome.cmdDomeSizeCaption(), QStringLiteral("v"));
    EXPECT_EQ(x.dome.cmdDomeSizeToolTip(), QStringLiteral("Shrink Dome View"));
    EXPECT_EQ(x.dome.PicSkyMap().size(), QSize(600, 600));
    // Both pictures change size together, since one is copied onto the other.
    EXPECT_EQ(x.dome.PicSkyMap2().size(), QSize(600, 600));
    // The enlarged dome is a square as high as the picture, so it moves to the top edge at x =
    // 1000 - 600 = 400.
    EXPECT_EQ(x.dome.position(), QPoint(400, 0));

    // An unknown position is ignored and the dome stays where it was.
    x.dome.setDomePosition(7, x.f.map);
    EXPECT_EQ(x.dome.position(), QPoint(400, 0));

    x.dome.cmdDomeSize_Click(x.f.map);
    EXPECT_EQ(x.dome.PicSkyMap().size(), QSize(334, 333));

    x.dome.mnuDomeALTAZ_Click(x.f.map);
    EXPECT_TRUE(x.dome.ShowDomeALTAZ);
    x.dome.mnuDomeRADEC_Click(x.f.map);
    EXPECT_TRUE(x.dome.ShowDomeRADEC);
    x.dome.mnuDomeBackground_Click(x.f.map);
    EXPECT_TRUE(x.dome.DomeBackground);
}

} // namespace
