// The checks of the observer window's boxes.
#include "observer/ObserverChecks.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Passes box text, as a user would type it, to ObserverChecks::CheckValues and compares the
// verdict, message, title and parsed numbers that come back. One table drives the messages,
// including which box is reported when two are bad. The single tests after it look at the numbers
// a passing check returns. No state is shared between tests, so their order does not matter.
struct CheckCase
{
    const char *name;
    const char *lat, *lng;
    bool west;
    const char *tz, *sctz, *elevation;
    const char *message; // empty when the check passes
    const char *title;
};

class ObserverCheck : public testing::TestWithParam<CheckCase>
{
};

TEST_P(ObserverCheck, MessagesInOrder)
{
    const CheckCase &c = GetParam();
    const auto r = ObserverChecks::CheckValues(
        QString::fromUtf8(c.lat), QString::fromUtf8(c.lng), c.west, QString::fromUtf8(c.tz),
        QString::fromUtf8(c.sctz), QString::fromUtf8(c.elevation));
    // The table has no verdict column: an empty message stands for a pass, so "" expects ok to be
    // true and other text expects false.
    EXPECT_EQ(r.ok, *c.message == '\0') << c.name;
    EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(r.title, QString::fromUtf8(c.title)) << c.name;
}

const char *kTz = "You entered an invalid value for Time Zone. Please re-enter.";
const char *kSctz = "You entered an invalid value for the System Clock Time Zone. Please re-enter.";

// Two rows with two bad boxes fix the order of the checks: latitude "95:00" with zone "99" reports
// the latitude, and "30" in both zone boxes reports the observer's zone. Tests are named by row
// index, because gtest takes no blanks or punctuation in a name; a row put in the middle renames
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ObserverCheck,
    testing::Values(
        CheckCase{"all good", "38.4331", "79.8397", true, "-5", "0", "807", "", ""},
        CheckCase{"zone exactly -24 and 24 pass", "0", "0", true, "-24", "24", "0", "", ""},
        CheckCase{"zone 24.5", "0", "0", true, "24.5", "0", "0", kTz, "Time Zone Error"},
        CheckCase{"zone -24.5", "0", "0", true, "-24.5", "0", "0", kTz, "Time Zone Error"},
        CheckCase{"clock zone 24.5", "0", "0", true, "0", "24.5", "0", kSctz, "Time Zone Error"},
        CheckCase{"zone with a comma passes", "0", "0", true, "5,5", "0", "0", "", ""},
        // The box's text goes to the file as typed: what the file's reader would refuse
        // (words, a number past every double) is not saved.
        CheckCase{"zone of words", "0", "0", true, "EST", "0", "0", kTz, "Time Zone Error"},
        CheckCase{"zone past every double", "0", "0", true, "1e5000", "0", "0", kTz,
                  "Time Zone Error"},
        CheckCase{"zone with a comma past every double", "0", "0", true, "5,5e999", "0", "0", kTz,
                  "Time Zone Error"},
        CheckCase{"blank zone passes as 0", "0", "0", true, "", "0", "0", "", ""},
        CheckCase{"latitude colon form out of range", "95:00", "0", true, "0", "0", "0",
                  "Error in Latitude format.", ""},
        // The observer file holds no latitude beyond the poles, so none is saved.
        CheckCase{"latitude decimal beyond the poles", "95", "0", true, "0", "0", "0",
                  "Error in Latitude format.", ""},
        CheckCase{"latitude decimal at the pole", "-90", "0", true, "0", "0", "0", "", ""},
        CheckCase{"longitude decimal beyond a turn", "0", "360.5", true, "0", "0", "0",
                  "Error in Longitude format.", ""},
        CheckCase{"elevation beyond any summit", "0", "0", true, "0", "0", "1e6",
                  "Elevation out of range: 1e6 (allowed -10000 to 100000)", ""},
        CheckCase{"longitude colon form out of range", "0", "400:00", true, "0", "0", "0",
                  "Error in Longitude format.", ""},
        CheckCase{"latitude fails before the zone", "95:00", "0", true, "99", "0", "0",
                  "Error in Latitude format.", ""},
        CheckCase{"observer zone before clock zone", "0", "0", true, "30", "30", "0", kTz,
                  "Time Zone Error"}),
    [](const testing::TestParamInfo<CheckCase> &p) { return "case" + std::to_string(p.index); });

TEST(ObserverChecks, EastDisplayTurnsTheLongitudeWestPositive)
{
    const auto r = ObserverChecks::CheckValues("0", "71:03:36", false, "0", "0", "0");
    // The numbers below are dereferenced, so a failed check has to end the test here.
    ASSERT_TRUE(r.ok);
    // 71:03:36 is 71 + 3/60 + 36/3600 = 71.06 degrees east, and 360 - 71.06 = 288.94 counted west.
    // The tolerance absorbs rounding in that sum.
    EXPECT_NEAR(*r.longitudeWest, 288.94, 1e-9);
    EXPECT_EQ(ObserverChecks::longitudeText(*r.longitudeWest, false), QStringLiteral("71:03:36.0"));
}

TEST(ObserverChecks, ElevationIsRewrittenAsPlainNumberText)
{
    // Text after the number does not fail the check: "807 m" reads as 807.
    const auto r = ObserverChecks::CheckValues("0", "0", true, "0", "0", "807 m");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(*r.elevation, 807.0);
    // The leading blank holds the place of a minus sign, the form that numbers such as " 38.4331"
    // have in the observer file.
    EXPECT_EQ(r.elevationText, QStringLiteral(" 807"));
    EXPECT_EQ(*r.timeZone, 0.0);
}

TEST(ObserverChecks, ZoneWithCommaReadsItsWholePart)
{
    const auto r = ObserverChecks::CheckValues("0", "0", true, "5,5", "0", "0");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(*r.timeZone, 5.0);
}

TEST(ObserverChecks, TextWithoutNumberReadsZero)
{
    // Words pass as 0 in the latitude and longitude boxes, whereas the zone box refuses them
    // ("EST" in the table).
    const auto r = ObserverChecks::CheckValues("abc", "xyz", true, "", "", "");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(*r.latitude, 0.0);
    EXPECT_EQ(*r.longitudeWest, 0.0);
}

} // namespace
