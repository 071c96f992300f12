// The source, pulsar and star layers rendered offscreen: radii by flux, the minimum
// flux, the pulsar filters and the star grey levels, probed pixel by pixel.
#include "CatalogTestSupport.h"

#include "skymap/MapView.h"
#include "skymap/layers/catalog/CatalogLayers.h"

#include "platform/Prompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Catalog::PulsarRecord;
using Catalog::StarRecord;
using Platform::ScriptedPrompter;
using SkyMap::CatalogLayerState;
using namespace CatalogTest;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 255, 0);    // SourceColor 65280
// The numbers keep red in the lowest byte: 65535 is 255 + 255 * 256, so red and green are full,
// while 65280 is 255 * 256, green alone.
const QColor kYellow(255, 255, 0); // PulsarColor 65535

// A 240 x 180 map of RA 12 h .. 0 h and Dec +90 .. -90: 20 pixels per hour, 1 per degree.
struct Render
{
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    // Declared before the map, which is given its address, so that it is destroyed after it. The
    // catalogues likewise precede the state that points to them.
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    Catalog::SourceCatalog sources;
    Catalog::PulsarCatalog pulsars;
    Catalog::StarCatalog stars;
    std::shared_ptr<CatalogLayerState> state = std::make_shared<CatalogLayerState>();
    QStringList filesCaptions;

    Render()
    {
        map.shared = &shared;
        map.setPictureSize(240, 180);
        // -1 switches a layer on and 0 switches it off, as the hidden stars test does.
        map.currentView().ShowSource = -1;
        map.currentView().ShowStars = -1;
        state->sources = &sources;
        state->pulsars = &pulsars;
        state->stars = &stars;
        state->ShowPulsars = true;
        state->BackgroundFile = QStringLiteral("/pics/radio408.bmp");
        state->setFilesCaption = [this](const QString &c) { filesCaptions.append(c); };
        SkyMap::installCatalogLayers(map, state);

        const QString cat = dir.filePath(QStringLiteral("cat.dat"));
        // The layer wants a catalogue that is loaded and whose file still exists, so one real
        // record goes through the loader. The list is then emptied: each test puts its own records
        // straight into Sources, while Sourcefile keeps naming cat.dat.
        writeBytes(cat, source(11, 80).encode());
        sources.Sourcefile = cat;
        sources.LoadSources(cat);
        sources.Sources.clear();
    }

    // Zooming is what renders the picture. Changes to records or settings show only after another
    // draw().
    void draw() { map.ZoomTo(12, 0, 90, -90); }
    QColor at(int x, int y) const { return map.pic2().pixelColor(x, y); }
    // Right ascension grows to the left: 12 h is column 0 and 6 h column 120. 0 h gives 240, one
    // past the last column, so a probe there has to step left.
    static int x(double ra) { return static_cast<int>(std::lround((12 - ra) * 20)); }
    static int y(double dec) { return static_cast<int>(std::lround(90 - dec)); }

    // Distance from (cx, cy) to the first pixel of `colour` going right along the row.
    int radiusRight(int cx, int cy, const QColor &colour) const
    {
        // Starts at the centre itself, so a filled circle gives 0 and an outline gives its radius.
        // The search stops after 60 pixels or at the right edge.
        for (int d = 0; d < 60 && cx + d < 240; ++d) {
            if (at(cx + d, cy) == colour)
                return d;
        }
        // Not found. -1 lies outside the one pixel tolerance of every radius expected here, so a
        // missing circle fails the check.
        return -1;
    }
};

} // namespace

// The expected radii follow sqrt(flux) / 10 held between 2 and 8: 2500 gives 50 / 10 = 5, 100
// gives 1 and is raised to 2, 10000 gives 10 and is lowered to 8.
TEST(SourceLayer, RadiusGrowsWithTheSquareRootOfTheFluxBetween2And8)
{
    struct Case
    {
        double flux;
        int radius;
    };
    for (const Case c : {Case{0, 2}, Case{100, 2}, Case{400, 2}, Case{2500, 5}, Case{3600, 6},
                         Case{6400, 8}, Case{10000, 8}}) {
        Render r;
        r.sources.Sources = {source(6, 0, c.flux)};
        r.draw();
        const int got = r.radiusRight(Render::x(6), Render::y(0), kGreen);
        EXPECT_NEAR(got, c.radius, 1)
            << "flux " << c.flux << " want " << c.radius << " got " << got;
        EXPECT_EQ(r.at(Render::x(6), Render::y(0)), kBlack) << "an outline only";
        EXPECT_EQ(r.map.RadioObjectCount, 1);
    }
}

TEST(SourceLayer, FillDrawsEverySourceAsAFilledCircleOfRadius2)
{
    Render r;
    r.state->SourceFill = true;
    // As an outline this flux would have radius 8, so black at 4 pixels shows that filling ignores
    // the flux.
    r.sources.Sources = {source(6, 0, 10000)};
    r.draw();
    EXPECT_EQ(r.at(Render::x(6), Render::y(0)), kGreen);
    EXPECT_EQ(r.at(Render::x(6) + 2, Render::y(0)), kGreen);
    EXPECT_EQ(r.at(Render::x(6) + 4, Render::y(0)), kBlack);
}

