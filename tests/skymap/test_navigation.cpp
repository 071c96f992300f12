// Zoom, scroll, centring and the view history.
#include "SkymapTestSupport.h"

#include <gtest/gtest.h>

using SkyMap::MapGeometry;
using SkymapTest::MapFixture;

namespace {

constexpr double kTol = 1e-9;

// The order is that of the ZoomTo arguments: left RA, right RA, top Dec, bottom Dec. ra1 below ra2
// describes a view across 0 h.
struct Limits
{
    double ra1, ra2, dec1, dec2;
};

// Checks the view record and the live geometry together, so the two can't drift apart unnoticed.
// Callers pass a wider tolerance where the expected position goes through an alt-az conversion.
void expectView(const SkyMap::MapView &map, Limits want, double tol = 1e-9)
{
    const ViewRecord &v = map.currentView();
    EXPECT_NEAR(v.RA1, want.ra1, tol);
    EXPECT_NEAR(v.RA2, want.ra2, tol);
    EXPECT_NEAR(v.Dec1, want.dec1, tol);
    EXPECT_NEAR(v.Dec2, want.dec2, tol);
    EXPECT_NEAR(map.geometry().RALeft, want.ra1, tol);
    EXPECT_NEAR(map.geometry().DecBottom, want.dec2, tol);
}

// Pixel of a map position on the current view.
QPointF at(const SkyMap::MapView &map, double ra, double dec)
{
    // The pixel holds only for the view drawn at this moment, so callers take it before they zoom.
    // Positions should lie inside the view, because the conversions fold beyond the top and left
    // edges.
    return {map.RA2Pix(ra), map.Dec2Pix(dec)};
}

TEST(Navigation, ZoomInHalvesTheSpansAroundThePoint)
{
    MapFixture f(400, 400);
    f.map.ZoomTo(14, 10, 20, -20);
    const QPointF c = at(f.map, 12, 0);
    // Spans of 4 h and 40 degrees become 2 h and 20 degrees, giving 12 ± 1 h and 0 ± 10 degrees.
    f.map.ZoomIn50(c.x(), c.y());
    expectView(f.map, {13, 11, 10, -10});
    EXPECT_NEAR(f.map.geometry().RASpan, 2.0, kTol);
    EXPECT_NEAR(f.map.geometry().DecSpan, 20.0, kTol);
}

TEST(Navigation, ZoomInNearThePoleHoldsTheTopAt90)
{
    MapFixture f(400, 400);
    f.map.ZoomTo(14, 10, 90, 50);
    const QPointF p = at(f.map, 12, 85);
    // Half of 40 degrees around Dec 85 would be 95 to 75. The top is cut to 90 and the bottom
    // stays at 75, so the span shrinks to 15 instead of the view sliding down.
    f.map.ZoomIn50(p.x(), p.y());
    expectView(f.map, {13, 11, 90, 75});
    EXPECT_NEAR(f.map.geometry().DecSpan, 15.0, kTol);
}

TEST(Navigation, ZoomInAcrossZeroHoursWraps)
{
    MapFixture f(400, 400);
    f.map.ZoomTo(2, 22, 20, -20);
    const QPointF p = at(f.map, 0.5, 0);
    // The view from 2 h to 22 h is 4 h wide, and half of that around 0.5 h runs from 1.5 to -0.5,
    // which is stored as 23.5.
    f.map.ZoomIn50(p.x(), p.y());
    expectView(f.map, {1.5, 23.5, 10, -10});
    EXPECT_TRUE(f.map.geometry().WrapsZeroHour);
}

TEST(Navigation, ZoomInAtTheSmallestViewOnlyDisablesTheMenu)
{
    MapFixture f(400, 400);
    f.map.ZoomTo(12.01, 12.0, 10, -10);
    f.map.CenterOnBeam = true;
    // Counting starts after the set-up zoom, so only redraws caused by the command are counted.
    f.startCountingRedraws();
    f.map.ZoomIn50(200, 200);
    EXPECT_EQ(f.redraws(), 0);
    EXPECT_FALSE(f.map.controls().mnuZoomHereEnabled);
    // The centring flag is cleared even though the command doesn't redraw.
    EXPECT_FALSE(f.map.CenterOnBeam);
    EXPECT_NEAR(f.map.geometry().RASpan, 0.01, 1e-9);
}

TEST(Navigation, ZoomOutFromAWideViewStarts1199HoursEastOfThePointer)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(22, 2, 40, -40);
    const QPointF p = at(f.map, 12, 0);
    // One and a half times 20 h would be more than a full circle. The left edge is therefore put
    // at 12 + 11.99 = 23.99 h and the right edge falls on 0 h. The Dec span still grows normally,
    // from 80 to 120 degrees.
    f.map.ZoomOut(p.x(), p.y());
    expectView(f.map, {23.99, 0, 60, -60}, 1e-9);
    EXPECT_NEAR(f.map.geometry().RASpan, 23.99, 1e-9);
}

