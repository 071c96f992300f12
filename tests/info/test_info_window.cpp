// The object information in the real main window on the real map, with fixture
// catalogues: mouse events on a fixed view give the readouts and zoom, the Info command
// lists across 0 h into the pop-up, the pop-up sorts and places itself, the commands
// act on the selected row's entry, the star information gives the clock back, and the
// dome pointer marks the map.
#include "InfoTestSupport.h"
#include "InfoWindowFixture.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "info/PointerReadouts.h"
#include "info/SourceList.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

using namespace Horizel;
using InfoTest::pulsar;
using InfoTest::source;
using InfoTest::star;

namespace {

void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class InfoWindowTest : public InfoTest::SkyWindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openWindow();
        QApplication::setActiveWindow(window);
        FormMainCore &c = core();
        WindowCatalogs &cat = catalogs();
        // Fixture catalogues in ascending RA; the sources through their 584-byte form.
        cat.sources.Sources = {source(0.05, 10.0, 12.5, QStringLiteral("3C 2")),
                               source(0.20, 11.0, 0.01, QStringLiteral("Weak")),
                               source(6.00, 10.0, 50.0, QStringLiteral("Far")),
                               source(23.90, 9.0, 1.25, QStringLiteral("3C 461"))};
        cat.pulsars.Pulsars = {pulsar(QStringLiteral("J2359+1000"), 23.98, 10.5, 120.0)};
        cat.stars.Stars = {star(0.10f, 10.0f, QStringLiteral("Star A Mag>2.0 name:>Alpha")),
                           star(23.95f, 10.2f, QStringLiteral("Star B Mag>3.1"))};
        hideSunMoonAndPlanets();
        c.state.settings.ShowPulsars = true;
        openPulsarFilters();
        // A fixed view from 2 h on the left to 22 h on the right: it crosses 0 h.
        c.SetFixedTime();
        c.map().RefreshView(MapLimits{2.0, 22.0, 40.0, -40.0});
        ModuleHorizel::ShowRADEChhmmss = false;
        ModuleHorizel::ShowALTAZhhmmss = false;
    }
    void TearDown() override
    {
        closeWindow();
        WindowTest::TearDown();
    }

    SkyMap::MapView &map() { return sky().mapView(); }
    QWidget *pic1() { return window->control(QStringLiteral("Pic1")); }
    QTreeWidget *list() { return qobject_cast<QTreeWidget *>(window->control("ListView1")); }
    QStringList rowNames()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out.append(list()->topLevelItem(i)->text(0));
        return out;
    }
    QPointF at(double ra, double dec) { return {map().RA2Pix(ra), map().Dec2Pix(dec)}; }
    void moveTo(QPointF p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        sendMouse(pic1(), QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
};

} // namespace

TEST_F(InfoWindowTest, PointerMoveShowsTheReadoutsAndBothTransitModes)
{
    ASSERT_EQ(map().geometry().RALeft, 2.0);
    const ViewRecord &view = core().views().current();
    const QPointF p = at(23.5, 15.0);
    EXPECT_FALSE(core().controls.LBLNextTransitVisible);
    const qint64 picture = map().pic2().cacheKey();
    moveTo(p);
    EXPECT_EQ(map().pic2().cacheKey(), picture) << "pointer feedback never redraws the map";
    const FormMainControls &c = core().controls;
    EXPECT_EQ(c.LBLRA, ModuleHorizel::FormatRA(map().Pix2RA(p.x())));
    EXPECT_EQ(c.LBLDEC, ModuleHorizel::FormatDEC(map().Pix2Dec(p.y())));
    double ra = map().Pix2RA(p.x());
    double dec = map().Pix2Dec(p.y());
    double alt = 0.0;
    double az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az, 0);
    EXPECT_EQ(c.LBLAlt, ModuleHorizel::FormatALT(alt));
    EXPECT_EQ(c.LBLAZ, ModuleHorizel::FormatAZ(az));
    const double days = ModuleHorizel::TimeToTransit(view.LMST, ra);
    EXPECT_EQ(c.LBLNextTransit, Info::timeOfDayText(days)) << "time left";
    EXPECT_TRUE(c.LBLNextTransitVisible);
    EXPECT_TRUE(window->control(QStringLiteral("LBLNextTransit"))->isVisible());
    EXPECT_TRUE(window->control(QStringLiteral("LBLBKG"))->isVisible());
    EXPECT_EQ(pic1()->cursor().shape(), Qt::CrossCursor);
    EXPECT_DOUBLE_EQ(sky().PointerRA, ra);

    core().state.settings.TransitsAt = true;
    SkyMap::sharedState().ShowLocalTime = true;
    SkyMap::sharedState().ObserverTimeZone = -5.0;
    moveTo(p);
    EXPECT_EQ(c.LBLNextTransit, Info::timeOfDayText(view.ViewDate + days - 5.0 / 24.0))
        << "local time of day";
    SkyMap::sharedState().ShowLocalTime = false;
    SkyMap::sharedState().ObserverTimeZone = 0.0;

    // The clock's tick keeps the pointer's reference while the transit labels show.
    core().state.settings.TransitsAt = false;
    core().SetRealTime(false);
    clock.advanceSecs(1);
    core().Timer1_Timer();
    EXPECT_EQ(c.LBLREF, QStringLiteral("Reference - Pointer"));

    // While tracking, a move changes no readout.
    const QString before = c.LBLRA;
    core().state.Tracking = true;
    moveTo(at(23.0, 0.0));
    EXPECT_EQ(c.LBLRA, before);
    core().state.Tracking = false;
}