// A record at exactly 0 h and 0 degrees counts as empty whatever its flux, hence 3 of the 4
// records. A flux of 0 is still drawn, at the smallest radius, as long as no minimum is set.
TEST(SourceLayer, MinimumFluxEmptyRecordsAndTheCaption)
{
    Render r;
    r.sources.Sources = {source(0, 0, 99999), source(3, 30, 0.0), source(6, 0, 0.5),
                         source(9, -30, 20.0)};
    r.draw();
    EXPECT_EQ(r.map.RadioObjectCount, 3) << "everything but the empty record at 0 h, 0 degrees";
    EXPECT_EQ(r.at(Render::x(0) - 2, Render::y(0)), kBlack);
    EXPECT_EQ(r.at(Render::x(3) + 2, Render::y(30)), kGreen);
    // Both names appear without their folders, although the state and the catalogue hold full
    // paths.
    EXPECT_EQ(r.filesCaptions.last(),
              QStringLiteral("Sources: cat.dat\r\nBackground: radio408.bmp"));
    EXPECT_EQ(r.map.controls().LBLStatus, QStringLiteral("3 Radio Objects."));

    r.map.currentView().MinFlux = 0.5;
    r.draw();
    EXPECT_EQ(r.map.RadioObjectCount, 2);
    EXPECT_EQ(r.at(Render::x(3) + 2, Render::y(30)), kBlack) << "flux 0 is under 0.5 Jy";
    EXPECT_EQ(r.at(Render::x(6) + 2, Render::y(0)), kGreen) << "0.5 Jy is not under 0.5 Jy";
    // The minimum is written without a leading zero, ".5" and not "0.5".
    EXPECT_EQ(r.filesCaptions.last(),
              QStringLiteral("Sources: cat.dat (min flux >=.5)\r\nBackground: radio408.bmp"));
}

TEST(SourceLayer, OutsideTheViewOrNotLoadedDrawsNothing)
{
    Render r;
    r.sources.Sources = {source(18, 0, 50)};
    r.draw();
    EXPECT_EQ(r.map.RadioObjectCount, 0);
    r.sources.Sources = {source(6, 0, 50)};
    // The record now lies inside the view, so only the cleared flag can keep it from being drawn.
    // The caption hook must not run either, which is why the number of captions is taken first.
    r.sources.SourceFileLoaded = false;
    const int captions = static_cast<int>(r.filesCaptions.size());
    r.draw();
    EXPECT_EQ(r.map.RadioObjectCount, 0);
    EXPECT_EQ(r.filesCaptions.size(), captions);
}

TEST(SourceLayer, AVanishedCatalogueIsReportedOnce)
{
    Render r;
    r.sources.Sources = {source(6, 0, 50)};
    ASSERT_TRUE(QFile::remove(r.sources.Sourcefile));
    // Redraws happen often, so the complaint must not come back with each one: three draws, one
    // message.
    r.draw();
    r.draw();
    r.draw();
    EXPECT_EQ(r.map.RadioObjectCount, 0);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_TRUE(
        r.prompter.messages()[0].startsWith(QStringLiteral("The Radio Source Catalog:\r\n")));
    EXPECT_EQ(r.prompter.asked.size(), 2u) << "the message and one catalogue choice";
}

TEST(PulsarLayer, TheDefaultFiltersAndTheRadius)
{
    // A dm or p0 of 0 stands for a value that is absent, and the record is then not tested against
    // that filter.
    auto pulsar = [](double ra, double dec, double s400, double dm = 0, double p0 = 0) {
        PulsarRecord p;
        p.RAHours = ra;
        p.DecDeg = dec;
        p.S400 = s400;
        p.DM = dm;
        p.P0 = p0;
        return p;
    };
    struct Case
    {
        const char *what;
        PulsarRecord p;
        bool drawn;
    };
    // The pairs straddle the default limits: a flux of 10 passes and 5 does not, a DM of 99999
    // passes and 100000 does not, a period of 999999 passes and 1e6 does not.
    const Case cases[] = {
        {"flux alone decides without DM and P0", pulsar(6, 0, 50), true},
        {"5 mJy is under the default 10", pulsar(6, 0, 5), false},
        {"no 400 MHz flux", pulsar(6, 0, 0), false},
        {"lower flux bound is inclusive", pulsar(6, 0, 10), true},
        {"DM inside", pulsar(6, 0, 50, 99999), true},
        {"DM outside", pulsar(6, 0, 50, 100000), false},
        {"period inside", pulsar(6, 0, 50, 10, 999999), true},
        {"period outside", pulsar(6, 0, 50, 10, 1e6), false},
        {"empty record", pulsar(0, 0, 500), false},
        {"outside the view", pulsar(13, 0, 500), false},
    };
    for (const Case &c : cases) {
        // A fresh map for each case, so no count or picture is left over from the one before.
        Render r;
        r.pulsars.Pulsars = {c.p};
        r.draw();
        EXPECT_EQ(r.map.RadioObjectCount, c.drawn ? 1 : 0) << c.what;
        if (c.drawn) {
            EXPECT_NEAR(r.radiusRight(Render::x(6), Render::y(0), kYellow), 2, 1) << c.what;
        }
    }

    Render big;
    // sqrt(10000) / 10 = 10. The scale is that of the sources, but their ceiling of 8 does not
    // apply.
    big.pulsars.Pulsars = {pulsar(6, 0, 10000)};
    big.draw();
    EXPECT_NEAR(big.radiusRight(Render::x(6), Render::y(0), kYellow), 10, 1)
        << "no upper limit: 10000 mJy gives 10 px";

    Render noFilter;
    noFilter.state->PulsarMinFlux = 0;
    noFilter.pulsars.Pulsars = {pulsar(6, 0, 0)};
    noFilter.draw();
    EXPECT_EQ(noFilter.map.RadioObjectCount, 1) << "without a flux it passes only a minimum of 0";

    Render off;
    off.state->ShowPulsars = false;
    off.pulsars.Pulsars = {pulsar(6, 0, 500)};
    off.draw();
    EXPECT_EQ(off.map.RadioObjectCount, 0);
}