TEST(Navigation, ZoomOutGrowsByHalfAroundThePoint)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(14, 10, 20, -20);
    const QPointF p = at(f.map, 12, 0);
    // 4 h grows to 6 h and 40 degrees to 60, so the edges are 12 ± 3 h and ±30 degrees.
    f.map.ZoomOut(p.x(), p.y());
    expectView(f.map, {15, 9, 30, -30});
}

TEST(Navigation, ZoomOutOnTheFullMapDoesNothing)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(23.99999, 0, 90, -90);
    f.startCountingRedraws();
    f.map.ZoomOut(240, 120);
    EXPECT_EQ(f.redraws(), 0);
    expectView(f.map, {23.99999, 0, 90, -90});
}

TEST(Navigation, ZoomOutMenuDisabledOnAFullWidthLowView)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(23.99, 0, 30, -30);
    // The RA width alone disables the menu, although only 60 of the 180 degrees of Dec are shown.
    EXPECT_FALSE(f.map.controls().MnuZoomOutEnabled);
    // The command itself still widens the Dec span.
    f.map.ZoomOut(240, 120);
    // 60 degrees times 1.5 gives 90.
    EXPECT_NEAR(f.map.geometry().DecSpan, 90.0, 1e-9);
}

TEST(Navigation, ScrollUpStopsAtThePole)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 89, 69);
    f.map.CenterOnMeridian = true;
    // Only 1 degree is left above the top at 89. Both edges move by that 1 degree, so the 20
    // degree height is kept, unlike a zoom near the pole, which cuts the height.
    f.map.ScrollUp();
    expectView(f.map, {14, 10, 90, 70});
    EXPECT_TRUE(f.map.CenterOnMeridian); // vertical scrolls keep the centring
    f.startCountingRedraws();
    // With the top already at 90 there is nothing left to move, and the command returns without a
    // redraw.
    f.map.ScrollUp();
    EXPECT_EQ(f.redraws(), 0);
    expectView(f.map, {14, 10, 90, 70});
}

TEST(Navigation, ScrollDownStopsAtTheSouthPole)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, -69, -89);
    // The mirror case: the bottom stops at -90 and the top follows to -70, again keeping 20
    // degrees.
    f.map.ScrollDown();
    expectView(f.map, {14, 10, -70, -90});
    f.startCountingRedraws();
    f.map.ScrollDown();
    EXPECT_EQ(f.redraws(), 0);
}

// left selects ScrollLeft or ScrollRight. wraps is stated apart from want, because a right edge
// written as 24 counts as a wrapped view although it touches 0 h only at the edge.
struct Scroll
{
    const char *name;
    Limits from;
    bool left;
    Limits want;
    bool wraps;
};

void PrintTo(const Scroll &s, std::ostream *os)
{
    *os << s.name;
}

class HorizontalScroll : public testing::TestWithParam<Scroll>
{
};

