// The main window on the real sky map and catalogues: start-up loads the default sky
// data of the program folder, the map draws, the clock redraws it, and the commands,
// keys and mouse of the window reach the map. Offscreen, on a pinned clock.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/ReadoutText.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowDialogs.h"
#include "window/WindowObserver.h"

#include "info/PointerReadouts.h"
#include "info/SourceList.h"

#include "dialogs/FormManualView.h"
#include "dialogs/FormPlaceBeam.h"
#include "dialogs/ModalRunner.h"

#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "settings/MapPictures.h"
#include "skymap/MapLayer.h"
#include "skymap/Pic1Widget.h"
#include "web/FormHorizelNews.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace Horizel;

namespace {

constexpr int kMapWidth = 960;
constexpr int kMapHeight = 480;

void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// Pixels of a picture that are not the blank colour.
int drawnPixels(const QImage &img, QRgb blank = 0xFF000000u)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) != blank)
                ++n;
    }
    return n;
}

// A layer that always fails.
class FailingLayer : public SkyMap::MapLayer
{
public:
    void draw(SkyMap::MapPaintContext &) override { throw std::runtime_error("broken stars"); }
};

class SkyWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Nothing leaves the machine: the pulsar catalogue's version check finds no network.
        Platform::setOnlineOverride(false);
        setSetting("FirstUse", "False");
        setSetting("ShowPulsars", "True");
        // The first periodic refresh would check the news, which rewrites the status line.
        setSetting("AutoNews", "False");
    }
    void TearDown() override
    {
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }

    std::unique_ptr<FormMainCore> start()
    {
        auto core = std::make_unique<FormMainCore>(&skyWindowServices);
        sky(*core).mapView().setPictureSize(kMapWidth, kMapHeight);
        core->Form_Load();
        return core;
    }
    static SkyMapService &sky(FormMainCore &core)
    {
        return dynamic_cast<SkyMapService &>(core.map());
    }
    static WindowCatalogs &catalogs(FormMainCore &core)
    {
        return dynamic_cast<SkyCatalogService &>(core.catalog()).catalogs();
    }
    void tick(FormMainCore &core, int seconds = 1)
    {
        clock.advanceSecs(seconds);
        core.Timer1_Timer();
    }
    // Runs the clock up to and including its next periodic refresh.
    void tickToRefresh(FormMainCore &core)
    {
        core.state.UpdateCounter = core.state.settings.UpdateInterval;
        tick(core);
    }
};

