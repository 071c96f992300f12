// The one state of the process (time mode, UT/Local display, observer) as the real main
// windows show it: every window, button, row, page, picker and watch follows a change made
// anywhere, through the user's own gestures, on a pinned clock.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/FormObjectWatch.h"
#include "window/OpenWindows.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowObserver.h"

#include "dialogs/FormPlaceBeam.h"
#include "dialogs/ModalRunner.h"
#include "info/InfoPage.h"
#include "info/SourceList.h"
#include "observer/FormObserver.h"
#include "planning/FormDrift.h"
#include "planning/FormTracking.h"

#include "astro/DateTimeValue.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

using namespace Horizel;
using MainWindow = Horizel::FormMain;

namespace {

void store(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

struct Place
{
    const char *lat;
    const char *lng; // west-positive
    const char *zone;
};
// Sydney: 33.8688 S, 151.2093 E, zone +10.
constexpr Place kSydney{"-33.8688", "208.7907", "10"};

class MainStateTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Platform::setOnlineOverride(false);
        store("FirstUse", "False");
        store("AutoNews", "False");
        MainWindow::setServicesFactory(&skyWindowServices);
    }
    void TearDown() override
    {
        Dialogs::setModalRunner({});
        closeTopLevelWindows();
        MainWindow::setServicesFactory({});
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }

    MainWindow *newWindow(MainWindow *from)
    {
        prompts.answer(Platform::MsgResult::Ok);
        from->menuItem(QStringLiteral("MnuNewWindow"))->trigger();
        MainWindow *last = nullptr;
        for (QWidget *w : OpenWindows::loaded()) {
            if (auto *m = qobject_cast<MainWindow *>(w))
                last = m;
        }
        return last;
    }
    void tick(MainWindow *w, int seconds = 1)
    {
        clock.advanceSecs(seconds);
        w->core().Timer1_Timer();
    }
    static QString text(MainWindow *w, const char *name)
    {
        QWidget *c = w->control(QString::fromLatin1(name));
        if (auto *b = qobject_cast<QPushButton *>(c))
            return b->text();
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    static void click(MainWindow *w, const char *name)
    {
        QTest::mouseClick(w->control(QString::fromLatin1(name)), Qt::LeftButton);
    }
    static QDateTimeEdit *picker(MainWindow *w)
    {
        return qobject_cast<QDateTimeEdit *>(w->control(QStringLiteral("DTPick")));
    }
    static SkyMapService &sky(MainWindow *w)
    {
        return dynamic_cast<SkyMapService &>(w->core().map());
    }
    // The observer dialog of `w`, played by the user typing `place` and pressing OK.
    static void changeObserver(MainWindow *w, const Place &place)
    {
        dynamic_cast<WindowObserverService &>(w->core().observer())
            .window()
            .setDialogRunner(
                [place](ObserverWindow &o, const std::function<void(FormObserver &)> &prepare) {
                    FormObserver dialog(o);
                    dialog.setSystemTimeZone([] { return 0.0; });
                    if (prepare)
                        prepare(dialog);
                    dialog.Txtlat->setText(QString::fromLatin1(place.lat));
                    dialog.TxtLng->setText(QString::fromLatin1(place.lng));
                    dialog.TxtTZ->setText(QString::fromLatin1(place.zone));
                    dialog.CmdOK_Click();
                });
        w->menuItem(QStringLiteral("MnuObserver"))->trigger();
    }
    void find(MainWindow *w, const char *name)
    {
        prompts.answer(QString::fromLatin1(name));
        w->menuItem(QStringLiteral("mnuFindObject"))->trigger();
    }
    // The found object's row of the source list, selected as a click selects it.
    static void selectFirstListed(MainWindow *w)
    {
        auto *list = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("ListView1")));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->topLevelItemCount(), 0);
        list->setCurrentItem(list->topLevelItem(0));
    }
    static void pointerLeavesTheMap(MainWindow *w)
    {
        QWidget *client = w->findChild<QWidget *>(QStringLiteral("client"));
        ASSERT_NE(client, nullptr);
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), client->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(client, &move);
    }
    // The beam dialog, played by the user typing an elevation and an azimuth.
    static void setBeam(MainWindow *w, const char *alt, const char *az)
    {
        Dialogs::setModalRunner([alt, az](QDialog &d) {
            if (auto *beam = qobject_cast<FormPlaceBeam *>(&d)) {
                beam->txtBeamAlt->setText(QString::fromLatin1(alt));
                beam->txtBeamAz->setText(QString::fromLatin1(az));
                beam->cmdOK_Click();
            }
        });
        click(w, "cmdBeamChar");
        Dialogs::setModalRunner({});
    }
    // Elevation and azimuth of (ra, dec) at the current view's sidereal time and place.
    static QPointF altAz(MainWindow *w, double ra, double dec)
    {
        const ViewRecord &v = w->core().views().current();
        double alt = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(v.Latitude, v.Longitude, v.LMST, ra, dec, alt, az, 0);
        return {alt, az};
    }
    // The beam's RA and Dec at the current view's sidereal time and place.
    static QPointF beamOnTheSky(MainWindow *w)
    {
        const ViewRecord &v = w->core().views().current();
        double ra = 0.0;
        double dec = 0.0;
        double alt = w->core().state.settings.BeamAlt;
        double az = w->core().state.settings.BeamAz;
        ModuleHorizel::ConvertALTAZRADEC(v.Latitude, v.Longitude, v.LMST, ra, dec, alt, az, 1);
        return {ra, dec};
    }
    // The row names (ra, dec) at the view's own moment: its sidereal time beside the
    // elevation and azimuth of that moment.
    static void expectRowAt(MainWindow *w, double ra, double dec)
    {
        const QPointF aa = altAz(w, ra, dec);
        EXPECT_EQ(text(w, "LBLlmst"), ModuleHorizel::Hours2HMS(w->core().views().current().LMST));
        EXPECT_EQ(text(w, "LBLRA"), ModuleHorizel::FormatRA(ra));
        EXPECT_EQ(text(w, "LBLAlt"), ModuleHorizel::FormatALT(aa.x()));
        EXPECT_EQ(text(w, "LBLAZ"), ModuleHorizel::FormatAZ(aa.y()));
    }
    static QString pageText()
    {
        QFile page(Info::infoPagePath());
        if (!page.open(QIODevice::ReadOnly))
            return QStringLiteral("<no page>");
        return QString::fromLatin1(page.readAll());
    }
    static QString pageLine(const QString &page, const char *start)
    {
        const qsizetype at = page.indexOf(QLatin1String(start));
        if (at < 0)
            return QStringLiteral("<no %1>").arg(QLatin1String(start));
        return page.mid(at, page.indexOf(QLatin1String("<"), at) - at);
    }
};

