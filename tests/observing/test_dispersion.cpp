// The dispersion calculator: the module's laws and errors, and the window's two modes.
#include "observing/DispersionTools.h"
#include "observing/FormDispersion.h"
#include "platform/Prompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace modDispersionTools;

// Checks the dispersion formulas first as plain functions, then through the window. The function
// tests take delay and DM in both directions and pin the number, source and text of the errors.
// The window cases come from one table: choose a mode, fill the four fields, click Calculate, then
// compare field texts and message. A ScriptedPrompter collects the messages, so it is created
// before the window and the click.
TEST(DispersionTools, DelayAndDmAreInverse)
{
    const double delay = DispersionDelaySeconds(26.8, 400.0, 800.0);
    EXPECT_NEAR(delay, 26.8 * 4148.808 * (1.0 / 160000.0 - 1.0 / 640000.0), 1e-12);
    EXPECT_GT(delay, 0.0);
    EXPECT_LT(DispersionDelaySeconds(26.8, 800.0, 400.0), 0.0);
    EXPECT_NEAR(DmFromDelayAbs(delay, 800.0, 400.0), 26.8, 1e-9);
    EXPECT_NEAR(DmFromDelayAbs(-delay, 400.0, 800.0), 26.8, 1e-9);
}

// The order of the checks counts: a DM of -1 together with a frequency of 0 must give the DM text.
// Equal frequencies have their own number, 11, since 1/400^2 - 1/400^2 is 0 and leaves nothing to
// divide the delay by.
TEST(DispersionTools, ErrorsCarryNumberSourceAndText)
{
    struct Case
    {
        std::function<void()> call;
        int number;
        const char *source;
        const char *text;
    };
    const Case cases[] = {
        {[] { DispersionDelaySeconds(-1.0, 400, 800); }, 5, "DispersionDelaySeconds",
         "DM must be >= 0."},
        {[] { DispersionDelaySeconds(-1.0, 0, 800); }, 5, "DispersionDelaySeconds",
         "DM must be >= 0."},
        {[] { DispersionDelaySeconds(10.0, 0, 800); }, 5, "DispersionDelaySeconds",
         "Frequencies must be > 0 MHz."},
        {[] { DmFromDelayAbs(1.0, -100, 200); }, 5, "DmFromDelayAbs",
         "Frequencies must be > 0 MHz."},
        {[] { DmFromDelayAbs(1.0, 400, 400); }, 11, "DmFromDelayAbs",
         "Frequencies must be different."},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const DispersionError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), QString::fromLatin1(c.source));
            EXPECT_EQ(e.description(), QString::fromLatin1(c.text));
        }
    }
}

struct WindowCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    bool sweep;
    // The field that the mode calculates is filled too. In the cases that succeed its text differs
    // from the result (delay 5 becomes 0.52, DM 9 becomes 26.7), so a field left untouched fails.
    const char *dm, *upper, *lower, *delay;
    const char *wantDm, *wantDelay; // field texts afterwards
    const char *message;            // "" for none
};

class DispersionWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(DispersionWindow, Calculates)
{
    const WindowCase &c = GetParam();
    Platform::ScriptedPrompter prompter;
    FormDispersion w;
    // Button 1 is the sweep mode, from DM to delay; button 0 finds the DM from the delay.
    w.Option1[c.sweep ? 1 : 0]->setChecked(true);
    w.txtDM->setText(QString::fromUtf8(c.dm));
    w.txtHiF->setText(QString::fromUtf8(c.upper));
    w.txtLowF->setText(QString::fromUtf8(c.lower));
    w.txtDeltaT->setText(QString::fromUtf8(c.delay));
    w.cmdCalculate->click();
    // Compared as text, so the rounding is tested too: 26.8 x 4148.808 x 0.0000046875 = 0.5212
    // shows as 0.52, and going back from 0.52 gives 26.74, shown as 26.7.
    EXPECT_EQ(w.txtDM->text(), QString::fromUtf8(c.wantDm));
    EXPECT_EQ(w.txtDeltaT->text(), QString::fromUtf8(c.wantDelay));
    const QStringList messages = prompter.messages();
    if (*c.message) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QString::fromUtf8(c.message));
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    }
}

const char kAskBoth[] =
    "You must input your upper and lower measurement frequencies and the delay in time from the "
    "signals appearance at the upper to lower frequency (Delta T)";
const char kAskDm[] = "This calculation computes the delay over specified frequency range from a "
                      "known DM.\r\nPlease enter a dispersion measure.";

// The modes differ on reversed frequencies: the sweep answers with a negative delay, the DM mode
// refuses. A negative delay also resets the old DM from 5 to 0, while "abc" stays in its field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispersionWindow,
    ::testing::Values(
        WindowCase{"sweep", true, "26.8", "800", "400", "5", "26.8", "0.52", ""},
        WindowCase{"dm", false, "9", "800", "400", "0.52", "26.7", "0.52", ""},
        WindowCase{"sweepReversed", true, "26.8", "400", "800", "0", "26.8", "-0.52", ""},
        WindowCase{"sweepNegativeDm", true, "-3", "800", "400", "0", "-3", "0",
                   "There was an error while calculating: DM must be >= 0."},
        WindowCase{"dmNegativeFrequency", false, "0", "200", "-100", "1", "0", "1",
                   "There was an error while calculating: Frequencies must be > 0 MHz."},
        WindowCase{"dmLowAboveHigh", false, "0", "400", "800", "1", "0", "1",
                   "Upper Frequency must be higher than Lower Frequency."},
        WindowCase{"dmNegativeDelay", false, "5", "800", "400", "-0.5", "0", "-0.5",
                   "Delta T must be greater than 0: the signal appears at the lower frequency "
                   "after the upper one."},
        WindowCase{"sweepZeroFrequency", true, "26.8", "800", "0", "0", "26.8", "0",
                   "There was an error while calculating: Frequencies must be > 0 MHz."},
        WindowCase{"blankDelay", false, "", "800", "400", " ", "0", "0", kAskBoth},
        WindowCase{"sweepBlankDm", true, "", "800", "400", "0", "0", "0", kAskDm},
        WindowCase{"notANumber", true, "abc", "800", "400", "0", "abc", "0",
                   "There was an error while calculating: \"abc\" is not a number."}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(DispersionWindow, ClearButtonEmptiesDm)
{
    Platform::ScriptedPrompter prompter;
    FormDispersion w;
    w.txtDM->setText("26.8");
    w.cmdClrDM->click();
    EXPECT_TRUE(w.txtDM->text().isEmpty());
    w.Option1[1]->setChecked(true);
    w.txtHiF->setText("800");
    w.txtLowF->setText("400");
    w.cmdCalculate->click();
    EXPECT_EQ(prompter.messages(), QStringList{QString::fromLatin1(kAskDm)});
}

} // namespace
