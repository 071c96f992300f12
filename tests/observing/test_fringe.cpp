// The fringe calculator: the calculation's cases, the checks before plotting, both
// plots and the pointer readout.
#include "observing/FormFringe.h"
#include "observing/FringeMath.h"
#include "platform/Prompter.h"
#include "toolwindow/PictureBox.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using PlanningTools::PlotItem;

// The input of one calculation as the user would type it. The defaults are a 100 m baseline and a
// frequency of 1420, so a case names only what differs from them.
struct Fields
{
    const char *baseline = "100";
    bool feet = false;
    const char *wavelength = "";
    const char *freq = "1420";
    const char *dec = "";
    const char *period = "";
    bool minutes = false;
};

// Writes every input of the calculation, the empty ones too, so results left by an earlier run in
// the same window do not act as input to the next. The beam width fields of the pattern plot are
// not touched.
void fill(FormFringe &w, const Fields &f)
{
    w.TxtBaseline->setText(QString::fromUtf8(f.baseline));
    (f.feet ? w.Optfeet : w.Optmeters)->setChecked(true);
    w.TxtWavelength->setText(QString::fromUtf8(f.wavelength));
    w.TxtFreq->setText(QString::fromUtf8(f.freq));
    w.TxtDEC->setText(QString::fromUtf8(f.dec));
    w.TxtFringeRate->setText(QString::fromUtf8(f.period));
    (f.minutes ? w.OptMin : w.OptSec)->setChecked(true);
}

// One row of the table: the input and the text each field must show afterwards. An empty message
// means that no dialog may appear.
struct CalcCase
{
    const char *name;
    Fields in;
    const char *wantWavelength, *wantDec, *wantPeriod, *wantResultLine, *message;
};

class FringeCalculation : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(FringeCalculation, FillsTheOtherField)
{
    const CalcCase &c = GetParam();
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    fill(w, c.in);
    w.cmdCalculate->click();
    EXPECT_EQ(w.TxtWavelength->text(), QString::fromUtf8(c.wantWavelength));
    EXPECT_EQ(w.TxtDEC->text(), QString::fromUtf8(c.wantDec));
    EXPECT_EQ(w.TxtFringeRate->text(), QString::fromUtf8(c.wantPeriod));
    EXPECT_EQ(w.LBLmaxDec->text(), QString::fromUtf8(c.wantResultLine));
    // Tests the first character, so an empty string takes the branch that expects no dialog.
    if (*c.message) {
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompter.asked[0].title, "Fringe Calculation Error");
    } else {
        EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join("|").toStdString();
    }
}

// 29.051 seconds is the period at declination 0 for the 100 m baseline and a wavelength of
// 300/1420 m.
const char kImpossible[] =
    "The combination of baseline, wavelength, and fringe period is not physically possible."
    "\r\n\r\nThe *minimum* possible fringe period for this baseline and frequency is: 29.051 "
    "seconds.\r\n\r\nYour requested fringe period is shorter than this.";

