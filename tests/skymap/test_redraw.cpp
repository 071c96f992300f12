// The redraw cycle: layer order and guards, the busy flag and the clock on every
// path, the undo copy, the beam overlay on the screen picture only.
#include "SkymapTestSupport.h"

#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using SkyMap::LayerSlot;
using SkyMap::MapPaintContext;
using SkymapTest::CallLog;
using SkymapTest::MapFixture;
using SkymapTest::RecordingLayer;

namespace {

// Switches on the layers guarded by the view record. ShowBackground isn't in the list, so a test
// that wants the sky picture sets it itself. A new layer flag has to be added here before the
// order test can cover it.
void allViewLayersOn(ViewRecord &v)
{
    // Going through pointers to members lets one loop set the separate qint16 flags, which hold
    // kFlagTrue rather than a bool.
    for (qint16 ViewRecord::*flag :
         {&ViewRecord::ShowGrid, &ViewRecord::ShowStars, &ViewRecord::ShowMeridian,
          &ViewRecord::ShowHorizon, &ViewRecord::ShowEcliptic, &ViewRecord::ShowGalacticEquator,
          &ViewRecord::ShowMoon, &ViewRecord::ShowJupiter, &ViewRecord::ShowSun,
          &ViewRecord::ShowSource, &ViewRecord::ShowBeam})
        v.*flag = kFlagTrue;
}

// Switches on the layers guarded by the window's own flags rather than by the view record.
void allWindowLayersOn(SkyMap::DisplayFlags &d)
{
    // The reset matters: labels and planets are on by default, and the order test relies on that,
    // since only the flags that default to off are named below.
    d = SkyMap::DisplayFlags{};
    d.ShowELGrid = d.ShowAZGrid = d.ShowGalGrid = true;
    d.ShowConstellations = d.ShowEphem = true;
}

// Builds a label record for the guard tests. With the defaults it has no script and slot 0, so
// there is no control to give back.
ObjectLabel label(bool enabled, const QString &script = {}, qint16 slot = 0)
{
    ObjectLabel l;
    l.Enabled = toFlag(enabled);
    // The name is padded with blanks to the full field width, so code reading it meets a padded
    // name as in a fixed-width record. An empty script leaves the field at its default.
    if (!script.isEmpty())
        l.ScriptFile = script.leftJustified(ObjectLabel::kFileWidth, QLatin1Char(' '));
    l.ControlSlot = slot;
    return l;
}

TEST(Redraw, LayersRunInTheirFixedOrderWithTheBeamOnTop)
{
    MapFixture f;
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    allViewLayersOn(f.map.currentView());
    allWindowLayersOn(f.map.display);
    f.map.TrackingOn = true;
    f.map.MarkBeamCenter = true;
    // Element 0 is a filler that puts the two enabled labels at indexes 1 and 2, the numbers
    // expected in the log below.
    f.map.currentView().Labels = {ObjectLabel{}, label(true), label(true)};

    f.map.ZoomTo(12, 8, 40, -40);

    // The comparison is exact, so an extra, missing or swapped call fails. Planet 6 comes before
    // planet 5, and index 3 doesn't occur. The suffix @screen marks a call that paints on the
    // screen picture instead of the buffer; both beam calls come last and carry it, the centre
    // before the outline.
    const std::vector<std::string> want = {
        "DrawGrid",           "DrawStars",         "DrawMeridian",
        "DrawHorizon",        "DrawEcliptic",      "DrawELGrid",
        "DrawAZGrid",         "DrawGalacticGrid",  "DrawGalacticEquator",
        "DrawMoon",           "DrawJupiter",       "DrawSun",
        "DrawPulsars",        "DrawEphem",         "DrawSources",
        "DrawObjectLabel:1",  "DrawObjectLabel:2", "DrawPlanet:0",
        "DrawPlanet:1",       "DrawPlanet:2",      "DrawPlanet:4",
        "DrawPlanet:6",       "DrawPlanet:5",      "DrawPlanet:7",
        "DrawConstellations", "DrawTrackingLines", "DrawBeamCenter@screen",
        "DrawBeam@screen"};
    EXPECT_EQ(log.calls, want);
    // The list is enabled here because ShowBeam is set; the next test leaves the flag off and
    // finds it disabled.
    EXPECT_TRUE(f.map.controls().beamListEnabled);
}

TEST(Redraw, GuardsLeaveOutSwitchedOffLayersButPulsarsAlwaysRun)
{
    MapFixture f;
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    // Default flags still show labels and planets, so these have to be switched off one by one
    // below.
    f.map.display = SkyMap::DisplayFlags{};
    f.map.display.ShowLabels = false;
    f.map.display.ShowMercury = f.map.display.ShowVenus = f.map.display.ShowMars = false;
    f.map.display.ShowSaturn = f.map.display.ShowUranus = f.map.display.ShowNeptune = false;
    f.map.display.ShowPluto = false;
    // Label 2 is disabled, has a script and holds slot 3, which is the case that gives its control
    // back when labels are shown. With ShowLabels off the whole label step is skipped, so the slot
    // has to stay 3.
    f.map.currentView().Labels = {ObjectLabel{}, label(true), label(false, "a.hls", 3)};

    f.map.ZoomTo(12, 8, 40, -40);

    EXPECT_EQ(log.calls, std::vector<std::string>{"DrawPulsars"});
    EXPECT_FALSE(f.map.controls().beamListEnabled);
    // No label drawn and no active-label control given back.
    EXPECT_EQ(f.map.currentView().Labels[2].ControlSlot, 3);
    // The status line is written even when no layer counted an object.
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("0 Radio Objects."));
}

