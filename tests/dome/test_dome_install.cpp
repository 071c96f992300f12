// The background and the dome plugged into a map: the redraw cycle draws and shows the
// dome, the beam overlay reaches it, loaded colours reach the layers, and the widget
// follows the map.
#include "DomeTestSupport.h"

#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/dome/BackgroundDomeInstall.h"
#include "skymap/layers/dome/DomeWidget.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include "platform/Prompter.h"
#include "settings/MainSettings.h"

#include <QToolButton>

using namespace SkyMap;

namespace {

// Installs the background and the dome into an 800 by 400 map that shows the full sky, then drives
// them through RefreshView, the background loader and the dome's buttons. The map, the settings
// and the two layer states are shared with the installed parts, so a change made on one side is
// checked on the other. The view, the picture size and the settings are filled in before the
// install, which takes the dome's position and mode from them.
struct Fixture
{
    Fixture()
    {
        sky->ShowMoon = false;
        settings.ShowDomeALTAZ = false;
        settings.DomePosition = 1;
        f.map.setPictureSize(800, 400);
        ViewRecord &v = f.map.workingView();
        v.RA1 = 23.99999;
        v.Dec1 = 90;
        v.Dec2 = -90;
        v.Latitude = 40;
        v.LMST = 6;
        installed = installBackgroundAndDome(f.map, settings, sky, catalog);
    }