TEST_F(InfoWindowTest, DragAcrossZeroHoursZoomsAndSmallDragsAreRefused)
{
    const QPointF from = at(1.5, 30.0);
    const QPointF to = at(22.5, -20.0);
    sendMouse(pic1(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    moveTo((from + to) / 2, Qt::LeftButton);
    EXPECT_TRUE(map().overlayShown(SkyMap::MapView::Overlay::ZoomBox));
    const QImage shown = map().screenImage();
    EXPECT_NE(shown, map().pic1()) << "the box is drawn over the map";
    moveTo(to, Qt::LeftButton);
    sendMouse(pic1(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(map().overlayShown(SkyMap::MapView::Overlay::ZoomBox));
    EXPECT_EQ(map().screenImage(), map().pic1()) << "no box left behind";
    const ViewRecord &view = core().views().current();
    EXPECT_NEAR(view.RA1, 1.5, 1e-6);
    EXPECT_NEAR(view.RA2, 22.5, 1e-6);
    EXPECT_NEAR(view.Dec1, 30.0, 1e-6);
    EXPECT_NEAR(view.Dec2, -20.0, 1e-6);
    EXPECT_TRUE(map().geometry().WrapsZeroHour);

    // A drag 1 pixel wide is refused with the message; the view stays.
    sendMouse(pic1(), QEvent::MouseButtonPress, QPointF(100, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(pic1(), QEvent::MouseButtonRelease, QPointF(101, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(core().controls.LBLStatus, QStringLiteral("Select larger region"));
    EXPECT_NEAR(view.RA1, 1.5, 1e-6);
    // A plain click clears the status line and ends the centring.
    core().state.settings.CenterOnMeridian = true;
    sendMouse(pic1(), QEvent::MouseButtonPress, QPointF(100, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(pic1(), QEvent::MouseButtonRelease, QPointF(100, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(core().controls.LBLStatus, QStringLiteral("Select larger region"))
        << "cleared, then the redraw's own count";
    EXPECT_FALSE(core().state.settings.CenterOnMeridian);
    EXPECT_NEAR(view.RA1, 1.5, 1e-6);
}

TEST_F(InfoWindowTest, InfoListsAcrossZeroHoursIntoThePopupThatSortsAndPlacesItself)
{
    moveTo(at(0.0, 10.0));
    window->menuItem(QStringLiteral("mnuInfo"))->trigger();
    // The view spans 4 h: the window is 4/35 h either way of 0 h, 80/35 degrees of Dec.
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("3C 2"), QStringLiteral("3C 461"),
                                       QStringLiteral("J2359+1000 (p)")}))
        << "Flux text descending; Weak at 0.20 h lies outside";
    auto *caption = qobject_cast<QLineEdit *>(window->control(QStringLiteral("txtLBLSrcList")));
    EXPECT_EQ(caption->text(), QStringLiteral("   3 Sources Found"));
    EXPECT_EQ(core().controls.LBLStatus, QStringLiteral("   3 Sources Found"));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_TRUE(window->control(QStringLiteral("txtLBLSrcListX"))->isVisible());
    // Both boxes show the bold 9-point caption font.
    for (const QWidget *box :
         {static_cast<QWidget *>(caption), window->control(QStringLiteral("txtLBLSrcListX"))}) {
        EXPECT_EQ(box->font().family(), QStringLiteral("Arial")) << box->objectName().toStdString();
        EXPECT_EQ(box->font().pointSize(), 9);
        EXPECT_TRUE(box->font().bold());
    }
    EXPECT_EQ(list()->currentItem()->text(0), QStringLiteral("3C 2")) << "the row of entry 1";
    EXPECT_NEAR(info().InfoPointRA, 0.0, 1e-9);

    // Placed on the map, its list under its caption, the close box at its right end.
    const QRect mapRect(QPoint(0, 0), pic1()->size());
    EXPECT_TRUE(mapRect.contains(caption->geometry())) << caption->geometry().x();
    EXPECT_EQ(list()->geometry().topLeft(), caption->geometry().bottomLeft() + QPoint(0, 1));
    EXPECT_EQ(window->control(QStringLiteral("txtLBLSrcListX"))->geometry().right(),
              caption->geometry().right() - 5);

    // Header clicks sort by text: "Flux" flips to ascending, "Source Name" sorts names.
    QHeaderView *header = list()->header();
    auto clickHeader = [&](int section) {
        QCoreApplication::processEvents();
        ASSERT_GE(header->sectionViewportPosition(section), 0);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(section) + 12, header->height() / 2));
    };
    clickHeader(4);
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("J2359+1000 (p)"), QStringLiteral("3C 461"),
                                       QStringLiteral("3C 2")}));
    clickHeader(0);
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("3C 2"), QStringLiteral("3C 461"),
                                       QStringLiteral("J2359+1000 (p)")}));

    // Point To: the marker goes on the selected row's object.
    list()->setCurrentItem(list()->topLevelItem(1));
    window->menuItem(QStringLiteral("mnuListPointTo"))->trigger();
    EXPECT_TRUE(map().MarkerDrawn);
    EXPECT_EQ(core().controls.LBLREF, QStringLiteral("Reference - Selected Point"));
    EXPECT_NEAR(map().PointerX, map().RA2Pix(23.90), 1e-6);

    // Nothing near the pointer: a message, the pop-up goes, the texts stay.
    moveTo(at(12.0, -30.0));
    prompts.answer(Platform::MsgResult::Ok);
    map().MarkPoint = false;
    map().MarkerDrawn = false;
    window->menuItem(QStringLiteral("mnuInfo"))->trigger();
    EXPECT_EQ(prompts.messages().value(0), QStringLiteral("No Sources Near Pointer."));
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("   3 Sources Found"));
}