INSTANTIATE_TEST_SUITE_P(
    Cases, FringeCalculation,
    ::testing::Values(
        CalcCase{"periodAtDec", {.dec = "60"}, "000.2113", "60", "58.103", "", ""},
        CalcCase{"decFromPeriod",
                 {.period = "40"},
                 "000.2113",
                 "43.424",
                 "40",
                 "Possible declinations: +43.4\u00b0 or -43.4\u00b0",
                 ""},
        CalcCase{"impossiblePeriod", {.period = "20"}, "000.2113", "", "20", "", kImpossible},
        CalcCase{"feet",
                 {.baseline = "328", .feet = true, .dec = "60"},
                 "000.2113",
                 "60",
                 "58.103",
                 "",
                 ""},
        CalcCase{
            "frequencyWins", {.wavelength = "5", .dec = "60"}, "000.2113", "60", "58.103", "", ""},
        CalcCase{"wavelengthOnly",
                 {.wavelength = "0.21126760563", .freq = "", .dec = "60"},
                 "0.21126760563",
                 "60",
                 "58.103",
                 "",
                 ""},
        CalcCase{"periodWinsOverDec",
                 {.dec = "10", .period = "40"},
                 "000.2113",
                 "43.424",
                 "40",
                 "Possible declinations: +43.4\u00b0 or -43.4\u00b0",
                 ""},
        CalcCase{"minutes", {.dec = "60", .minutes = true}, "000.2113", "60", "0.968", "", ""},
        CalcCase{"noBaseline",
                 {.baseline = "", .dec = "60"},
                 "",
                 "60",
                 "",
                 "",
                 "You must specify a positive Baseline and Wavelength or Freq"},
        CalcCase{"negativePeriod",
                 {.period = "-4"},
                 "000.2113",
                 "",
                 "-4",
                 "",
                 "You must specify a positive fringe period when calculating declination."},
        CalcCase{"neither",
                 {},
                 "000.2113",
                 "",
                 "",
                 "",
                 "You must specify either a declination or fringe period."},
        CalcCase{"zeroFrequency",
                 {.freq = "0", .dec = "60"},
                 "",
                 "60",
                 "",
                 "",
                 "There was a problem: \r\n\r\nDivision by zero"},
        CalcCase{"blanksAreNoNumber",
                 {.freq = "  ", .dec = "60"},
                 "",
                 "60",
                 "",
                 "",
                 "There was a problem: \r\n\r\n\"  \" is not a number."}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(FringeCalculation, PeriodEqualToTheMinimumGivesDeclinationZero)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    // The unrounded wavelength is used, as in the calculation itself. With 0.2113 the result would
    // be slightly longer and the declination not exactly 0.
    const double pMinSec = FringeMath::minimumPeriodMin(100.0, 300.0 / 1420.0) * 60.0;
    fill(w, {.period = ""});
    // 17 significant digits bring back the same double when the field is read. Fewer could round
    // the period below the minimum, and it would be refused as impossible.
    w.TxtFringeRate->setText(QString::number(pMinSec, 'g', 17));
    w.cmdCalculate->click();
    EXPECT_EQ(w.TxtDEC->text(), "00.000");
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(FringeMath, SafeArcCosAndSpacing)
{
    // An argument outside -1..1 is taken as the nearer end, so -2 gives pi, where std::acos would
    // give NaN.
    EXPECT_DOUBLE_EQ(FringeMath::SafeArcCos(-2.0), FringeMath::kPi);
    EXPECT_DOUBLE_EQ(FringeMath::SafeArcCos(1.0), 0.0);
    for (double x : {-0.9, -0.5, 0.0, 0.3, 0.99})
        EXPECT_NEAR(FringeMath::SafeArcCos(x), std::acos(x), 1e-12) << x;
    // The function returns minutes; times 60 gives the seconds of the messages and fields.
    EXPECT_NEAR(FringeMath::minimumPeriodMin(100.0, 300.0 / 1420.0) * 60.0, 29.0514, 1e-4);
}

// A red circle is the mark for the entered declination on the period plot, so finding one means
// that the mark was drawn.
bool hasRedCircle(const FormFringe &w)
{
    for (const PlotItem &item : w.plot().items)
        if (item.kind == PlotItem::Kind::Circle && item.colour == QColor(Qt::red))
            return true;
    return false;
}

TEST(FringePlots, PeriodPlotMarksDeclinationsFrom0To80Only)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    // The ends 0 and 80 are included. Outside them the curve is still plotted, without a mark and
    // without a message.
    for (const auto &[dec, marked] :
         {std::pair{"45", true}, {"-10", false}, {"85", false}, {"0", true}, {"80", true}}) {
        fill(w, {.dec = dec});
        w.cmdPlot->click();
        EXPECT_EQ(hasRedCircle(w), marked) << dec;
        // The flag tells the two plots apart; the pointer readout has a different text for each.
        EXPECT_FALSE(w.patternFlag());
    }
    EXPECT_TRUE(prompter.asked.empty());
    // The curve fills the plot: the top is 1.05 times the period at 80 degrees, with the
    // wavelength as the field shows it.
    const double p80 =
        FringeMath::periodMin(FringeMath::minimumPeriodMin(100.0, 0.2113), 80.0) * 60.0;
    // The shortest period is about 29.056 s with the rounded wavelength; divided by cos 80 it is
    // about 167.3 s, and 1.05 times that is about 175.7.
    EXPECT_NEAR(w.plot().scale.top, 1.05 * p80, 1e-9);
    // CheckParams wrote the wavelength for the frequency.
    EXPECT_EQ(w.TxtWavelength->text(), "0.2113");

    // The arguments are plot coordinates: declination in degrees and period in the unit chosen in
    // the window, here seconds.
    w.Pic1_MouseMove(40.0, 12.5);
    EXPECT_EQ(w.LBLmaxDec->text(), "DEC = 40.0\u00b0, Fringe = 12.500 seconds");
}

// The axis caption of the period plot is drawn inside the picture, just above its foot,
// where the user sees it: dark text pixels in the band under the curve.
TEST(FringePlots, TheAxisCaptionIsInsideThePicture)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    // A fixed size before plotting makes the pixel positions below independent of the window's
    // layout.
    w.Pic1->resize(480, 240);
    fill(w, {.dec = "45"});
    w.cmdPlot->click();
    const QImage &picture = w.Pic1->image();
    const QFontMetricsF fm(w.Pic1->font());
    // The search for the caption starts at the pixel column of declination 40.
    const int x0 = static_cast<int>(w.Pic1->toPixel(40.0, 0.0).x());
    const int width = static_cast<int>(
        fm.horizontalAdvance(QStringLiteral("Declination (deg) ?, Fringe period (seconds) ?")));
    // The band above the x axis (its bottom rows), under the lowest point of the curve.
    const int top = picture.height() - static_cast<int>(fm.height()) - 1;
    // The top of the scale is 1.05 / cos 80 = 6.047 times the shortest period, so dividing it by
    // 6.05 gives a height just under the lowest point of the curve. That must lie above the band,
    // or pixels of the curve would be counted as text. Pixel rows grow downwards, hence the
    // less-than.
    ASSERT_LT(w.Pic1->toPixel(0.0, w.plot().scale.top / 6.05).y(), top) << "the curve stays above";
    int ink = 0;
    // The last two rows and the first two columns are left out, so a line along the picture's edge
    // is not counted.
    for (int y = top; y < picture.height() - 2; ++y)
        for (int x = std::max(x0, 2); x < std::min(picture.width(), x0 + width); ++x)
            ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 50);
}

