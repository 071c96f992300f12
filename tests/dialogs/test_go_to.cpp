// The go-to dialog: filling, Enter in a box, OK in both modes, Cancel.
#include "dialogs/FormGoTo.h"
#include "dialogs/GoToState.h"
#include "platform/Prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Drives the go-to dialog through its boxes, buttons and key handlers, and reads the outcome from
// the shared state behind goToState(). A test seeds that state before it builds FormGoTo, because
// the boxes are filled from it at construction. After that, typed text reaches the state only
// through Enter in a box or OK. The state outlives any one form, so the fixture resets it on both
// sides of a test, and a scripted prompter records whatever the dialog asks.
class GoToTest : public testing::Test
{
protected:
    void SetUp() override { resetGoToState(); }
    void TearDown() override { resetGoToState(); }
    Platform::ScriptedPrompter prompts;
};

TEST_F(GoToTest, RaDecModeShowsRaDecBoxes)
{
    GoToValues &g = goToState();
    g.GoToRA = 5.5f;
    g.GoToDec = -10.5f;
    // Seeded true so that the first check can pass only if opening the form clears the flag.
    g.GoToCancelled = true;
    FormGoTo f;
    EXPECT_FALSE(g.GoToCancelled); // cleared when it opens
    // The form is never shown here, so isVisible() would be false for every box. isVisibleTo(&f)
    // tells whether a box would appear along with the form.
    EXPECT_FALSE(f.txtALT->isVisibleTo(&f));
    EXPECT_FALSE(f.LBLAZ->isVisibleTo(&f));
    EXPECT_TRUE(f.txtRA->isVisibleTo(&f));
    EXPECT_TRUE(f.LBLDEC->isVisibleTo(&f));
    // 5.5 h is 5 h and 0.5 * 60 = 30 min. The declination's half degree becomes 30 minutes in the
    // same way, with the sign kept in front.
    EXPECT_EQ(f.txtRA->text(), QStringLiteral("05:30:00"));
    EXPECT_EQ(f.TxtDEC->text(), QStringLiteral("-10:30:00"));
    EXPECT_EQ(f.LBLHMS->text(), QStringLiteral("HH:MM:SS"));
    EXPECT_EQ(f.LBLDMS->text(), QStringLiteral("+/-DD:MM:SS"));
    EXPECT_EQ(f.LBLTitle->text(), QStringLiteral("Go To Coodinates"));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(GoToTest, AltAzModeShowsTheLastElevationAndAzimuth)
{
    GoToValues &g = goToState();
    g.GoToAltAzMode = true;
    g.GoToAlt = 45.25f;
    g.GoToAz = 123.5f;
    FormGoTo f;
    EXPECT_TRUE(f.txtALT->isVisibleTo(&f));
    EXPECT_FALSE(f.txtRA->isVisibleTo(&f));
    // The quarter degree becomes 0.25 * 60 = 15 minutes.
    EXPECT_EQ(f.txtALT->text(), QStringLiteral("45:15:00"));
    EXPECT_EQ(f.txtAZ->text(), QStringLiteral("123:30:00"));
    // The same two format labels serve both modes, so their captions must follow the mode:
    // elevation is signed, azimuth has three degree digits and no sign.
    EXPECT_EQ(f.LBLHMS->text(), QStringLiteral("+/-DD:MM:SS"));
    EXPECT_EQ(f.LBLDMS->text(), QStringLiteral("DDD:MM:SS"));
}

TEST_F(GoToTest, EnterInTheAzimuthBoxStoresAndRewritesIt)
{
    goToState().GoToAltAzMode = true;
    FormGoTo f;
    f.txtAZ->setText(QStringLiteral("123:30:00"));
    // This goes through the real key event; the second entry below calls the handler directly with
    // 13, the carriage return code.
    QTest::keyClick(f.txtAZ, Qt::Key_Return);
    EXPECT_FLOAT_EQ(goToState().GoToAz, 123.5f);
    EXPECT_EQ(f.txtAZ->text(), QStringLiteral("123:30:00"));
    f.txtAZ->setText(QStringLiteral("90.25"));
    f.txtAZ_KeyPress(13);
    // Decimal degrees are accepted too and rewritten in sexagesimal form: 90.25 becomes 90 degrees
    // 15 minutes.
    EXPECT_EQ(f.txtAZ->text(), QStringLiteral("90:15:00"));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(GoToTest, EnterWithBadTextStoresNothing)
{
    goToState().GoToDec = 12.0f;
    FormGoTo f;
    // 95 lies beyond the pole, so the handler neither stores it nor rewrites the box, and the user
    // can correct the text.
    f.TxtDEC->setText(QStringLiteral("95"));
    f.TxtDEC_KeyPress(13);
    EXPECT_FLOAT_EQ(goToState().GoToDec, 12.0f);
    EXPECT_EQ(f.TxtDEC->text(), QStringLiteral("95"));
}

TEST_F(GoToTest, OkInRaDecModeStoresBoth)
{
    FormGoTo f;
    f.show();
    f.txtRA->setText(QStringLiteral("12:30:00"));
    // The two notations may be mixed within one OK, since each box is parsed on its own.
    f.TxtDEC->setText(QStringLiteral("-20.5"));
    f.cmdOK->click();
    EXPECT_FLOAT_EQ(goToState().GoToRA, 12.5f);
    EXPECT_FLOAT_EQ(goToState().GoToDec, -20.5f);
    EXPECT_FALSE(goToState().GoToCancelled);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(GoToTest, OkWithBadDecKeepsTheRaAndStaysOpen)
{
    goToState().GoToDec = 7.0f;
    FormGoTo f;
    f.show();
    f.txtRA->setText(QStringLiteral("3"));
    f.TxtDEC->setText(QStringLiteral("99"));
    // OK stores the first box before it judges the second. RA therefore becomes 3 although 99 is
    // refused, while the declination keeps its seeded 7.
    f.cmdOK_Click();
    EXPECT_FLOAT_EQ(goToState().GoToRA, 3.0f);
    EXPECT_FLOAT_EQ(goToState().GoToDec, 7.0f);
    EXPECT_TRUE(f.isVisible());
}

// One sky position: elevation and azimuth as typed text, latitude in degrees, sidereal time and
// wanted RA in hours, wanted declination in degrees.
struct AltAzCase
{
    const char *alt, *az;
    float lat, lst;
    double wantRA, wantDec;
};

TEST_F(GoToTest, OkInAltAzModeConvertsToRaDec)
{
    // On the meridian the declination can be checked by hand. For latitude -30 and elevation 50
    // due south, the zenith distance is 90 - 50 = 40, so Dec = -30 - 40 = -70 and RA equals the
    // sidereal time.
    const AltAzCase cases[] = {
        {"90", "0", 40.0f, 10.0f, 10.0, 40.0},               // zenith: RA = LST, Dec = latitude
        {"0", "180", 40.0f, 3.0f, 3.0, -50.0},               // south point on the horizon
        {"40", "0", 40.0f, 22.0f, 10.0, 90.0},               // north pole at elevation = latitude
        {"50:00:00", "180:00:00", -30.0f, 6.0f, 6.0, -70.0}, // southern sky, meridian
        {"0", "90", 0.0f, 10.0f, 16.0, 0.0},                 // east point: rises 6 h later
        {"0", "270", 0.0f, 10.0f, 4.0, 0.0},                 // west point: set 6 h ago
    };
    for (const AltAzCase &c : cases) {
        // SetUp runs once per test, not per row, so each row clears what the previous one stored.
        resetGoToState();
        GoToValues &g = goToState();
        g.GoToAltAzMode = true;
        g.GoToLatitude = c.lat;
        g.GoToLST = c.lst;
        // The wanted values use latitude and sidereal time alone, so a longitude other than zero
        // must not shift them.
        g.GoToLongitude = 79.8f;
        FormGoTo f;
        f.txtALT->setText(QString::fromUtf8(c.alt));
        f.txtAZ->setText(QString::fromUtf8(c.az));
        f.cmdOK_Click();
        EXPECT_NEAR(g.GoToDec, c.wantDec, 1e-3) << c.alt << " " << c.az;
        // At a pole every RA names the same point, so the row with declination 90 checks the
        // declination only.
        if (std::abs(c.wantDec) < 89.9) {
            // Wraps the difference into -12 to 12 h, so that values on either side of 0 h count as
            // close. Got 23.999, want 0: 59.999 mod 24 = 11.999, less 12 gives -0.001.
            double dRA = std::fmod(g.GoToRA - c.wantRA + 36.0, 24.0) - 12.0;
            EXPECT_NEAR(dRA, 0.0, 1e-3) << "RA want " << c.wantRA << " got " << g.GoToRA;
        }
        EXPECT_FALSE(g.GoToCancelled);
    }
}

TEST_F(GoToTest, OkInAltAzModeWithBadAzimuthStoresOnlyTheElevation)
{
    GoToValues &g = goToState();
    g.GoToAltAzMode = true;
    g.GoToRA = 1.0f;
    FormGoTo f;
    f.txtALT->setText(QStringLiteral("30"));
    f.txtAZ->setText(QStringLiteral("400"));
    // Calls the form's logic directly to see its return value. The elevation is stored before
    // azimuth 400 is refused, and the conversion is then skipped, so RA stays 1.
    EXPECT_FALSE(GoTo::accept(g, f.txtALT->text(), f.txtAZ->text()));
    EXPECT_FLOAT_EQ(g.GoToAlt, 30.0f);
    EXPECT_FLOAT_EQ(g.GoToRA, 1.0f);
}

TEST_F(GoToTest, ANumberPastEveryDoubleIsOutOfRangeInEveryBox)
{
    // Each once read 0 (Manual AZEL Entry put the map at azimuth 0 for "1e5000").
    const QString texts[] = {QStringLiteral("1e5000"),       QStringLiteral("-1e4933"),
                             QStringLiteral("1e400"),        QString(400, u'9'),
                             QStringLiteral("1e5000:00:00"), QStringLiteral("10:1e400:00")};
    for (const bool altAz : {true, false}) {
        for (const QString &text : texts) {
            GoToValues &g = goToState();
            g = GoToValues{};
            g.GoToAltAzMode = altAz;
            g.GoToRA = 5.0f;
            g.GoToDec = 20.0f;
            g.GoToAlt = 30.0f;
            g.GoToAz = 100.0f;
            FormGoTo f;
            f.show();
            // Only the two boxes that the current mode shows are tried.
            for (QLineEdit *box : altAz ? std::vector<QLineEdit *>{f.txtALT, f.txtAZ}
                                        : std::vector<QLineEdit *>{f.txtRA, f.TxtDEC}) {
                const QString before = box->text();
                // With the old text selected, the typed keys replace it instead of being added to
                // it.
                box->selectAll();
                QTest::keyClicks(box, text);
                QTest::keyClick(box, Qt::Key_Return);
                f.cmdOK->click();
                EXPECT_TRUE(f.isVisible()) << text.toStdString();
                EXPECT_FALSE(g.GoToCancelled);
                // All four values are compared, because OK may write back the valid neighbour.
                // That must yield the number it already had.
                EXPECT_FLOAT_EQ(g.GoToRA, 5.0f) << text.toStdString();
                EXPECT_FLOAT_EQ(g.GoToDec, 20.0f) << text.toStdString();
                EXPECT_FLOAT_EQ(g.GoToAlt, 30.0f) << text.toStdString();
                EXPECT_FLOAT_EQ(g.GoToAz, 100.0f) << text.toStdString();
                // Restores valid text, so that the next box is the only bad one.
                box->setText(before);
            }
        }
    }
}

TEST_F(GoToTest, CancelLeavesThePositionAndSetsTheFlag)
{
    GoToValues &g = goToState();
    g.GoToRA = 4.0f;
    g.GoToDec = 5.0f;
    FormGoTo f;
    f.show();
    // Typed but never confirmed, so Cancel must drop it.
    f.txtRA->setText(QStringLiteral("6"));
    f.cmdCancel->click();
    EXPECT_TRUE(g.GoToCancelled);
    EXPECT_FLOAT_EQ(g.GoToRA, 4.0f);
    EXPECT_FLOAT_EQ(g.GoToDec, 5.0f);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(GoToTest, EscapeCountsAsCancel)
{
    FormGoTo f;
    f.show();
    // Opening the form cleared the flag, so only the Escape key can have set it.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(goToState().GoToCancelled);
}

} // namespace
