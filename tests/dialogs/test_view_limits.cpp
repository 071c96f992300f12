// The view-limits dialog: reading the boxes, the six checks, the history.
#include "dialogs/FormManualView.h"
#include "platform/Prompter.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <QCoreApplication>
#include <QEvent>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace ViewLimits;

// Tests the view limits on three levels: the ViewLimits readers and check() on plain texts, the
// History ring of slots, and FormManualView with a fake host. For each coordinate a filled decimal
// box beats the sexagesimal ones, and check() judges right ascension before declination and stops
// at the first failure. On success the dialog files the typed texts in the current slot, passes
// the four limits to the host and moves on one slot. A refused OK leaves boxes, slot and host as
// they were.
TEST(ViewLimits, SexagesimalDeclinationTakesItsSignFromTheDegreesBox)
{
    // The sign covers the minutes as well: -(10 + 30/60) = -10.5, not -9.5.
    EXPECT_DOUBLE_EQ(readDec("", "-10", "30", ""), -10.5);
    // As a number, "-0" would not compare below zero, so the sign has to come from the text
    // itself.
    EXPECT_DOUBLE_EQ(readDec("", "-0", "30", ""), -0.5);
    // The space before the minus sign must not hide it; 36 seconds add 36/3600 = 0.01.
    EXPECT_DOUBLE_EQ(readDec("", " -5", "0", "36"), -5.01);
    EXPECT_DOUBLE_EQ(readDec("", "12", "15", "0"), 12.25);
    EXPECT_DOUBLE_EQ(readDec("", "", "", ""), 0.0);
    EXPECT_DOUBLE_EQ(readDec("  ", "1", "", ""), 1.0); // a blank decimal box counts as empty
    EXPECT_DOUBLE_EQ(readDec("-45.5", "10", "", ""), -45.5);
}

TEST(ViewLimits, RightAscensionFromEitherForm)
{
    // 5 + 30/60 + 36/3600 = 5.51.
    EXPECT_DOUBLE_EQ(readRA("", "5", "30", "36"), 5.51);
    EXPECT_DOUBLE_EQ(readRA("12.25", "5", "", ""), 12.25);
    EXPECT_DOUBLE_EQ(readRA("", "", "", ""), 0.0);
    // Reading stops at the comma and keeps the 7.
    EXPECT_DOUBLE_EQ(readRA("7,5", "", "", ""), 7.0); // "." is the only decimal point
}

// Fills only the four decimal boxes and leaves the sexagesimal ones empty. Index 0 is the start or
// top limit, 1 the end or bottom.
Boxes decimals(const char *ra0, const char *ra1, const char *dec0, const char *dec1)
{
    Boxes b;
    b[txtRA0] = QString::fromUtf8(ra0);
    b[txtRA1] = QString::fromUtf8(ra1);
    b[TxtDEC0] = QString::fromUtf8(dec0);
    b[TxtDEC1] = QString::fromUtf8(dec1);
    return b;
}

// Four decimal texts and the message they must give; an empty message means the limits are
// accepted.
struct CheckCase
{
    const char *ra0, *ra1, *dec0, *dec1;
    const char *message;
};

