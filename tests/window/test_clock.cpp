// The one-second clock and the update cycle, on a pinned clock.
#include "WindowFakes.h"

#include "astrotext/AngleText.h"

#include "window/ReadoutText.h"
#include "window/StartUp.h"

#include "astro/DateTimeValue.h"
#include "platform/SettingsStore.h"

#include <QWidget>

#include <cmath>

using namespace Horizel;

namespace {

// Writes to the stored settings that the window reads as it loads, so a test calls this before
// start(); a later call would not reach a core that is already loaded.
void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// Drives the clock by hand: start() loads a core on the fakes, and tick() moves the pinned time
// and calls the timer handler directly. The cases run no event loop, so Timer1 does not fire by
// itself and the number of ticks is exact.
class WindowClockTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Stored before any core loads, so that loading does not take the first-use path.
        setSetting("FirstUse", "False");
    }
    // The caller owns the core. Held in a local of the test body, it is destroyed before the
    // fixture and so before the fakes its services refer to.
    std::unique_ptr<FormMainCore> start()
    {
        auto core = std::make_unique<FormMainCore>(fakes.factory());
        core->Form_Load();
        return core;
    }
    void tick(FormMainCore &core, int seconds = 1)
    {
        // Time moves first, so the handler sees the new moment. The whole step is one tick:
        // tick(core, 3600) is a single call an hour later, not 3600 calls.
        clock.advanceSecs(seconds);
        core.Timer1_Timer();
    }
    Fakes fakes;
};

// An object-watch window as the clock sees it: tagged, with wTime, wlmst and UpdateAll.
class WatchWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double wTime MEMBER wTime)
    Q_PROPERTY(double wlmst MEMBER wlmst)
public:
    WatchWindow() { setProperty("Tag", QStringLiteral("Object Watch")); }
    // Invokable, so that it can be called by name through the meta-object; the clock code does not
    // know this class.
    Q_INVOKABLE void UpdateAll() { ++updates; }
    double wTime = 0.0;
    double wlmst = 0.0;
    int updates = 0;
};

} // namespace

TEST_F(WindowClockTest, LmstAndReadoutsChangeEveryTick)
{
    auto core = start();
    ASSERT_TRUE(core->Timer1.isActive());
    EXPECT_EQ(core->Timer1.interval(), 1000);

    tick(*core);
    // A reference, so after the second tick it shows the new values. That is why the first
    // sidereal time is copied into a double below.
    const ViewRecord &view = core->views().Views[0];
    const double wantUT = DateTimeValue::fromQDateTime(clock.nowUtc());
    EXPECT_NEAR(view.ViewDate, wantUT, 1e-8) << "want " << wantUT << " got " << view.ViewDate;
    const double wantLST = ModuleHorizel::CalcLST(wantUT, view.Longitude);
    EXPECT_NEAR(view.LMST, wantLST, 1e-9);
    const QString firstLmst = core->controls.LBLlmst;
    EXPECT_EQ(firstLmst, ModuleHorizel::Hours2HMS(wantLST));
    EXPECT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Beam"));
    EXPECT_FALSE(core->controls.LBLRA.isEmpty());
    EXPECT_EQ(core->controls.DTPick, clock.nowUtc());
    EXPECT_FALSE(core->state.ClockBusy);

    const double firstLST = view.LMST;
    tick(*core);
    EXPECT_NE(core->controls.LBLlmst, firstLmst);
    // One second of time is 1.0027379 seconds of sidereal time.
    EXPECT_NEAR((view.LMST - firstLST) * 3600.0, 1.0027379, 1e-3);
}

// The beam stays at a fixed altitude, so its right ascension has to advance with sidereal time:
// about 1.0027 hours for one hour of clock time.
TEST_F(WindowClockTest, BeamFollowsTheSkyEverySecond)
{
    auto core = start();
    tick(*core);
    const double ra1 = core->state.BeamRA;
    tick(*core, 3600);
    const double ra2 = core->state.BeamRA;
    // Adding 48 keeps the dividend positive when the right ascension has wrapped past 24. From
    // 23.5 to 0.5027 the difference is -22.9973, which becomes 25.0027 and then 1.0027.
    double diff = std::fmod(ra2 - ra1 + 48.0, 24.0);
    EXPECT_NEAR(diff, 1.0027379, 1e-3) << "beam RA " << ra1 << " then " << ra2;
    EXPECT_NEAR(core->state.settings.BeamAlt, 45.0, 1e-12);
}

