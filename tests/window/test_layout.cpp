// The layout pass.
#include "window/Layout.h"

#include <gtest/gtest.h>

using namespace Layout;

namespace {

// Sets only the two window sizes. Each test then changes just the fields it is about, and the rest
// keep the defaults of Input.
Input window(int w, int h)
{
    Input in;
    in.windowWidth = w;
    in.windowHeight = h;
    return in;
}

} // namespace

TEST(WindowLayout, BelowTheMinimumSnapsBack)
{
    struct Case
    {
        int w, h;
        bool resize;
        int wantW, wantH;
    };
    // The least size is 640 x 333, and each side is raised on its own: 639 x 400 becomes 640 x
    // 400, and 800 x 332 becomes 800 x 333. The last case sits exactly on the limit and must ask
    // for no resize.
    const Case cases[] = {{300, 200, true, 640, 333},
                          {639, 400, true, 640, 400},
                          {800, 332, true, 800, 333},
                          {640, 333, false, 640, 333}};
    for (const Case &c : cases) {
        const Result r = layoutPass(window(c.w, c.h));
        EXPECT_EQ(r.resize, c.resize) << c.w << "x" << c.h;
        EXPECT_EQ(r.windowWidth, c.wantW);
        EXPECT_EQ(r.windowHeight, c.wantH);
        // The map is measured from the corrected width, not the requested one: a window 300 wide
        // gives a map of 640 - 30 = 610.
        EXPECT_EQ(r.rects.value("Pic1").width(), c.wantW - 30);
    }
}

TEST(WindowLayout, NothingWhileLoadingOrMinimised)
{
    // The size is below the minimum on purpose. A pass that went on to check it would ask for a
    // resize, so a false resize further down shows that nothing was done.
    Input in = window(300, 200);
    in.loading = true;
    EXPECT_FALSE(layoutPass(in).laidOut);
    // Cleared so that the minimised state alone has to stop the pass.
    in.loading = false;
    in.minimized = true;
    const Result r = layoutPass(in);
    EXPECT_FALSE(r.laidOut);
    EXPECT_FALSE(r.resize);
    EXPECT_TRUE(r.rects.isEmpty());
}

TEST(WindowLayout, SliderSetsHowMuchLowerTheMapIsThanTheWindow)
{
    for (int slider : {0, 30, 60}) {
        Input in = window(1000, 700);
        in.sliderValue = slider;
        const QRect pic1 = layoutPass(in).rects.value("Pic1");
        EXPECT_EQ(pic1.top(), 33);
        EXPECT_EQ(pic1.left(), 7);
        // The top stays at 33, so the slider moves only the lower edge: 0 gives a height of 590,
        // 30 gives 560 and 60 gives 530.
        EXPECT_EQ(pic1.height(), 700 - (slider + 110)) << "slider " << slider;
    }
}

TEST(WindowLayout, ReadoutsStayInsideTheClientAreaWhateverTheSlider)
{
    struct Case
    {
        int slider;
        bool panel;
    };
    // A desktop whose title and menu bars take 60 pixels of the window's height.
    for (const Case c : {Case{0, false}, Case{30, false}, Case{60, false}, Case{0, true}}) {
        Input in = window(1000, 700);
        in.sliderValue = c.slider;
        in.showTelescopePanel = c.panel;
        in.lvVisible = true;
        // The window's 700 less the 60 pixels of bars.
        in.clientHeight = 640;
        const Result r = layoutPass(in);
        // QRect::bottom() is top + height - 1, so the last pixel row inside a client area 640 high
        // is 639.
        for (const char *name : {"LBLRA", "LBLBKG", "LBLStatus"})
            EXPECT_LE(r.rects.value(name).bottom(), 639)
                << name << " slider " << c.slider << " panel " << c.panel;
        const QRect pic1 = r.rects.value("Pic1");
        // Where the readouts fit anyway, the map keeps the height the slider gives it.
        if (c.slider == 60 && !c.panel) {
            EXPECT_EQ(pic1.height(), 700 - 170);
        }
        // Making room for the readouts may shorten the map, but must not collapse it.
        EXPECT_GT(pic1.height(), 400);
    }
    // Snapped back to the minimum size, the client area grows with the window.
    Input small = window(640, 300);
    small.sliderValue = 0;
    small.clientHeight = 240;
    const Result r = layoutPass(small);
    ASSERT_TRUE(r.resize);
    // The height is raised from 300 to 333, so the client area gains the same 33 pixels: 240
    // becomes 273, whose last row is 272.
    EXPECT_LE(r.rects.value("LBLRA").bottom(), 240 + 33 - 1);
}