TEST(Redraw, OnlySomePlanetsShown)
{
    MapFixture f;
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    f.map.display = SkyMap::DisplayFlags{};
    f.map.display.ShowMercury = f.map.display.ShowMars = f.map.display.ShowUranus = false;
    f.map.ZoomTo(12, 8, 40, -40);
    // Switching off the three flags removes the calls for planets 0, 2 and 5 from the full order,
    // leaving 1, 4, 6 and 7. The pulsar call has no guard and stays at the front.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"DrawPulsars", "DrawPlanet:1", "DrawPlanet:4",
                                                   "DrawPlanet:6", "DrawPlanet:7"}));
}

TEST(Redraw, DisabledScriptLabelsGiveBackTheirControl)
{
    MapFixture f;
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    // Each label after the filler tests one condition. Label 1 is disabled with a script and a
    // slot, so it is released; label 2 has no script, label 3 has slot 0 and so nothing to
    // release, and label 4 is enabled and gets drawn.
    f.map.currentView().Labels = {ObjectLabel{}, label(false, "clock.hls", 4), label(false, {}, 5),
                                  label(false, "x.hls", 0), label(true, "y.hls", 6)};
    f.map.ZoomTo(12, 8, 40, -40);

    // Default flags also log pulsars and planets, so the log is cut down to the entries that start
    // with one of the two label prefixes.
    std::vector<std::string> labels;
    for (const auto &c : log.calls)
        if (c.rfind("release", 0) == 0 || c.rfind("DrawObjectLabel", 0) == 0)
            labels.push_back(c);
    EXPECT_EQ(labels, (std::vector<std::string>{"release:1", "DrawObjectLabel:4"}));
    // Releasing also sets the slot in the record to 0, so a later redraw finds nothing left to
    // give back.
    EXPECT_EQ(f.map.currentView().Labels[1].ControlSlot, 0);
    EXPECT_EQ(f.map.currentView().Labels[2].ControlSlot, 5); // no script: kept
    EXPECT_EQ(f.map.currentView().Labels[4].ControlSlot, 6); // enabled: kept
}

TEST(Redraw, StatusCountsRadioObjects)
{
    MapFixture f;
    f.map.currentView().ShowSource = kFlagTrue;
    f.map.currentView().ShowSun = kFlagTrue;
    CallLog log;
    // Layers report what they drew by adding to the map's counter. Here the sources add 36 and the
    // sun adds 1, which makes the 37 in the status line.
    f.map.setLayer(LayerSlot::DrawSources,
                   std::make_shared<RecordingLayer>(
                       log, "src", [](MapPaintContext &ctx) { ctx.map.RadioObjectCount += 36; }));
    f.map.setLayer(LayerSlot::DrawSun,
                   std::make_shared<RecordingLayer>(
                       log, "sun", [](MapPaintContext &ctx) { ++ctx.map.RadioObjectCount; }));
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("37 Radio Objects."));
    // The same redraw again has to give 37, not 74: the counter starts from zero for each redraw.
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("37 Radio Objects."));
}

