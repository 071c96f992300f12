/*
 * Builds the spectrum of one source as lines, dots and a box in natural-log units, and turns a
 * pointer position back into frequency and flux. plotSource picks the lowest and highest filled
 * slots, fixes the vertical scale, then adds the pulsar band, the grid, the measured points and
 * the power law. When a drawing step meets a value without a logarithm, lnChecked throws and step
 * swallows it, so a bad entry costs its own item and not the plot.
 */
#include "observing/FluxPlot.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/NumberPicture.h"
#include "observing/ToolNumbers.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <cmath>
#include <stdexcept>

namespace FluxPlot {

namespace {

// Base for going back from axis units, while the axes themselves are made with std::log. The
// rounding shifts results very little: ln(5000) = 8.517 comes back as about 5000.003.
constexpr double kE = 2.718282;

double lnChecked(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(v > 0.0) || !std::isfinite(v))
        throw std::domain_error("logarithm of a value not above 0");
    return std::log(v);
}

// Runs one step of the plot; a step that fails is left out and the plot goes on.
template <typename F> void step(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

int roundHalfEven(double v)
{
    return ToInteger<int>(std::nearbyint(v)); // default rounding mode: halves to even
}

} // namespace

// Empty slots are skipped, since their 0 would otherwise win. The strict comparison keeps the
// first slot on a tie.
int lowIndex(const Source &s)
{
    int best = -1;
    for (int i = 0; i < 10; ++i)
        if (s.frequencies[i] > 0.0 && (best < 0 || s.frequencies[i] < s.frequencies[best]))
            best = i;
    return best < 0 ? 0 : best;
}

// Empty slots hold 0 and lose to a filled one. With no slot filled both searches give 0, which
// sends plotSource down its one-point branch.
int highIndex(const Source &s)
{
    int best = 0;
    for (int i = 1; i < 10; ++i)
        if (s.frequencies[i] > s.frequencies[best])
            best = i;
    return best;
}

// The half span is rounded, not the index: 1 and 6 give 2.5, rounded to 2, so entry 3. The
// catalogue need not be sorted, and a negative span works too: 7 and 2 give -2, so entry 5.
int referenceIndex(int iLow, int iHigh)
{
    return iLow + roundHalfEven((iHigh - iLow) / 2.0);
}

Result plotSource(const Source &s)
{
    Result r;
    PlanningTools::Plot &p = r.plot;
    r.iLow = lowIndex(s);
    r.iHigh = highIndex(s);
    const double xLow = std::log(kLowMHz);
    const double xHigh = std::log(kHighMHz);

    // The vertical range is the line's own range from 20 to 5000 MHz.
    double yTop = 1.0;
    double yBottom = 0.0;
    // Set as the last act of the step, so a throw from either logarithm leaves it false and the
    // measured points decide the range.
    bool scaled = false;
    step([&] {
        const double f0 = s.frequencies[r.iLow];
        const double s0 = s.fluxes[r.iLow];
        const double s20 = ModuleHorizel::FluxAtFreq(s.alpha, f0, s0, kLowMHz);
        const double s5000 = ModuleHorizel::FluxAtFreq(s.alpha, f0, s0, kHighMHz);
        const double sMax = std::max(s20, s5000);
        const double sMin = std::min(s20, s5000);
        yTop = lnChecked(sMax);
        yBottom = lnChecked(sMin);
        if (yTop == yBottom) { // a flat spectrum: a range around its level
            yTop += 1.0;
            yBottom -= 1.0;
        }
        scaled = true;
    });
    if (!scaled) {
        // No valid range from the line: take the measured points' own range.
        double lo = 0.0;
        double hi = 0.0;
        bool any = false;
        for (int i = 0; i < 10; ++i) {
            if (s.frequencies[i] > 0.0 && s.fluxes[i] > 0.0) {
                const double y = std::log(s.fluxes[i]);
                lo = any ? std::min(lo, y) : y;
                hi = any ? std::max(hi, y) : y;
                any = true;
            }
        }
        // The margin of 1 keeps the height above zero even for a single point: a flux of 10 has y
        // = 2.303 and gets the range 1.303 to 3.303.
        if (any) {
            yTop = hi + 1.0;
            yBottom = lo - 1.0;
        }
    }
    p.scale = {xLow, yTop, xHigh, yBottom};

    if (s.pulsar)
        p.box({xLow, yTop}, {std::log(kPulsarBandMHz), yBottom}, QColor(50, 50, 150));

    // The grid: tens, hundreds and thousands, each way.
    struct Family
    {
        double start, step, end;
        QColor colour;
    };
    const Family families[] = {{10.0, 10.0, 100.0, QColor(176, 176, 176)},
                               {100.0, 100.0, 1000.0, QColor(144, 144, 144)},
                               {1000.0, 1000.0, 10000.0, QColor(16, 16, 16)}};
    const double yLo = std::min(yTop, yBottom);
    const double yHi = std::max(yTop, yBottom);
    // The same round numbers serve as MHz for the upright lines and as flux for the level ones.
    // 100 and 1000 end one family and start the next, so they are added twice, the later colour
    // second.
    for (const Family &f : families) {
        for (double v = f.start; v <= f.end + 1e-9; v += f.step) {
            const double lv = std::log(v);
            if (lv >= xLow && lv <= xHigh)
                p.line({lv, yTop}, {lv, yBottom}, f.colour);
            if (lv >= yLo && lv <= yHi)
                p.line({xLow, lv}, {xHigh, lv}, f.colour);
        }
    }

    // The measured points, joined in catalogue order.
    std::optional<QPointF> last;
    // If slot 0 has no valid pair, last stays empty and the chain starts at the first valid point
    // instead.
    step([&] {
        const QPointF first(lnChecked(s.frequencies[0]), lnChecked(s.fluxes[0]));
        p.dot(first, Qt::black);
        last = first;
    });
    if (r.iLow != r.iHigh) {
        for (int i = 0; i < 10; ++i) {
            if (!(s.frequencies[i] > 0.0))
                continue;
            // A point that throws leaves last unchanged, so the next valid point is joined across
            // the gap.
            step([&] {
                const QPointF pt(lnChecked(s.frequencies[i]), lnChecked(s.fluxes[i]));
                if (last && i > 0)
                    p.line(*last, pt, Qt::black);
                last = pt;
            });
        }
        for (int i = 0; i < 10; ++i) {
            if (s.frequencies[i] > 0.0)
                step([&] {
                    p.dot({lnChecked(s.frequencies[i]), lnChecked(s.fluxes[i])}, Qt::black, 4);
                });
        }
        r.referenceIndex = referenceIndex(r.iLow, r.iHigh);
        r.spectralIndexText = QStringLiteral("Spectral Index : ") +
                              PlanningTools::formatLocal(-s.alpha, QStringLiteral("0.00"));
    } else {
        step([&] {
            p.dot({lnChecked(s.frequencies[r.iLow]), lnChecked(s.fluxes[r.iLow])}, Qt::black, 4);
        });
        r.referenceIndex = r.iLow;
        r.spectralIndexText = QStringLiteral("Only one point known: Spectral Index -") +
                              TrimmedNumberText(s.alpha) + QStringLiteral(" assumed!");
    }

    // The power law through the reference entry.
    step([&] {
        // The throw is caught by step and leaves out the red line. A failure further along keeps
        // the segments already added.
        const int ref = *r.referenceIndex;
        if (ref < 0 || ref > 9)
            throw std::out_of_range("reference index");
        const double f0 = s.frequencies[ref];
        const double s0 = s.fluxes[ref];
        QPointF prev(xLow, lnChecked(ModuleHorizel::FluxAtFreq(s.alpha, f0, s0, kLowMHz)));
        const double dx = (xHigh - xLow) / 100.0;
        for (int k = 0; k <= 100; ++k) {
            const double x = xLow + k * dx;
            const QPointF pt(
                x, lnChecked(ModuleHorizel::FluxAtFreq(s.alpha, f0, s0, std::pow(kE, x))));
            p.line(prev, pt, QColor(255, 0, 0));
            prev = pt;
        }
    });
    return r;
}

QString readoutText(double x, double y, bool millijansky)
{
    // Undoes the logarithms of both axes: x = 6.011 reads as 408 MHz.
    return PlanningTools::formatLocal(std::pow(kE, x), QStringLiteral("#0")) +
           QStringLiteral(" MHz  ") +
           PlanningTools::formatLocal(std::pow(kE, y), millijansky ? QStringLiteral("#0.0#")
                                                                   : QStringLiteral("#0")) +
           (millijansky ? QStringLiteral(" mJy") : QStringLiteral(" Jy"));
}

} // namespace FluxPlot