TEST(FringePlots, PeriodPlotMarksTheDeclinationOfAPeriod)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    fill(w, {.period = "40"});
    w.cmdPlot->click();
    ASSERT_TRUE(hasRedCircle(w));
    for (const PlotItem &item : w.plot().items) {
        if (item.kind == PlotItem::Kind::Circle) {
            // The expected value uses 0.2113, the wavelength as the field shows it, and the period
            // in minutes, 40/60, to match minimumPeriodMin. The mark lies near 43.4 degrees.
            const double pMin = FringeMath::minimumPeriodMin(100.0, 0.2113);
            EXPECT_NEAR(item.a.x(), std::acos(pMin / (40.0 / 60.0)) * 180.0 / FringeMath::kPi,
                        1e-9);
        }
    }
}

TEST(FringePlots, PlotChecks)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    fill(w, {.freq = "", .dec = "30"});
    w.cmdPlot->click();
    fill(w, {.baseline = "", .dec = "30"});
    w.cmdPlot->click();
    // An empty baseline is written back as 0 before it is refused.
    EXPECT_EQ(w.TxtBaseline->text(), "0");
    EXPECT_EQ(prompter.messages(),
              (QStringList{"You must specify a frequency or wavelength.",
                           "You must specify a positive Baseline before plotting."}));
    EXPECT_EQ(prompter.asked[0].title, "Fringe Plot Error");
    // A wavelength alone gives the frequency.
    fill(w, {.wavelength = "2", .freq = "", .dec = "30"});
    w.cmdPlot->click();
    // 300 / 2 m = 150, shown with three decimals.
    EXPECT_EQ(w.TxtFreq->text(), "150.000");
}