// Pulsars and sources share one counter, so two pulsars and one source give 3 in both the count
// and the status line.
TEST(PulsarLayer, FillAndCountsAddToTheRadioObjects)
{
    Render r;
    r.state->PulsarFill = true;
    PulsarRecord p;
    p.RAHours = 6;
    p.S400 = 99999;
    PulsarRecord q = p;
    q.RAHours = 3;
    r.pulsars.Pulsars = {p, q};
    r.sources.Sources = {source(9, 10, 5)};
    r.draw();
    EXPECT_EQ(r.at(Render::x(6), Render::y(0)), kYellow);
    EXPECT_EQ(r.at(Render::x(6) + 4, Render::y(0)), kBlack);
    EXPECT_EQ(r.map.RadioObjectCount, 3);
    EXPECT_EQ(r.map.controls().LBLStatus, QStringLiteral("3 Radio Objects."));
}

TEST(StarLayer, GreyLevelAndWidthFollowTheMagnitude)
{
    struct Case
    {
        float magnitude;
        int grey;
        int width;
    };
    // The greys follow 1020 / magnitude, capped at 255: 5 gives 204, 6 gives 170 and 8 gives
    // 127.5, rounded to 128. Zero and negative magnitudes must come out white too. The width drops
    // from 2 to 1 between magnitudes 3.0 and 3.5.
    const Case cases[] = {{-1.46f, 255, 2}, {0.5f, 255, 2}, {1.0f, 255, 2},
                          {3.0f, 255, 2},   {3.5f, 255, 1}, {4.0f, 255, 1},
                          {5.0f, 204, 1},   {6.0f, 170, 1}, {8.0f, 128, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(SkyMap::starGrey(c.magnitude), c.grey) << c.magnitude;
        EXPECT_EQ(SkyMap::starWidth(c.magnitude), c.width) << c.magnitude;
        Render r;
        StarRecord s;
        s.RA = 6.0f;
        s.Dec = 10.0f;
        s.Magnitude = c.magnitude;
        r.stars.Stars = {s};
        r.draw();
        const int px = Render::x(6);
        const int py = Render::y(10);
        EXPECT_EQ(r.at(px, py), QColor(c.grey, c.grey, c.grey)) << "magnitude " << c.magnitude;
        // A star of width 2 extends up and to the left of its position, so this pixel tells the
        // widths apart, while the one down and to the right stays black for both.
        EXPECT_EQ(r.at(px - 1, py - 1), c.width == 2 ? QColor(c.grey, c.grey, c.grey) : kBlack)
            << "magnitude " << c.magnitude;
        EXPECT_EQ(r.at(px + 1, py + 1), kBlack) << "magnitude " << c.magnitude;
        EXPECT_EQ(r.map.RadioObjectCount, 0) << "stars are not counted";
    }
}

TEST(StarLayer, AMagnitudeThatIsNotANumberIsPassedOver)
{
    Render r;
    StarRecord damaged;
    damaged.RA = 6.0f;
    damaged.Dec = 10.0f;
    damaged.Magnitude = std::numeric_limits<float>::quiet_NaN();
    StarRecord sound;
    sound.RA = 3.0f;
    sound.Dec = 10.0f;
    sound.Magnitude = 1.0f;
    // The damaged star comes first, so the test also shows that it does not stop the drawing of
    // those after it.
    r.stars.Stars = {damaged, sound};
    r.draw();
    EXPECT_EQ(r.at(Render::x(6), Render::y(10)), kBlack);
    EXPECT_EQ(r.at(Render::x(3), Render::y(10)), QColor(255, 255, 255));
}

TEST(StarLayer, OffWhenTheViewHidesStars)
{
    Render r;
    StarRecord s;
    s.RA = 6.0f;
    s.Magnitude = 1.0f;
    r.stars.Stars = {s};
    r.map.currentView().ShowStars = 0;
    r.draw();
    EXPECT_EQ(r.at(Render::x(6), Render::y(0)), kBlack);
}