TEST_P(HorizontalScroll, MovesByATenthWithWrap)
{
    const Scroll s = GetParam();
    MapFixture f;
    f.map.ZoomTo(s.from.ra1, s.from.ra2, s.from.dec1, s.from.dec2);
    // The flag is set so that the check at the end means something: a horizontal scroll has to
    // clear it.
    f.map.CenterOnBeam = true;
    if (s.left)
        f.map.ScrollLeft();
    else
        f.map.ScrollRight();
    SCOPED_TRACE(s.name);
    expectView(f.map, s.want, 1e-9);
    EXPECT_EQ(f.map.geometry().WrapsZeroHour, s.wraps);
    EXPECT_FALSE(f.map.CenterOnBeam);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalScroll,
    testing::Values(
        Scroll{"left from 2..0", {2, 0, 10, -10}, true, {2.2, 0.2, 10, -10}, false},
        Scroll{"left into a wrap", {23.9, 21.9, 10, -10}, true, {0.1, 22.1, 10, -10}, true},
        Scroll{"right out of a wrap", {0.1, 22.1, 10, -10}, false, {23.9, 21.9, 10, -10}, false},
        Scroll{"right to a 0 h edge", {2.75, 0.25, 10, -10}, false, {2.5, 24, 10, -10}, true},
        Scroll{"left on an exact 24 h span",
               {24, 0, 90, -90},
               true,
               {2.39999999, 2.40000009, 90, -90},
               true}),
    [](const testing::TestParamInfo<Scroll> &p) { return std::to_string(p.index); });

TEST(Navigation, CentreOnAPositionKeepsTheDecSpan)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    f.map.CenterOnMeridian = true;
    // The new RA width follows from the Dec height and not from the old 4 h: 80 degrees at 15
    // degrees per hour is 5.333 h, or 40 / 15 h to each side.
    f.map.SetViewtoRADEC(5, 10);
    // 40 degrees high and 80 degrees (5.333 h) wide around (5 h, +10).
    expectView(f.map, {5 + 40.0 / 15, 5 - 40.0 / 15, 30, -10});
    EXPECT_FALSE(f.map.CenterOnMeridian);
}

TEST(Navigation, CentreNearTheNorthPoleIsClamped)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    // Only 10 degrees are left above Dec 80, so the half height becomes 10 on both sides and the
    // point stays in the middle. The RA width shrinks along with the height, to 40 degrees.
    f.map.SetViewtoRADEC(12, 80);
    expectView(f.map, {12 + 20.0 / 15, 12 - 20.0 / 15, 90, 70});
    EXPECT_NEAR(f.map.geometry().DecSpan, 20.0, kTol);
    EXPECT_NEAR(f.map.geometry().RASpan, 40.0 / 15, kTol); // 2.667 h
}

TEST(Navigation, CentreNearTheSouthPoleIsSymmetric)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    f.map.SetViewtoRADEC(12, -80);
    expectView(f.map, {12 + 20.0 / 15, 12 - 20.0 / 15, -70, -90});
    EXPECT_NEAR(f.map.geometry().DecSpan, 20.0, kTol);
}

TEST(Navigation, CentreBeyond899DegreesDoesNothing)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    f.startCountingRedraws();
    // Centring here by the pole rule would leave a view just 0.1 degree high, twice the 0.05
    // degree to the pole. Both signs are tried and neither may redraw.
    f.map.SetViewtoRADEC(12, -89.95);
    f.map.SetViewtoRADEC(12, 89.95);
    EXPECT_EQ(f.redraws(), 0);
    expectView(f.map, {14, 10, 20, -20});
}

TEST(Navigation, ResetCentresTheFullMapOnTheMeridian)
{
    MapFixture f(480, 240);
    f.map.currentView().LMST = 5;
    f.map.ResetView(0);
    const MapGeometry &g = f.map.geometry();
    EXPECT_NEAR(g.RASpan, 23.99999, 1e-9);
    EXPECT_TRUE(g.WrapsZeroHour);
    // Pixel 240 is the middle of the 480 pixel map, so the sidereal time must sit there.
    EXPECT_NEAR(g.Pix2RA(240), 5.0, 1e-9);
    EXPECT_EQ(g.DecTop, 90.0);
    EXPECT_EQ(g.DecBottom, -90.0);

    // With 12 h in the middle the edges are 12 ± 11.999995 h. Both lie between 0 and 24, so this
    // is the one centring here that does not wrap.
    f.map.currentView().LMST = 12;
    f.map.ResetView(1);
    EXPECT_FALSE(f.map.geometry().WrapsZeroHour);
}

