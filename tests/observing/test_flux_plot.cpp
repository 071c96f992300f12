// The flux plot: which points and lines it draws, the spectral-index line, the
// readout and the clipboard.
#include "observing/FluxPlot.h"
#include "observing/FormPlotFlux.h"
#include "platform/Prompter.h"
#include "toolwindow/PictureBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using PlanningTools::PlotItem;

// Fills consecutive slots from firstSlot on and leaves the others as a new Source has them. The
// caller must keep firstSlot plus the number of points within the arrays, as nothing here checks
// it.
FluxPlot::Source source(std::initializer_list<std::pair<double, double>> points, double alpha,
                        int firstSlot = 0)
{
    FluxPlot::Source s;
    int i = firstSlot;
    for (const auto &[f, flux] : points) {
        s.frequencies[i] = f;
        s.fluxes[i] = flux;
        ++i;
    }
    s.alpha = alpha;
    return s;
}

// The parts of a plot are told apart by kind, colour and pen width: data dots are black with width
// 4, the joins between them black with width 1, and the spectral-index line red with width 1. The
// items keep their drawing order, which callers use through front() and back().
std::vector<PlotItem> itemsOf(const FluxPlot::Result &r, PlotItem::Kind kind, QColor colour,
                              int width)
{
    std::vector<PlotItem> out;
    for (const PlotItem &item : r.plot.items)
        if (item.kind == kind && item.colour == colour && item.penWidth == width)
            out.push_back(item);
    return out;
}

// The red line passes through the reference point.
void expectLineThrough(const FluxPlot::Result &r, double f, double s)
{
    const auto red = itemsOf(r, PlotItem::Kind::Line, QColor(255, 0, 0), 1);
    ASSERT_EQ(red.size(), 101u);
    // Both plot axes hold natural logarithms, so a power law in flux and frequency is a straight
    // line.
    const double x = std::log(f);
    for (const PlotItem &seg : red) {
        // Finds the segment that spans x and interpolates along it. This needs segments running
        // from left to right, with a.x() not greater than b.x().
        if (seg.a.x() <= x && x <= seg.b.x()) {
            const double t = (x - seg.a.x()) / (seg.b.x() - seg.a.x());
            EXPECT_NEAR(seg.a.y() + t * (seg.b.y() - seg.a.y()), std::log(s), 1e-3);
            // Leaving at the first match matters: getting past the loop means that no segment
            // covered the frequency, which is reported as a failure.
            return;
        }
    }
    ADD_FAILURE() << "the line does not reach " << f << " MHz";
}

TEST(FluxPlot, ReferenceIndexIsTheMiddleOfTheRange)
{
    struct Case
    {
        int low, high, want;
    };
    // The expected values fit low plus half the distance to high, with halves rounded to the even
    // number. For 0..3 that is 1.5, rounded to 2; for 0..5 it is 2.5, rounded to 2; for 3..0 it is
    // 3 - 1.5, where -1.5 becomes -2 and leaves 1. So swapping the ends can change the result.
    for (const Case &c : {Case{0, 3, 2}, Case{0, 1, 0}, Case{0, 2, 1}, Case{0, 5, 2}, Case{2, 5, 4},
                          Case{3, 0, 1}, Case{1, 0, 1}, Case{4, 4, 4}})
        EXPECT_EQ(FluxPlot::referenceIndex(c.low, c.high), c.want) << c.low << ".." << c.high;
}

TEST(FluxPlot, OnePointDrawsOneDotAndTheAssumedIndex)
{
    const auto r = FluxPlot::plotSource(source({{408.0, 5.0}}, 0.8));
    // This text has no zero before the decimal point, unlike the two-decimal form used when there
    // are several points.
    EXPECT_EQ(r.spectralIndexText, "Only one point known: Spectral Index -.8 assumed!");
    EXPECT_EQ(itemsOf(r, PlotItem::Kind::Dot, Qt::black, 4).size(), 1u);
    EXPECT_TRUE(itemsOf(r, PlotItem::Kind::Line, Qt::black, 1).empty());
    ASSERT_TRUE(r.referenceIndex);
    EXPECT_EQ(*r.referenceIndex, 0);
    expectLineThrough(r, 408.0, 5.0);
    // Falling to the right, and the scale is the line's own range.
    const auto red = itemsOf(r, PlotItem::Kind::Line, QColor(255, 0, 0), 1);
    // A larger y is a larger flux, so the line must start higher than it ends.
    EXPECT_GT(red.front().a.y(), red.back().b.y());
    EXPECT_NEAR(r.plot.scale.left, std::log(20.0), 1e-12);
    EXPECT_NEAR(r.plot.scale.right, std::log(5000.0), 1e-12);
    // A falling line is highest at the left edge, 20 MHz. There the flux is 5 * (20/408)^-0.8,
    // about 55.8.
    EXPECT_NEAR(r.plot.scale.top, std::log(5.0 * std::pow(20.0 / 408.0, -0.8)), 1e-9);
}

TEST(FluxPlot, FourPointsJoinedInOrderWithLineThroughThirdEntry)
{
    const auto r = FluxPlot::plotSource(
        source({{178.0, 20.0}, {408.0, 11.0}, {1400.0, 4.0}, {2700.0, 2.5}}, 0.75));
    EXPECT_EQ(r.spectralIndexText, "Spectral Index : -0.75");
    EXPECT_EQ(itemsOf(r, PlotItem::Kind::Dot, Qt::black, 4).size(), 4u);
    // Four points need three joins.
    EXPECT_EQ(itemsOf(r, PlotItem::Kind::Line, Qt::black, 1).size(), 3u);
    ASSERT_TRUE(r.referenceIndex);
    // Slots 0..3 give 2, which here is the 1400 MHz point.
    EXPECT_EQ(*r.referenceIndex, 2);
    expectLineThrough(r, 1400.0, 4.0);
}