TEST(Redraw, BusyAndClockOffWhileLayersDrawThenGivenBack)
{
    MapFixture f;
    // Both start at the opposite of the expected value, so the test also fails if the layer isn't
    // called.
    bool busyInside = false;
    bool clockInside = true;
    CallLog log;
    f.map.setLayer(LayerSlot::DrawPulsars,
                   std::make_shared<RecordingLayer>(log, "p", [&](MapPaintContext &ctx) {
                       busyInside = ctx.map.BusyDrawing;
                       clockInside = ctx.map.clockEnabled();
                   }));
    // The fixture starts with its clock running; without that, the check after the redraw couldn't
    // tell a restarted clock from one that was left alone.
    ASSERT_TRUE(f.clock.isActive());
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(clockInside);
    EXPECT_FALSE(f.map.BusyDrawing);
    EXPECT_TRUE(f.clock.isActive());

    // A redraw started with the clock off leaves it off.
    f.clock.stop();
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_FALSE(f.clock.isActive());
    EXPECT_FALSE(f.map.BusyDrawing);
}

TEST(Redraw, FailingLayerEndsCleanlyAndIsReported)
{
    MapFixture f;
    f.map.currentView().ShowStars = kFlagTrue;
    f.map.currentView().ShowSource = kFlagTrue;
    CallLog log;
    // The layer changes the painter before it throws. The wide pen is the trace that would leak
    // into the following layers if the painter's state weren't restored after a failure.
    f.map.setLayer(LayerSlot::DrawStars,
                   std::make_shared<RecordingLayer>(log, "stars", [](MapPaintContext &ctx) {
                       ctx.painter.setPen(QPen(Qt::red, 7));
                       throw std::runtime_error("star file damaged");
                   }));
    QPen penSeenBySources;
    f.map.setLayer(LayerSlot::DrawSources,
                   std::make_shared<RecordingLayer>(log, "sources", [&](MapPaintContext &ctx) {
                       penSeenBySources = ctx.painter.pen();
                   }));
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_FALSE(f.map.BusyDrawing);
    EXPECT_TRUE(f.clock.isActive());
    // The message joins the slot's name and the exception's text, and it stands in place of the
    // object count that a redraw without errors leaves there.
    EXPECT_EQ(f.map.controls().LBLStatus,
              QStringLiteral("Error in Procedure DrawStars: star file damaged"));
    // The later layers still ran, with the painter state the failed layer left restored.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"stars", "sources"}));
    // Width 1 is the default pen; 7 would mean that the failed layer's pen was still set.
    EXPECT_EQ(penSeenBySources.width(), 1);
}

TEST(Redraw, NonStandardExceptionIsCaughtToo)
{
    MapFixture f;
    CallLog log;
    // An int has no what() and doesn't derive from std::exception, so it gets past a handler for
    // that type. The redraw needs a catch-all, and the status can then name the layer but not the
    // cause.
    f.map.setLayer(LayerSlot::DrawPulsars,
                   std::make_shared<RecordingLayer>(log, "p", [](MapPaintContext &) { throw 42; }));
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_FALSE(f.map.BusyDrawing);
    EXPECT_TRUE(f.clock.isActive());
    EXPECT_EQ(f.map.controls().LBLStatus,
              QStringLiteral("Error in Procedure DrawPulsars: unknown error"));
}

TEST(Redraw, BackgroundOnlyShowsTheCropAlone)
{
    MapFixture f(120, 60);
    // The picture has one colour throughout, so the pixel checked below is the same whichever part
    // of the sky is cropped and however it is scaled.
    QImage sky(240, 120, QImage::Format_RGB32);
    sky.fill(qRgb(10, 200, 30));
    f.map.setAllSkyPicture(sky);
    f.map.currentView().ShowBackground = kFlagTrue;
    // Everything is switched on so that an empty log can only come from BackgroundOnly, not from
    // the layers' own guards.
    allViewLayersOn(f.map.currentView());
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    f.map.BackgroundOnly = true;
    f.map.ZoomTo(12, 8, 40, -40);
    // Even the pulsar layer, which has no guard in a normal redraw, is left out.
    EXPECT_TRUE(log.calls.empty());
    // No count is written on this path, so the status keeps the empty text it had before.
    EXPECT_TRUE(f.map.controls().LBLStatus.isEmpty());
    EXPECT_FALSE(f.map.BusyDrawing);
    EXPECT_TRUE(f.clock.isActive());
    EXPECT_EQ(f.map.pic1().pixel(60, 30), qRgb(10, 200, 30));
}

