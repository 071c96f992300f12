/*
 * Checks the conversions between numbers and text in both directions, mostly by running a table of
 * inputs and expected results through one function. The tests share no data beyond the infinity
 * constant, and each one passes or fails without the others. They are parameterized through the
 * locale fixture, yet no expected value depends on the parameter: the point stays the decimal sign
 * and a comma ends a number under each setting. The last line of the file belongs to the suite,
 * because a parameterized test runs only once it is instantiated.
 */
#include "text/NumberText.h"

#include "LocaleFixture.h"

#include <cmath>
#include <limits>

namespace {

// Infinity equals itself exactly, sign included, so the tests below can compare it with EXPECT_EQ
// and need no tolerance.
constexpr double kInf = std::numeric_limits<double>::infinity();

class NumberText : public LocaleTest
{
};

} // namespace

// Blanks, tabs and line feeds are skipped even inside a number, so "1 2" gives 12 and "- 5" gives
// -5. Reading stops at the first character that cannot continue the number, and "1.2.3" gives 1.2.
// An exponent mark without digits is dropped, which leaves 1 for "1E+".
TEST_P(NumberText, LeadingNumberReadsTheNumberAtTheStart)
{
    struct Case
    {
        const char *text;
        double want;
    };
    const Case cases[] = {
        {"42:30", 42},
        {"12,5", 12},
        {".5", 0.5},
        {"1 2", 12},
        {"letters", 0},
        {"", 0},
        {"   -3.25xyz", -3.25},
        {"+7", 7},
        {"\t\n 8\t9", 89},
        {"- 5", -5},
        {"1.2.3", 1.2},
        {"1E3", 1000},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"1E+02x", 100},
        {"1E", 1},
        {"1E+", 1},
        {"E5", 0},
        {"-", 0},
        {".", 0},
        {"-.25", -0.25},
        {"5.", 5},
        {" 38.4331111111111", 38.4331111111111},
        {"1E400", 0},  // beyond any double: no number
        {"1E-400", 0}, // below the smallest double: zero
        {"12\r3", 12}, // a carriage return is not skipped
        {"0x1A", 0},
        {"\xef\xbc\x91", 0}, // a full-width digit is not a digit here
    };
    for (const Case &c : cases) {
        // The UTF-8 decoding matters for the last case, whose three bytes must arrive as one
        // character.
        const double got = LeadingNumber(QString::fromUtf8(c.text));
        // The tolerance is relative for large values and absolute below 1: 1e-9 for 1000, but
        // still 1e-12 when 0 is expected, where a purely relative one would shrink to nothing.
        EXPECT_NEAR(got, c.want, 1e-12 * std::max(1.0, std::fabs(c.want)))
            << "text [" << c.text << "] want " << c.want << " got " << got;
    }
}