TEST_F(WindowClockTest, FullUpdateAfterTheInterval)
{
    auto core = start();
    // The numbers below rest on this default. Fifteen ticks bring the counter to 15, and the next
    // tick finds the interval reached, refreshes and sets the counter back to zero.
    ASSERT_EQ(core->state.settings.UpdateInterval, 15);
    for (int i = 1; i <= 15; ++i)
        tick(*core);
    EXPECT_EQ(fakes.calls.count("SetViewtoMeridian"), 0);
    tick(*core);
    EXPECT_EQ(fakes.calls.count("SetViewtoMeridian"), 1) << "the 16th tick refreshes";
    EXPECT_EQ(fakes.calls.count("CheckForNews 0"), 1);
    EXPECT_TRUE(core->state.FirstRefreshDone);
    // The refreshing tick leaves the counter at zero, so the second round again takes 16 ticks: 15
    // to count and one to refresh.
    for (int i = 1; i <= 16; ++i)
        tick(*core);
    EXPECT_EQ(fakes.calls.count("SetViewtoMeridian"), 2);
    EXPECT_EQ(fakes.calls.count("CheckForNews 0"), 1) << "the news check runs once";
}

TEST_F(WindowClockTest, StoredIntervalAndForcedRefresh)
{
    setSetting("UpdateInterval", "5");
    auto core = start();
    EXPECT_EQ(core->state.settings.UpdateInterval, 5);
    tick(*core);
    // A counter equal to the interval makes the next tick a refreshing one. Other cases below use
    // the same step instead of ticking through the whole interval.
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    tick(*core);
    EXPECT_EQ(fakes.calls.count("SetViewtoMeridian"), 1) << "forced at the next tick";
    EXPECT_EQ(core->state.UpdateCounter, 0);
}

TEST_F(WindowClockTest, NoNewsCheckWhenAutoNewsIsOff)
{
    // The blanks are deliberate: the stored text must still be read as off with spaces around it.
    setSetting("AutoNews", " False ");
    auto core = start();
    for (int i = 0; i < 16; ++i)
        tick(*core);
    EXPECT_EQ(fakes.calls.count("CheckForNews 0"), 0);
    // The first refresh counts as done even though no news check went with it.
    EXPECT_TRUE(core->state.FirstRefreshDone);
}

TEST_F(WindowClockTest, CentringChoices)
{
    struct Case
    {
        const char *what;
        bool tracking, domeShown, meridian, beam;
        const char *want;
    };
    // The rows fix the order of choice. Tracking wins over the meridian only while the dome is
    // hidden; with the dome shown, the second row falls through to the meridian. With nothing
    // chosen the view is redrawn where it is.
    const Case cases[] = {
        {"tracking, dome hidden", true, false, true, false, "SetViewtoRADEC"},
        {"tracking, dome shown", true, true, true, false, "SetViewtoMeridian"},
        {"meridian", false, false, true, false, "SetViewtoMeridian"},
        {"beam", false, false, false, true, "SetViewtoBeam"},
        {"neither", false, false, false, false, "RefreshView"},
    };
    for (const Case &c : cases) {
        fakes.calls.log.clear();
        // A new core for each row, so that no choice carries over from the row before.
        auto core = start();
        core->state.Tracking = c.tracking;
        core->state.TrackingName = QStringLiteral("3C 273");
        core->controls.PicSkyMapVisible = c.domeShown;
        core->state.settings.CenterOnMeridian = c.meridian;
        core->state.settings.CenterOnBeam = c.beam;
        core->state.UpdateCounter = core->state.settings.UpdateInterval;
        // Cleared again after the start, because loading may log the very call that the row
        // counts.
        fakes.calls.log.clear();
        tick(*core);
        EXPECT_EQ(fakes.calls.count(QString::fromLatin1(c.want)), 1) << c.what;
    }
}