TEST_F(InfoWindowTest, CommandsActOnNothingWhenTheirEntryHasGone)
{
    int beamPlaced = 0;
    QPointF placedAt;
    info().placeBeam = [&] {
        ++beamPlaced;
        placedAt = QPointF(map().PointerX, map().PointerY);
    };
    moveTo(at(0.0, 10.0));
    window->menuItem(QStringLiteral("mnuInfo"))->trigger();
    ASSERT_EQ(list()->currentItem()->text(0), QStringLiteral("3C 2"));

    // Move Beam To on an object inside the view: no recentring, the beam goes there.
    const double ra1 = core().views().current().RA1;
    info().mnuListMoveBeamTo_Click();
    EXPECT_EQ(beamPlaced, 1);
    EXPECT_EQ(core().views().current().RA1, ra1);
    EXPECT_NEAR(placedAt.x(), map().RA2Pix(0.05), 1e-6);
    EXPECT_NEAR(placedAt.y(), map().Dec2Pix(10.0), 1e-4);

    // Another window lists something else: the row's entry is gone.
    QVector<Info::SourceListEntry> other(2);
    other[1].setShortName(QStringLiteral("Cas A"));
    other[1].RA = 23.4;
    Info::SourceList() = other;
    info().mnuListMoveBeamTo_Click();
    info().mnuListPointTo_Click();
    EXPECT_EQ(beamPlaced, 1) << "no beam move to an empty entry";
    EXPECT_FALSE(map().MarkerDrawn) << "no marker at RA 0, Dec 0";
    EXPECT_EQ(core().controls.LBLStatus, QStringLiteral("3C 2 is no longer listed."));

    // An object outside the view is brought into it first.
    Info::SourceList()[1].setShortName(QStringLiteral("3C 2"));
    Info::SourceList()[1].RA = 12.0;
    Info::SourceList()[1].Dec = 5.0;
    info().mnuListMoveBeamTo_Click();
    EXPECT_EQ(beamPlaced, 2);
    EXPECT_TRUE(map().InRangeXY(12.0, 5.0));
    EXPECT_NEAR(placedAt.x(), map().RA2Pix(12.0), 1e-6);
}