// Octal "&O17" is 1*8+7 = 15, and "&o178" gives the same because 8 is no octal digit and ends the
// number. A sign before the ampersand makes the whole text read as 0. "&HFFFF" stays 65535 and
// does not wrap to a negative 16-bit value.
TEST_P(NumberText, LeadingNumberWithRadixReadsHexAndOctal)
{
    struct Case
    {
        const char *text;
        double want;
    };
    const Case cases[] = {
        {"&H1F", 31},   {"&h1f", 31},     {" &HFF zz", 255}, {"&H 1 0", 16},    {"&O17", 15},
        {"&o178", 15},  {"&Hxyz", 0},     {"&", 0},          {"&X12", 0},       {"-&H10", 0},
        {"12.5", 12.5}, {"  -0.5", -0.5}, {"abc", 0},        {"&HFFFF", 65535}, {"\t&H10", 16},
    };
    for (const Case &c : cases) {
        const double got = LeadingNumberWithRadix(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(got, c.want)
            << "text [" << c.text << "] want " << c.want << " got " << got;
    }
    // Beyond every double: no value a range holds (LeadingNumber reads 0 there).
    EXPECT_EQ(LeadingNumberWithRadix(QStringLiteral("1e5000")), kInf);
    EXPECT_EQ(LeadingNumberWithRadix(QStringLiteral(" - 1e4933")), -kInf);
    EXPECT_EQ(LeadingNumberWithRadix(QStringLiteral("1E309")), kInf);
    // 300 hex digits make 1200 bits, past the largest double, which lies just under 2 to the power
    // 1024.
    EXPECT_EQ(LeadingNumberWithRadix(QStringLiteral("&H") + QString(300, u'F')), kInf);
}

// Overflow keeps its sign and needs no exponent: 400 nines are enough. Underflow is not treated
// the same way, since "1e-5000" reads as plain 0, as does text without a number.
TEST_P(NumberText, LeadingNumberOrInfinityReadsPastEveryDoubleAsInfinity)
{
    const struct
    {
        QString text;
        double want;
    } cases[] = {
        {QStringLiteral("1e5000"), kInf},     {QStringLiteral(" -1e4933"), -kInf},
        {QStringLiteral("1e400 x"), kInf},    {QString(400, u'9'), kInf},
        {QStringLiteral("\t- 1E309"), -kInf}, {QStringLiteral("12.5"), 12.5},
        {QStringLiteral("-1e300"), -1e300},   {QStringLiteral("1e-5000"), 0.0},
        {QStringLiteral("abc"), 0.0},         {QString(), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LeadingNumberOrInfinity(c.text), c.want) << c.text.toStdString();
}

// A blank stands where a minus sign would, no zero precedes the point, and at most 15 significant
// digits are kept. Whole numbers stay plain up to 15 digits, so 1e15 switches to an exponent; on
// the small side .0001 is still plain and 1E-05 is not. The last case is stored as
// 9999999999999996, so rounding to 15 digits carries through all the nines to 1E+16.
TEST_P(NumberText, PlainNumberTextWritesPlainDigitsWithAPoint)
{
    struct Case
    {
        double x;
        const char *want;
    };
    const Case cases[] = {
        {807, " 807"},
        {-5, "-5"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {38.43311111111111, " 38.4331111111111"},
        {0, " 0"},
        {-0.0, " 0"},
        {1, " 1"},
        {10, " 10"},
        {100.5, " 100.5"},
        {2.5e-3, " .0025"},
        {1e-4, " .0001"},
        {1e-5, " 1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {123456789012345.0, " 123456789012345"},
        {999999999999999.0, " 999999999999999"},
        {1e15, " 1E+15"},
        {1.5e15, " 1.5E+15"},
        {-2.5e100, "-2.5E+100"},
        {0.1 + 0.2, " .3"},
        {1.0 / 3.0, " .333333333333333"},
        {2.0 / 3.0, " .666666666666667"},
        {25, " 25"},
        {-2147483633, "-2147483633"},
        {65280, " 65280"},
        {9999999999999995.0, " 1E+16"},
    };
    for (const Case &c : cases) {
        const QString got = PlainNumberText(c.x);
        EXPECT_EQ(got.toStdString(), std::string(c.want)) << "x " << c.x;
    }
}

// The round trip relies on the reader accepting the leading blank and the missing zero before the
// point.
TEST_P(NumberText, LeadingNumberReadsBackWhatPlainNumberTextWrote)
{
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             0.5,
                             38.4331,
                             -71.06,
                             288.94,
                             1e-5,
                             -3.7e-9,
                             1.5e15,
                             6.02e23,
                             1e300,
                             123.456789012345,
                             359.999999,
                             5566,
                             0.000123456789012345};
    for (double v : values) {
        const QString text = PlainNumberText(v);
        const double back = LeadingNumber(text);
        // Rounding to 15 digits changes a value by at most 5e-15 of its size, which fits this
        // tolerance. For 0 the tolerance is 0, so zero must come back exactly.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14)
            << "value " << v << " text " << text.toStdString();
    }
}

TEST_P(NumberText, NotANumberWritesAsZero)
{
    EXPECT_EQ(PlainNumberText(std::nan("")), QStringLiteral(" 0"));
    EXPECT_EQ(PlainNumberText(INFINITY), QStringLiteral(" 0"));
}

// The limit is seven significant digits, and zeros after the point do not count toward them.
// 9999999 just fits, while 16777216 has eight digits and becomes 1.677722E+07.
TEST_P(NumberText, PlainSingleTextKeepsTheSevenDigitsOfAFloat)
{
    struct Case
    {
        float x;
        const char *want;
    };
    const Case cases[] = {
        // What a float holds, not what its widened double spells out (.100000001).
        {0.1f, " .1"},
        {2.0f / 3.0f, " .6666667"},
        {9999999.0f, " 9999999"},
        {16777216.0f, " 1.677722E+07"},
        {-0.000123456789f, "-.0001234568"},
        {-1e-5f, "-1E-05"},
        {-0.0f, " 0"},
    };
    for (const Case &c : cases) {
        const QString got = PlainSingleText(c.x);
        EXPECT_EQ(got.toStdString(), std::string(c.want)) << "x " << c.x;
    }
    // Neither NaN nor infinity has a text of its own, and negative infinity loses its sign as
    // well.
    EXPECT_EQ(PlainSingleText(std::nanf("")), QStringLiteral(" 0"));
    EXPECT_EQ(PlainSingleText(-INFINITY), QStringLiteral(" 0"));
}

TEST_P(NumberText, TrimmedAndGeneralFormsDifferOnlyInTheBlankAndTheLeadingZero)
{
    struct Case
    {
        double x;
        const char *trimmed;
        const char *general;
    };
    const Case cases[] = {
        {0.5, ".5", "0.5"},
        {-0.25, "-.25", "-0.25"},
        {807, "807", "807"},
        {-1, "-1", "-1"},
        {0, "0", "0"},
        {1e-5, "1E-05", "1E-05"},
        {12.75, "12.75", "12.75"},
        {1.5e15, "1.5E+15", "1.5E+15"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrimmedNumberText(c.x).toStdString(), std::string(c.trimmed)) << c.x;
        EXPECT_EQ(GeneralNumberText(c.x).toStdString(), std::string(c.general)) << c.x;
    }
}

// An empty optional means the text was refused, which differs from false or 0. Flag words match in
// upper or lower case but take no blank before them, whereas the number in " 0 " may have blanks
// around it. A number must fill the rest of the text, so "1x" is refused.
TEST_P(NumberText, FlagsAndWholeNumbersFromText)
{
    struct FlagCase
    {
        const char *text;
        std::optional<bool> want;
    };
    const FlagCase flags[] = {
        {"True", true}, {"false", false}, {"TRUE", true}, {"1", true},
        {"-1", true},   {" 0 ", false},   {"2.5", true},  {"", {}},
        {"yes", {}},    {"1x", {}},       {" True", {}},
    };
    for (const FlagCase &c : flags)
        EXPECT_EQ(FlagValue(QString::fromUtf8(c.text)), c.want) << "[" << c.text << "]";

    struct WholeCase
    {
        const char *text;
        std::optional<qint64> want;
    };
    // Beyond a double is no number that reads as 0: it is refused.
    const WholeCase wholes[] = {
        {"2.5", 2},    {"3.5", 4},           {"-0.5", 0},   {"32767", 32767},
        {"32768", {}}, {"-32768.4", -32768}, {"abc", 0},    {"12:30", 12},
        {"1e400", {}}, {"-1e400", {}},       {"1e-400", 0},
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, so -32768.4 is accepted as -32768, while 32768 is refused and not clamped.
    for (const WholeCase &c : wholes)
        EXPECT_EQ(WholeNumberValue(QString::fromUtf8(c.text), -32768, 32767), c.want) << c.text;
}

HORIZEL_LOCALE_SUITE(NumberText);