TEST(ViewLimits, ChecksInOrder)
{
    // Early rows are wrong in several boxes, so their message shows which check comes first. Start
    // RA may be larger than end RA, as in 10 and 5, but a gap of 0.05 is too small. The top
    // declination message also covers the bottom box, as with -89.5, while 90 and -89 themselves
    // pass.
    const CheckCase cases[] = {
        {"-1", "-1", "100", "100", "Illegal value for Start RA"},
        {"24.5", "5", "0", "0", "Illegal value for Start RA"},
        {"5", "-1", "100", "100", "Illegal value for End RA"},
        {"10", "10.05", "100", "100", "Illegal value for RA - must have greater separation"},
        {"10", "5", "91", "0", "Illegal value for Top Decl - must be <90 and > -89"},
        {"10", "5", "60", "-89.5", "Illegal value for Top Decl - must be <90 and > -89"},
        {"10", "5", "10", "20", "Bottom Decl must be less than top Decl"},
        {"10", "5", "10", "9.95", "Illegal value for Decl - must have greater separation"},
        {"10", "5", "90", "-89", ""},
        {"0", "24", "10", "-10", ""},
        // Past every double: each once read 0 and passed.
        {"1e5000", "5", "10", "-10", "Illegal value for Start RA"},
        {"10", "-1e4933", "10", "-10", "Illegal value for End RA"},
        {"10", "5", "1e400", "-10", "Illegal value for Top Decl - must be <90 and > -89"},
        {"10", "5", "10", "-1e400", "Illegal value for Top Decl - must be <90 and > -89"},
    };
    for (const CheckCase &c : cases) {
        const Check r = check(decimals(c.ra0, c.ra1, c.dec0, c.dec1));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message))
            << c.ra0 << " " << c.ra1 << " " << c.dec0 << " " << c.dec1;
        // Ties the two results together: ok is true exactly when the message is empty.
        EXPECT_EQ(r.ok, *c.message == '\0');
    }
    // In the sexagesimal boxes too, fields of both signs included (they add up to no number).
    Boxes b = decimals("", "5", "", "-10");
    // The decimal box for start RA is empty, so these are read. Infinities of opposite sign add up
    // to NaN, for which every ordered comparison is false, so a check that only asks "below 0 or
    // above 24" would let it through.
    b[txtRAH0] = QStringLiteral("1e5000");
    b[txtRAM0] = QStringLiteral("-1e5000");
    EXPECT_EQ(check(b).message, QStringLiteral("Illegal value for Start RA"));
    // Starts from new boxes with a valid RA, since the RA checks run first and would hide the
    // declination message.
    b = decimals("10", "5", "", "-10");
    b[txtDED0] = QStringLiteral("1e5000");
    b[txtDEM0] = QStringLiteral("-1e5000");
    EXPECT_EQ(check(b).message,
              QStringLiteral("Illegal value for Top Decl - must be <90 and > -89"));
    const Check good = check(decimals("10", "5", "90", "-89"));
    EXPECT_EQ(good.limits.startRA, 10.0);
    EXPECT_EQ(good.limits.endRA, 5.0);
    EXPECT_EQ(good.limits.topDec, 90.0);
    EXPECT_EQ(good.limits.bottomDec, -89.0);
}

TEST(ViewLimits, HistoryWrapsAtTwentyOne)
{
    History h;
    EXPECT_EQ(h.slot(), 0);
    h.previous();
    // Slots run from 0 to 20, so one step back from 0 lands on 20.
    EXPECT_EQ(h.slot(), 20);
    h.next();
    EXPECT_EQ(h.slot(), 0);
    // Twenty-one steps are one full turn.
    for (int i = 0; i < 21; ++i)
        h.next();
    EXPECT_EQ(h.slot(), 0);
}

class FakeLimitsHost : public ViewLimitsHost
{
public:
    int meridianCleared = 0;
    std::vector<std::array<double, 4>> refreshes;
    void clearCenterOnMeridian() override { ++meridianCleared; }
    void RefreshView(double RA1, double RA2, double Dec1, double Dec2) override
    {
        // Kept in argument order, which the dialog fills as start RA, end RA, top and bottom
        // declination.
        refreshes.push_back({RA1, RA2, Dec1, Dec2});
    }
};

class ManualViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Created with new because the form deletes itself when closed; as a plain member it would
        // be destroyed twice.
        form = new FormManualView(host);
        form->show();
    }
    // If the test already closed the form, the QPointer is null and the delete does nothing.
    // Otherwise the form goes here, while the host it refers to still exists.
    void TearDown() override { delete form.data(); }

    // Types limits that pass all checks into the decimal boxes. Callers vary the RA pair to
    // recognise a slot later.
    void typeGood(double ra0 = 10, double ra1 = 5)
    {
        form->txtRA[0]->setText(QString::number(ra0));
        form->txtRA[1]->setText(QString::number(ra1));
        form->TxtDEC[0]->setText(QStringLiteral("60"));
        form->TxtDEC[1]->setText(QStringLiteral("-30"));
    }

    FakeLimitsHost host;
    QPointer<FormManualView> form;
    Platform::ScriptedPrompter prompts;
};

TEST_F(ManualViewTest, OpensWithItsCaption)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View Limits"));
    EXPECT_FALSE(form->isModal());
}