TEST(Redraw, EverythingOffShowsTheClearedBuffer)
{
    MapFixture f(64, 32);
    f.map.blankScreenColor = QColor(5, 6, 7);
    f.map.display = SkyMap::DisplayFlags{};
    f.map.ZoomTo(12, 8, 40, -40);
    // The two pixels are opposite corners of the 64 by 32 picture, so the clearing has to reach
    // the whole area.
    EXPECT_EQ(f.map.pic1().pixel(0, 0), qRgb(5, 6, 7));
    EXPECT_EQ(f.map.pic1().pixel(63, 31), qRgb(5, 6, 7));
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("0 Radio Objects."));
}

TEST(Redraw, BeamStaysOutOfTheBuffer)
{
    MapFixture f(100, 50);
    f.map.currentView().ShowBeam = kFlagTrue;
    CallLog log;
    f.map.setLayer(LayerSlot::DrawBeam,
                   std::make_shared<RecordingLayer>(log, "beam", [](MapPaintContext &ctx) {
                       // The square covers pixels 10 to 14 in both directions, so (12, 12) lies
                       // inside it on whichever picture the layer paints.
                       ctx.painter.fillRect(10, 10, 5, 5, Qt::yellow);
                   }));
    f.map.ZoomTo(12, 8, 40, -40);
    // pic1 is the screen picture and pic2 the buffer behind it. After a redraw the beam shows in
    // the first, while the second still has the black background at that place.
    EXPECT_EQ(f.map.pic1().pixel(12, 12), qRgb(255, 255, 0));
    EXPECT_EQ(f.map.pic2().pixel(12, 12), qRgb(0, 0, 0));

    // Saving a picture draws the beam into the buffer.
    f.map.DrawBeam(f.map.currentView().LMST, true);
    EXPECT_EQ(f.map.pic2().pixel(12, 12), qRgb(255, 255, 0));
    // The recorder names the target: the redraw's call went to the screen, and the direct call
    // with true went to the buffer.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"beam@screen", "beam"}));
}

TEST(Redraw, BeamCentreComesFromAltAzAtTheViewsSiderealTime)
{
    MapFixture f;
    // The view's own place, not the observer's: a view loaded from another site keeps it.
    f.shared.ObserverLatitude = -33.9;
    f.map.currentView().Latitude = 40;
    f.map.currentView().LMST = 7.5;
    // Straight up is a case with a known answer: the declaration equals the latitude and the right
    // ascension equals the sidereal time, whatever the azimuth. So latitude 40 and LMST 7.5 must
    // come back as they are, while the observer's latitude would give -33.9.
    f.map.BeamAlt = 90;
    f.map.BeamAz = 0;
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_NEAR(f.map.BeamDEC, 40.0, 1e-6);
    EXPECT_NEAR(f.map.BeamRA, 7.5, 1e-6);
}

TEST(Redraw, RedrawAntennasDoesNothingWithTheBeamOff)
{
    // Counts the two calls separately, because the view is passed to the dome on each refresh
    // while the beam is passed on only when it is shown. It is declared before the fixture, so it
    // outlives the map that holds a pointer to it.
    struct Dome : SkyMap::MapDome
    {
        int updates = 0;
        int beams = 0;
        void updateSkymap(SkyMap::MapView &) override { ++updates; }
        void redrawBeam(SkyMap::MapView &, bool) override { ++beams; }
    } dome;
    MapFixture f(100, 50);
    f.map.setDome(&dome);
    f.map.ShowDomeView = true;
    int edges = 0;
    // The beam's edge is worked out through a callback, so counting its calls shows whether the
    // antenna step got past its guard.
    f.map.CalcBeamEdge = [&] { ++edges; };
    f.map.RefreshView();
    EXPECT_EQ(dome.updates, 1);
    EXPECT_TRUE(f.map.controls().PicSkyMapVisible);
    EXPECT_EQ(dome.beams, 0);
    EXPECT_EQ(edges, 0);

    f.map.currentView().ShowBeam = kFlagTrue;
    CallLog log;
    // The recorders go in after the refresh, so the log holds what RedrawAntennas does by itself.
    SkymapTest::installRecorders(f.map, log);
    f.map.MarkBeamCenter = true;
    f.map.RedrawAntennas();
    EXPECT_EQ(edges, 1);
    EXPECT_EQ(dome.beams, 1);
    // The overlay draws the outline first, then the centre cross.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"DrawBeam@screen", "DrawBeamCenter@screen"}));

    f.map.ShowDomeView = false;
    f.map.RefreshView();
    // The picture's visibility follows ShowDomeView at each refresh, so leaving the dome view
    // hides it again.
    EXPECT_FALSE(f.map.controls().PicSkyMapVisible);
}