TEST(Navigation, ResetRedrawsOnceMoreUnlessAskedNotTo)
{
    MapFixture f(480, 240);
    f.map.currentView().LMST = 5;
    f.startCountingRedraws();
    f.map.ResetView(0);
    // The count is cumulative: an argument of 0 costs two redraws, and an argument of 1 adds one
    // more, making three.
    EXPECT_EQ(f.redraws(), 2);
    f.map.ResetView(1);
    EXPECT_EQ(f.redraws(), 3);
}

TEST(Navigation, CentringAFullHeightViewGivesAWrappedNearlyFullWidth)
{
    // Round-off in ra + 12 - 24 + 24 must not collapse the view.
    for (double ra : {0.0, 2.0, 3.3, 7.7, 14.3, 23.1}) {
        MapFixture f(480, 240);
        f.map.currentView().LMST = 5;
        f.map.ResetView(1);
        // The full 180 degree height asks for 360 degrees of RA, so both edges would meet and the
        // region would be refused. The width is held at 23.9999 h to keep them apart.
        f.map.SetViewtoRADEC(ra, 0);
        EXPECT_TRUE(f.map.geometry().WrapsZeroHour) << "ra " << ra;
        EXPECT_NEAR(f.map.geometry().RASpan, 23.9999, 1e-6) << "ra " << ra;
        EXPECT_NE(f.map.controls().LBLStatus, QStringLiteral("Region to small.")) << "ra " << ra;
    }
}

TEST(Navigation, CentreOnBeamAndMeridianKeepTheSpans)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    f.map.BeamRA = 23.5;
    f.map.CenterOnBeam = true;
    // The spans stay at 4 h and 40 degrees, unlike SetViewtoRADEC, which takes the width from the
    // height. 23.5 ± 2 h gives 25.5, stored as 1.5, and 21.5.
    f.map.SetViewtoBeam();
    expectView(f.map, {1.5, 21.5, 20, -20});
    // SetViewtoBeam must leave its own flag set, whereas centring by SetViewtoRADEC ends the
    // automatic centring.
    EXPECT_TRUE(f.map.CenterOnBeam);
    f.map.currentView().LMST = 6;
    f.map.SetViewtoMeridian();
    expectView(f.map, {8, 4, 20, -20});
}

TEST(Navigation, CentringMenusToggleAndExcludeEachOther)
{
    MapFixture f;
    f.map.ZoomTo(14, 10, 20, -20);
    f.map.currentView().LMST = 6;
    // A beam on the eastern horizon seen from the equator is 6 h east of the meridian.
    f.shared.ObserverLatitude = 0;
    f.map.BeamAlt = 0;
    f.map.BeamAz = 90;
    f.map.mnuCenterOnMeridian_Click();
    EXPECT_TRUE(f.map.CenterOnMeridian);
    EXPECT_TRUE(f.map.controls().mnuCenterOnMeridianChecked);
    expectView(f.map, {8, 4, 20, -20});
    f.map.mnuCenterOnBeam_Click();
    EXPECT_TRUE(f.map.CenterOnBeam);
    EXPECT_FALSE(f.map.CenterOnMeridian);
    EXPECT_FALSE(f.map.controls().mnuCenterOnMeridianChecked);
    // The meridian is at 6 h, so the beam lies at 12 h and the view runs from 14 to 10. The wider
    // tolerance covers the conversion from altitude and azimuth.
    expectView(f.map, {14, 10, 20, -20}, 1e-6);
    // A second click on the checked item turns the centring off.
    f.map.mnuCenterOnBeam_Click();
    EXPECT_FALSE(f.map.CenterOnBeam);
    EXPECT_FALSE(f.map.controls().mnuCenterOnBeamChecked);
}

TEST(Navigation, UndoTwiceReturnsToTheViewBeforeTheFirstUndo)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.RefreshView(SkyMap::ViewLimits{8, 4, 30, -30});
    expectView(f.map, {8, 4, 30, -30});
    // Undo exchanges the working view with the undo copy instead of dropping it, which is why a
    // second undo acts as a redo.
    f.map.cmdUndo_Click();
    expectView(f.map, {14, 10, 20, -20});
    f.map.cmdUndo_Click();
    expectView(f.map, {8, 4, 30, -30});
}

