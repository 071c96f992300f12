// Text forms of settings values.
#include "settings/SettingsValues.h"

#include <gtest/gtest.h>

#include <optional>

using SettingsValues::parseFlag;

// Words match in any letter case but must be whole and unpadded, so " True" and "Tru" give no
// value. Numbers may have spaces around them, and any nonzero one is true, as with "-1" and "2.5".
TEST(SettingsValues, Flags)
{
    const struct
    {
        const char *text;
        std::optional<bool> want;
    } cases[] = {
        {"True", true},          {"true", true},        {"TRUE", true},        {"False", false},
        {"fALSE", false},        {"0", false},          {"1", true},           {"-1", true},
        {"2.5", true},           {" 0 ", false},        {"0.0", false},        {"", std::nullopt},
        {" True", std::nullopt}, {"Tru", std::nullopt}, {"yes", std::nullopt}, {"1x", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseFlag(QString::fromLatin1(c.text)), c.want) << "'" << c.text << "'";
    EXPECT_EQ(SettingsValues::flagText(true), QStringLiteral("True"));
    EXPECT_EQ(SettingsValues::flagText(false), QStringLiteral("False"));
}

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Unlike parseFlag, parseInteger
// reads a leading number and ignores the rest, and text without a number gives 0, not an empty
// result.
TEST(SettingsValues, IntegersRoundHalfToEvenAndRejectOutOfRange)
{
    const struct
    {
        const char *text;
        std::optional<qint64> want;
    } cases[] = {
        {"15", 15},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {" 7 s", 7},
        {"abc", 0},
        {"32767", 32767},
        {"32768", std::nullopt},
        {"-32768", -32768},
        {"-32769", std::nullopt},
        {"1E300", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsValues::parseInteger(QString::fromLatin1(c.text), -32768, 32767), c.want)
            << "'" << c.text << "'";
}

TEST(SettingsValues, NumberTextOfFloatsUsesTheirOwnPrecision)
{
    // Widened to double, 0.1F is about 0.10000000149, so a float needs its own shorter precision
    // to print as .1. The leading space stands where a minus sign would.
    EXPECT_EQ(SettingsValues::numberText(0.1F), QStringLiteral(" .1"));
    EXPECT_EQ(SettingsValues::numberText(25.0F), QStringLiteral(" 25"));
    EXPECT_EQ(SettingsValues::numberText(-12.7F), QStringLiteral("-12.7"));
    EXPECT_EQ(SettingsValues::numberText(0.1), QStringLiteral(" .1"));
    // The input has 16 significant digits and the text keeps 15.
    EXPECT_EQ(SettingsValues::numberText(38.43311111111111), QStringLiteral(" 38.4331111111111"));
    EXPECT_EQ(SettingsValues::integerText(-2147483633), QStringLiteral("-2147483633"));
    EXPECT_EQ(SettingsValues::integerText(3266), QStringLiteral(" 3266"));
    const float back = *SettingsValues::parseSingle(SettingsValues::numberText(12.7F));
    EXPECT_EQ(back, 12.7F);
    // 1E39 fits a double but is past the largest float, about 3.4E38.
    EXPECT_FALSE(SettingsValues::parseSingle(QStringLiteral("1E39")).has_value());
    // Past every double: no value (it once read 0).
    EXPECT_FALSE(SettingsValues::parseSingle(QStringLiteral("1e5000")).has_value());
    EXPECT_FALSE(SettingsValues::parseSingle(QStringLiteral("-1e4933")).has_value());
}