TEST(Redraw, RefreshViewKeepsTheUndoCopyUnlessFromTheClock)
{
    MapFixture f;
    // Record 0 is the view on show and record 1 the undo copy. The refresh copies the whole
    // record, which is why both a flux limit and a coordinate are checked.
    f.map.viewSet().Views[0].RA1 = 14;
    f.map.viewSet().Views[0].RA2 = 10;
    f.map.viewSet().Views[0].Dec1 = 30;
    f.map.viewSet().Views[0].Dec2 = -30;
    f.map.viewSet().Views[0].MinFlux = 3;
    f.map.RefreshView();
    EXPECT_EQ(f.map.viewSet().Views[1].MinFlux, 3.0);
    EXPECT_EQ(f.map.viewSet().Views[1].RA1, 14.0);

    // With NoUndo set the refresh still draws but skips the copy: record 0 now has 9, while the
    // undo copy keeps the 3 from the earlier refresh.
    f.map.NoUndo = true;
    f.map.viewSet().Views[0].MinFlux = 9;
    f.map.RefreshView();
    EXPECT_EQ(f.map.viewSet().Views[1].MinFlux, 3.0);
    f.map.NoUndo = false;

    // With CurrentView 1 the undo copy is the record on show: it is drawn as it is, not
    // overwritten by record 0.
    f.map.viewSet().CurrentView = 1;
    f.map.viewSet().Views[1].MinFlux = 1;
    f.map.RefreshView();
    EXPECT_EQ(f.map.viewSet().Views[1].MinFlux, 1.0);
    // Nothing is copied the other way either; record 0 keeps its 9.
    EXPECT_EQ(f.map.viewSet().Views[0].MinFlux, 9.0);
}

TEST(Redraw, RefreshViewTakesLimitsOnlyWhenAllFourAreGiven)
{
    MapFixture f;
    // The limits are given as left and right RA, then upper and lower declination. They go into
    // the record first and from there into the geometry, so both are checked.
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 30, -30});
    EXPECT_EQ(f.map.currentView().RA1, 14.0);
    EXPECT_EQ(f.map.geometry().RALeft, 14.0);
    // Without limits the refresh draws from those already in the record, so they must come through
    // unchanged.
    f.map.RefreshView();
    EXPECT_EQ(f.map.currentView().RA1, 14.0);
    EXPECT_EQ(f.map.currentView().Dec2, -30.0);
}

TEST(Redraw, RefusedRegionInRefreshViewStaysInTheRecord)
{
    MapFixture f;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 30, -30});
    // Both right ascensions are 5, so the region has no width and is refused.
    f.map.RefreshView(SkyMap::ViewLimits{5, 5, 10, 20});
    EXPECT_EQ(f.map.controls().LBLStatus, QStringLiteral("Region to small."));
    // The record takes the limits before they are tested, so it holds 5 while the geometry keeps
    // the last accepted 14. Code that needs the region really drawn must ask the geometry, not the
    // record.
    EXPECT_EQ(f.map.currentView().RA1, 5.0);
    EXPECT_EQ(f.map.geometry().RALeft, 14.0);
    // A refusal leaves the redraw early, and the clock has to be running again on that path as
    // well.
    EXPECT_TRUE(f.clock.isActive());
}

TEST(Redraw, RefreshViewWhileClosingTouchesNothing)
{
    MapFixture f;
    CallLog log;
    SkymapTest::installRecorders(f.map, log);
    f.map.Unloading = true;
    // The clock is stopped beforehand so that a refresh that wrongly started it would be noticed.
    // The flux limit of 2 does the same for the undo copy, which has to stay at 0.
    f.clock.stop();
    f.map.viewSet().Views[0].MinFlux = 2;
    f.map.RefreshView();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(f.clock.isActive());
    EXPECT_EQ(f.map.viewSet().Views[1].MinFlux, 0.0);
}