TEST(FluxPlot, FallingFrequencyOrderStillDrawsItsLine)
{
    const auto r = FluxPlot::plotSource(
        source({{2700.0, 2.5}, {1400.0, 4.0}, {408.0, 11.0}, {178.0, 20.0}}, 0.75));
    ASSERT_TRUE(r.referenceIndex);
    // The lowest frequency is now in slot 3 and the highest in slot 0, and the reference is slot
    // 1, as for the range 3..0. That is again the 1400 MHz point, so the line is the same as for
    // rising order.
    EXPECT_EQ(*r.referenceIndex, 1);
    expectLineThrough(r, 1400.0, 4.0);
}

TEST(FluxPlot, EmptyFirstSlotAndBadFluxOnlyDropTheirOwnParts)
{
    // Slot 0 empty, slot 2 with no flux: no first dot, no segment or dot for slot 2.
    auto s = source({{178.0, 20.0}, {408.0, 0.0}, {1400.0, 4.0}}, 0.7, 1);
    const auto r = FluxPlot::plotSource(s);
    EXPECT_EQ(itemsOf(r, PlotItem::Kind::Dot, Qt::black, 1).size(), 0u);
    EXPECT_EQ(itemsOf(r, PlotItem::Kind::Dot, Qt::black, 4).size(), 2u);
    const auto joins = itemsOf(r, PlotItem::Kind::Line, Qt::black, 1);
    // The point without flux does not break the curve: one segment goes straight from 178 to 1400
    // MHz.
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_NEAR(joins[0].a.x(), std::log(178.0), 1e-12);
    EXPECT_NEAR(joins[0].b.x(), std::log(1400.0), 1e-12);
}

TEST(FluxPlot, PulsarBandAndFlatSpectrumKeepAValidScale)
{
    // With index 0 and equal fluxes, all points and the line share one height, so a scale taken
    // directly from their range would have no height.
    auto s = source({{400.0, 10.0}, {1400.0, 10.0}}, 0.0);
    s.pulsar = true;
    const auto r = FluxPlot::plotSource(s);
    EXPECT_NE(r.plot.scale.top, r.plot.scale.bottom);
    const auto band = itemsOf(r, PlotItem::Kind::Box, QColor(50, 50, 150), 1);
    ASSERT_EQ(band.size(), 1u);
    // The band's second corner lies at 110 MHz.
    EXPECT_NEAR(band[0].b.x(), std::log(110.0), 1e-12);
}

TEST(FluxPlot, ReadoutText)
{
    // The arguments are plot coordinates, hence the logarithms. The frequency is shown as a whole
    // number, 12.3 is rounded to 12, and the smaller fluxes keep up to two decimals without
    // trailing zeros. The flag switches the unit from Jy to mJy.
    EXPECT_EQ(FluxPlot::readoutText(std::log(20.0), std::log(12.3), false), "20 MHz  12 Jy");
    EXPECT_EQ(FluxPlot::readoutText(std::log(5000.0), std::log(1.5), true), "5000 MHz  1.5 mJy");
    EXPECT_EQ(FluxPlot::readoutText(std::log(408.0), std::log(0.256), true), "408 MHz  0.26 mJy");
}

TEST(FormPlotFlux, PulsarPlotReadoutAndClipboard)
{
    Platform::ScriptedPrompter prompter;
    // Both arrays stay zero, so the plot must come from the separate flux arguments alone.
    std::array<double, 10> f{};
    std::array<double, 10> s{};
    // The blanks around the name are there to show that the label gets it trimmed.
    FormPlotFlux *w = FluxPlot::openPulsarFluxPlot(f, s, "  B0329+54 ", 1500.0, 203.0, 1.6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Flux vs Frequency");
    EXPECT_EQ(w->LBLName->text(), "B0329+54");
    EXPECT_FALSE(w->LBLpsr->isHidden());
    EXPECT_EQ(w->LBLS->text(), "Spectral Index : -1.60");
    // The plot is on the picture: the band's dark blue at its lower left.
    const QImage &img = w->Pic1->image();
    ASSERT_FALSE(img.isNull());
    const double top = w->Pic1->ScaleTop();
    const double bottom = top + w->Pic1->ScaleHeight();
    // The point is at 25 MHz, three quarters of the way down the scale, inside the band that ends
    // at 110 MHz.
    EXPECT_EQ(w->Pic1->pointColor(std::log(25.0), 0.25 * top + 0.75 * bottom), QColor(50, 50, 150));

    // The handler takes plot coordinates, not pixels.
    w->Pic1_MouseMove(std::log(20.0), std::log(2.25));
    EXPECT_EQ(w->LBLXY->text(), "20 MHz  2.25 mJy");
    w->mnuCopyText_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "20 MHz  2.25 mJy");
    w->close();

    // With both separate fluxes zero as well there is nothing to plot: the caller gets a null
    // pointer and must check for it.
    EXPECT_EQ(FluxPlot::openPulsarFluxPlot(f, s, "J0000", 0.0, 0.0, 1.6), nullptr);
    // The list covers the whole test, so it also shows that the first, successful call gave no
    // message.
    EXPECT_EQ(prompter.messages(), QStringList{"Not enough data to plot flux."});
}

} // namespace
