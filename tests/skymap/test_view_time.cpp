// Real and fixed view time, the date picker and the clock's share of the view time.
#include "SkymapTestSupport.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "platform/Clock.h"
#include "skymap/DTPick.h"

#include <QDateTimeEdit>

#include <gtest/gtest.h>

using SkymapTest::MapFixture;

namespace {

// Times are doubles that count days, so one second is 1/86400. The tests allow a hundredth of
// that, 10 ms, where a value goes through a date conversion.
constexpr double kSecond = 1.0 / 86400.0;

TEST(ViewTime, PickerValueToUT)
{
    struct Case
    {
        double picker;
        bool local;
        double tz;
        double want;
    };
    // Local time becomes UT by taking off the zone's hours: at zone 2, 45000.5 (noon) turns into
    // 10:00, and at zone -5 into 17:00. The first case has a zone as well, but it must be ignored
    // because the picker already shows UT.
    for (const Case c :
         {Case{45000.5, false, 2, 45000.5}, Case{45000.5, true, 2, 45000.5 - 2.0 / 24},
          Case{45000.5, true, -5, 45000.5 + 5.0 / 24}, Case{45000.0, true, 0, 45000.0}})
        EXPECT_NEAR(SkyMap::pickerValueToUT(c.picker, c.local, c.tz), c.want, 1e-12)
            << c.picker << " local " << c.local << " tz " << c.tz;
}

TEST(ViewTime, TimeButtonTwiceReturnsToTheFirstMode)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    // The starting mode is set explicitly, so the first click goes to fixed time and the second
    // comes back.
    f.map.SetRealTime(true);
    ASSERT_TRUE(f.clock.isActive());

    f.map.cmdTime_Click();
    EXPECT_FALSE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Fixed Time"));
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("Fixed Time"));
    EXPECT_TRUE(f.map.controls().cmdUpdateSkyTimeVisible);
    EXPECT_FALSE(f.map.controls().mnuRealTimeChecked);
    // The mode is held twice, in the shared state and in the view record, and both must change
    // together with the captions, the menu tick and the clock.
    EXPECT_FALSE(isSet(f.map.currentView().RealTime));
    EXPECT_TRUE(f.map.controls().DTPickEnabled);
    EXPECT_FALSE(f.clock.isActive());

    f.map.cmdTime_Click();
    EXPECT_TRUE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Real Time"));
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("Real Time"));
    EXPECT_FALSE(f.map.controls().cmdUpdateSkyTimeVisible);
    EXPECT_TRUE(f.map.controls().mnuRealTimeChecked);
    EXPECT_TRUE(isSet(f.map.currentView().RealTime));
    EXPECT_FALSE(f.map.controls().DTPickEnabled);
    EXPECT_TRUE(f.clock.isActive());
}

TEST(ViewTime, LocalPickerTimeIsTurnedIntoUT)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SetFixedTime();
    f.shared.ShowLocalTime = true;
    f.shared.ObserverTimeZone = 2;
    f.map.currentView().Longitude = 355.5;
    const double noonLocal = DateTimeValue::fromParts(2024, 3, 20, 12, 0, 0);
    f.map.setDTPickValue(noonLocal);
    // Setting the picker's value applies nothing by itself; the Enter key does.
    f.map.DTPick_KeyDown(Qt::Key_Return);

    // Noon in zone 2 is 10:00 UT. The view record and the shared state both store UT, and the
    // sidereal time is computed from it with the view's own longitude, 355.5.
    const double tenUT = DateTimeValue::fromParts(2024, 3, 20, 10, 0, 0);
    EXPECT_NEAR(f.map.currentView().ViewDate, tenUT, kSecond / 100);
    EXPECT_NEAR(f.shared.ViewTimeUT, tenUT, kSecond / 100);
    EXPECT_NEAR(f.map.currentView().LMST, ModuleHorizel::CalcLST(tenUT, 355.5), 1e-9);
}