TEST(WindowLayout, TaskListRowsAndPanelHeight)
{
    struct Case
    {
        int rows;
        bool visible;
        int lvHeight;
        int frameHeight;
    };
    // The list is 60 high for no row or one, 80 for two, and stays at 100 from three on. The frame
    // adds 43 to a visible list, as in 80 + 43 = 123. A hidden list still reports its 80, but the
    // frame shrinks to 43.
    const Case cases[] = {{0, true, 60, 103},  {1, true, 60, 103},  {2, true, 80, 123},
                          {3, true, 100, 143}, {9, true, 100, 143}, {2, false, 80, 43}};
    for (const Case &c : cases) {
        Input in = window(1000, 700);
        in.showTelescopePanel = true;
        in.lvVisible = c.visible;
        in.lvRows = c.rows;
        in.sliderValue = 30;
        const Result r = layoutPass(in);
        EXPECT_TRUE(r.frameRotVisible);
        EXPECT_TRUE(r.mnuShowTelescopePanelChecked);
        const QRect frame = r.rects.value("FrameRot");
        EXPECT_EQ(r.rects.value("LV").height(), c.lvHeight) << c.rows << " rows";
        EXPECT_EQ(frame.height(), c.frameHeight) << c.rows << " rows, visible " << c.visible;
        EXPECT_EQ(frame.left(), 5);
        EXPECT_EQ(frame.top(), 24);
        EXPECT_EQ(frame.width(), 980);
        EXPECT_EQ(r.rects.value("LV").width(), 960);
        const QRect pic1 = r.rects.value("Pic1");
        // The map starts 4 pixels under the frame: with one row, 24 + 103 + 4 = 131.
        EXPECT_EQ(pic1.top(), 24 + c.frameHeight + 4);
        // The frame's height comes off the map as well as the slider's share: with one row, 700 -
        // (30 + 110 + 103) = 457.
        EXPECT_EQ(pic1.height(), 700 - (30 + 110 + c.frameHeight));
    }
}

TEST(WindowLayout, PanelControlsRightAligned)
{
    Input in = window(1000, 700);
    in.showTelescopePanel = true;
    const Result r = layoutPass(in);
    auto left = [&](const char *name) { return r.rects.value(name).left(); };
    // Widths come from the design, not from the result, so the positions below are checked against
    // sizes the pass did not compute.
    auto width = [&](const char *name) { return designRect(name).width(); };
    // The row is built leftwards from the frame's right edge, 5 + 980 = 985. Each later position
    // hangs on a neighbour checked before it, so one wrong offset can fail several lines.
    EXPECT_EQ(left("LBLAnt"), 980 + 5 - (width("LBLAnt") + 20));
    EXPECT_EQ(left("LBLAntALT"), left("LBLAnt"));
    EXPECT_EQ(left("LBLAntAz"), left("LBLAntALT") + width("LBLAntALT") + 2);
    EXPECT_EQ(left("LBLReported"), left("LBLAnt") - (width("LBLReported") + 2));
    EXPECT_EQ(left("lblDesiredANT"), left("LBLReported") - (width("lblDesiredANT") + 8));
    EXPECT_EQ(left("txtMoveToAZ"), left("txtMoveToALT") + width("txtMoveToALT") + 2);
    EXPECT_EQ(left("LBLDesired"), left("lblDesiredANT") - (width("LBLDesired") + 4));
    EXPECT_EQ(left("LBLtaskNum"), left("LBLDesired") - (width("LBLtaskNum") + 3));
    EXPECT_EQ(left("cmdHideTaskList"), left("LBLtaskNum") - (width("cmdHideTaskList") + 8));
    // This control has no fixed width: it takes what remains to the left of the button, less 16
    // pixels.
    EXPECT_EQ(r.rects.value("cboRotStat").width(), left("cmdHideTaskList") - 8 - 8);
}