TEST_F(SkyWiringTest, StartUpLoadsTheSkyDataOfTheSeededProgramFolder)
{
    auto core = start();
    const QString folder = Platform::programFolder();
    for (const char *file :
         {"Stars/star.dst", "Stars/BSC5_Extract.txt", "Stars/constFigures_Short.txt",
          "Catalog/srcii.dat", "Catalog/ATNFpulsar.psr"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;

    WindowCatalogs &c = catalogs(*core);
    EXPECT_GT(c.stars.Stars.size(), 500);
    EXPECT_GT(c.stars.ConstellationLines.size(), 100);
    EXPECT_TRUE(c.sources.SourceFileLoaded);
    EXPECT_GT(c.sources.Sources.size(), 100);
    EXPECT_EQ(c.sources.Sourcefile, folder + QStringLiteral("/Catalog/srcii.dat"));
    EXPECT_TRUE(c.pulsars.PulsarFileLoaded);
    EXPECT_GT(c.pulsars.Pulsars.size(), 100);
    // Offline the version check has no answer; the caption says so.
    EXPECT_EQ(core->controls.mnuShowPulsars, QStringLiteral("Show Pulsars ATNF #"));
    EXPECT_EQ(core->controls.mnuSourceFile, QStringLiteral("Source File: srcii.dat"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
}

TEST_F(SkyWiringTest, AnOpenedWindowDrawsItsMapOnceAtTheSizeItEndsWith)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    SkyMap::MapView &map = sky(w->core()).mapView();
    EXPECT_EQ(map.redrawCount(), 1u) << "a map drawn at a size the window passed through";
    const QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    ASSERT_NE(pic1, nullptr);
    EXPECT_EQ(map.pic1().size(), pic1->size());
    EXPECT_GT(map.RadioObjectCount, 100);
    // What the window shows is what a redraw of its view gives.
    const QImage shown = map.pic1();
    const QString status = w->core().controls.LBLStatus;
    w->core().refreshView();
    EXPECT_EQ(map.redrawCount(), 2u);
    EXPECT_EQ(map.pic1(), shown);
    EXPECT_EQ(w->core().controls.LBLStatus, status);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SkyWiringTest, StartUpShowsTheDefaultRadioSky)
{
    auto core = start();
    const QString picture =
        Platform::programFolder() + QStringLiteral("/Background/WMAP_V_61GHz.bmp");
    EXPECT_EQ(core->state.settings.BackgroundFile, picture);
    EXPECT_EQ(core->controls.mnuBackgroundFile,
              QStringLiteral("Background File: WMAP_V_61GHz.bmp"));
    // The temperature readout has values: the galactic centre (RA 17.76 h, Dec -29.0)
    // is far brighter than the north galactic pole (RA 12.86 h, Dec +27.1).
    auto cell = [&](double ra, double dec) {
        return sky(*core).TemperatureMapValue(int(std::lround(720 - 30 * ra)),
                                              int(std::lround((dec + 90) * 2)));
    };
    const auto centre = cell(17.7611, -29.0078);
    const auto pole = cell(12.8567, 27.1283);
    ASSERT_TRUE(centre && pole);
    EXPECT_GT(*centre, 2.0f);
    EXPECT_LT(std::fabs(*pole), 0.3f);
    // The whole picture is behind the map: hardly a pixel keeps the blank colour.
    const SkyMap::MapView &map = sky(*core).mapView();
    EXPECT_GT(drawnPixels(map.pic2()), kMapWidth * kMapHeight * 9 / 10);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
}

TEST_F(SkyWiringTest, StartUpDrawsTheMapWithEveryCatalogue)
{
    auto core = start();
    const SkyMap::MapView &map = sky(*core).mapView();
    EXPECT_GT(drawnPixels(map.pic2()), kMapWidth * kMapHeight / 50)
        << "the buffer holds more than its blank colour";
    EXPECT_NE(map.pic1(), map.pic2()) << "the beam is drawn onto the screen picture";
    // The status line counts the radio objects drawn: sources and pulsars.
    EXPECT_EQ(core->controls.LBLStatus,
              QString::number(map.RadioObjectCount) + QStringLiteral(" Radio Objects."));
    const int withPulsars = map.RadioObjectCount;
    EXPECT_GT(withPulsars, 100);
    core->options().mnuShowPulsars();
    EXPECT_GT(map.RadioObjectCount, 100);
    EXPECT_LT(map.RadioObjectCount, withPulsars) << "pulsars were among them";
    EXPECT_TRUE(core->controls.LBLFiles.startsWith(QStringLiteral("Sources: srcii.dat")));
    // The full map centred on the meridian of the pinned clock.
    const ViewRecord &view = core->views().current();
    EXPECT_NEAR(map.geometry().RASpan, 23.99999, 1e-6);
    EXPECT_NEAR(std::fmod(view.RA1 - 23.99999 / 2 + 24.0, 24.0), view.LMST, 1e-6);
}

TEST_F(SkyWiringTest, ClockRedrawsAfterTheUpdateIntervalOnly)
{
    auto core = start();
    const SkyMap::MapView &map = sky(*core).mapView();
    const int interval = core->state.settings.UpdateInterval;
    ASSERT_EQ(interval, 15);
    const qint64 firstPicture = map.pic2().cacheKey();
    const double firstRA1 = core->views().current().RA1;
    for (int i = 0; i < interval; ++i)
        tick(*core);
    EXPECT_EQ(map.pic2().cacheKey(), firstPicture) << "no redraw before the interval has passed";
    EXPECT_EQ(core->views().current().RA1, firstRA1);
    tick(*core);
    EXPECT_NE(map.pic2().cacheKey(), firstPicture) << "the periodic refresh redraws";
    EXPECT_GT(drawnPixels(map.pic2()), kMapWidth * kMapHeight / 50);
    // Centred on the meridian, which moved on with the 16 seconds.
    const ViewRecord &view = core->views().current();
    EXPECT_NEAR(std::fmod(view.RA1 - 23.99999 / 2 + 24.0, 24.0), view.LMST, 1e-6);
    EXPECT_NE(view.RA1, firstRA1);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_FALSE(map.NoUndo) << "the clock's hold on the undo copy ends with the tick";
    EXPECT_FALSE(map.BusyDrawing);
}

TEST_F(SkyWiringTest, ClockTickKeepsTheMapPickerAndSiderealTimeInStep)
{
    auto core = start();
    tick(*core, 5);
    const SkyMap::MapView &map = sky(*core).mapView();
    const ViewRecord &view = core->views().current();
    EXPECT_DOUBLE_EQ(map.controls().DTPickValue, view.ViewDate);
    EXPECT_EQ(core->controls.DTPick, DateTimeValue::toQDateTime(view.ViewDate));
    EXPECT_EQ(core->controls.LBLlmst, ModuleHorizel::Hours2HMS(view.LMST));
}

TEST_F(SkyWiringTest, AFailingLayerDoesNotStopTheClock)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    map.setLayer(SkyMap::LayerSlot::DrawStars, std::make_shared<FailingLayer>());
    tickToRefresh(*core);
    EXPECT_TRUE(core->controls.LBLStatus.contains(QStringLiteral("DrawStars")))
        << core->controls.LBLStatus.toStdString() << core->controls.LBLStatus.toStdString();
    EXPECT_FALSE(map.BusyDrawing);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_FALSE(core->state.ClockBusy);
    // The clock goes on: the next ticks still move the sidereal time.
    const QString lmst = core->controls.LBLlmst;
    tick(*core, 2);
    EXPECT_NE(core->controls.LBLlmst, lmst);
    tickToRefresh(*core);
    EXPECT_TRUE(core->Timer1.isActive());
}

TEST_F(SkyWiringTest, ZoomAndUndoReachTheMapAndEndTheCentring)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    ASSERT_TRUE(core->state.settings.CenterOnMeridian);
    map.PointerX = kMapWidth / 2.0;
    map.PointerY = kMapHeight / 2.0;
    const double span = map.geometry().RASpan;
    core->refreshView(); // a redraw of the user's: the undo copy is taken
    core->mnuZoomHere_Click();
    EXPECT_NEAR(map.geometry().RASpan, span / 2.0, 1e-6);
    EXPECT_NEAR(map.geometry().DecSpan, 90.0, 1e-6);
    EXPECT_FALSE(core->state.settings.CenterOnMeridian) << "zooming ends the centring";
    EXPECT_FALSE(core->options().checks.mnuCenterOnMeridian);
    EXPECT_TRUE(core->controls.MnuZoomOutEnabled);

    core->MnuZoomOut_Click();
    EXPECT_NEAR(map.geometry().RASpan, span / 2.0 * 1.5, 1e-6);

    // Undo swaps the working view and the undo copy.
    const ViewRecord before = core->views().Views[0];
    const ViewRecord undo = core->views().Views[1];
    core->cmdUndo_Click();
    EXPECT_EQ(core->views().Views[0].RA1, undo.RA1);
    EXPECT_EQ(core->views().Views[1].RA1, before.RA1);
}

TEST_F(SkyWiringTest, ArrowKeysScrollAndF2F3StepThroughTheViews)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    core->map().ZoomTo(MapLimits{6.0, 2.0, 40.0, -20.0});
    EXPECT_EQ(core->views().current().RA1, 6.0);

    core->Form_KeyDown(FormMainCore::vbKeyLeft);
    EXPECT_NEAR(core->views().current().RA1, 6.4, 1e-9);
    EXPECT_NEAR(core->views().current().RA2, 2.4, 1e-9);
    core->Form_KeyDown(FormMainCore::vbKeyRight);
    EXPECT_NEAR(core->views().current().RA1, 6.0, 1e-9);
    core->Form_KeyDown(FormMainCore::vbKeyUp);
    EXPECT_NEAR(core->views().current().Dec1, 46.0, 1e-9);
    core->Form_KeyDown(FormMainCore::vbKeyDown);
    EXPECT_NEAR(core->views().current().Dec1, 40.0, 1e-9);
    EXPECT_NEAR(map.geometry().DecSpan, 60.0, 1e-9);

    // F3 steps to the undo copy once a redraw has made one, F2 steps back.
    core->refreshView();
    ASSERT_TRUE(core->views().Views[1].inUse());
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    EXPECT_EQ(core->views().CurrentView, 1);
    core->Form_KeyDown(FormMainCore::vbKeyF2);
    EXPECT_EQ(core->views().CurrentView, 0);
}

TEST_F(SkyWiringTest, FixedAndRealTimeSwitchTheMapAndTheClock)
{
    auto core = start();
    core->mnuRealTime_Click();
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_FALSE(core->Timer1.isActive());
    EXPECT_EQ(core->controls.cmdTime, QStringLiteral("Fixed Time"));
    EXPECT_TRUE(core->controls.cmdUpdateSkyTimeVisible);
    EXPECT_FALSE(core->controls.mnuRealTimeChecked);
    EXPECT_TRUE(core->controls.DTPickEnabled);
    EXPECT_EQ(core->views().current().RealTime, 0);

    // A picked time becomes the view's on the update button.
    const double picked = core->views().current().ViewDate + 0.25;
    core->DTPick_Change(picked);
    core->cmdUpdateSkyTime_Click();
    EXPECT_NEAR(core->views().current().ViewDate, picked, 1e-9);
    // Enter in the picker does the same.
    core->DTPick_Change(picked + 0.5);
    core->DTPick_KeyDown(Qt::Key_Return);
    EXPECT_NEAR(core->views().current().ViewDate, picked + 0.5, 1e-9);

    core->cmdTime_Click();
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_EQ(core->controls.cmdTime, QStringLiteral("Real Time"));
    EXPECT_FALSE(core->controls.cmdUpdateSkyTimeVisible);
    EXPECT_FALSE(core->controls.DTPickEnabled);
}