TEST(Navigation, UndoIntoAFixedTimeViewSwitchesToFixedTime)
{
    MapFixture f;
    f.map.currentView().RealTime = kFlagFalse;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.RefreshView(SkyMap::ViewLimits{8, 4, 30, -30}); // undo copy: 14..10, fixed time
    // Only the working view goes back to real time; the undo copy keeps its fixed-time flag. The
    // undo must then carry that flag into the shared mode, the caption and the clock.
    f.map.currentView().RealTime = kFlagTrue;
    ASSERT_TRUE(f.shared.RealTimeMode);
    f.map.cmdUndo_Click();
    EXPECT_FALSE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Fixed Time"));
    EXPECT_FALSE(f.clock.isActive());
}

TEST(Navigation, StepsThroughTheRecords)
{
    MapFixture f;
    // F3 at 0 goes nowhere while record 1 is empty.
    f.map.stepViewForward();
    EXPECT_EQ(f.map.viewSet().CurrentView, 0);
    // NoUndo keeps the redraw from saving an undo copy, so record 1 stays unused and the step
    // forward still has nowhere to go.
    f.map.NoUndo = true;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.NoUndo = false;
    EXPECT_FALSE(f.map.viewSet().Views[1].inUse());
    f.map.stepViewForward();
    EXPECT_EQ(f.map.viewSet().CurrentView, 0);

    f.map.RefreshView(SkyMap::ViewLimits{8, 4, 30, -30}); // makes the undo copy
    f.map.stepViewForward();
    EXPECT_EQ(f.map.viewSet().CurrentView, 1);
    // The step shows the undo copy: the view before the last redraw.
    expectView(f.map, {14, 10, 20, -20});
    f.map.stepViewBack();
    EXPECT_EQ(f.map.viewSet().CurrentView, 0);
    // At record 0 a step back stays where it is, so the index can't become negative.
    f.map.stepViewBack();
    EXPECT_EQ(f.map.viewSet().CurrentView, 0);
}

TEST(Navigation, WhatIsDoneOnTheUndoCopyHoldsAtTheNextRedraw)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.RefreshView(SkyMap::ViewLimits{8, 4, 30, -30});
    f.map.stepViewForward();
    // The rest of the test makes sense only on record 1. Each later redraw must take its limits
    // and time from that record and not from the working view at 0.
    ASSERT_EQ(f.map.viewSet().CurrentView, 1);

    // Reset View, then the redraws that follow (the clock's, a layer switch's).
    f.map.ResetView(0);
    EXPECT_NEAR(f.map.geometry().RASpan, 23.99999, 1e-9);
    f.map.RefreshView();
    f.map.RefreshView();
    EXPECT_NEAR(f.map.currentView().Dec1, 90.0, 1e-9);
    EXPECT_NEAR(f.map.currentView().Dec2, -90.0, 1e-9);
    EXPECT_NEAR(f.map.geometry().RASpan, 23.99999, 1e-9);

    // Fixed time there gives a picker that takes a time; the picked time is drawn.
    f.map.mnuRealTime_Click();
    EXPECT_FALSE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Fixed Time"));
    EXPECT_TRUE(f.map.controls().DTPickEnabled);
    f.map.setDTPickValue(46000.25);
    // Return commits the value set in the picker; the record's date is checked right after it and
    // again after a redraw.
    f.map.DTPick_KeyDown(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f.map.currentView().ViewDate, 46000.25);
    f.map.RefreshView();
    EXPECT_DOUBLE_EQ(f.map.currentView().ViewDate, 46000.25);
    EXPECT_TRUE(f.map.controls().DTPickEnabled);

    // Back on the working view, still in fixed time: the picker still takes a time.
    f.map.stepViewBack();
    ASSERT_EQ(f.map.viewSet().CurrentView, 0);
    EXPECT_TRUE(f.map.controls().DTPickEnabled);
}

