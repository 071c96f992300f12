// The control point's own latitude, longitude and time-of-day texts.
#include "control_point/CpText.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ControlPoint;

// Pins the exact texts and values of the control point's angle, clean-up and time helpers, mostly
// through tables whose failures print the input. Latitude seconds that round up stay as 60.0:
// 10.0166666 leaves 59.99976 seconds and gives 10:00:60.0.
TEST(CpText, FormatLatitude)
{
    const struct
    {
        double degrees;
        const char *want;
    } cases[] = {
        {40.5, "40:30:00.0"},       {-33.86, "-33:51:36.0"}, {-0.5, "0:30:00.0"},
        {10.0166666, "10:00:60.0"}, {0.0, "0:00:00.0"},      {89.75, "89:45:00.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LatLng::FormatLatitude(c.degrees).toStdString(), c.want) << c.degrees;
}

TEST(CpText, FormatLongitude)
{
    // Here rounded seconds carry into the minutes, so 10.0166666 gives 10:01:00.0, but full
    // minutes stay: 359.99999 gives 359:60:00.0.
    const struct
    {
        double degrees;
        const char *want;
    } cases[] = {
        {250.125, "250:07:30.0"}, {10.0166666, "10:01:00.0"}, {359.99999, "359:60:00.0"},
        {0.0, "0:00:00.0"},       {355.25, "355:15:00.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LatLng::FormatLongitude(c.degrees).toStdString(), c.want) << c.degrees;
}

TEST(CpText, StripControlChars)
{
    EXPECT_EQ(FileRoutines::StripControlChars(QStringLiteral("Dish\r\n")), QStringLiteral("Dish"));
    // The literal is split because \x01 would otherwise take the following c as another hex digit.
    EXPECT_EQ(FileRoutines::StripControlChars(QStringLiteral("a\tb\x01"
                                                             "c d")),
              QStringLiteral("abc d"));
    EXPECT_EQ(FileRoutines::StripControlChars(QString()), QString());
}

TEST(CpText, ParseTimeOfDay)
{
    // Results are fractions of a day, so 12.5 hours is expected as about 0.5208.
    const auto hours = [](double h) { return std::optional<double>(h / 24.0); };
    // Without a colon, 12 means hours and gives 0.5, while 0.25 is already a day fraction and
    // comes back unchanged.
    const struct
    {
        const char *text;
        std::optional<double> want;
    } cases[] = {
        {"12:30:00", hours(12.5)},
        {"06:15", hours(6.25)},
        {":30:00", hours(0.5)},
        {"7:5:9", hours(7 + 5 / 60.0 + 9 / 3600.0)},
        {"7:30", hours(7 + 30 / 3600.0)}, // one colon, one-digit hour: seconds
        {"  01:00:00 ", hours(1)},
        {"12", hours(12)},
        {"24", hours(24)},
        {"0.25", 0.25},
        {"0", std::nullopt},
        {"25", std::nullopt},
        {"-3", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<double> got = FileRoutines::ParseTimeOfDay(QString::fromLatin1(c.text));
        // Stopping on a mismatch here keeps the dereference of the expected value below from
        // reaching an empty optional.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-12) << c.text;
        }
    }
}