TEST_F(WindowClockTest, FixedTimeStopsTheRealTimeWork)
{
    auto core = start();
    tick(*core);
    // The menu toggles: this click goes to fixed time, and the second one below goes back to real
    // time.
    core->mnuRealTime_Click();
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_FALSE(core->Timer1.isActive());
    EXPECT_FALSE(core->controls.mnuRealTimeChecked);
    EXPECT_TRUE(core->controls.cmdUpdateSkyTimeVisible);
    EXPECT_EQ(core->controls.LBLStatus, QStringLiteral("Fixed Time"));
    EXPECT_EQ(core->controls.cmdTime, QStringLiteral("Fixed Time"));
    EXPECT_EQ(core->views().Views[0].RealTime, 0);
    EXPECT_TRUE(core->controls.DTPickEnabled);

    // Another window's clock still runs; this window's real-time work stands still.
    const double date = core->views().Views[0].ViewDate;
    // Kept to show that a handler call in fixed time does not even count towards the next refresh.
    // The tick below calls the handler directly although Timer1 is stopped.
    const int counter = core->state.UpdateCounter;
    const QString ra = core->controls.LBLRA;
    tick(*core, 30);
    EXPECT_EQ(core->views().Views[0].ViewDate, date);
    EXPECT_EQ(core->state.UpdateCounter, counter);

    core->mnuRealTime_Click();
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_EQ(core->controls.LBLStatus, QStringLiteral("Real Time"));
    EXPECT_EQ(core->controls.cmdTime, QStringLiteral("Real Time"));
    EXPECT_FALSE(core->controls.cmdUpdateSkyTimeVisible);
    EXPECT_EQ(core->views().Views[0].RealTime, -1);
    tick(*core);
    EXPECT_GT(core->views().Views[0].ViewDate, date);
}

// The mode changes in the middle of a tick, inside a service call. The end of the tick therefore
// has to go by the mode as it is then, not as it was when the tick began.
TEST_F(WindowClockTest, SwitchingToFixedTimeWhileATickWaitsLeavesTheClockOff)
{
    setSetting("AutoNews", "True");
    auto core = start();
    ASSERT_TRUE(core->Timer1.isActive());
    // The first periodic refresh checks the news; the user switches to fixed time while
    // that check waits for the web.
    fakes.news->whileChecking = [&core] { core->mnuRealTime_Click(); };
    // The news check belongs to the first periodic refresh, so that refresh is forced to make the
    // hook run in this tick.
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    tick(*core);
    ASSERT_EQ(fakes.calls.count("CheckForNews 0"), 1);
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_FALSE(core->Timer1.isActive()) << "the end of the tick does not restart the clock";
    EXPECT_FALSE(core->state.ClockBusy);

    // Back in real time, each tick restarts the clock as before.
    fakes.news->whileChecking = {};
    // The hook is emptied before this click, so that no later check can toggle the mode a second
    // time.
    core->mnuRealTime_Click();
    ASSERT_TRUE(core->Timer1.isActive());
    tick(*core);
    EXPECT_TRUE(core->Timer1.isActive());
}

TEST_F(WindowClockTest, AFailingStepDoesNotStopTheClock)
{
    auto core = start();
    // Set after start(), so that the failure hits the tick and not the loading of the window.
    fakes.map->throwIn = QStringLiteral("SetViewtoMeridian");
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    tick(*core);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_FALSE(core->state.ClockBusy);
    // The status line must carry both the name of the step that failed and the text of the
    // exception.
    EXPECT_TRUE(core->controls.LBLStatus.contains(QStringLiteral("periodic refresh")))
        << core->controls.LBLStatus.toStdString();
    EXPECT_TRUE(core->controls.LBLStatus.contains(QStringLiteral("map failure")));
    // The counter starts again, so the failing redraw is not retried every second.
    EXPECT_EQ(core->state.UpdateCounter, 0);

    // With the failure gone, the next tick must move the sidereal time on, which shows that the
    // clock works and is not merely marked active.
    fakes.map->throwIn.clear();
    const double lst = core->views().Views[0].LMST;
    tick(*core);
    EXPECT_GT(core->views().Views[0].LMST, lst);
}

// The beam redraw runs on an ordinary tracking tick, so no refresh is forced here. It is a
// different step from the periodic refresh, and its failure must be contained as well.
TEST_F(WindowClockTest, AFailingBeamRedrawWhileTrackingDoesNotStopTheClock)
{
    auto core = start();
    core->state.Tracking = true;
    core->state.TrackingName = QStringLiteral("Jupiter");
    fakes.map->throwIn = QStringLiteral("RedrawAntennas");
    tick(*core);
    EXPECT_TRUE(core->Timer1.isActive());
    EXPECT_FALSE(core->state.ClockBusy);
    EXPECT_TRUE(core->controls.LBLStatus.contains(QStringLiteral("beam redraw")));
}