TEST_F(SkyWiringTest, AfterF3FixedTimeKeepsAUsablePickerAndResetViewHolds)
{
    auto core = start();
    core->map().ZoomTo(MapLimits{6.0, 2.0, 40.0, -20.0});
    core->refreshView();
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    ASSERT_EQ(core->views().CurrentView, 1);

    // F7.
    core->mnuRealTime_Click();
    EXPECT_EQ(core->controls.cmdTime, QStringLiteral("Fixed Time"));
    EXPECT_FALSE(core->Timer1.isActive());
    EXPECT_TRUE(core->controls.DTPickEnabled);

    core->mnuResetView_Click();
    core->refreshView();
    EXPECT_NEAR(core->views().current().Dec1, 90.0, 1e-9);
    EXPECT_NEAR(core->views().current().Dec2, -90.0, 1e-9);
    EXPECT_TRUE(core->controls.DTPickEnabled);

    // F7 again: real time, and the clock's periodic redraw keeps the full map.
    core->mnuRealTime_Click();
    EXPECT_FALSE(core->controls.DTPickEnabled);
    tickToRefresh(*core);
    EXPECT_NEAR(core->views().current().Dec1, 90.0, 1e-9);
    EXPECT_NEAR(core->views().current().Dec2, -90.0, 1e-9);
}

TEST_F(SkyWiringTest, OptionCommandsReachTheLayers)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    const int withSources = map.RadioObjectCount;
    core->options().mnuShowSources();
    EXPECT_LT(map.RadioObjectCount, withSources) << "the sources are no longer drawn";
    core->options().mnuShowPulsars();
    EXPECT_FALSE(sky(*core).catalogLayers().ShowPulsars);

    // Colours come from the settings.
    core->state.settings.GridColor = 0x000000FF; // red
    core->syncOptionFlags();
    core->refreshView();
    EXPECT_EQ(sky(*core).skyLayers().GridColor, 0x000000FF);
    bool red = false;
    const QImage &img = map.pic2();
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = (img.pixel(x, y) | 0xFF000000u) == 0xFFFF0000u;
    EXPECT_TRUE(red) << "the grid is drawn in the new colour";
}

TEST_F(SkyWiringTest, TrackingTheSunFollowsTheLastRedraw)
{
    auto core = start();
    core->state.Tracking = true;
    core->state.TrackingName = QStringLiteral("Sun");
    tick(*core);
    // Mid-December the Sun stands near RA 17.5 h, Dec -23.2.
    EXPECT_NEAR(core->state.TrackingRA, 17.5, 0.2);
    EXPECT_NEAR(core->state.TrackingDec, -23.2, 0.3);
    EXPECT_DOUBLE_EQ(core->state.TrackingRA, sky(*core).skyLayers().TaskSunRA);
    EXPECT_DOUBLE_EQ(core->state.BeamRA, core->state.TrackingRA)
        << "no telescope: the beam follows";
}

TEST_F(SkyWiringTest, RubberBandDragZoomsAndAClickOnlyEndsTheCentring)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    const double ra1 = map.Pix2RA(100);
    const double ra2 = map.Pix2RA(400);
    const double dec1 = map.Pix2Dec(100);
    const double dec2 = map.Pix2Dec(250);
    core->Pic1_MouseDown(100, 100, 1);
    core->Pic1_MouseMove(250, 180, 1);
    core->Pic1_MouseUp(400, 250, 1);
    const ViewRecord &view = core->views().current();
    EXPECT_NEAR(view.RA1, ra1, 1e-9);
    EXPECT_NEAR(view.RA2, ra2, 1e-9);
    EXPECT_NEAR(view.Dec1, dec1, 1e-9);
    EXPECT_NEAR(view.Dec2, dec2, 1e-9);
    EXPECT_FALSE(core->state.settings.CenterOnMeridian);
    EXPECT_DOUBLE_EQ(map.PointerX, 400);

    // A box too narrow for its height is refused.
    core->Pic1_MouseDown(100, 10, 1);
    core->Pic1_MouseUp(101, 400, 1);
    EXPECT_EQ(core->controls.LBLStatus, QStringLiteral("Select larger region"));
    EXPECT_NEAR(view.RA1, ra1, 1e-9);

    // The right button only moves the selected point (no window: no menu).
    core->Pic1_MouseUp(30, 40, 2);
    EXPECT_DOUBLE_EQ(map.PointerX, 30);
    EXPECT_DOUBLE_EQ(map.PointerY, 40);
    EXPECT_FALSE(core->state.PopupMenuOpen);
}

TEST_F(SkyWiringTest, MarkerRunsOnTheMapsClockAndStopsWhenClosing)
{
    auto core = start();
    SkyMap::MapView &map = sky(*core).mapView();
    map.markPoint(200, 150);
    EXPECT_TRUE(map.markerTimerActive());
    EXPECT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Selected Point"));
    const SkyMap::MarkerState before = map.marker;
    core->map().markerTick();
    EXPECT_EQ(map.marker.LeftX, before.LeftX + 5);

    core->Form_Unload();
    EXPECT_TRUE(map.Unloading);
    const SkyMap::MarkerState closing = map.marker;
    core->map().markerTick();
    EXPECT_EQ(map.marker.LeftX, closing.LeftX) << "a closing window's marker stands still";
    // Nor does the map redraw any more.
    const qint64 picture = map.pic2().cacheKey();
    core->map().RefreshView();
    EXPECT_EQ(map.pic2().cacheKey(), picture);
}

TEST_F(SkyWiringTest, SaveImageWritesTheMapWithItsBeam)
{
    auto core = start();
    const QString target = Platform::programFolder() + QStringLiteral("/Views/map.jpg");
    prompts.answer(target);
    MapPictures::mnuSaveImage(core->views(), core->options().host());
    QImage saved(target);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(kMapWidth, kMapHeight));
    EXPECT_GT(drawnPixels(saved, 0xFF000000u), kMapWidth * kMapHeight / 50);
}

TEST_F(SkyWiringTest, TheWindowShowsTheMapInPic1)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    auto *pic1 = qobject_cast<SkyMap::Pic1Widget *>(w->control(QStringLiteral("Pic1")));
    ASSERT_NE(pic1, nullptr);
    const SkyMap::MapView &map = sky(w->core()).mapView();
    EXPECT_EQ(QSize(map.pictureWidth(), map.pictureHeight()), pic1->size());
    EXPECT_GT(drawnPixels(pic1->grab().toImage().convertToFormat(QImage::Format_RGB32)),
              pic1->width() * pic1->height() / 50);
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuZoomHere"))->isEnabled());
    EXPECT_TRUE(w->control(QStringLiteral("cmdUndo"))->isEnabled());
    // The tool row's list buttons: the objects of the view and those in the beam.
    EXPECT_TRUE(w->control(QStringLiteral("cmdListScreen"))->isEnabled());
    EXPECT_TRUE(w->control(QStringLiteral("cmdBeamList"))->isEnabled());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SkyWiringTest, TheObserverFileGivesTheMapItsPlace)
{
    auto core = start();
    // The seeded default observer: Green Bank, 38.4331 N, 79.8397 W, zone -5, 807 m.
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    EXPECT_NEAR(shared.ObserverLatitude, 38.4331, 1e-9);
    EXPECT_NEAR(shared.ObserverLongitude, 79.8397, 1e-9);
    EXPECT_DOUBLE_EQ(shared.ObserverTimeZone, -5.0);
    const ViewRecord &view = core->views().current();
    EXPECT_NEAR(view.Latitude, 38.4331, 1e-9);
    EXPECT_NEAR(view.Longitude, 79.8397, 1e-9);
    EXPECT_TRUE(core->controls.LBLObserver.startsWith(QStringLiteral("Green Bank")))
        << core->controls.LBLObserver.toStdString();
    EXPECT_DOUBLE_EQ(core->observer().oElevation(), 807.0);
    EXPECT_DOUBLE_EQ(sky(*core).skyLayers().oElevation, 807.0);
    // The beam of the redraw stands at 45 degrees elevation due south of that place.
    EXPECT_NEAR(core->state.BeamDEC, 38.4331 - 45.0, 1e-6);
    EXPECT_NEAR(core->state.BeamRA, view.LMST, 1e-6);
}