TEST_F(InfoWindowTest, StarInfoFindsTheNearestStarAndAlwaysGivesTheClockBack)
{
    core().SetRealTime(false);
    ASSERT_TRUE(core().Timer1.isActive());
    ASSERT_TRUE(SkyMap::sharedState().RealTimeMode);
    // Near 24 h: star B at 23.95 h, the window reaching 23.999 h.
    sky().runOnMap([&](SkyMap::MapView &m) {
        m.PointerX = m.RA2Pix(23.97);
        m.PointerY = m.Dec2Pix(10.0);
    });
    prompts.answer(Platform::MsgResult::Ok);
    window->menuItem(QStringLiteral("mnuStarInfo"))->trigger();
    EXPECT_EQ(core().controls.LBLStatus.trimmed(), QStringLiteral("Star B\r\nMag: 3.1"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(QStringLiteral("\r\nRA: ") +
                                               ModuleHorizel::FormatRA(23.95f)));
    EXPECT_TRUE(map().MarkerDrawn);
    EXPECT_EQ(map().marker.CentreX, static_cast<int>(std::nearbyint(map().RA2Pix(23.95f))));
    EXPECT_TRUE(core().Timer1.isActive());
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core().controls.mnuRealTimeChecked);

    // No star at or above the window's low end: the message, and the clock still
    // comes back.
    dynamic_cast<SkyCatalogService &>(core().catalog()).catalogs().stars.Stars.removeLast();
    sky().runOnMap([&](SkyMap::MapView &m) { m.PointerX = m.RA2Pix(1.0); });
    prompts.answer(Platform::MsgResult::Ok);
    window->menuItem(QStringLiteral("mnuStarInfo"))->trigger();
    EXPECT_EQ(prompts.messages().value(1), QStringLiteral("No star near pointer"));
    EXPECT_TRUE(core().Timer1.isActive());
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_NE(core().views().current().RealTime, 0);
}

