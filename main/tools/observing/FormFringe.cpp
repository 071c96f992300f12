/*
 * Links baseline, wavelength, declination and fringe period of an interferometer, and plots either
 * the period against declination or the fringe pattern over hour angle. The input fields are the
 * working state: calculate() and CheckParams() read them and write derived values back, so one
 * action sets up the next. Both plots run CheckParams() first, collect their items in a Plot, keep
 * it in m_plot and draw it into Pic1. m_pattern records which plot was asked for last and decides
 * how the mouse position is worded. Exceptions from the calculations become message boxes in the
 * click handlers.
 */
#include "observing/FormFringe.h"

#include "observing/FringeMath.h"
#include "observing/PlotDrawing.h"
#include "observing/ToolNumbers.h"
#include "platform/Prompter.h"
#include "toolwindow/PictureBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using namespace FringeMath;
using PlanningTools::fieldNumber;
using PlanningTools::formatLocal;

namespace {

const QString kCalcError = QStringLiteral("Fringe Calculation Error");
const QString kPlotError = QStringLiteral("Fringe Plot Error");

void say(const QString &text, const QString &title = {})
{
    Platform::prompter().message(text, Platform::MsgButtons::Ok, Platform::MsgIcon::None, title);
}

// A division whose divisor is 0 fails, as the calculations expect.
double divide(double a, double b)
{
    // Floating-point division by zero would quietly give infinity or NaN and put that into the
    // fields. The exception ends the calculation instead, and cmdCalculate_Click shows its text.
    if (b == 0.0)
        throw std::domain_error("Division by zero");
    return a / b;
}

// Radio buttons with the same parent exclude one another, so `group` decides which buttons form
// one choice.
QRadioButton *radio(const QString &caption, QWidget *group, QLayout *layout)
{
    auto *b = new QRadioButton(caption, group);
    layout->addWidget(b);
    return b;
}

} // namespace