TEST_F(SkyWiringTest, TheDomeViewDrawsWhenSwitchedOn)
{
    auto core = start();
    EXPECT_FALSE(core->controls.PicSkyMapVisible);
    core->options().mnuShowDomeView();
    EXPECT_TRUE(core->controls.PicSkyMapVisible);
    const QImage &dome = sky(*core).dome().PicSkyMap();
    ASSERT_FALSE(dome.isNull());
    EXPECT_GT(drawnPixels(dome, dome.pixel(0, 0) | 0xFF000000u), dome.width() * dome.height() / 20);
    // The dome's options are the settings'.
    core->options().mnuDomeRADEC();
    EXPECT_TRUE(core->state.settings.ShowDomeRADEC);
    EXPECT_TRUE(sky(*core).dome().ShowDomeRADEC);
    core->options().mnuShowDomeView();
    EXPECT_FALSE(core->controls.PicSkyMapVisible);
}

namespace {

// What a pop-up menu showed when it opened: its visible items with their state.
struct ShownMenu
{
    QString name;
    QStringList visible;
    bool infoEnabled = true;
};

// Right-clicks `widget` at `at`; the menu that opens is looked at, then `choose` (an
// object name, may be empty) is triggered and the menu closed.
ShownMenu rightClickMenu(QWidget *widget, QPoint at, const QString &choose = {})
{
    ShownMenu shown;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown.name = menu->objectName();
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator())
                shown.visible.append(a->objectName());
            if (a->objectName() == QLatin1String("mnuDomeMoreInfo"))
                shown.infoEnabled = a->isEnabled();
            if (a->objectName() == choose)
                chosen = a;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    return shown;
}

} // namespace

TEST_F(SkyWiringTest, TheDomeViewsRightButtonOpensItsMenu)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    FormMainCore &core = w->core();
    w->menuItem(QStringLiteral("mnuShowDomeView"))->trigger();
    QWidget *dome = w->control(QStringLiteral("PicSkyMap"));
    ASSERT_TRUE(dome->isVisible());
    const QPoint centre(dome->width() / 2, dome->height() / 2);

    const ShownMenu inside = rightClickMenu(dome, centre);
    EXPECT_EQ(inside.name, QStringLiteral("mnuDomeTools"));
    EXPECT_EQ(inside.visible,
              (QStringList{"mnuDomeMoreInfo", "mnuDomeTrack", "mnuDomeAddTask", "mnuDomePlaceBeam",
                           "mnuRemoveDomeView", "mnuDomeALTAZ", "mnuDomeRADEC", "mnuDomeBackground",
                           "mnuDomeLeftTop", "mnuDomeRightTop", "mnuDomeRightBottom",
                           "mnuDomeLeftBottom"}));
    EXPECT_TRUE(inside.infoEnabled) << "the object information lists at the dome's point";
    EXPECT_FALSE(core.state.PopupMenuOpen);

    // Outside the horizon circle (a corner of the inset) there is no "Info".
    const ShownMenu corner = rightClickMenu(dome, QPoint(3, dome->height() - 3));
    EXPECT_FALSE(corner.visible.contains(QStringLiteral("mnuDomeMoreInfo")));
    EXPECT_EQ(corner.visible.size(), 11);

    // The items reach the dome's options.
    ASSERT_FALSE(core.state.settings.ShowDomeRADEC);
    rightClickMenu(dome, centre, QStringLiteral("mnuDomeRADEC"));
    EXPECT_TRUE(core.state.settings.ShowDomeRADEC);
    EXPECT_TRUE(sky(core).dome().ShowDomeRADEC);
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuDomeRADEC"))->isChecked());
    rightClickMenu(dome, centre, QStringLiteral("mnuDomeRightBottom"));
    EXPECT_EQ(core.state.settings.DomePosition, 2);
    rightClickMenu(dome, centre, QStringLiteral("mnuRemoveDomeView"));
    EXPECT_FALSE(core.controls.PicSkyMapVisible);
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuShowDomeView"))->isChecked());
    w->close();
}

TEST_F(SkyWiringTest, BeamDialogMovesTheBeamAndTheSettingsKeepIt)
{
    auto core = start();
    bool shown = false;
    Dialogs::setModalRunner([&shown](QDialog &d) {
        auto *beam = qobject_cast<FormPlaceBeam *>(&d);
        if (!beam)
            return;
        shown = true;
        beam->txtBeamAlt->setText(QStringLiteral("60"));
        beam->txtBeamAz->setText(QStringLiteral("90"));
        beam->txtNsBw->setText(QStringLiteral("10"));
        beam->txtEwBw->setText(QStringLiteral("12"));
        beam->cmdOK_Click();
    });
    core->cmdBeamChar_Click();
    Dialogs::setModalRunner({});
    ASSERT_TRUE(shown);
    const MainSettings &st = core->state.settings;
    EXPECT_DOUBLE_EQ(st.BeamAlt, 60.0);
    EXPECT_DOUBLE_EQ(st.BeamAz, 90.0);
    EXPECT_FLOAT_EQ(st.NsBw, 10.0f);
    EXPECT_FLOAT_EQ(st.EwBw, 12.0f);
    EXPECT_DOUBLE_EQ(sky(*core).mapView().BeamAlt, 60.0);
    EXPECT_FLOAT_EQ(sky(*core).skyLayers().EwBw, 12.0f);
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("BeamAlt")),
              QStringLiteral(" 60"));
    EXPECT_TRUE(core->Timer1.isActive()) << "the clock is given back";
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    // The next clock tick keeps the new beam: the settings are its owner.
    tick(*core);
    EXPECT_DOUBLE_EQ(sky(*core).mapView().BeamAlt, 60.0);
    core->refreshView();
    EXPECT_DOUBLE_EQ(sky(*core).mapView().BeamAlt, 60.0);
}

TEST_F(SkyWiringTest, ViewLimitsDialogRedrawsWithTheTypedLimits)
{
    auto core = start();
    WindowDialogs &dialogs = sky(*core).dialogs();
    FormManualView dialog(dialogs);
    ViewLimits::Boxes boxes{};
    boxes[ViewLimits::txtRA0] = QStringLiteral("10");
    boxes[ViewLimits::txtRA1] = QStringLiteral("6");
    boxes[ViewLimits::TxtDEC0] = QStringLiteral("50");
    boxes[ViewLimits::TxtDEC1] = QStringLiteral("-10");
    dialog.setBoxTexts(boxes);
    dialog.cmdOK_Click();
    const ViewRecord &view = core->views().current();
    EXPECT_DOUBLE_EQ(view.RA1, 10.0);
    EXPECT_DOUBLE_EQ(view.RA2, 6.0);
    EXPECT_DOUBLE_EQ(view.Dec1, 50.0);
    EXPECT_DOUBLE_EQ(view.Dec2, -10.0);
    EXPECT_FALSE(core->state.settings.CenterOnMeridian);
    EXPECT_NEAR(sky(*core).mapView().geometry().RASpan, 4.0, 1e-9);
}

