// The beam placement dialog: its checks in order and what a failed OK still changes.
#include "dialogs/FormPlaceBeam.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests the beam placement dialog in two layers: the BeamChecks functions on bare numbers, then
// FormPlaceBeam working on a fake host. OK runs in a fixed order: the width check, copying the
// centre mark to the host, the limit checks, and last the storing of position, widths and show
// flag. A failed OK can therefore still have changed the mark. Messages are collected by a
// scripted prompter, so no box waits for a click.
class FakeBeamHost : public BeamHost
{
public:
    double alt = 45.0;
    double az = 5.0;
    float ns = 25.0f;
    float ew = 7.5f;
    bool show = true;
    bool mark = false;
    // Keeps every call, so a test can tell "never called" from "called with false".
    std::vector<bool> menuChecks;
    // The accessors hand out references, so an assignment made by the dialog lands in these fields
    // at once.
    double &BeamAlt() override { return alt; }
    double &BeamAz() override { return az; }
    float &NsBw() override { return ns; }
    float &EwBw() override { return ew; }
    bool &ShowBeam() override { return show; }
    bool &MarkBeamCenter() override { return mark; }
    void setShowBeamChecked(bool checked) override { menuChecks.push_back(checked); }
};

// Numbers for one limitMessage call and the text it must return; an empty message means that all
// limits hold.
struct LimitCase
{
    double alt, az, ns, ew;
    const char *message;
};

TEST(BeamChecks, WidthCheckComesFirst)
{
    // Zero counts as too small in either position, while 0.1 is enough.
    EXPECT_EQ(BeamChecks::widthMessage(0, 10),
              QStringLiteral("Beamwidths must be greater than Zero."));
    EXPECT_EQ(BeamChecks::widthMessage(10, -1),
              QStringLiteral("Beamwidths must be greater than Zero."));
    EXPECT_EQ(BeamChecks::widthMessage(0.1, 0.1), QString());
}

TEST(BeamChecks, RemainingChecksInOrder)
{
    // The first row breaks several limits at once and gets the elevation message; later rows
    // repair one value at a time, so each shows which check comes next. Elevation 90 and azimuth
    // 360 are still allowed, but a width must stay below 170: 169.9 passes and 170 does not.
    const LimitCase cases[] = {
        {91, -1, 200, 200, "Maximum Beam ALT is 90."},
        {-1, -1, 200, 200, "Minimum Beam ALT is 0."},
        {10, -1, 200, 200, "Minimum Beam AZ is 0"},
        {10, 360.5, 200, 200, "Maximum Beam AZ is more than 360"},
        {10, 10, 0, 200, "North-Sorth Beamwidth must be greater than 0."},
        {10, 10, 5, 0, "East-West Beamwidth must be greater than 0."},
        {10, 10, 170, 200, "North-Sorth Beamwidth must be less than 170."},
        {10, 10, 169.9, 170, "East-West Beamwidth must be less than 170."},
        {90, 360, 169.9, 169.9, ""},
        {0, 0, 0.01, 0.01, ""},
    };
    for (const LimitCase &c : cases)
        EXPECT_EQ(BeamChecks::limitMessage(c.alt, c.az, c.ns, c.ew), QString::fromUtf8(c.message))
            << c.alt << " " << c.az << " " << c.ns << " " << c.ew;
}

// A new fixture is built for each test, so the host starts from its default values. It also
// outlives the form, which is a local of the test and refers to it.
class PlaceBeamTest : public testing::Test
{
protected:
    FakeBeamHost host;
    Platform::ScriptedPrompter prompts;
};

TEST_F(PlaceBeamTest, OpensWithFormattedValues)
{
    FormPlaceBeam f(host);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Beam Placement"));
    EXPECT_EQ(f.txtBeamAlt->text(), QStringLiteral("45.00"));
    // Azimuth is padded to three digits before the point, the other boxes to two: 5 gives 005.00
    // and 7.5 gives 07.50.
    EXPECT_EQ(f.txtBeamAz->text(), QStringLiteral("005.00"));
    EXPECT_EQ(f.txtNsBw->text(), QStringLiteral("25.00"));
    EXPECT_EQ(f.txtEwBw->text(), QStringLiteral("07.50"));
    EXPECT_TRUE(f.chkShowBeam->isChecked());
    EXPECT_FALSE(f.chkCtr->isChecked());
}

TEST_F(PlaceBeamTest, ElevationAboveNinetyFailsButTheCentreMarkHasTakenEffect)
{
    FormPlaceBeam f(host);
    f.show();
    f.txtBeamAlt->setText(QStringLiteral("91"));
    f.chkCtr->setChecked(true);
    f.cmdOK->click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Maximum Beam ALT is 90.")});
    EXPECT_TRUE(f.isVisible());
    // The mark was copied after the widths passed and before elevation 91 was refused, and it is
    // not rolled back.
    EXPECT_TRUE(host.mark);
    EXPECT_EQ(host.alt, 45.0);
    // The menu item is updated only by an OK that passes every check.
    EXPECT_TRUE(host.menuChecks.empty());
}