TEST(WindowLayout, ReadoutsUnderTheMapAndStatusLine)
{
    const Result r = layoutPass(window(1000, 700));
    const QRect pic1 = r.rects.value("Pic1");
    // Top plus height is the first row below the map. QRect::bottom() would be one less.
    const int bottom = pic1.top() + pic1.height();
    EXPECT_EQ(r.rects.value("LBLREF").top(), bottom);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.rects.value(QStringLiteral("Label1_%1").arg(i)).top(), bottom + 14) << i;
    for (const char *name : {"LBLRA", "LBLDEC", "LBLAlt", "LBLAZ", "LBLlmst", "LBLNextTransit",
                             "LBLNextBeamTransit", "LBLglat", "LBLglng", "LBLBKG"})
        EXPECT_EQ(r.rects.value(name).top(), bottom + 14 + 13) << name;
    const QRect status = r.rects.value("LBLStatus");
    EXPECT_EQ(status.left(), 600 + 64 + 7);
    // The line starts at 671 and is 306 wide, so it ends at 977, the map's own right edge (7 +
    // 970).
    EXPECT_EQ(status.width(), 7 + 970 - 664 - 7);
    EXPECT_EQ(r.rects.value("LBLObserver").left(), 510 + 23 + 5);
    EXPECT_EQ(r.rects.value("LBLObserver").width(), 1000 - (538 + 20));
    EXPECT_EQ(r.rects.value("DTPick").left(), 7);
    EXPECT_EQ(r.rects.value("cmdUpdateSkyTime").left(), 7 + 141 + 7);
    EXPECT_EQ(r.rects.value("pic2"), pic1);
    // The header ends on the row directly above the list, with no gap or overlap.
    EXPECT_EQ(r.rects.value("txtLBLSrcList").bottom() + 1, designRect("ListView1").top());
}

TEST(WindowLayout, NarrowWindowGivesThePositiveStatusWidth)
{
    // At the minimum width the status line would run back past the last readout.
    const Result r = layoutPass(window(640, 400));
    // The map is 610 wide here, so the sum is 7 + 610 - 664 - 7 = -54 and the expected width is
    // 54.
    EXPECT_EQ(r.rects.value("LBLStatus").width(), std::abs(7 + 610 - 664 - 7));
}

TEST(WindowLayout, AWiderPickerMovesTheRestOfTheToolRowAlong)
{
    struct Case
    {
        int pickerWidth, pickerHeight;
        int wantWidth, wantHeight, shift;
    };
    // The designed 141 x 21 is the least the picker gets.
    const Case cases[] = {{100, 18, 141, 21, 0},
                          {141, 21, 141, 21, 0},
                          {151, 23, 151, 23, 10},
                          {180, 21, 180, 21, 39}};
    for (const Case &c : cases) {
        const QHash<QString, QRect> r = toolRowRects(c.pickerWidth, c.pickerHeight);
        const QRect picker = r.value("DTPick");
        EXPECT_EQ(picker.topLeft(), designRect("DTPick").topLeft()) << c.pickerWidth;
        EXPECT_EQ(picker.width(), c.wantWidth) << c.pickerWidth;
        EXPECT_EQ(picker.height(), c.wantHeight) << c.pickerWidth;
        for (const char *name :
             {"cmdUpdateSkyTime", "cmdTime", "cmdLocal", "cmdUndo", "cmdBeamList", "LBLObserver"}) {
            // Comparing whole rectangles also checks that size and vertical position stay as
            // designed.
            EXPECT_EQ(r.value(name), designRect(name).translated(c.shift, 0))
                << name << " with a picker " << c.pickerWidth << " wide";
        }
    }
}

TEST(WindowLayout, ReadoutColumnsWidenForTheirCaptionsAndKeepTheirGaps)
{
    int count = 0;
    const Readout *designed = readouts(&count);
    // Needing less than designed changes nothing.
    std::array<int, 10> narrow{};
    narrow.fill(10);
    const QList<Readout> same = fittedReadouts(narrow);
    // Must stop the test on a mismatch, because the loop below indexes both lists up to count.
    ASSERT_EQ(same.size(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(same[i].left, designed[i].left) << designed[i].name;
        EXPECT_EQ(same[i].width, designed[i].width) << designed[i].name;
    }
    // "Declination" (caption 1) needing 66 pixels where 58 were designed: its column
    // widens by 8 and every column right of it moves 8 along.
    std::array<int, 10> wide = narrow;
    wide[1] = 66;
    const QList<Readout> fitted = fittedReadouts(wide);
    for (int i = 0; i < count; ++i) {
        // The comparison is strict, so the widened column keeps its left edge and grows only to
        // the right.
        const int shift = designed[i].left > designed[1].left ? 8 : 0;
        EXPECT_EQ(fitted[i].left, designed[i].left + shift) << designed[i].name;
        EXPECT_EQ(fitted[i].width, designed[i].captionIndex == 1 ? 66 : designed[i].width)
            << designed[i].name;
        // The first readout has no left neighbour to measure a gap from.
        if (i > 0) {
            EXPECT_EQ(fitted[i].left - (fitted[i - 1].left + fitted[i - 1].width),
                      designed[i].left - (designed[i - 1].left + designed[i - 1].width))
                << "gap before " << designed[i].name;
        }
    }
}