TEST(ViewTime, KeysOtherThanEnterChangeNothing)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SetFixedTime();
    f.map.setDTPickValue(45000.5);
    f.startCountingRedraws();
    for (int key : {int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Space)})
        f.map.DTPick_KeyDown(key);
    EXPECT_EQ(f.redraws(), 0);
    // ViewDate still has its initial 0, although the picker already shows 45000.5.
    EXPECT_EQ(f.map.currentView().ViewDate, 0.0);
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return; both have to
    // apply the value.
    f.map.DTPick_KeyDown(Qt::Key_Enter);
    EXPECT_EQ(f.redraws(), 1);
    EXPECT_NEAR(f.map.currentView().ViewDate, 45000.5, 1e-12);
}

TEST(ViewTime, RemoteUpdateGoesToFixedTimeAndRedrawsTwice)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SetRealTime(true);
    f.map.currentView().ViewDate = 45000.0;
    std::vector<double> drawnAt;
    // The layer notes the view date at each redraw, which shows what each of the two pictures was
    // made with.
    f.map.setLayer(SkyMap::LayerSlot::DrawPulsars,
                   std::make_shared<SkymapTest::RecordingLayer>(
                       f.countLog, "p", [&](SkyMap::MapPaintContext &ctx) {
                           drawnAt.push_back(ctx.map.currentView().ViewDate);
                       }));
    f.map.RemoteUpdate(45123.75);
    ASSERT_EQ(drawnAt.size(), 2u);
    // The first redraw comes from the switch to fixed time and still has the old date; the second
    // follows once the new date is in the record.
    EXPECT_EQ(drawnAt[0], 45000.0);
    EXPECT_EQ(drawnAt[1], 45123.75);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Fixed Time"));
    EXPECT_TRUE(f.map.controls().cmdUpdateSkyTimeVisible);
    EXPECT_FALSE(f.clock.isActive());
    EXPECT_EQ(f.map.controls().DTPickValue, 45123.75);
}

TEST(ViewTime, RealTimeReopensInformationWindowsUnlessSuppressed)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    std::vector<std::string> order;
    QObject::connect(&f.map, &SkyMap::MapView::updateHypeWindowsRequested,
                     [&] { order.push_back("hype"); });
    f.map.setLayer(
        SkyMap::LayerSlot::DrawPulsars,
        std::make_shared<SkymapTest::RecordingLayer>(
            f.countLog, "p", [&](SkyMap::MapPaintContext &) { order.push_back("draw"); }));
    // Passing true suppresses the request to the information windows; the call without an argument
    // further down makes it, and does so before the redraw.
    f.map.SetRealTime(true);
    EXPECT_EQ(order, std::vector<std::string>{"draw"});
    order.clear();
    f.map.SetRealTime();
    EXPECT_EQ(order, (std::vector<std::string>{"hype", "draw"}));
}

TEST(ViewTime, SwitchingToRealTimeKeepsThePreviousMomentUntilTheClockTicks)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.RemoteUpdate(45000.25);
    // The switch changes the mode but not the date, so the view keeps 45000.25 until a tick
    // replaces it.
    f.map.SetRealTime(true);
    EXPECT_EQ(f.map.currentView().ViewDate, 45000.25);

    // The clock's tick writes the present UT.
    const QDateTime now(QDate(2024, 6, 1), QTime(21, 30, 15), Qt::UTC);
    Platform::FakeClock clock(now);
    // The offset is taken from the machine the test runs on, for the faked moment, so that the
    // conversion to UT gives the same result in any time zone. UpdateTZBias has to follow to bring
    // the derived bias up to date.
    ModuleHorizel::SystemClockTZ = now.toLocalTime().offsetFromUtc() / 3600.0;
    ModuleHorizel::UpdateTZBias();
    f.map.currentView().Longitude = 10;
    f.map.clockTickViewTime(clock);
    const double ut = DateTimeValue::fromQDateTime(now);
    EXPECT_NEAR(f.map.currentView().ViewDate, ut, kSecond / 100);
    EXPECT_NEAR(f.map.currentView().LMST, ModuleHorizel::CalcLST(ut, 10), 1e-9);
    EXPECT_NEAR(f.map.controls().DTPickValue, ut, kSecond / 100);

    f.shared.ShowLocalTime = true;
    f.shared.ObserverTimeZone = -4;
    f.map.clockTickViewTime(clock);
    // The picker shows local time while the calculation stays in UT: at zone -4 it reads four
    // hours less.
    EXPECT_NEAR(f.map.controls().DTPickValue, ut - 4.0 / 24, kSecond / 100);
}