TEST_F(WindowClockTest, NoTickWhileBusy)
{
    for (int which = 0; which < 4; ++which) {
        auto core = start();
        MainWindowState &s = core->state;
        // Pointers into the state of this round's core. One flag is raised per round, so each must
        // stop the tick alone.
        bool *flag[] = {&s.Closing, &s.Loading, &s.PopupMenuOpen, &s.Connecting};
        *flag[which] = true;
        // Both checks are needed: the sidereal time must keep its value from loading, and the
        // label, which a tick fills, must still be empty.
        const double lst = core->views().Views[0].LMST;
        tick(*core);
        EXPECT_EQ(core->views().Views[0].LMST, lst) << "flag " << which;
        EXPECT_TRUE(core->controls.LBLlmst.isEmpty());
        EXPECT_TRUE(core->Timer1.isActive()) << "a skipped tick leaves the clock as it was";
    }
}

// Loading only notes the wish to connect; the first tick carries it out. The fake refuses the
// connection by default, so the second tick also shows that a failed attempt is not repeated.
TEST_F(WindowClockTest, ConnectOnTheFirstTick)
{
    setSetting("ConnectToScopeOnStartUp", "True");
    auto core = start();
    EXPECT_TRUE(core->state.ConnectPending);
    EXPECT_FALSE(core->state.settings.ShowTelescopePanel);
    tick(*core);
    EXPECT_EQ(fakes.calls.count("ConnectToTelescope"), 1);
    EXPECT_TRUE(core->state.settings.ShowTelescopePanel);
    // Showing the panel for the connection is also written to the stored settings, not just to
    // this window's state.
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                   QStringLiteral("ShowTelescopePanel")),
              QStringLiteral("True"));
    EXPECT_FALSE(core->state.ConnectPending);
    tick(*core);
    EXPECT_EQ(fakes.calls.count("ConnectToTelescope"), 1);
}

// With the panel already shown, connecting must leave it shown; a step that merely toggled it
// would hide it here.
TEST_F(WindowClockTest, ConnectWithThePanelAlreadyShown)
{
    setSetting("ConnectToScopeOnStartUp", "True");
    setSetting("ShowTelescopePanel", "True");
    auto core = start();
    tick(*core);
    EXPECT_TRUE(core->state.settings.ShowTelescopePanel);
    EXPECT_EQ(fakes.calls.count("ConnectToTelescope"), 1);
}

TEST_F(WindowClockTest, TrackingAPlanetMovesItAndTheBeam)
{
    auto core = start();
    MainWindowState &s = core->state;
    s.Tracking = true;
    s.TrackingName = QStringLiteral("Mars");
    tick(*core);
    const double ra1 = s.TrackingRA;
    const double dec1 = s.TrackingDec;
    // Either coordinate may be near zero by itself, so one that differs from zero is enough to
    // show that the position was worked out.
    EXPECT_TRUE(ra1 != 0.0 || dec1 != 0.0);
    EXPECT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Tracking Object  - Mars"));
    // Six hours in a single tick, long enough for the planet's own motion to show in its right
    // ascension.
    tick(*core, 6 * 3600);
    EXPECT_NE(s.TrackingRA, ra1);
    // No telescope link: the beam sits on the tracked object.
    EXPECT_DOUBLE_EQ(s.BeamRA, s.TrackingRA);
    EXPECT_DOUBLE_EQ(s.BeamDEC, s.TrackingDec);
    // No refresh is due in these two ticks, so the redraws come from the tracking itself, at least
    // one per tick.
    EXPECT_GE(fakes.calls.count("RedrawAntennas"), 2);
    // The readouts show the position from before this tick's update.
    EXPECT_EQ(core->controls.LBLRA, ModuleHorizel::FormatRA(ra1));
    EXPECT_FALSE(core->controls.txtMoveToALT.isEmpty());
    EXPECT_FALSE(core->controls.LBLNextTransit.isEmpty());
    EXPECT_TRUE(core->controls.LBLStatus.startsWith(QStringLiteral("Tracking Mode  RA ")));
}