TEST_F(PlaceBeamTest, ANumberPastEveryDoubleFailsItsBoxsOwnCheck)
{
    // Each once read 0: "1e400" put the beam on the horizon.
    const struct
    {
        // A pointer to member names the box without needing a form, since each case builds its
        // own.
        QLineEdit *FormPlaceBeam::*box;
        QString text;
        const char *message;
    } cases[] = {
        {&FormPlaceBeam::txtBeamAlt, QStringLiteral("1e400"), "Maximum Beam ALT is 90."},
        {&FormPlaceBeam::txtBeamAlt, QStringLiteral("-1e4933"), "Minimum Beam ALT is 0."},
        {&FormPlaceBeam::txtBeamAz, QStringLiteral("1e5000"), "Maximum Beam AZ is more than 360"},
        {&FormPlaceBeam::txtBeamAz, QString(400, u'9'), "Maximum Beam AZ is more than 360"},
        {&FormPlaceBeam::txtNsBw, QStringLiteral("1e5000"),
         "North-Sorth Beamwidth must be less than 170."},
        {&FormPlaceBeam::txtEwBw, QStringLiteral("-1e400"),
         "Beamwidths must be greater than Zero."},
    };
    for (const auto &c : cases) {
        // The host keeps its valid position after each refusal, so a new form opens with good
        // values and only the typed box is at fault.
        FormPlaceBeam f(host);
        f.show();
        QLineEdit *box = f.*c.box;
        box->selectAll();
        QTest::keyClicks(box, c.text);
        // Messages pile up over the cases, so the count before the click shows that this OK added
        // exactly one.
        const qsizetype told = prompts.messages().size();
        f.cmdOK->click();
        ASSERT_EQ(prompts.messages().size(), told + 1) << c.text.toStdString();
        // last() needs a non-empty list, which the ASSERT above ensures. A width too far below
        // zero trips the early width check, while one too large gets as far as the 170 limit.
        EXPECT_EQ(prompts.messages().last(), QString::fromLatin1(c.message))
            << c.text.toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(host.alt, 45.0);
        EXPECT_EQ(host.az, 5.0);
    }
}

TEST_F(PlaceBeamTest, ZeroWidthFailsBeforeTheCentreMarkIsTaken)
{
    FormPlaceBeam f(host);
    f.show();
    f.txtNsBw->setText(QStringLiteral("0"));
    f.txtEwBw->setText(QStringLiteral("10"));
    f.chkCtr->setChecked(true);
    f.cmdOK_Click();
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("Beamwidths must be greater than Zero.")});
    // Here OK stops at the width check, before the step that copies the mark. Compare the
    // elevation test, where the mark does change.
    EXPECT_FALSE(host.mark);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(PlaceBeamTest, WidthOf170IsRefused)
{
    FormPlaceBeam f(host);
    // 170 is the excluded bound itself. The form need not be shown for the handler to work.
    f.txtNsBw->setText(QStringLiteral("170"));
    f.cmdOK_Click();
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("North-Sorth Beamwidth must be less than 170.")});
}

TEST_F(PlaceBeamTest, ZenithThenOkPlacesTheBeamAndCloses)
{
    FormPlaceBeam f(host);
    f.show();
    // The button only fills the two position boxes; the host changes at OK.
    f.cmdZenith->click();
    EXPECT_EQ(f.txtBeamAlt->text(), QStringLiteral("90.00"));
    EXPECT_EQ(f.txtBeamAz->text(), QStringLiteral("180.00"));
    EXPECT_EQ(host.alt, 45.0); // nothing changes before OK
    f.chkShowBeam->setChecked(false);
    f.cmdOK->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(host.alt, 90.0);
    EXPECT_EQ(host.az, 180.0);
    // The widths were not edited, yet they pass through text and back: 7.5 shows as 07.50 and
    // reads as 7.5 again.
    EXPECT_EQ(host.ns, 25.0f);
    EXPECT_EQ(host.ew, 7.5f);
    EXPECT_FALSE(host.show);
    EXPECT_EQ(host.menuChecks, std::vector<bool>{false});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(PlaceBeamTest, AzimuthThreeSixtyIsAccepted)
{
    FormPlaceBeam f(host);
    f.txtBeamAz->setText(QStringLiteral("360"));
    f.txtBeamAlt->setText(QStringLiteral("90"));
    f.cmdOK_Click();
    EXPECT_TRUE(prompts.asked.empty());
    // 360 is stored as typed and not folded to 0.
    EXPECT_EQ(host.az, 360.0);
}

TEST_F(PlaceBeamTest, EscapeDoesNotCloseIt)
{
    FormPlaceBeam f(host);
    f.show();
    // QDialog turns Escape into a call to reject(), so calling it directly tests the same path.
    f.reject();
    EXPECT_TRUE(f.isVisible());
}

} // namespace