TEST(Redraw, DatePickerEnabledOnlyInFixedTimeViews)
{
    MapFixture f;
    f.map.currentView().RealTime = kFlagTrue;
    f.map.RefreshView(SkyMap::ViewLimits{14, 10, 30, -30});
    // The picker is tied to the record's RealTime flag and brought up to date by the refresh, so
    // changing the flag alone isn't enough; a RefreshView has to follow.
    EXPECT_FALSE(f.map.controls().DTPickEnabled);
    f.map.currentView().RealTime = kFlagFalse;
    f.map.RefreshView();
    EXPECT_TRUE(f.map.controls().DTPickEnabled);
}

TEST(Redraw, DomeEchoIsClearedAndTheListKeptBesideItsObject)
{
    MapFixture f;
    int locates = 0;
    QObject::connect(&f.map, &SkyMap::MapView::locateListRequested, [&] { ++locates; });
    // The flag is set by hand to stand for an echo drawn earlier; the redraw has to clear it,
    // since the new picture no longer holds it.
    f.map.DomeEchoDrawn = true;
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_FALSE(f.map.DomeEchoDrawn);
    // One redraw asks for the list to be placed once.
    EXPECT_EQ(locates, 1);
}

TEST(Redraw, ANestedRedrawFromAYieldingLayerIsSafeAndWins)
{
    MapFixture f(100, 50);
    f.map.currentView().ShowStars = kFlagTrue;
    CallLog log;
    bool nested = false;
    f.map.setLayer(LayerSlot::DrawStars,
                   std::make_shared<RecordingLayer>(log, "stars", [&](MapPaintContext &ctx) {
                       // The outer redraw paints red, is interrupted by a complete inner redraw,
                       // and then paints green with the same painter. That painter must still be
                       // usable, yet neither colour may reach the final pictures.
                       ctx.painter.fillRect(0, 0, 100, 50, Qt::red);
                       if (!nested) {
                           // As if a handler ran while the layer waited for a web page.
                           nested = true;
                           // With the stars off the inner redraw doesn't enter this layer again,
                           // and its picture is plain black, easy to tell from red and green.
                           ctx.map.currentView().ShowStars = kFlagFalse;
                           ctx.map.ZoomTo(20, 16, 10, -10);
                           // The inner redraw has ended, but the outer one is still running, so
                           // the flag must not be cleared yet. It is cleared once the outermost
                           // redraw returns.
                           EXPECT_TRUE(ctx.map.BusyDrawing);
                           ctx.painter.fillRect(0, 0, 100, 50, Qt::green);
                       }
                   }));
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_FALSE(f.map.BusyDrawing);
    EXPECT_TRUE(f.clock.isActive());
    // The geometry is also the inner redraw's: 20, not the 12 of the outer call.
    EXPECT_EQ(f.map.geometry().RALeft, 20.0);
    // The newer redraw's picture (no stars) stands.
    EXPECT_EQ(f.map.pic2().pixel(50, 25), qRgb(0, 0, 0));
    EXPECT_EQ(f.map.pic1().pixel(50, 25), qRgb(0, 0, 0));
}

TEST(Redraw, LayersArePluggedByName)
{
    MapFixture f;
    CallLog log;
    EXPECT_TRUE(f.map.setLayer(u"DrawConstellations", std::make_shared<RecordingLayer>(log, "c")));
    // An unknown name is refused with false and nothing is plugged in.
    EXPECT_FALSE(f.map.setLayer(u"DrawNothing", std::make_shared<RecordingLayer>(log, "x")));
    EXPECT_NE(f.map.layer(LayerSlot::DrawConstellations), nullptr);
    // Names and slots must convert both ways for the full range of slots. A slot added without its
    // name, or two slots sharing a name, would fail here.
    for (int i = 0; i < SkyMap::kLayerSlotCount; ++i) {
        const auto slot = static_cast<LayerSlot>(i);
        EXPECT_EQ(SkyMap::layerSlotFromName(QString::fromLatin1(SkyMap::layerSlotName(slot))),
                  slot);
    }
    f.map.display.ShowConstellations = true;
    f.map.ZoomTo(12, 8, 40, -40);
    EXPECT_EQ(log.calls, std::vector<std::string>{"c"});
    // A null layer empties the slot again.
    f.map.setLayer(LayerSlot::DrawConstellations, nullptr);
    EXPECT_EQ(f.map.layer(LayerSlot::DrawConstellations), nullptr);
}