TEST_F(SkyWiringTest, ColourSchemeAndObjectSelectionReachTheMap)
{
    auto core = start();
    WindowDialogs &dialogs = sky(*core).dialogs();
    ColorScheme scheme = dialogs.colorScheme();
    scheme.SourceColor = 0x00FF0000; // blue
    scheme.BlankScreenColor = 0x00202020;
    dialogs.setColorScheme(scheme);
    // Without the background layer the blank colour shows.
    core->views().current().ShowBackground = 0;
    core->refreshView();
    EXPECT_EQ(core->state.settings.SourceColor, 0x00FF0000);
    EXPECT_EQ(sky(*core).catalogLayers().SourceColor, 0x00FF0000);
    EXPECT_EQ(sky(*core).mapView().pic2().pixel(1, kMapHeight - 2) | 0xFF000000u, 0xFF202020u)
        << "the buffer is cleared to the new blank colour";

    // Switching the Sun off keeps it off through the next redraws.
    ShowThese table = showTheseFromFlags(dialogs.planetFlags());
    table[10] = 0;
    dialogs.PlanetDisplay(table);
    EXPECT_FALSE(core->state.settings.ShowSun);
    EXPECT_EQ(core->views().current().ShowSun, 0);
    tickToRefresh(*core);
    EXPECT_FALSE(sky(*core).skyLayers().ShowSun);
}

TEST_F(SkyWiringTest, ToolTableDrivesTheHorizonSwitch)
{
    auto core = start();
    WindowDialogs &dialogs = sky(*core).dialogs();
    bool found = false;
    for (const MenuCommand &command : dialogs.toolCommands()) {
        if (command.name != QLatin1String("mnuUseHorizonFile"))
            continue;
        found = true;
        ASSERT_TRUE(command.enabled);
        const bool before = core->state.settings.UseHorizonFile;
        command.handler();
        EXPECT_NE(core->state.settings.UseHorizonFile, before);
        EXPECT_EQ(core->options().checks.mnuUseHorizonFile, !before);
        EXPECT_EQ(sky(*core).skyLayers().horizon.UseHorizonFile, !before);
    }
    EXPECT_TRUE(found);
}

} // namespace

TEST_F(SkyWiringTest, TypingIntoThePickerInFixedTimeReachesTheView)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    QApplication::setActiveWindow(w);
    FormMainCore &core = w->core();
    const SkyMap::MapView &map = sky(core).mapView();
    auto *pick = qobject_cast<QDateTimeEdit *>(w->control(QStringLiteral("DTPick")));
    ASSERT_NE(pick, nullptr);
    auto tick = [&] {
        clock.advanceSecs(1);
        core.Timer1_Timer();
    };
    auto pickerDate = [&] { return DateTimeValue::toQDateTime(map.controls().DTPickValue); };
    auto at = [](int y, int mo, int d) {
        return QDateTime(QDate(y, mo, d), QTime(20, 0, 1), Qt::UTC);
    };
    tick();
    ASSERT_EQ(pick->text().toStdString(), "12/14/2026   20:00:01");
    EXPECT_FALSE(pick->isEnabled()) << "real time: the clock owns the picker";

    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Fixed Time"));
    ASSERT_TRUE(pick->isEnabled());
    pick->setFocus();
    ASSERT_TRUE(pick->hasFocus());

    // A step with the arrow key (December steps down: the month does not wrap).
    QTest::keyClick(pick, Qt::Key_Down);
    EXPECT_EQ(pickerDate(), at(2026, 11, 14));
    tick();
    EXPECT_EQ(pick->text().toStdString(), "11/14/2026   20:00:01");

    // Typing a year digit by digit, with the clock ticking between the keys: a half-typed
    // field survives the tick.
    pick->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClick(pick, Qt::Key_2);
    tick();
    EXPECT_EQ(pick->text().toStdString(), "11/14/2   20:00:01");
    QTest::keyClicks(pick, QStringLiteral("02"));
    tick();
    QTest::keyClick(pick, Qt::Key_7);
    tick();
    EXPECT_EQ(pick->text().toStdString(), "11/14/2027   20:00:01");
    EXPECT_EQ(pickerDate(), at(2027, 11, 14));
    pick->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(pick, QStringLiteral("03"));
    tick();
    EXPECT_EQ(pickerDate(), at(2027, 11, 3));
    EXPECT_NEAR(core.views().current().ViewDate, DateTimeValue::fromQDateTime(at(2026, 12, 14)),
                1e-9)
        << "the view keeps its time until the picked one is applied";

    // Enter applies it: the view's date and its sidereal time.
    QTest::keyClick(pick, Qt::Key_Return);
    const double want = DateTimeValue::fromQDateTime(at(2027, 11, 3));
    const ViewRecord &view = core.views().current();
    EXPECT_NEAR(view.ViewDate, want, 1e-9)
        << "want " << at(2027, 11, 3).toString().toStdString() << " got "
        << DateTimeValue::toQDateTime(view.ViewDate).toString().toStdString();
    EXPECT_NEAR(view.LMST, ModuleHorizel::CalcLST(want, view.Longitude), 1e-9);
    EXPECT_EQ(pick->text().toStdString(), "11/03/2027   20:00:01");

    // A time the program sets while the user is not in the picker still shows there.
    w->control(QStringLiteral("Pic1"))->setFocus();
    sky(core).mapView().RemoteUpdate(DateTimeValue::fromQDateTime(at(2025, 6, 1)));
    EXPECT_EQ(pick->text().toStdString(), "06/01/2025   20:00:01");
    // And back in real time the clock writes the present time into it again.
    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    tick();
    EXPECT_FALSE(pick->isEnabled());
    EXPECT_EQ(pick->text().toStdString(),
              DateTimeValue::toQDateTime(core.views().current().ViewDate)
                  .toString(QStringLiteral("MM/dd/yyyy   HH:mm:ss"))
                  .toStdString());
    EXPECT_GT(core.views().current().ViewDate, DateTimeValue::fromQDateTime(at(2026, 12, 14)));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SkyWiringTest, AfterTheBeamDialogInRealTimeThePickerStaysLockedAndTheSettingsReadAsSaved)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    FormMainCore &core = w->core();
    QWidget *pick = w->control(QStringLiteral("DTPick"));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(SkyMap::sharedState().RealTimeMode);
    ASSERT_FALSE(pick->isEnabled());
    Dialogs::setModalRunner([](QDialog &d) {
        if (auto *beam = qobject_cast<FormPlaceBeam *>(&d)) {
            beam->txtBeamAlt->setText(QStringLiteral("60"));
            beam->txtBeamAz->setText(QStringLiteral("90.5"));
            beam->txtNsBw->setText(QStringLiteral("10"));
            beam->txtEwBw->setText(QStringLiteral("12.5"));
            beam->cmdOK_Click();
        }
    });
    QTest::mouseClick(qobject_cast<QWidget *>(w->control(QStringLiteral("cmdBeamChar"))),
                      Qt::LeftButton);
    Dialogs::setModalRunner({});
    ASSERT_DOUBLE_EQ(core.state.settings.BeamAlt, 60.0);
    EXPECT_FALSE(pick->isEnabled()) << "real time is back: the clock owns the picker";
    EXPECT_FALSE(core.controls.DTPickEnabled);

    // The dialog writes each beam value as Save Settings writes it.
    auto stored = [](const char *key) {
        return Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key));
    };
    const char *keys[] = {"BeamAlt", "BeamAz", "NsBw", "EwBw"};
    QStringList fromDialog;
    for (const char *k : keys)
        fromDialog << stored(k);
    EXPECT_EQ(fromDialog, (QStringList{" 60", " 90.5", " 10", " 12.5"}));
    w->menuItem(QStringLiteral("mnuSaveSettings"))->trigger();
    QStringList fromSave;
    for (const char *k : keys)
        fromSave << stored(k);
    EXPECT_EQ(fromSave, fromDialog);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A catalogue with one record off the sky, chosen from the menu: the window loads and
