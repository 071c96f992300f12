/*
 * A small dialog that computes either the dispersion measure from a measured delay or the delay
 * from a known dispersion measure. The chosen radio button decides which field is the result;
 * calculate zeroes that field, reads the others, checks them and writes the answer back. Bad input
 * is reported in a message box, either directly or through the exceptions that cmdCalculate_Click
 * catches.
 */
#include "observing/FormDispersion.h"

#include "observing/DispersionTools.h"
#include "observing/ToolNumbers.h"
#include "platform/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using PlanningTools::fieldNumber;
using PlanningTools::formatLocal;

namespace {
void say(const QString &text)
{
    Platform::prompter().message(text);
}
} // namespace

FormDispersion::FormDispersion(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dispersion Calculator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    // Qt deletes the dialog when it closes, so it must be created with new, and a pointer kept to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *dmRow = new QHBoxLayout;
    txtDM = new QLineEdit(QStringLiteral("0"));
    cmdClrDM = new QPushButton(QStringLiteral("X"));
    cmdClrDM->setToolTip(QStringLiteral("\"Clear DM box\""));
    dmRow->addWidget(txtDM);
    dmRow->addWidget(cmdClrDM);
    form->addRow(QStringLiteral("DM  pc\u00b7cm^-3."), dmRow);
    txtHiF = new QLineEdit(QStringLiteral("0"));
    txtHiF->setToolTip(QStringLiteral("Upper frequency of measurement."));
    form->addRow(QStringLiteral("Upper Freq MHz"), txtHiF);
    txtLowF = new QLineEdit(QStringLiteral("0"));
    txtLowF->setToolTip(QStringLiteral("Lower frequency of measurement."));
    form->addRow(QStringLiteral("Lower Freq MHz"), txtLowF);
    txtDeltaT = new QLineEdit(QStringLiteral("0"));
    txtDeltaT->setToolTip(
        QStringLiteral("Time in seconds signal takes to travel from  upper to lower frequency."));
    form->addRow(QStringLiteral("Delta T seconds."), txtDeltaT);
    layout->addLayout(form);
    Option1[0] = new QRadioButton(QStringLiteral("DM from time measurement "));
    Option1[1] = new QRadioButton(QStringLiteral("Sweep Time  from known DM"));
    // The two buttons share one parent, so Qt keeps them exclusive and calculate needs to test
    // just the first.
    Option1[0]->setChecked(true);
    layout->addWidget(Option1[0]);
    layout->addWidget(Option1[1]);
    cmdCalculate = new QPushButton(QStringLiteral("Calculate"));
    layout->addWidget(cmdCalculate);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdCalculate, &QPushButton::clicked, this, &FormDispersion::cmdCalculate_Click);
    connect(cmdClrDM, &QPushButton::clicked, this, &FormDispersion::cmdClrDM_Click);
}

// Leaves the box empty; calculate turns an empty box into 0 before reading it.
void FormDispersion::cmdClrDM_Click()
{
    txtDM->clear();
}

void FormDispersion::cmdCalculate_Click()
{
    // The input and formula errors end here as a message, since an exception must not escape into
    // Qt's event loop.
    try {
        calculate();
    } catch (const modDispersionTools::DispersionError &e) {
        say(QStringLiteral("There was an error while calculating: ") + e.description());
    } catch (const PlanningTools::NotANumber &e) {
        say(QStringLiteral("There was an error while calculating: ") + e.description());
    }
}

void FormDispersion::calculate()
{
    // Covers all four fields in both modes, so a blank one counts as 0 and meets the checks for
    // zero below.
    for (QLineEdit *field : {txtHiF, txtLowF, txtDM, txtDeltaT})
        if (field->text().trimmed().isEmpty())
            field->setText(QStringLiteral("0"));

    if (Option1[0]->isChecked()) {
        // The old result is wiped before the input is read, so after a refusal the box shows 0 and
        // not an answer to earlier values.
        txtDM->setText(QStringLiteral("0"));
        const double upper = fieldNumber(txtHiF->text());
        const double lower = fieldNumber(txtLowF->text());
        const double delay = fieldNumber(txtDeltaT->text());
        // Comes before the order check, so that an upper frequency left at 0 with a lower one of
        // 400 is reported as missing input and not as a wrong order.
        if (upper == 0.0 || lower == 0.0 || delay == 0.0) {
            say(QStringLiteral(
                "You must input your upper and lower measurement frequencies and the delay in "
                "time from the signals appearance at the upper to lower frequency (Delta T)"));
            return;
        }
        // Equal frequencies are refused too, as there is no dispersion delay between them to
        // measure.
        if (lower >= upper) {
            say(QStringLiteral("Upper Frequency must be higher than Lower Frequency."));
            txtHiF->setFocus();
            return;
        }
        if (delay < 0.0) {
            // The lower frequency always arrives after the upper one: a negative delay
            // is a typing slip, not a measurement.
            say(QStringLiteral("Delta T must be greater than 0: the signal appears at the lower "
                               "frequency after the upper one."));
            txtDeltaT->setFocus();
            return;
        }
        // The upper frequency goes in first here, while DispersionDelaySeconds below takes the
        // lower one first; swapping these doubles would still compile.
        const double dm = modDispersionTools::DmFromDelayAbs(delay, upper, lower);
        txtDM->setText(formatLocal(dm, QStringLiteral("#0.0")));
        return;
    }

    // Here the delay is the result, so it is wiped first, as the DM is in the other mode.
    txtDeltaT->setText(QStringLiteral("0"));
    const double dm = fieldNumber(txtDM->text());
    if (dm == 0.0) {
        say(QStringLiteral("This calculation computes the delay over specified frequency range "
                           "from a known DM.\r\nPlease enter a dispersion measure."));
        txtDM->setFocus();
        return;
    }
    const double upper = fieldNumber(txtHiF->text());
    const double lower = fieldNumber(txtLowF->text());
    // A frequency of 0 or below comes back from the calculation as its message.
    const double delay = modDispersionTools::DispersionDelaySeconds(dm, lower, upper);
    txtDeltaT->setText(formatLocal(delay, QStringLiteral("#0.00")));
}