// UT/Local and Real/Fixed are the process's: a second window's buttons name the modes set
// in the first, a click in either switches both, and a window in fixed time shows one
// moment (its clock stands with its picker).
TEST_F(MainStateTest, EveryWindowsTimeButtonsNameTheProcesssModes)
{
    MainWindow *first = MainWindow::open();
    click(first, "cmdLocal");
    ASSERT_EQ(text(first, "cmdLocal"), QStringLiteral("Local"));
    MainWindow *second = newWindow(first);
    ASSERT_NE(second, first);
    tick(first);
    second->core().Timer1_Timer();
    EXPECT_EQ(text(second, "cmdLocal"), QStringLiteral("Local"));
    const int zone = static_cast<int>(SkyMap::sharedState().ObserverTimeZone);
    const int localHour = (20 + zone + 24) % 24;
    EXPECT_EQ(picker(first)->time().hour(), localHour);
    EXPECT_EQ(picker(second)->time().hour(), localHour);

    click(second, "cmdLocal");
    for (MainWindow *w : {first, second}) {
        EXPECT_EQ(text(w, "cmdLocal"), QStringLiteral("UT"));
        EXPECT_EQ(picker(w)->time().hour(), 20) << "the picker shows UT";
    }

    click(first, "cmdTime");
    for (MainWindow *w : {first, second}) {
        EXPECT_EQ(text(w, "cmdTime"), QStringLiteral("Fixed Time"));
        EXPECT_TRUE(picker(w)->isEnabled());
        EXPECT_FALSE(w->control(QStringLiteral("cmdUpdateSkyTime"))->isHidden());
        EXPECT_FALSE(w->core().Timer1.isActive()) << "the sidereal time stands with the picker";
    }
    click(second, "cmdTime");
    for (MainWindow *w : {first, second}) {
        EXPECT_EQ(text(w, "cmdTime"), QStringLiteral("Real Time"));
        EXPECT_FALSE(picker(w)->isEnabled());
        EXPECT_TRUE(w->core().Timer1.isActive());
    }
}