// draws the other records and tells the user, in one message, which one it left out.
TEST_F(SkyWiringTest, ACatalogueWithARecordOffTheSkyLoadsItsGoodRecords)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    FormMainCore &core = w->core();
    const QString folder = Platform::programFolder();
    QFile original(folder + QStringLiteral("/Catalog/srcii.dat"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    const qsizetype records = bytes.size() / 584;
    ASSERT_GT(records, 100);
    // Record 3 gets a declination of 95 degrees.
    const double dec = 95.0;
    quint64 bits = 0;
    std::memcpy(&bits, &dec, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[2 * 584 + 8 + i] = char((bits >> (8 * i)) & 0xFF);
    const QString damaged = folder + QStringLiteral("/Catalog/damaged.dat");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    const int drawnBefore = sky(core).mapView().RadioObjectCount;
    ASSERT_GT(drawnBefore, 100);
    prompts.answer(damaged);

    w->menuItem(QStringLiteral("mnuSourceFile"))->trigger();

    const WindowCatalogs &c = catalogs(core);
    EXPECT_TRUE(c.sources.SourceFileLoaded);
    EXPECT_EQ(c.sources.Sources.size(), records - 1);
    EXPECT_EQ(c.sources.Sourcefile, damaged);
    EXPECT_EQ(core.controls.mnuSourceFile, QStringLiteral("Source File: damaged.dat"));
    EXPECT_TRUE(core.state.settings.ShowSource);
    EXPECT_EQ(
        prompts.messages(),
        QStringList{QStringLiteral("These records of the catalog source file lie outside "
                                   "the sky and were left out:\r\n") +
                    damaged +
                    QStringLiteral("\r\nRecord 3: Dec out of range: 95 (allowed -90 to 90)")});
    // The map draws the catalogue's other records.
    EXPECT_GE(sky(core).mapView().RadioObjectCount, drawnBefore - 1);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The update offer as the user meets it: a double-click on the installer's address in the
// news window, OK on the question; the updater beside the program starts with the address
// and the main program closes.
TEST_F(SkyWiringTest, OkOnTheUpdateOfferStartsTheUpdaterAndClosesTheProgram)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString updater = bin.filePath(QStringLiteral("Updater"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HORIZEL_UPDATER_STANDIN), updater));
    const QString out = bin.filePath(QStringLiteral("arguments.txt"));
    qputenv("HORIZEL_STANDIN_OUT", out.toLocal8Bit());

    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    const QString address = QStringLiteral("http://www.horizel.org/files/setup.exe");
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), QStringLiteral("New version:\r\n") +
                                                                  address + QStringLiteral("\r\n"));
    QPointer<FormHorizelNews> news(FormHorizelNews::existing());
    ASSERT_FALSE(news.isNull());
    QTextCursor at(news->Text1->document());
    at.setPosition(static_cast<int>(QStringLiteral("New version:\n").size()) + 5);
    const QPoint click = news->Text1->cursorRect(at).center();
    prompts.answer(Platform::MsgResult::Ok);

    const QByteArray binBefore = qgetenv("HORIZEL_BIN_DIR");
    qputenv("HORIZEL_BIN_DIR", bin.path().toLocal8Bit());
    QTest::mouseDClick(news->Text1->viewport(), Qt::LeftButton, {}, click);
    if (binBefore.isNull())
        qunsetenv("HORIZEL_BIN_DIR");
    else
        qputenv("HORIZEL_BIN_DIR", binBefore);
    qunsetenv("HORIZEL_STANDIN_OUT");

    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.front().text,
              QStringLiteral("Horizel will close. Press Cancel to stop this update."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out); }, 10000));
    QFile started(out);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), (QStringLiteral("|U ") + address + QStringLiteral("\n")).toUtf8());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the main window closed";
    EXPECT_TRUE(news.isNull() || !news->isVisible()) << "the news window closed";
    if (guard)
        w->close();
}