TEST_F(ManualViewTest, GoodLimitsRedrawAndAdvanceTheSlot)
{
    typeGood();
    form->txtRAH[0]->setText(QStringLiteral("99")); // ignored: the decimal box wins
    form->cmdOK->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(host.meridianCleared, 1);
    ASSERT_EQ(host.refreshes.size(), 1u);
    // End RA 5 below start RA 10 reaches the host in the order typed, without swapping.
    EXPECT_EQ(host.refreshes[0], (std::array<double, 4>{10, 5, 60, -30}));
    EXPECT_EQ(form->history().slot(), 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View (1)"));
    // Slot 1 is empty; slot 0 holds what was typed.
    EXPECT_EQ(form->txtRA[0]->text(), QString());
    EXPECT_EQ(form->history().texts(0)[txtRA0], QStringLiteral("10"));
    // The history keeps raw text from every box, even one that was ignored, so going back shows
    // what was typed.
    EXPECT_EQ(form->history().texts(0)[txtRAH0], QStringLiteral("99"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ManualViewTest, SixMessagesInOrderEachLeavingTheBoxesAlone)
{
    // Each step breaks exactly one rule, in the order the checks run, so the six messages come out
    // once each.
    const std::array<const char *, 4> steps[] = {
        {"-1", "5", "60", "-30"}, {"10", "25", "60", "-30"}, {"10", "10.05", "60", "-30"},
        {"10", "5", "95", "-30"}, {"10", "5", "10", "20"},   {"10", "5", "10.05", "10"},
    };
    for (const auto &s : steps) {
        form->txtRA[0]->setText(QString::fromUtf8(s[0]));
        form->txtRA[1]->setText(QString::fromUtf8(s[1]));
        form->TxtDEC[0]->setText(QString::fromUtf8(s[2]));
        form->TxtDEC[1]->setText(QString::fromUtf8(s[3]));
        form->cmdOK_Click();
        // A refused OK must not clear or rewrite the boxes, so the user can correct the entry.
        EXPECT_EQ(form->txtRA[0]->text(), QString::fromUtf8(s[0]));
        EXPECT_EQ(form->TxtDEC[1]->text(), QString::fromUtf8(s[3]));
    }
    EXPECT_EQ(prompts.messages(),
              (QStringList{"Illegal value for Start RA", "Illegal value for End RA",
                           "Illegal value for RA - must have greater separation",
                           "Illegal value for Top Decl - must be <90 and > -89",
                           "Bottom Decl must be less than top Decl",
                           "Illegal value for Decl - must have greater separation"}));
    EXPECT_TRUE(host.refreshes.empty());
    EXPECT_EQ(host.meridianCleared, 0);
    // No slot is used up, and the caption keeps its opening text because the slot never moved.
    EXPECT_EQ(form->history().slot(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View Limits"));
}

TEST_F(ManualViewTest, TwentyOneOksComeBackToTheFirstSlot)
{
    for (int i = 0; i < 21; ++i) {
        // Start RA marks the round: i = 0 types 10 and i = 20 types 10 + 20 * 0.5 = 20. The 21
        // entries fill slots 0 to 20, and the last step wraps to slot 0.
        typeGood(10 + i * 0.5, 1);
        form->cmdOK_Click();
    }
    EXPECT_EQ(form->history().slot(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View (0)"));
    // Slot 0 shows what was typed first; its neighbour to the left the last.
    EXPECT_EQ(form->txtRA[0]->text(), QStringLiteral("10"));
    form->cmdLeft_Click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View (20)"));
    EXPECT_EQ(form->txtRA[0]->text(), QStringLiteral("20"));
    form->cmdRight_Click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View (0)"));
}

TEST_F(ManualViewTest, LeftAtSlotZeroShowsSlotTwenty)
{
    form->cmdLeft->click();
    EXPECT_EQ(form->history().slot(), 20);
    // Moving through the history changes the caption even before any OK.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Set View (20)"));
}

TEST_F(ManualViewTest, ClearEmptiesTheBoxesButKeepsStoredTexts)
{
    typeGood();
    form->cmdOK_Click(); // slot 0 stored, now at 1
    typeGood(3, 8);
    form->cmdClear->click();
    // Clear also moves on one slot, from 1 to 2, so the emptied boxes do not replace stored texts.
    EXPECT_EQ(form->history().slot(), 2);
    for (const QString &t : form->boxTexts())
        EXPECT_TRUE(t.isEmpty());
    // Two steps left lead from slot 2 through 1 to 0, where the first entry is still complete.
    form->cmdLeft_Click();
    form->cmdLeft_Click();
    EXPECT_EQ(form->txtRA[0]->text(), QStringLiteral("10"));
}

TEST_F(ManualViewTest, CancelClosesAndUnloads)
{
    form->cmdCancel->click();
    // Cancel closes the form, which only schedules its deletion; this delivers the pending event
    // so that the pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

} // namespace