// In real time the row's elevation and azimuth are those of the moment of the sidereal
// time beside them, for the point the row names: a pointer at rest after Fixed Time, Real
// Time; a found object; the same object in two windows.
TEST_F(MainStateTest, InRealTimeTheRowsElevationAndAzimuthFollowTheClock)
{
    MainWindow *w = MainWindow::open();
    SkyMap::MapView &map = sky(w).mapView();
    tick(w);
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    QTest::mouseMove(pic1, QPoint(pic1->width() / 3, pic1->height() / 3));
    const double ra = map.Pix2RA(pic1->width() / 3);
    const double dec = map.Pix2Dec(pic1->height() / 3);
    click(w, "cmdTime");
    ASSERT_EQ(text(w, "cmdTime"), QStringLiteral("Fixed Time"));
    clock.advanceSecs(3 * 3600);
    click(w, "cmdTime");
    ASSERT_EQ(text(w, "cmdTime"), QStringLiteral("Real Time"));
    tick(w);
    {
        SCOPED_TRACE("pointer at rest after Fixed Time, Real Time");
        expectRowAt(w, ra, dec);
    }

    find(w, "3C 273");
    ASSERT_TRUE(map.MarkerDrawn);
    const double foundRA = map.SelectedRA;
    const double foundDec = map.SelectedDec;
    tick(w, 300);
    {
        SCOPED_TRACE("five minutes after Find");
        expectRowAt(w, foundRA, foundDec);
    }

    MainWindow *second = newWindow(w);
    find(second, "3C 273");
    tick(w, 600);
    second->core().Timer1_Timer();
    {
        SCOPED_TRACE("two windows on one object");
        EXPECT_EQ(text(second, "LBLlmst"), text(w, "LBLlmst"));
        EXPECT_EQ(text(second, "LBLAlt"), text(w, "LBLAlt"));
        EXPECT_EQ(text(second, "LBLAZ"), text(w, "LBLAZ"));
        expectRowAt(second, foundRA, foundDec);
    }
}

// An information page rebuilt for a new time (the picker stepped, then the update button)
// names the beam of that time: its distance from the beam and its next beam transit are
// those a page opened afresh at that time gives.
TEST_F(MainStateTest, APageRebuiltForANewTimeNamesThatMomentsBeam)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    click(w, "cmdTime");
    setBeam(w, "30", "90");
    find(w, "3C 273");
    ASSERT_NO_FATAL_FAILURE(selectFirstListed(w));
    w->menuItem(QStringLiteral("mnuListMoreInfo"))->trigger();
    ASSERT_TRUE(pageText().contains(QLatin1String("Distance from Beam Center")));
    const QString before = pageLine(pageText(), "Distance from Beam Center");

    picker(w)->setDateTime(picker(w)->dateTime().addSecs(2 * 3600));
    click(w, "cmdUpdateSkyTime");
    const QString rebuilt = pageText();

    // The same object, computed here for the new moment's beam.
    const Info::SourceListEntry *object = nullptr;
    for (const Info::SourceListEntry &e : Info::SourceList())
        if (e.ShortName.trimmed() == QLatin1String("3C 273"))
            object = &e;
    ASSERT_NE(object, nullptr);
    const QPointF beam = beamOnTheSky(w);
    const double separation = ::FormMain::AngSep(object->RA, object->Dec, beam.x(), beam.y());
    EXPECT_EQ(pageLine(rebuilt, "Distance from Beam Center"),
              QStringLiteral("Distance from Beam Center: ") + ModuleHorizel::FormatAZ(separation) +
                  QStringLiteral(" degrees "));
    EXPECT_NE(pageLine(rebuilt, "Distance from Beam Center"), before) << "two hours later";

    ASSERT_NO_FATAL_FAILURE(selectFirstListed(w));
    w->menuItem(QStringLiteral("mnuListMoreInfo"))->trigger();
    const QString fresh = pageText();
    for (const char *line : {"Distance from Beam Center", "Next Beam Transit Time",
                             "Time until next Beam Transit", "Calculations for"})
        EXPECT_EQ(pageLine(rebuilt, line), pageLine(fresh, line)) << line;
}