// The name is not a planet's, so the coordinates set here must survive the ticks. While connected,
// the beam is not placed on the object and follows the sky instead, which also means no redraw for
// tracking.
TEST_F(WindowClockTest, ACatalogueObjectKeepsItsPositionAndAReportingTelescopeKeepsTheBeam)
{
    auto core = start();
    MainWindowState &s = core->state;
    s.Tracking = true;
    s.TrackingName = QStringLiteral("3C 273");
    s.TrackingRA = 12.5;
    s.TrackingDec = 2.0;
    s.Connected = true;
    tick(*core);
    const double beamRA = s.BeamRA;
    tick(*core, 60);
    EXPECT_EQ(s.TrackingRA, 12.5);
    EXPECT_EQ(s.TrackingDec, 2.0);
    EXPECT_NE(s.BeamRA, 12.5);
    EXPECT_NE(s.BeamRA, beamRA) << "the beam moves with the sky, not to the object";
    EXPECT_EQ(fakes.calls.count("RedrawAntennas"), 0);

    // The link stays up, but a telescope that does not report its position cannot tell where the
    // beam is, so the beam goes to the tracked object as it does without a link.
    s.telescope.NonPositionReporting = true;
    tick(*core);
    EXPECT_EQ(s.BeamRA, 12.5);
}

TEST_F(WindowClockTest, BeamReadoutsWithTheBackgroundValue)
{
    auto core = start();
    fakes.map->temperature = 12.345f;
    tick(*core);
    const MainWindowState &s = core->state;
    EXPECT_EQ(core->controls.LBLBKG, QStringLiteral("12.35"));
    // The map has 30 columns for an hour of right ascension, running backwards from 720: 6 hours
    // gives 720 - 180 = 540. Rows go two to a degree from the south pole, so declination 10 gives
    // row 200.
    EXPECT_EQ(fakes.map->lastColumn, static_cast<int>(std::nearbyint(720.0 - s.BeamRA * 30.0)));
    EXPECT_EQ(fakes.map->lastRow, static_cast<int>(std::nearbyint((s.BeamDEC + 90.0) * 2.0)));
    EXPECT_EQ(core->controls.LBLAlt, QStringLiteral("45.00"));
    EXPECT_EQ(core->controls.LBLAZ, QStringLiteral("180.00"));
}

TEST_F(WindowClockTest, PointerReadoutsWhileThePointerIsOverTheMap)
{
    auto core = start();
    // A value here means that the pointer is over the map; the readouts then refer to it and not
    // to the beam.
    fakes.map->pointerRAValue = 6.0;
    core->controls.LBLNextTransitVisible = true;
    tick(*core);
    EXPECT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Pointer"));
    const double lst = core->views().Views[0].LMST;
    EXPECT_EQ(core->controls.LBLNextTransit,
              ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(lst, 6.0)));
    // Same calculation as above with the beam's right ascension in place of the sidereal time: the
    // wait until the pointed position reaches the beam, not the meridian.
    EXPECT_EQ(core->controls.LBLNextBeamTransit,
              ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(core->state.BeamRA, 6.0)));
}

TEST_F(WindowClockTest, ObjectWatchWindowsGetTheTimeEverySecond)
{
    auto core = start();
    WatchWindow watch;
    watch.show();
    tick(*core);
    EXPECT_EQ(watch.updates, 1);
    // The window must get the same date and sidereal time as the view in this tick, and have both
    // by the time the check reads them after UpdateAll.
    EXPECT_DOUBLE_EQ(watch.wTime, core->views().Views[0].ViewDate);
    EXPECT_DOUBLE_EQ(watch.wlmst, core->views().Views[0].LMST);
    tick(*core);
    EXPECT_EQ(watch.updates, 2);
}

TEST_F(WindowClockTest, BeamListRefreshedWhenShown)
{
    auto core = start();
    // The case sets up both the visible list and its beam caption, then forces a refresh; the
    // sources must be fetched exactly once in that tick.
    core->controls.ListView1Visible = true;
    core->controls.txtLBLSrcList = QStringLiteral("Sources in Beam");
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    tick(*core);
    EXPECT_EQ(fakes.calls.count("GetBeamSources"), 1);
}

#include "test_clock.moc"