namespace {

// The readouts beside the map as the user sees them.
struct ShownReadouts
{
    QString ra, dec, alt, az, transit, beamTransit, glng, glat, ref;
};

ShownReadouts shownReadouts(const Horizel::FormMain &w)
{
    auto text = [&w](const char *name) {
        const auto *label = qobject_cast<const QLabel *>(w.control(QString::fromLatin1(name)));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
    return {text("LBLRA"),   text("LBLDEC"),         text("LBLAlt"),
            text("LBLAZ"),   text("LBLNextTransit"), text("LBLNextBeamTransit"),
            text("LBLglng"), text("LBLglat"),        text("LBLREF")};
}

// What the readouts of the sky point (ra hours, dec degrees) are by their own rules, for
// the window's view, beam and clock as they stand.
ShownReadouts readoutsOf(Horizel::SkyMapService &sky, double ra, double dec, const QString &ref)
{
    const Info::PointerReadouts r = Info::mapReadouts(ra, dec, sky.readoutContext());
    return {r.LBLRA,
            r.LBLDEC,
            r.LBLAlt,
            r.LBLAZ,
            r.LBLNextTransit,
            r.LBLNextBeamTransit,
            r.LBLglng.value_or(QStringLiteral("<none>")),
            r.LBLglat.value_or(QStringLiteral("<none>")),
            ref};
}

void expectReadouts(const ShownReadouts &got, const ShownReadouts &want)
{
    EXPECT_EQ(got.ra, want.ra);
    EXPECT_EQ(got.dec, want.dec);
    EXPECT_EQ(got.alt, want.alt);
    EXPECT_EQ(got.az, want.az);
    EXPECT_EQ(got.transit, want.transit) << "Transits In";
    EXPECT_EQ(got.beamTransit, want.beamTransit) << "Beam Transit";
    EXPECT_EQ(got.glng, want.glng) << "Gal Lng";
    EXPECT_EQ(got.glat, want.glat) << "Gal Lat";
    EXPECT_EQ(got.ref, want.ref);
}

} // namespace

// Find, in fixed time and in real time: every readout beside the map shows the found
// object at once, and the clock's ticks keep them that object's.
TEST_F(SkyWiringTest, AfterFindEveryReadoutShowsTheFoundObject)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    FormMainCore &core = w->core();
    SkyMapService &s = sky(core);
    const SkyMap::MapView &map = s.mapView();
    const QString selected = QStringLiteral("Reference - Selected Point");
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));

    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Fixed Time"));
    // The pointer rests on the map first, so the readouts show some other point.
    QTest::mouseMove(pic1, QPoint(120, 90));
    ASSERT_EQ(shownReadouts(*w).ra, ModuleHorizel::FormatRA(map.Pix2RA(120)));

    for (const char *name : {"3C 273", "JUPITER", "3C 48"}) {
        SCOPED_TRACE(name);
        prompts.answer(QString::fromLatin1(name));
        w->menuItem(QStringLiteral("mnuFindObject"))->trigger();
        ASSERT_TRUE(map.MarkerDrawn);
        ASSERT_GE(Info::SourceList().size(), 2);
        const Info::SourceListEntry &first = Info::SourceList()[1];
        ASSERT_NEAR(map.SelectedRA, first.RA, 0.05);
        expectReadouts(shownReadouts(*w), readoutsOf(s, map.SelectedRA, map.SelectedDec, selected));
    }

    // Real time: the clock keeps the marked point's readouts and counts its transits down.
    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Real Time"));
    prompts.answer(QStringLiteral("3C 273"));
    w->menuItem(QStringLiteral("mnuFindObject"))->trigger();
    ASSERT_TRUE(map.MarkerDrawn);
    const ShownReadouts found = readoutsOf(s, map.SelectedRA, map.SelectedDec, selected);
    expectReadouts(shownReadouts(*w), found);
    for (int i = 0; i < 3; ++i)
        tick(core);
    const ShownReadouts now = shownReadouts(*w);
    EXPECT_EQ(now.ra, found.ra);
    EXPECT_EQ(now.dec, found.dec);
    EXPECT_EQ(now.ref, selected);
    const double lmst = core.views().current().LMST;
    EXPECT_EQ(now.transit,
              ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(lmst, map.SelectedRA)));
    EXPECT_NE(now.transit, found.transit) << "three seconds later";
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The dome pointer's readouts are its point's, also after the clock ticks; so are the
// map pointer's after the view changes under it.
TEST_F(SkyWiringTest, TheClockKeepsThePointersReadoutsThePointersOwn)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    FormMainCore &core = w->core();
    SkyMapService &s = sky(core);
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    auto transitOf = [&core](double ra) {
        return ReadoutText::formatTimeOfDay(
            ModuleHorizel::TimeToTransit(core.views().current().LMST, ra));
    };

    // The dome view, after the pointer was on the map.
    w->menuItem(QStringLiteral("mnuShowDomeView"))->trigger();
    QWidget *dome = w->control(QStringLiteral("PicSkyMap"));
    ASSERT_TRUE(dome->isVisible());
    QTest::mouseMove(pic1, QPoint(60, 300));
    QTest::mouseMove(dome, QPoint(dome->width() / 3, dome->height() / 2));
    const double domeRA = s.PointerRA;
    const double domeDec = s.PointerDec;
    ASSERT_NE(shownReadouts(*w).ra, ModuleHorizel::FormatRA(s.mapView().Pix2RA(60)));
    tick(core);
    ShownReadouts shown = shownReadouts(*w);
    EXPECT_EQ(shown.ra, ModuleHorizel::FormatRA(domeRA));
    EXPECT_EQ(shown.transit, transitOf(domeRA));
    double l = 0.0;
    double b = 0.0;
    ModuleHorizel::RADECToGal(l, b, domeRA, domeDec);
    EXPECT_EQ(shown.glng, NumberPicture::format(l, QStringLiteral("0.00")));
    EXPECT_EQ(shown.glat, NumberPicture::format(b, QStringLiteral("0.00")));
    w->menuItem(QStringLiteral("mnuShowDomeView"))->trigger();

    // Reset View under a resting pointer: the readouts stay one point's.
    core.map().ZoomTo(MapLimits{6.0, 2.0, 40.0, -20.0});
    core.refreshView();
    QTest::mouseMove(pic1, QPoint(300, 200));
    const double pointRA = s.mapView().Pix2RA(300);
    QTest::mouseClick(w->control(QStringLiteral("cmdResetView")), Qt::LeftButton);
    ASSERT_NE(s.mapView().Pix2RA(300), pointRA) << "the view changed under the pointer";
    tick(core);
    shown = shownReadouts(*w);
    EXPECT_EQ(shown.ra, ModuleHorizel::FormatRA(pointRA));
    EXPECT_EQ(shown.transit, transitOf(pointRA));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// What the clock shows: the sidereal time and the date picker, as the user sees them.
struct ShownClock
{
    QString lmst;
    QString picker;
    bool operator==(const ShownClock &) const = default;
};

ShownClock shownClock(const Horizel::FormMain &w)
{
    const auto *lmst = qobject_cast<const QLabel *>(w.control(QStringLiteral("LBLlmst")));
    const auto *pick = qobject_cast<const QDateTimeEdit *>(w.control(QStringLiteral("DTPick")));
    return {lmst ? lmst->text() : QStringLiteral("<no LBLlmst>"),
            pick ? pick->text() : QStringLiteral("<no DTPick>")};
}

} // namespace

// With the list of the objects in the beam open, the real-time clock runs on through the
// time toggle and the start of tracking: every second its timer runs a tick and the
// sidereal time and the picker move on, also past the periodic refreshes that list the
// beam again.
TEST_F(SkyWiringTest, TheClockRunsOnWithTheBeamListOpen)
{
    // A wide beam round the zenith has objects in it, so the list opens.
    setSetting("BeamAlt", "90");
    setSetting("EwBw", "100");
    setSetting("NsBw", "100");
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    // Seconds of the timer: each runs only while the timer is on, as the event loop does.
    auto runClock = [&](int seconds, const char *after) {
        for (int i = 1; i <= seconds; ++i) {
            ASSERT_TRUE(core.Timer1.isActive())
                << "the clock stopped " << i << " s after " << after;
            const ShownClock before = shownClock(*w);
            clock.advanceSecs(1);
            core.Timer1_Timer();
            ASSERT_NE(shownClock(*w), before)
                << "the clock shows no new second " << i << " s after " << after;
        }
    };
    auto beamListOpen = [&] {
        return core.controls.ListView1Visible &&
               core.controls.txtLBLSrcList.startsWith(QStringLiteral("Objects in Beam"));
    };
    QTest::mouseClick(w->control(QStringLiteral("cmdBeamList")), Qt::LeftButton);
    ASSERT_TRUE(beamListOpen()) << core.controls.txtLBLSrcList.toStdString();
    ASSERT_NO_FATAL_FAILURE(runClock(3, "the list opened"));

    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Fixed Time"));
    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Real Time"));
    ASSERT_TRUE(beamListOpen());
    ASSERT_NO_FATAL_FAILURE(
        runClock(2 * (core.state.settings.UpdateInterval + 1), "Real Time, Fixed Time, Real Time"));
    EXPECT_TRUE(beamListOpen());

    // Screen Tools, Track, at a point of the map.
    auto *pic1 = w->control(QStringLiteral("Pic1"));
    QTest::mouseMove(pic1, QPoint(pic1->width() / 2, pic1->height() / 3));
    w->menuItem(QStringLiteral("mnuTrack"))->trigger();
    ASSERT_TRUE(core.state.Tracking);
    double trackedRA = core.state.TrackingRA;
    double trackedDec = core.state.TrackingDec;
    ASSERT_NO_FATAL_FAILURE(runClock(2 * (core.state.settings.UpdateInterval + 1), "Track"));
    // The beam follows the tracked point across the sky.
    const auto [el, az] = [&] {
        double e = 0.0;
        double a = 0.0;
        const ViewRecord &view = core.views().current();
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, trackedRA,
                                         trackedDec, e, a, 0);
        return std::pair{e, a};
    }();
    EXPECT_NEAR(core.state.settings.BeamAlt, el, 1e-9);
    EXPECT_NEAR(core.state.settings.BeamAz, az, 1e-9);
    EXPECT_NEAR(core.views().current().ViewDate, DateTimeValue::fromQDateTime(clock.nowUtc()),
                1.0 / 86400.0);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