TEST_F(InfoWindowTest, TheClockStandsStillWhileTheMapsMenuIsOpen)
{
    core().SetRealTime(false);
    clock.advanceSecs(1);
    core().Timer1_Timer();
    const QString lmstBefore = core().controls.LBLlmst;
    bool sawOpen = false;
    QString lmstDuring;
    QTimer::singleShot(0, [&] {
        sawOpen = core().state.PopupMenuOpen;
        clock.advanceSecs(5);
        core().Timer1_Timer();
        lmstDuring = core().controls.LBLlmst;
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    sendMouse(pic1(), QEvent::MouseButtonRelease, QPointF(50, 60), Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(lmstDuring, lmstBefore) << "the tick was skipped";
    EXPECT_FALSE(core().state.PopupMenuOpen);
    EXPECT_DOUBLE_EQ(map().PointerX, 50.0);
    core().Timer1_Timer();
    EXPECT_NE(core().controls.LBLlmst, lmstBefore);
}

TEST_F(InfoWindowTest, DomePointerReadsTheSkyAndMarksTheMap)
{
    core().options().mnuShowDomeView();
    core().syncOptionFlags();
    core().refreshView();
    ASSERT_TRUE(core().controls.PicSkyMapVisible);
    const ViewRecord &view = core().views().current();
    // The whole sky: every point above the horizon lies on the map.
    core().map().RefreshView(MapLimits{23.99999, 0.0, 90.0, -90.0});

    // The zenith: elevation 90, azimuth 360, RA the sidereal time, Dec the latitude.
    core().PicSkyMap_MouseMove(0.0, 0.0);
    EXPECT_EQ(core().controls.LBLAlt, ModuleHorizel::FormatALT(90.0));
    EXPECT_EQ(core().controls.LBLAZ, ModuleHorizel::FormatAZ(360.0));
    EXPECT_NEAR(sky().PointerRA, view.LMST, 1e-6);
    EXPECT_NEAR(sky().PointerDec, view.Latitude, 1e-6);
    EXPECT_TRUE(core().controls.LBLNextTransitVisible);
    EXPECT_TRUE(sky().MapArrowShown());
    EXPECT_NE(map().screenImage(), map().pic1()) << "the arrow is drawn over the map";
    EXPECT_FALSE(sky().DomeArrowShown());

    // Due east on the horizon circle, then outside it: the readouts keep their values.
    core().PicSkyMap_MouseMove(-1.0, 0.0);
    EXPECT_EQ(core().controls.LBLAZ, ModuleHorizel::FormatAZ(90.0));
    const QString alt = core().controls.LBLAlt;
    core().PicSkyMap_MouseMove(-0.9, -0.9);
    EXPECT_EQ(core().controls.LBLAlt, alt);

    // The dome's menu offers "Info" inside the circle only, the telescope's items after it.
    auto domeMenuInfo = [&](double x, double y) {
        bool infoShown = false;
        QTimer::singleShot(0, [&] {
            infoShown = window->menuItem(QStringLiteral("mnuDomeMoreInfo"))->isVisible();
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        core().PicSkyMap_MouseUp(x, y, 2);
        return infoShown;
    };
    EXPECT_FALSE(domeMenuInfo(-0.9, -0.9));
    EXPECT_TRUE(domeMenuInfo(0.2, 0.1));
    auto *domeMenu = window->findChild<QMenu *>(QStringLiteral("mnuDomeTools"));
    ASSERT_NE(domeMenu, nullptr);
    const QList<QAction *> items = domeMenu->actions();
    const qsizetype infoAt = items.indexOf(window->menuItem(QStringLiteral("mnuDomeMoreInfo")));
    EXPECT_EQ(items.indexOf(window->menuItem(QStringLiteral("mnuDomeTrack"))), infoAt + 1);
    EXPECT_EQ(items.indexOf(window->menuItem(QStringLiteral("mnuDomePlaceBeam"))) + 1,
              items.indexOf(window->menuItem(QStringLiteral("mnuRemoveDomeView"))));

    // "Info" lists around the map point under the last dome pointer.
    core().PicSkyMap_MouseMove(0.0, 0.0);
    ASSERT_TRUE(sky().MapArrowShown());
    prompts.answer(Platform::MsgResult::Ok);
    window->menuItem(QStringLiteral("mnuDomeMoreInfo"))->trigger();
    EXPECT_NEAR(info().InfoPointRA, map().Pix2RA(sky().MapArrowX), 1e-9);
    EXPECT_NEAR(info().InfoPointDec, map().Pix2Dec(sky().MapArrowY), 1e-9);
    core().map().RefreshView(MapLimits{2.0, 22.0, 40.0, -40.0});

    // The map pointer marks its sky point on the dome, above the horizon only.
    double alt0 = 0.0;
    double az0 = 0.0;
    double ra = view.LMST;
    double dec = view.Latitude - 30.0;
    ModuleHorizel::ConvertALTAZRADEC(view.Latitude, 0.0, view.LMST, ra, dec, alt0, az0, 0);
    if (map().InRangeXY(ra, dec)) {
        moveTo(at(ra, dec));
        EXPECT_TRUE(sky().DomeArrowShown());
    }
    moveTo(at(std::fmod(view.LMST + 12.0, 24.0), -35.0));
    EXPECT_FALSE(sky().DomeArrowShown()) << "below the horizon";
    // The map shows no dome arrow once the dome is hidden.
    core().PicSkyMap_MouseMove(0.0, 0.0);
    core().options().mnuShowDomeView();
    core().syncOptionFlags();
    core().controls.PicSkyMapVisible = false;
    moveTo(at(1.0, 0.0));
    EXPECT_FALSE(sky().MapArrowShown());
}

TEST_F(InfoWindowTest, WholeViewAndLastPointListingsAndThePlotFluxItem)
{
    core().state.settings.ShowJupiter = true;
    core().map().RefreshView(MapLimits{23.99999, 0.0, 90.0, -90.0});
    info().DoInfo(WindowInfoService::ListAt::WholeView);
    QStringList names = rowNames();
    EXPECT_TRUE(names.contains(QStringLiteral("Jupiter")));
    EXPECT_TRUE(names.contains(QStringLiteral("Far")));
    EXPECT_EQ(names.size(), 6) << names.join(u'|').toStdString();
    // "Plot Flux" is not offered for Jupiter, the Moon or the Sun.
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        list()->setCurrentItem(list()->topLevelItem(i));
        const QString name = list()->topLevelItem(i)->text(0);
        EXPECT_EQ(info().plotFluxOffered(), name != QLatin1String("Jupiter")) << name.toStdString();
    }

    // A listing at the pointer sets the info point; a later one at the last point keeps it
    // wherever the pointer has gone since.
    core().state.settings.ShowJupiter = false;
    moveTo(at(6.0, 10.0));
    info().DoInfo(WindowInfoService::ListAt::Pointer);
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Far")});
    moveTo(at(0.05, 10.0));
    info().DoInfo(WindowInfoService::ListAt::LastPoint);
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Far")});
    EXPECT_NEAR(info().InfoPointRA, 6.0, 1e-6);
}