    // Members are destroyed in reverse order, so the installed parts go before the map, the
    // settings and the layer states they were given.
    DomeTest::MapFixture f;
    MainSettings settings;
    std::shared_ptr<SkyLayerState> sky = std::make_shared<SkyLayerState>();
    std::shared_ptr<CatalogLayerState> catalog = std::make_shared<CatalogLayerState>();
    std::unique_ptr<BackgroundAndDome> installed;
    Platform::ScriptedPrompter prompts;
};

TEST(DomeInstall, TheRedrawDrawsAndShowsTheDome)
{
    Fixture x;
    DomeView &dome = *x.installed->dome;
    // The dome is 334 wide here, so keeping to the right edge of the 800 wide picture puts its
    // left edge at 466.
    EXPECT_EQ(dome.position(), QPoint(800 - 334, 0));
    EXPECT_FALSE(dome.ShowDomeALTAZ);
    EXPECT_EQ(x.f.map.allSkyPicture().size(), QSize(1024, 512));

    x.f.map.ShowDomeView = true;
    x.f.map.RefreshView();
    EXPECT_TRUE(x.f.map.controls().PicSkyMapVisible);
    EXPECT_FALSE(DomeTest::sameRgb(dome.PicSkyMap().pixel(167, 166), 0));
    const QImage drawn = dome.PicSkyMap();

    x.f.map.ShowDomeView = false;
    x.f.map.RefreshView();
    EXPECT_FALSE(x.f.map.controls().PicSkyMapVisible);
    EXPECT_EQ(dome.PicSkyMap(), drawn);
}

TEST(DomeInstall, TheBeamOverlayReachesTheDome)
{
    Fixture x;
    // The Windows colour 0x000000FF is red; the pixels below are counted in Qt's order, where red
    // is 0xFF0000.
    x.sky->BeamColor = QVariant(static_cast<qint64>(0x000000FF));
    // Takes the place of the beam edge calculation, so the points the dome draws are the ones put
    // into the shared sky state here.
    x.f.map.CalcBeamEdge = [&x] {
        for (auto &p : x.sky->beamEdge.Points)
            p = {45, 90, 270};
    };
    x.f.map.workingView().ShowBeam = kFlagTrue;
    x.f.map.ShowDomeView = true;
    x.f.map.RefreshView();
    const DomeView &dome = *x.installed->dome;
    EXPECT_GT(DomeTest::countAll(dome.PicSkyMap(), 0xFF0000), 0);
    EXPECT_EQ(DomeTest::countAll(dome.PicSkyMap2(), 0xFF0000), 0);
}

TEST(DomeInstall, LoadedColoursAndThePictureNameReachTheLayers)
{
    Fixture x;
    DomeTest::Folder folder;
    const QString path = folder.path(QStringLiteral("Survey408.bmp"));
    ASSERT_TRUE(DomeTest::bandPicture(64, 32).save(path, "BMP"));
    DomeTest::writeBytes(temperatureMapPath(path), DomeTest::hltBytes());
    DomeTest::writeBytes(colorSchemePath(path), DomeTest::schemeFor(path));
    BackgroundPicture &bg = *x.installed->background;
    bg.hooks.startingUp = [] { return true; };
    Catalog::SourceCatalog sources;
    sources.Sourcefile = QStringLiteral("/x/Catalog/srcii.dat");
    x.catalog->sources = &sources;
    QString files;
    x.catalog->setFilesCaption = [&files](const QString &t) { files = t; };
    ASSERT_TRUE(bg.LoadBackground(path));
    EXPECT_EQ(x.catalog->BackgroundFile, path);
    EXPECT_EQ(files, QStringLiteral("Radio Sources: srcii.dat\r\nBackground: Survey408.bmp"));
    EXPECT_EQ(x.f.map.allSkyPicture().size(), QSize(64, 32));

    bg.LoadBackgroundColors();
    EXPECT_EQ(x.sky->GridColor, 16711680);
    EXPECT_EQ(x.sky->HorizonColor, 65535);
    EXPECT_EQ(x.sky->ConstellationColor, 32768);
    EXPECT_EQ(x.sky->BeamColor.toLongLong(), 128);
    EXPECT_EQ(x.catalog->SourceColor, 255);
    EXPECT_TRUE(x.catalog->SourceFill);

    // The defaults do not touch a beam colour the settings cannot hold.
    x.sky->BeamColor = QVariant(QStringLiteral("R"));
    // With no background file named, the colours come from the defaults hook and reach the sky
    // state through the settings.
    x.settings.BackgroundFile.clear();
    bg.hooks.getColorDefaults = [&x] { x.settings.GridColor = 1; };
    bg.LoadBackgroundColors();
    EXPECT_EQ(x.sky->GridColor, 1);
    EXPECT_EQ(x.sky->BeamColor.toString(), QStringLiteral("R"));
}

TEST(DomeInstall, ThePluggedDomeGoesWithItsOwner)
{
    Fixture x;
    x.f.map.ShowDomeView = true;
    x.installed.reset();
    x.f.map.RefreshView(); // no dome any more: nothing to draw, nothing to crash
    EXPECT_TRUE(x.f.map.controls().PicSkyMapVisible);
}

TEST(DomeInstall, AnExistingPictureIsKept)
{
    DomeTest::MapFixture f;
    MainSettings settings;
    // This 20 by 10 picture must stay; in the first test, where the map was given none, the
    // install supplied one of 1024 by 512.
    f.map.setAllSkyPicture(DomeTest::bandPicture(20, 10));
    auto installed = installBackgroundAndDome(f.map, settings, nullptr, nullptr);
    EXPECT_EQ(f.map.allSkyPicture().size(), QSize(20, 10));
    // Without layer states the dome still draws, in the default colours.
    f.map.ShowDomeView = true;
    f.map.workingView().RA1 = 23.99999;
    f.map.workingView().Dec1 = 90;
    f.map.workingView().Dec2 = -90;
    f.map.RefreshView();
    EXPECT_FALSE(DomeTest::sameRgb(installed->dome->PicSkyMap().pixel(167, 166), 0));
}

TEST(DomeWidget, FollowsTheMapAndForwardsItsButtons)
{
    Fixture x;
    QWidget pic1;
    pic1.resize(800, 400);
    // As its parent, pic1 owns the widget and is destroyed before x, so the widget goes while the
    // dome and the map it refers to still exist.
    auto *w = new DomeWidget(*x.installed->dome, x.f.map, &pic1);
    // Qt counts a child as visible only while its parent is shown, so the later check for a
    // visible dome needs this call.
    pic1.show();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->geometry(), QRect(466, 0, 334, 333));
    EXPECT_EQ(w->cmdDomeSize()->text(), QStringLiteral("^"));
    EXPECT_EQ(w->cmdDomeSize()->toolTip(), QStringLiteral("Enlarge Dome View"));

    x.f.map.ShowDomeView = true;
    x.f.map.RefreshView();
    EXPECT_TRUE(w->isVisible());

    w->cmdDomeSize()->click();
    EXPECT_EQ(w->cmdDomeSize()->text(), QStringLiteral("v"));
    EXPECT_EQ(w->cmdDomeSize()->toolTip(), QStringLiteral("Shrink Dome View"));
    // Enlarged, the dome takes the full height of 400 and still keeps to the right edge: 800 - 400
    // = 400.
    EXPECT_EQ(w->geometry(), QRect(400, 0, 400, 400));

    w->cmdCloseDomeView()->click();
    EXPECT_FALSE(x.f.map.ShowDomeView);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