FormFringe::FormFringe(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fringe Calculations"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;

    auto *baselineRow = new QHBoxLayout;
    TxtBaseline = new QLineEdit;
    TxtBaseline->setToolTip(QStringLiteral("East west baseline distance betwwen two antennas."));
    // The units get a widget of their own so that choosing meters or feet doesn't clear the
    // seconds or minutes choice; periodBox below does the same for its pair.
    auto *unitBox = new QWidget;
    auto *unitLayout = new QHBoxLayout(unitBox);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    Optmeters = radio(QStringLiteral("meters"), unitBox, unitLayout);
    Optfeet = radio(QStringLiteral("feet"), unitBox, unitLayout);
    baselineRow->addWidget(TxtBaseline);
    baselineRow->addWidget(unitBox);
    form->addRow(QStringLiteral("Baseline:"), baselineRow);
    TxtWavelength = new QLineEdit;
    form->addRow(QStringLiteral("Wavelength m :"), TxtWavelength);
    TxtFreq = new QLineEdit;
    form->addRow(QStringLiteral("or  Freq MHz"), TxtFreq);
    TxtDEC = new QLineEdit;
    form->addRow(QStringLiteral("Declination (deg):"), TxtDEC);
    auto *periodRow = new QHBoxLayout;
    TxtFringeRate = new QLineEdit;
    auto *periodBox = new QWidget;
    auto *periodLayout = new QHBoxLayout(periodBox);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    OptSec = radio(QStringLiteral("Sec."), periodBox, periodLayout);
    OptMin = radio(QStringLiteral("Min."), periodBox, periodLayout);
    periodRow->addWidget(TxtFringeRate);
    periodRow->addWidget(periodBox);
    form->addRow(QStringLiteral("Fringe Period:"), periodRow);
    left->addLayout(form);

    auto *hint = new QLabel(QStringLiteral(
        "Calculate declination (+/-) or fringe period (min/sec) given the other parameters."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: grey;"));
    left->addWidget(hint);
    cmdCalculate = new QPushButton(QStringLiteral("&Calculate"));
    left->addWidget(cmdCalculate);
    cmdPlot = new QPushButton(QStringLiteral("Plot Fringe Period vs Declination"));
    left->addWidget(cmdPlot);

    auto *type = new QGroupBox(QStringLiteral("Interferometer Type"));
    auto *typeLayout = new QVBoxLayout(type);
    optPhase = radio(QStringLiteral("Phase Switching"), type, typeLayout);
    optAdding = radio(QStringLiteral("Adding"), type, typeLayout);
    optPhase->setChecked(true);
    left->addWidget(type);
    auto *patternForm = new QFormLayout;
    txtBW = new QLineEdit(QStringLiteral("0"));
    patternForm->addRow(QStringLiteral("HPBW in degrees"), txtBW);
    txtNumBeamWidths = new QLineEdit(QStringLiteral("4"));
    patternForm->addRow(QStringLiteral("X axis Hour Angle in beam widths"), txtNumBeamWidths);
    left->addLayout(patternForm);
    cmdPlotPattern = new QPushButton(QStringLiteral("Plot Fringe Pattern"));
    left->addWidget(cmdPlotPattern);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    LBLmaxDec = new QLabel;
    LBLmaxDec->setStyleSheet(QStringLiteral("color: blue;"));
    right->addWidget(LBLmaxDec);
    Pic1 = new PictureBox;
    Pic1->setMinimumSize(460, 340);
    Pic1->BackColor = QColor(255, 255, 192);
    // A placeholder scale until the first plot brings its own.
    Pic1->Scale(0.0, 0.0, 1.0, 1.0);
    Pic1->Cls();
    right->addWidget(Pic1, 1);
    layout->addLayout(right, 1);

    // Form_Load
    Optmeters->setChecked(true);
    OptSec->setChecked(true);

    connect(cmdCalculate, &QPushButton::clicked, this, &FormFringe::cmdCalculate_Click);
    connect(cmdPlot, &QPushButton::clicked, this, &FormFringe::cmdPlot_Click);
    connect(cmdPlotPattern, &QPushButton::clicked, this, &FormFringe::cmdPlotPattern_Click);
    // The handler takes no button state, so the readout follows the pointer whether or not a
    // button is held.
    connect(Pic1, &PictureBox::MouseMove, this,
            [this](double x, double y, Qt::MouseButtons) { Pic1_MouseMove(x, y); });
}

// Converts the baseline field to metres, whichever unit is chosen; 100 feet give about 30.5. All
// calculations go through here, so the formulas never see feet.
double FormFringe::baselineMetres() const
{
    const double b = fieldNumber(TxtBaseline->text());
    return Optfeet->isChecked() ? b / kFeetPerMetre : b;
}

void FormFringe::cmdCalculate_Click()
{
    try {
        calculate();
    } catch (const std::exception &e) {
        say(QStringLiteral("There was a problem: \r\n\r\n") + QString::fromStdString(e.what()),
            kCalcError);
    }
}

// Works out the one quantity that is left open. A filled period field wins and overwrites the
// declination; the declination is used only when the period field is blank. To get a period from a
// new declination, the user must therefore clear the old period first.
void FormFringe::calculate()
{
    // With both fields filled the frequency counts, and the wavelength is worked out again from it
    // below.
    if (!TxtFreq->text().trimmed().isEmpty() && !TxtWavelength->text().trimmed().isEmpty())
        TxtWavelength->clear();
    // Written as "not above 0" so that a NaN would be refused too.
    if (TxtBaseline->text().isEmpty() || !(fieldNumber(TxtBaseline->text()) > 0.0) ||
        (TxtFreq->text().isEmpty() && TxtWavelength->text().isEmpty())) {
        say(QStringLiteral("You must specify a positive Baseline and Wavelength or Freq"),
            kCalcError);
        return;
    }
    double lambda = 0.0;
    if (!TxtFreq->text().isEmpty()) {
        // 300 is the speed of light in metres times megahertz, rounded: 150 MHz gives 2 m. The
        // field shows four decimals, but the calculation goes on with the unrounded value.
        lambda = divide(300.0, fieldNumber(TxtFreq->text()));
        TxtWavelength->setText(formatLocal(lambda, QStringLiteral("000.0000")));
    } else {
        lambda = fieldNumber(TxtWavelength->text());
    }
    const double b = baselineMetres();
    if (lambda == 0.0)
        throw std::domain_error("Division by zero");
    // The shortest period this baseline and wavelength allow, in minutes. Periods are handled in
    // minutes throughout and converted only where a field or message uses seconds.
    const double pMin = minimumPeriodMin(b, lambda);
    const bool seconds = OptSec->isChecked();

    if (!TxtFringeRate->text().trimmed().isEmpty()) {
        double p = fieldNumber(TxtFringeRate->text());
        if (!(p > 0.0)) {
            say(QStringLiteral(
                    "You must specify a positive fringe period when calculating declination."),
                kCalcError);
            return;
        }
        if (seconds)
            p /= 60.0;
        // This ratio is the cosine of the declination. A period twice the minimum gives 0.5 and so
        // 60 degrees; a period equal to the minimum gives 1 and so 0 degrees.
        double r = pMin / p;
        // The small margin lets through a ratio that rounding has pushed just past 1, as when the
        // user enters the minimum period itself. Anything further out has no arc cosine and is
        // reported together with the minimum.
        if (r < -1.0000000001 || r > 1.0000000001) {
            say(QStringLiteral("The combination of baseline, wavelength, and fringe period is not "
                               "physically possible.\r\n\r\nThe *minimum* possible fringe period "
                               "for this baseline and frequency is: ") +
                    formatLocal(seconds ? pMin * 60.0 : pMin, QStringLiteral("0.000")) +
                    (seconds ? QStringLiteral(" seconds") : QStringLiteral(" minutes")) +
                    QStringLiteral(".\r\n\r\nYour requested fringe period is shorter than this."),
                kCalcError);
            return;
        }
        // Brings a ratio accepted within the margin back into the range of the arc cosine.
        r = std::clamp(r, -1.0, 1.0);
        const double d = SafeArcCos(r) * 180.0 / kPi;
        TxtDEC->setText(formatLocal(d, QStringLiteral("00.000")));
        // The cosine is the same for north and south, so the period can't tell the sign. The field
        // gets the positive solution and the label names both.
        const QString absD = formatLocal(std::fabs(d), QStringLiteral("0.0"));
        LBLmaxDec->setText(QStringLiteral("Possible declinations: +") + absD +
                           QStringLiteral("\u00b0 or -") + absD + QStringLiteral("\u00b0"));
        return;
    }
    if (!TxtDEC->text().trimmed().isEmpty()) {
        double p = periodMin(pMin, fieldNumber(TxtDEC->text()));
        if (seconds)
            p *= 60.0;
        TxtFringeRate->setText(formatLocal(p, QStringLiteral("#0.000")));
        return;
    }
    say(QStringLiteral("You must specify either a declination or fringe period."), kCalcError);
}

// Prepares the fields for plotting and returns false, after a message, when the input won't do. On
// success frequency and wavelength agree, so a plot may read either one. Blank fields are filled
// with "0" on the way, so they change even when the check fails.
bool FormFringe::CheckParams()
{
    if (TxtFreq->text().trimmed().isEmpty())
        TxtFreq->setText(QStringLiteral("0"));
    if (TxtWavelength->text().trimmed().isEmpty())
        TxtWavelength->setText(QStringLiteral("0"));
    const double f = fieldNumber(TxtFreq->text());
    const double lambda = fieldNumber(TxtWavelength->text());
    if (!(f > 0.0) && lambda == 0.0) {
        say(QStringLiteral("You must specify a frequency or wavelength."), kPlotError);
        return false;
    }
    // The frequency takes precedence, as in calculate(); the wavelength is filled in again further
    // down.
    if (f > 0.0 && lambda > 0.0)
        TxtWavelength->clear();
    if (TxtBaseline->text().trimmed().isEmpty())
        TxtBaseline->setText(QStringLiteral("0"));
    if (!(fieldNumber(TxtBaseline->text()) > 0.0)) {
        say(QStringLiteral("You must specify a positive Baseline before plotting."), kPlotError);
        return false;
    }
    // Derives the missing partner from the one given: 1420 MHz gives 0.2113 m, and 0.5 m gives 600
    // MHz.
    if (f > 0.0)
        TxtWavelength->setText(formatLocal(300.0 / f, QStringLiteral("#0.0000")));
    else if (lambda > 0.0)
        TxtFreq->setText(formatLocal(300.0 / lambda, QStringLiteral("#0.000")));
    return true;
}

void FormFringe::cmdPlot_Click()
{
    PlotFringeVsDec();
}

void FormFringe::PlotFringeVsDec()
{
    // Makes Pic1_MouseMove word the position as declination and period.
    m_pattern = false;
    try {
        plotPeriod();
    } catch (const std::exception &e) {
        say(QStringLiteral("Error while plotting fringe curve: ") +
                QString::fromStdString(e.what()),
            kPlotError);
    }
}

void FormFringe::plotPeriod()
{
    if (!CheckParams())
        return;
    // CheckParams() has just rewritten this field if a frequency was given, so the plot uses the
    // wavelength as rounded to four decimals.
    const double lambda = fieldNumber(TxtWavelength->text());
    if (lambda == 0.0)
        throw std::domain_error("Division by zero");
    const double b = baselineMetres();
    const double pMin = minimumPeriodMin(b, lambda);
    const bool seconds = OptSec->isChecked();
    // Gives the period in the unit the user chose, so the curve, the axis and the mouse readout
    // share one unit.
    const auto period = [&](double d) { return periodMin(pMin, d) * (seconds ? 60.0 : 1.0); };

    double yMax = 0.0;
    // The curve stops at 80 degrees because the period grows without limit towards the pole, where
    // the cosine reaches 0. The largest value at whole degrees, plus 5 percent headroom, sets the
    // height of the plot.
    for (int d = 0; d <= 80; ++d)
        yMax = std::max(yMax, period(d));
    yMax *= 1.05;

    PlanningTools::Plot plot;
    // The corners are given as left, top, right, bottom. With yMax at the top and 0 at the bottom,
    // longer periods lie higher.
    plot.scale = {0.0, yMax, 80.0, 0.0};
    for (int d = 0; d <= 80; d += 10)
        plot.line({double(d), 0.0}, {double(d), yMax}, QColor(220, 220, 220));
    plot.line({0.0, 0.0}, {80.0, 0.0}, Qt::black);
    plot.line({0.0, 0.0}, {0.0, yMax}, Qt::black);
    plot.text({40.0, 0.95 * yMax}, QStringLiteral("Fringe period vs declination"));
    // The axis caption's top left is at the foot of the picture; it is lifted inside.
    plot.textInside({40.0, 0.0},
                    seconds ? QStringLiteral("Declination (deg) ?, Fringe period (seconds) ?")
                            : QStringLiteral("Declination (deg) ?, Fringe period (minutes) ?"));
    QPointF prev(0.0, std::min(period(0.0), yMax));
    // 160 steps of half a degree cover 0 to 80 degrees. Each step joins the previous point to the
    // new one, and the limit to yMax keeps the line inside the frame.
    for (int k = 1; k <= 160; ++k) {
        const double d = k * 0.5;
        const QPointF pt(d, std::min(period(d), yMax));
        plot.line(prev, pt, Qt::black);
        prev = pt;
    }

    // The declination to mark, if there is one: the declination field comes first, otherwise it is
    // worked out from the period as in calculate().
    std::optional<double> dec;
    if (!TxtDEC->text().trimmed().isEmpty()) {
        dec = fieldNumber(TxtDEC->text());
    } else if (!TxtFringeRate->text().trimmed().isEmpty()) {
        double p = fieldNumber(TxtFringeRate->text());
        if (p > 0.0) {
            if (seconds)
                p /= 60.0;
            const double r = pMin / p;
            // An impossible period just leaves the curve without a mark; there is no message here.
            if (r >= -1.0 && r <= 1.0)
                dec = SafeArcCos(r) * 180.0 / kPi;
        }
    }
    // Only declinations on the axis are marked, so -20 or 85 degrees draws the curve alone.
    if (dec && *dec >= 0.0 && *dec <= 80.0) {
        const QPointF at(*dec, std::min(period(*dec), yMax));
        plot.circle(at, 1.0, Qt::red);
        plot.text(at, QStringLiteral("  d = ") + formatLocal(*dec, QStringLiteral("0.0")) +
                          QStringLiteral("\u00b0"));
    }
    m_plot = plot;
    PlanningTools::drawPlot(*Pic1, m_plot);
}

void FormFringe::cmdPlotPattern_Click()
{
    m_pattern = true;
    try {
        if (!CheckParams())
            return;
        const double hpbw = fieldNumber(txtBW->text());
        const double dec = fieldNumber(TxtDEC->text());
        const double b = baselineMetres();
        const double f = fieldNumber(TxtFreq->text());
        const bool phase = optPhase->isChecked();
        // The beam width starts at "0", so the pattern can't be plotted until the user has entered
        // one.
        if (!(hpbw > 0.0)) {
            say(QStringLiteral("Enter the east-west half power beam width (HPBW) of the antenna."));
            txtBW->setFocus();
            return;
        }
        // A count of beam widths that isn't positive is replaced by 4 in the field itself, so the
        // user sees which value was used.
        if (!(fieldNumber(txtNumBeamWidths->text()) > 0.0))
            txtNumBeamWidths->setText(QStringLiteral("4"));
        const double n = fieldNumber(txtNumBeamWidths->text());
        PlotPattern(hpbw, b, dec, f, phase, n);
    } catch (const std::exception &e) {
        // A field that is no number: nothing is drawn, and the user is told which.
        say(QStringLiteral("Error while plotting fringe pattern: ") +
                QString::fromStdString(e.what()),
            kPlotError);
    }
}

void FormFringe::PlotPattern(double hpbw, double baselineM, double decDeg, double freqMHz,
                             bool phaseSwitching, double beamWidths)
{
    m_pattern = true;
    // Checked again because this public method can also be called without the click handler.
    if (!CheckParams())
        return;
    const double fieldDec = fieldNumber(TxtDEC->text());
    if (fieldDec < -89.9 || fieldDec > 89.9) {
        say(QStringLiteral(
            "You must specify a declination between -89 and +89 degrees to plot this pattern."));
        TxtDEC->setFocus();
        return;
    }
    // Half the width of the plot in hours. The span is hpbw times beamWidths in degrees, halved
    // for each side and divided by 15 degrees per hour, hence 30: a 5 degree beam and 4 widths
    // give 20/30, about 0.67 hours either side of transit.
    const double hmax = hpbw * beamWidths / 30.0;
    PlanningTools::Plot plot;
    // The phase-switching response swings about zero between -1 and 1, while the adding response
    // stays on the positive side and reaches 2. Each scale leaves a small margin around its range.
    plot.scale = phaseSwitching ? PlanningTools::UserScale{-hmax, 1.1, hmax, -1.1}
                                : PlanningTools::UserScale{-hmax, 2.2, hmax, -0.1};
    const QColor blue(0, 0, 255);
    plot.line({-hmax, 0.0}, {hmax, 0.0}, blue);
    plot.line({0.0, -1.0}, {0.0, phaseSwitching ? 1.0 : 2.0}, blue);
    const std::vector<QPointF> samples =
        patternSamples(hpbw, baselineM, decDeg, freqMHz, phaseSwitching, beamWidths);
    const QColor red(255, 0, 0);
    // Marks the start of the curve; it needs at least one sample. The loop then joins each later
    // sample to the one before it.
    plot.dot(samples.front(), red);
    for (size_t k = 1; k < samples.size(); ++k)
        plot.line(samples[k - 1], samples[k], red);
    m_plot = plot;
    PlanningTools::drawPlot(*Pic1, m_plot);
}

void FormFringe::Pic1_MouseMove(double x, double y)
{
    // x and y are taken in the units of the current plot: hours and relative intensity for the
    // pattern, degrees and period for the curve.
    if (m_pattern) {
        LBLmaxDec->setText(
            QStringLiteral("Hour Angle from transit = ") + formatLocal(x, QStringLiteral("0.00")) +
            QStringLiteral("   Relative Intensity = ") + formatLocal(y, QStringLiteral("0.000")));
    } else {
        LBLmaxDec->setText(
            QStringLiteral("DEC = ") + formatLocal(x, QStringLiteral("0.0")) +
            QStringLiteral("\u00b0, Fringe = ") + formatLocal(y, QStringLiteral("0.000")) +
            (OptSec->isChecked() ? QStringLiteral(" seconds") : QStringLiteral(" minutes")));
    }
}