namespace {

// The beam's RA and Dec for the window's observer at the current view's sidereal time,
// worked out here from its elevation and azimuth.
QPointF beamSkyPoint(FormMainCore &core)
{
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    double ra = 0.0;
    double dec = 0.0;
    double alt = core.state.settings.BeamAlt;
    double az = core.state.settings.BeamAz;
    ModuleHorizel::ConvertALTAZRADEC(shared.ObserverLatitude, shared.ObserverLongitude,
                                     core.views().current().LMST, ra, dec, alt, az, 1);
    return {ra, dec};
}

// The row as it describes the beam: its place on the sky at the view's moment, with the
// galactic coordinates of that place.
void expectBeamRow(const Horizel::FormMain &w, FormMainCore &core)
{
    const QPointF beam = beamSkyPoint(core);
    double l = 0.0;
    double b = 0.0;
    ModuleHorizel::RADECToGal(l, b, beam.x(), beam.y());
    const ShownReadouts shown = shownReadouts(w);
    EXPECT_EQ(shown.ref, QStringLiteral("Reference - Beam"));
    EXPECT_EQ(shown.ra, ModuleHorizel::FormatRA(beam.x()));
    EXPECT_EQ(shown.dec, ModuleHorizel::FormatDEC(beam.y()));
    EXPECT_EQ(shown.glng, NumberPicture::format(l, QStringLiteral("0.00"))) << "Gal Lng";
    EXPECT_EQ(shown.glat, NumberPicture::format(b, QStringLiteral("0.00"))) << "Gal Lat";
}

// The pointer moves over the window beside the map and the readouts' pointer labels hide.
void pointerLeavesTheMap(Horizel::FormMain &w)
{
    QWidget *client = w.findChild<QWidget *>(QStringLiteral("client"));
    ASSERT_NE(client, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), client->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
}

} // namespace

// In fixed time, a time applied with the update button or with Enter in the picker, and a
// view loaded from a file, give every readout of the row the map's new moment: the
// sidereal time beside the elevation, azimuth and transits of that moment, for the point
// the row describes (a found object, then the beam).
TEST_F(SkyWiringTest, EveryReadoutOfTheRowIsForTheMapsMoment)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    SkyMapService &s = sky(core);
    auto *pick = qobject_cast<QDateTimeEdit *>(w->control(QStringLiteral("DTPick")));
    auto *lmst = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLlmst")));
    ASSERT_TRUE(pick && lmst);
    tick(core);

    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Fixed Time"));
    prompts.answer(QStringLiteral("MOON"));
    w->menuItem(QStringLiteral("mnuFindObject"))->trigger();
    ASSERT_TRUE(s.mapView().MarkerDrawn);
    const double pointRA = s.mapView().SelectedRA;
    const double pointDec = s.mapView().SelectedDec;
    auto expectPointRow = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(lmst->text(), ModuleHorizel::Hours2HMS(core.views().current().LMST));
        expectReadouts(shownReadouts(*w), readoutsOf(s, pointRA, pointDec, core.controls.LBLREF));
    };

    // Half a year on, with the update button.
    pick->setDateTime(pick->dateTime().addDays(189).addSecs(5 * 3600));
    QTest::mouseClick(w->control(QStringLiteral("cmdUpdateSkyTime")), Qt::LeftButton);
    ASSERT_NEAR(core.views().current().ViewDate,
                DateTimeValue::fromQDateTime(clock.nowUtc()) + 189 + 5.0 / 24.0, 1e-6);
    expectPointRow("the update button");

    // Forty days on, with Enter in the picker.
    QApplication::setActiveWindow(w);
    pick->setFocus();
    ASSERT_TRUE(pick->hasFocus());
    pick->setDateTime(pick->dateTime().addDays(40).addSecs(-7 * 3600));
    QTest::keyClick(pick, Qt::Key_Return);
    ASSERT_NEAR(core.views().current().ViewDate,
                DateTimeValue::fromQDateTime(clock.nowUtc()) + 229 - 2.0 / 24.0, 1e-6);
    expectPointRow("Enter in the picker");

    // This view is saved; back in real time the clock runs on, then the view is loaded.
    const ViewRecord saved = core.views().current();
    const QString path = QDir(Platform::programFolder()).filePath(QStringLiteral("later.hlv"));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuSaveView"))->trigger();
    ASSERT_TRUE(QFile::exists(path));
    QTest::mouseClick(w->control(QStringLiteral("cmdTime")), Qt::LeftButton);
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Real Time"));
    tick(core);
    ASSERT_NO_FATAL_FAILURE(pointerLeavesTheMap(*w));
    tick(core);
    ASSERT_NE(lmst->text(), ModuleHorizel::Hours2HMS(saved.LMST));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();
    ASSERT_EQ(core.controls.cmdTime, QStringLiteral("Fixed Time"));
    ASSERT_DOUBLE_EQ(core.views().current().ViewDate, saved.ViewDate);
    EXPECT_EQ(lmst->text(), ModuleHorizel::Hours2HMS(saved.LMST)) << "Load View";
    expectBeamRow(*w, core);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In real time, once the pointer has left the map, "Reference - Beam" stands beside the
// beam's own galactic coordinates: after Reset View, and after the pointer was on the
// dome view.
TEST_F(SkyWiringTest, TheBeamsRowHasTheBeamsGalacticCoordinates)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    tick(core);

    QTest::mouseMove(pic1, QPoint(80, 60));
    tick(core);
    ASSERT_EQ(shownReadouts(*w).ref, QStringLiteral("Reference - Pointer"));
    ASSERT_EQ(shownReadouts(*w).glng,
              readoutsOf(sky(core), sky(core).PointerRA, sky(core).PointerDec, {}).glng);
    QTest::mouseClick(w->control(QStringLiteral("cmdResetView")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(pointerLeavesTheMap(*w));
    tick(core);
    {
        SCOPED_TRACE("Reset View");
        expectBeamRow(*w, core);
    }

    w->menuItem(QStringLiteral("mnuShowDomeView"))->trigger();
    QWidget *dome = w->control(QStringLiteral("PicSkyMap"));
    ASSERT_TRUE(dome->isVisible());
    QTest::mouseMove(dome, QPoint(dome->width() / 3, dome->height() / 2));
    tick(core);
    ASSERT_NO_FATAL_FAILURE(pointerLeavesTheMap(*w));
    tick(core);
    {
        SCOPED_TRACE("the dome view");
        expectBeamRow(*w, core);
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