TEST(ViewTime, ClockTickInFixedTimeLeavesTheViewDate)
{
    MapFixture f;
    // The faked clock stands far from 45000.25, so a tick that wrote the time in this mode
    // couldn't go unnoticed.
    f.map.SetFixedTime();
    f.map.currentView().ViewDate = 45000.25;
    f.map.currentView().Longitude = 10;
    Platform::FakeClock clock(QDateTime(QDate(2024, 6, 1), QTime(21, 30, 15), Qt::UTC));
    f.map.clockTickViewTime(clock);
    EXPECT_EQ(f.map.currentView().ViewDate, 45000.25);
}

TEST(ViewTime, UpdateButtonAppliesAndShowsTheSiderealTime)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SetFixedTime();
    int hype = 0;
    QObject::connect(&f.map, &SkyMap::MapView::updateHypeWindowsRequested, [&] { ++hype; });
    f.map.currentView().Longitude = 75;
    const double t = DateTimeValue::fromParts(2023, 11, 5, 3, 15, 0);
    f.map.setDTPickValue(t);
    // The button applies the picker's value as Enter does. It also writes the sidereal time as
    // text and asks once for the information windows to be updated.
    f.map.cmdUpdateSkyTime_Click();
    EXPECT_NEAR(f.map.currentView().ViewDate, t, 1e-12);
    EXPECT_EQ(f.map.controls().LBLlmst, ModuleHorizel::Hours2HMS(f.map.currentView().LMST));
    EXPECT_EQ(hype, 1);
}

TEST(ViewTime, HiddenRealTimeMenuTogglesTheMode)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SetRealTime(true);
    // The menu reverses the current mode, so it must move the shared mode, its own tick and the
    // clock together.
    f.map.mnuRealTime_Click();
    EXPECT_FALSE(f.shared.RealTimeMode);
    EXPECT_FALSE(f.map.controls().mnuRealTimeChecked);
    EXPECT_FALSE(f.clock.isActive());
    f.map.mnuRealTime_Click();
    EXPECT_TRUE(f.shared.RealTimeMode);
    EXPECT_TRUE(f.map.controls().mnuRealTimeChecked);
    EXPECT_TRUE(f.clock.isActive());
    EXPECT_TRUE(isSet(f.map.currentView().RealTime));
}

TEST(ViewTime, DatePickerControlRoundTrip)
{
    QDateTimeEdit edit;
    SkyMap::configureDTPick(edit);
    EXPECT_EQ(edit.displayFormat(), QStringLiteral("MM/dd/yyyy   HH:mm:ss"));
    // Two seconds before the new year, a small error in the conversion of the day fraction could
    // carry over into the date, so date and time are checked separately.
    const double t = DateTimeValue::fromParts(2022, 12, 31, 23, 59, 58);
    SkyMap::setDTPickValue(edit, t);
    EXPECT_EQ(edit.date(), QDate(2022, 12, 31));
    EXPECT_EQ(edit.time(), QTime(23, 59, 58));
    EXPECT_NEAR(SkyMap::dtPickValue(edit), t, kSecond / 100);
}

} // namespace