// A view saved at one site and loaded at another keeps its site's beam: the row's beam and
// the drift table's offsets are of the view's latitude and longitude, as the map's outline
// is.
TEST_F(MainStateTest, AViewSavedAtAnotherSiteKeepsThatSitesBeam)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    const ViewRecord home = w->core().views().current();
    const QString path = QDir(Platform::programFolder()).filePath(QStringLiteral("home.hlv"));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuSaveView"))->trigger();
    ASSERT_TRUE(QFile::exists(path));

    changeObserver(w, kSydney);
    ASSERT_NEAR(SkyMap::sharedState().ObserverLatitude, -33.8688, 1e-4);
    ASSERT_NO_FATAL_FAILURE(pointerLeavesTheMap(w));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();
    ASSERT_DOUBLE_EQ(w->core().views().current().Latitude, home.Latitude);

    const QPointF beam = beamOnTheSky(w);
    EXPECT_EQ(text(w, "LBLREF"), QStringLiteral("Reference - Beam"));
    EXPECT_EQ(text(w, "LBLDEC"), ModuleHorizel::FormatDEC(beam.y()));
    EXPECT_NEAR(w->core().state.BeamDEC, beam.y(), 1e-9);

    w->menuItem(QStringLiteral("mnuDriftScanTable"))->trigger();
    FormDrift *drift = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FormDrift *>(t))
            drift = d;
    ASSERT_NE(drift, nullptr);
    drift->OptBeam->setChecked(true);
    drift->setStartTime(home.ViewDate);
    QTest::mouseClick(drift->cmdGen, Qt::LeftButton);
    ASSERT_FALSE(drift->rows().isEmpty());
    for (const DriftTable::Row &row : drift->rows()) {
        EXPECT_EQ(row.cells[DriftTable::VertOffset],
                  NumberPicture::format(std::abs(row.decDeg - beam.y()), QStringLiteral("00.00")))
            << row.cells[DriftTable::Name].toStdString();
    }
}

// In fixed time, after the beam dialog, the row that names the beam names the new beam.
TEST_F(MainStateTest, TheBeamRowInFixedTimeFollowsTheBeamDialog)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    ASSERT_NO_FATAL_FAILURE(pointerLeavesTheMap(w));
    click(w, "cmdTime");
    ASSERT_EQ(text(w, "LBLREF"), QStringLiteral("Reference - Beam"));
    setBeam(w, "30", "90");
    const QPointF beam = beamOnTheSky(w);
    EXPECT_EQ(text(w, "LBLREF"), QStringLiteral("Reference - Beam"));
    EXPECT_EQ(text(w, "LBLAlt"), QStringLiteral("30.00"));
    EXPECT_EQ(text(w, "LBLAZ"), QStringLiteral("090.00"));
    EXPECT_EQ(text(w, "LBLRA"), ModuleHorizel::FormatRA(beam.x()));
    EXPECT_EQ(text(w, "LBLDEC"), ModuleHorizel::FormatDEC(beam.y()));
    double l = 0.0;
    double b = 0.0;
    ModuleHorizel::RADECToGal(l, b, beam.x(), beam.y());
    EXPECT_EQ(text(w, "LBLglng"), NumberPicture::format(l, QStringLiteral("0.00")));
}