TEST(FringePlots, PatternPlot)
{
    Platform::ScriptedPrompter prompter;
    FormFringe w;
    // Together with the 89.9 used further down, this brackets the limit: 89.95 is refused and 89.9
    // is drawn.
    fill(w, {.dec = "89.95"});
    w.txtBW->setText("10");
    w.cmdPlotPattern->click();
    EXPECT_EQ(prompter.messages(),
              QStringList{"You must specify a declination between -89 and +89 degrees to plot "
                          "this pattern."});
    // The refusal comes before any drawing, so the plot has no items.
    EXPECT_TRUE(w.plot().items.empty());

    w.TxtDEC->setText("89.9");
    // A beam-width count of 0 is not an error: it is replaced by 4, and the field shows the value
    // used.
    w.txtNumBeamWidths->setText("0");
    w.cmdPlotPattern->click();
    EXPECT_EQ(w.txtNumBeamWidths->text(), "4");
    EXPECT_TRUE(w.patternFlag());
    // Phase switching: -1.1..1.1, x over 10 x 4 / 30 hours each side, 1500 red segments.
    EXPECT_NEAR(w.plot().scale.left, -4.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(w.plot().scale.top, 1.1);
    int red = 0;
    for (const PlotItem &item : w.plot().items)
        red += item.kind == PlotItem::Kind::Line && item.colour == QColor(255, 0, 0);
    // 1501 samples joined in order give 1500 segments.
    EXPECT_EQ(red, 1500);

    // After a pattern plot the same handler reads its coordinates as hour angle and relative
    // intensity.
    w.Pic1_MouseMove(0.25, -0.5);
    EXPECT_EQ(w.LBLmaxDec->text(), "Hour Angle from transit = 0.25   Relative Intensity = -0.500");

    w.txtBW->setText("0");
    w.cmdPlotPattern->click();
    // The refusal from the start of the test is still in the list, so only the last message is
    // looked at.
    EXPECT_EQ(prompter.messages().last(),
              "Enter the east-west half power beam width (HPBW) of the antenna.");
}

TEST(FringeMath, PatternSamples)
{
    // Adding: at transit both signals add (2 x the beam's peak); phase switching: 0.
    const auto adding = FringeMath::patternSamples(10.0, 100.0, 30.0, 1420.0, false, 4.0);
    const auto phase = FringeMath::patternSamples(10.0, 100.0, 30.0, 1420.0, true, 4.0);
    // An odd count puts a sample exactly at transit, index 750, with 750 on each side.
    ASSERT_EQ(adding.size(), 1501u);
    EXPECT_NEAR(adding[750].x(), 0.0, 1e-12);
    EXPECT_NEAR(adding[750].y(), 2.0, 1e-12);
    // With phase switching the two equal signals cancel at transit, where adding doubles them.
    EXPECT_NEAR(phase[750].y(), 0.0, 1e-12);
    // Half the beam width off transit the beam is at half power.
    const double h = 5.0 / 15.0;
    // Baseline 0 removes the fringes, so only the shape of the beam is left to measure. The last
    // argument, 1 beam width, ends the samples at 10 * 1 / 30 = 1/3 hour.
    const auto at = FringeMath::patternSamples(10.0, 0.0, 0.0, 1420.0, false, 1.0);
    // hmax = 1/3 h: the last sample is at half power; with no baseline cos(0) + 1 = 2.
    EXPECT_NEAR(at.back().x(), h, 1e-12);
    EXPECT_NEAR(at.back().y(), 1.0, 1e-9);
}

} // namespace