TEST(Navigation, IncVpShiftsTheRecordsAtTheEnd)
{
    MapFixture f;
    // MinFlux serves as a tag: each of the 21 records gets its own index, so a shift can be read
    // from the values.
    for (int i = 0; i < 21; ++i)
        f.map.viewSet().Views[static_cast<size_t>(i)].MinFlux = i;
    f.map.viewSet().CurrentView = 18;
    f.map.IncVp();
    EXPECT_EQ(f.map.viewSet().CurrentView, 19);
    // This call reaches index 20, the last record. Over both calls the records move down by
    // exactly one place: record 0 now holds tag 1 and record 19 holds tag 20.
    f.map.IncVp();
    EXPECT_EQ(f.map.viewSet().CurrentView, 20);
    EXPECT_EQ(f.map.viewSet().Views[0].MinFlux, 1.0);
    EXPECT_EQ(f.map.viewSet().Views[19].MinFlux, 20.0);
    EXPECT_TRUE(f.clock.isActive());
}

TEST(Navigation, KeepAndRestoreAroundATool)
{
    MapFixture f;
    int hides = 0;
    int hype = 0;
    // The counters are connected before the first redraw, so the totals checked at the end cover
    // the whole sequence and not just the restore.
    QObject::connect(&f.map, &SkyMap::MapView::hideSourceListRequested, [&] { ++hides; });
    QObject::connect(&f.map, &SkyMap::MapView::updateHypeWindowsRequested, [&] { ++hype; });
    f.map.currentView().RealTime = kFlagTrue;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SaveKeepView();
    // The remote time switches the program to fixed time after the view was kept. The restore
    // therefore has to bring back the time mode, the caption and the running clock as well as the
    // limits.
    f.map.RemoteUpdate(45000.25);
    EXPECT_FALSE(f.shared.RealTimeMode);
    f.map.RefreshView(SkyMap::ViewLimits{8, 4, 30, -30});

    f.map.RestoreKeepView(true);
    expectView(f.map, {14, 10, 20, -20});
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Real Time"));
    EXPECT_EQ(hype, 0);
    EXPECT_TRUE(f.clock.isActive());
}

TEST(Navigation, RestoringAFixedTimeKeepStaysFixed)
{
    MapFixture f;
    // Fixed time is set before the view is kept, so the restore must not start real time again.
    f.map.SetFixedTime();
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 20, -20});
    f.map.SaveKeepView();
    f.map.RestoreKeepView();
    EXPECT_FALSE(f.shared.RealTimeMode);
    EXPECT_EQ(f.map.controls().cmdTimeCaption, QStringLiteral("Fixed Time"));
}

TEST(Navigation, AltAzEntryCentresAndMarks)
{
    MapFixture f(480, 240);
    f.map.ZoomTo(14, 10, 20, -20);
    f.map.currentView().LMST = 3;
    f.map.currentView().Latitude = 52;
    f.map.currentView().Longitude = 355;
    double seenLmst = 0;
    double seenLat = 0;
    double seenLng = 0;
    // The callback stands for the entry dialog. It receives the sidereal time, latitude and
    // longitude of the current record, and an empty result means that the entry was cancelled, so
    // neither the view nor the marker may change.
    f.map.mnuALTAZEntry_Click([&](double lmst, double lat, double lng) {
        seenLmst = lmst;
        seenLat = lat;
        seenLng = lng;
        return std::optional<QPointF>();
    });
    EXPECT_EQ(seenLmst, 3.0);
    EXPECT_EQ(seenLat, 52.0);
    EXPECT_EQ(seenLng, 355.0);
    expectView(f.map, {14, 10, 20, -20});
    EXPECT_FALSE(f.map.MarkerDrawn);

    // The returned point carries the RA in hours as x and the Dec in degrees as y.
    f.map.mnuALTAZEntry_Click(
        [](double, double, double) { return std::optional<QPointF>(QPointF(6, 30)); });
    // The 40 degree height is kept around Dec 30, and the width becomes 80 degrees around 6 h.
    expectView(f.map, {6 + 40.0 / 15, 6 - 40.0 / 15, 50, 10});
    EXPECT_TRUE(f.map.MarkPoint);
    EXPECT_TRUE(f.map.MarkerDrawn);
    // The selected position is looser than the limits, at 1e-6. Since a zoom clears the marker,
    // the mark must be made after the view has moved.
    EXPECT_NEAR(f.map.SelectedRA, 6.0, 1e-6);
    EXPECT_NEAR(f.map.SelectedDec, 30.0, 1e-6);
    EXPECT_EQ(f.map.controls().LBLREF, QStringLiteral("Reference - Selected Point"));
}

} // namespace