// Every picker shows its moment in the zone in use: the main picker after File > Load
// Settings changed the zone, and the drift table's start picker after the observer's zone
// changed.
TEST_F(MainStateTest, PickersKeepTheirMomentWhenTheZoneChanges)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    const double fileZone = SkyMap::sharedState().ObserverTimeZone;
    click(w, "cmdLocal");
    click(w, "cmdTime");

    w->menuItem(QStringLiteral("mnuDriftScanTable"))->trigger();
    FormDrift *drift = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<FormDrift *>(t))
            drift = d;
    ASSERT_NE(drift, nullptr);
    const double driftUT = drift->startTime() - fileZone / 24.0;
    QTest::mouseClick(drift->cmdGen, Qt::LeftButton);
    ASSERT_FALSE(drift->rows().isEmpty());
    const DriftTable::Row listed = drift->rows().first();
    // The table's times, as the start, are shown in the display in use.
    auto transitShown = [drift, &listed] {
        for (const DriftTable::Row &row : drift->rows())
            if (row.cells[DriftTable::Name] == listed.cells[DriftTable::Name])
                return row.transit;
        return -1.0;
    };

    // A zone applied in the dialog, then the stored settings (and observer file) again.
    changeObserver(w, Place{"38.4331", "79.8397", "3"});
    ASSERT_DOUBLE_EQ(SkyMap::sharedState().ObserverTimeZone, 3.0);
    EXPECT_NEAR(drift->startTime() - 3.0 / 24.0, driftUT, 1.0 / 86400.0)
        << "the drift table's start keeps its moment";
    EXPECT_NEAR(transitShown(), listed.transit + (3.0 - fileZone) / 24.0, 1e-9) << "so do its rows";
    const double moment = w->core().views().current().ViewDate;
    w->menuItem(QStringLiteral("mnuLoadDefaults"))->trigger();
    ASSERT_DOUBLE_EQ(SkyMap::sharedState().ObserverTimeZone, fileZone);
    EXPECT_EQ(picker(w)->dateTime(), DateTimeValue::toQDateTime(moment + fileZone / 24.0));
    click(w, "cmdUpdateSkyTime");
    EXPECT_NEAR(w->core().views().current().ViewDate, moment, 1.0 / 86400.0)
        << "the map moved by " << (w->core().views().current().ViewDate - moment) * 24.0 << " h";
    EXPECT_NEAR(drift->startTime() - fileZone / 24.0, driftUT, 1.0 / 86400.0);
    EXPECT_NEAR(transitShown(), listed.transit, 1e-9);
}

// The tracking table's start, picked in local time, keeps its moment when the observer's
// zone changes.
TEST_F(MainStateTest, TheTrackingTablesLocalStartKeepsItsMoment)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    const double zone = SkyMap::sharedState().ObserverTimeZone;
    w->menuItem(QStringLiteral("mnuTrackingTable"))->trigger();
    FormTracking *table = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FormTracking *>(t))
            table = f;
    ASSERT_NE(table, nullptr);
    table->optLocal->setChecked(true);
    const double start = table->startTime();
    changeObserver(w, Place{"38.4331", "79.8397", "3"});
    EXPECT_NEAR(table->startTime(), start + (3.0 - zone) / 24.0, 1.0 / 86400.0);
}

// An open information page is computed again for a new observer: it names the place the
// map now shows, not the one it was opened at.
TEST_F(MainStateTest, AnOpenPageFollowsTheObserver)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    find(w, "3C 273");
    ASSERT_NO_FATAL_FAILURE(selectFirstListed(w));
    w->menuItem(QStringLiteral("mnuListMoreInfo"))->trigger();
    ASSERT_FALSE(pageText().contains(QLatin1String("Observer Longitude: 208.791")));
    changeObserver(w, kSydney);
    EXPECT_TRUE(pageText().contains(QLatin1String("Observer Longitude: 208.791")))
        << pageLine(pageText(), "Observer Longitude").toStdString();
    EXPECT_TRUE(pageText().contains(QLatin1String("Latitude: -33.869")));
}

// A watch computes with the observer in use: after the observer moved, its elevation is
// the new place's, as the main row's is.
TEST_F(MainStateTest, AWatchComputesWithTheObserverInUse)
{
    MainWindow *w = MainWindow::open();
    tick(w);
    find(w, "3C 273");
    ASSERT_NO_FATAL_FAILURE(selectFirstListed(w));
    w->menuItem(QStringLiteral("mnuListAddWatch"))->trigger();
    FormObjectWatch *watch = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *o = qobject_cast<FormObjectWatch *>(t))
            watch = o;
    ASSERT_NE(watch, nullptr);
    const double ra = watch->wObjectRA;
    const double dec = watch->wObjectDEC;
    auto shownElevation = [watch] { return watch->LBLAlt->text().trimmed().toDouble(); };
    ASSERT_NEAR(shownElevation(), altAz(w, ra, dec).x(), 0.5);

    click(w, "cmdTime");
    changeObserver(w, kSydney);
    const double sydney = altAz(w, ra, dec).x();
    EXPECT_NEAR(shownElevation(), sydney, 0.5) << "in fixed time, at once";
    click(w, "cmdTime");
    tick(w, 60);
    EXPECT_NEAR(shownElevation(), altAz(w, ra, dec).x(), 0.5) << "and on the clock";
    EXPECT_DOUBLE_EQ(watch->wLat, SkyMap::sharedState().ObserverLatitude);
}

} // namespace