TEST(Redraw, LayersSeeTheProjectionOfTheirRedraw)
{
    MapFixture f(480, 240);
    f.map.currentView().ShowGrid = kFlagTrue;
    CallLog log;
    double left = 0;
    double pph = 0;
    // The values are copied out while the layer runs, because the context belongs to that one
    // redraw.
    f.map.setLayer(LayerSlot::DrawGrid,
                   std::make_shared<RecordingLayer>(log, "g", [&](MapPaintContext &ctx) {
                       left = ctx.geo.RALeft;
                       pph = ctx.geo.PixelsPerHour;
                   }));
    f.map.ZoomTo(1, 23, 10, -10);
    EXPECT_EQ(left, 1.0);
    // From 1h to 23h the region passes through 0h and is 2 hours wide, not 22. With 480 pixels
    // that gives 480 / 2 = 240 pixels per hour.
    EXPECT_NEAR(pph, 240.0, 1e-9);
}

TEST(Redraw, ReDrawRedrawsTheCurrentLimitsOnly)
{
    MapFixture f;
    f.map.ZoomTo(12, 8, 40, -40);
    f.map.viewSet().Views[0].MinFlux = 4;
    // Counting starts after the ZoomTo, so the one redraw counted is ReDraw's own.
    f.startCountingRedraws();
    f.map.ReDraw();
    EXPECT_EQ(f.redraws(), 1);
    // Unlike RefreshView, ReDraw makes no undo copy, so the changed flux limit doesn't reach
    // record 1.
    EXPECT_EQ(f.map.viewSet().Views[1].MinFlux, 0.0);
}

// An opening window holds its map's redraws while it passes through sizes never shown:
// the held map makes no picture, and the redraw after the hold shows what a map made at
// the final size shows.
TEST(Redraw, AHeldMapMakesItsPicturesOnlyAfterTheHoldAtTheSizeItEndsWith)
{
    // Red holds x and green holds y, both below 256, so no two pixels are alike and a crop that is
    // shifted or scaled differently shows up in the comparison.
    QImage sky(240, 120, QImage::Format_RGB32);
    for (int y = 0; y < sky.height(); ++y)
        for (int x = 0; x < sky.width(); ++x)
            sky.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "with the background" : "without the background");
        MapFixture held(480, 240);
        MapFixture plain(300, 150);
        for (MapFixture *f : {&held, &plain}) {
            f->map.setAllSkyPicture(sky);
            f->map.currentView().ShowBackground = toFlag(background);
        }

        // The held map goes through 850 by 300 and is reset at that size, so its view is first
        // worked out for a shape it doesn't end with. The pictures must stay at the 480 by 240
        // they had before the hold.
        held.map.holdRedraws(true);
        held.map.setPictureSize(850, 300);
        held.map.ResetView(1);
        held.map.setPictureSize(300, 150);
        held.map.RefreshView(std::nullopt);
        EXPECT_EQ(held.map.pic1().size(), QSize(480, 240)) << "a picture made while held";
        EXPECT_EQ(held.map.pic2().size(), QSize(480, 240)) << "a picture made while held";
        // The hold stops the pictures, not the size: the new width and height are taken at once.
        EXPECT_EQ(held.map.pictureWidth(), 300);
        EXPECT_EQ(held.map.pictureHeight(), 150);
        held.map.holdRedraws(false);

        // The comparison map was at 300 by 150 from the start and takes the same reset there,
        // without a hold.
        plain.map.ResetView(1);
        for (MapFixture *f : {&held, &plain})
            f->map.RefreshView(std::nullopt);
        EXPECT_EQ(held.map.pic1().size(), QSize(300, 150));
        EXPECT_EQ(held.map.pic1(), plain.map.pic1());
        EXPECT_EQ(held.map.pic2(), plain.map.pic2());
        // Equal spans show that the reset at the passing size left no trace in the geometry, which
        // the pictures alone might not reveal when they are plain.
        EXPECT_EQ(held.map.geometry().RASpan, plain.map.geometry().RASpan);
    }
}

} // namespace
