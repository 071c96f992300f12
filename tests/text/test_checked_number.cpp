/*
 * Pins down the readers that turn text or doubles into numbers checked against a named field's
 * range, the conversions from double to integer types and pixels, and the test for whether a text
 * is one number. Most tests walk a table of cases through one function and compare the value and,
 * on refusal, the exact message. The CheckedNumber tests run under both locales through
 * LocaleTest, set up before and undone after each test; the plain TEST ones run once, in whatever
 * locale is then in force.
 */
#include "text/CheckedNumber.h"
#include "text/WholePoint.h"

#include "LocaleFixture.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Adds nothing to LocaleTest; the separate type gives these tests a suite name that TEST_P and the
// instantiation at the end can refer to.
class CheckedNumber : public LocaleTest
{
};

// Serves as a test value and as the direction in which std::nextafter steps upward.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal even to itself, so no case expects NaN as a result; the cases expect a refusal or
// 0 instead.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// "12,5" reads as 12 under both locales: the comma ends the number even where the locale writes it
// as the decimal separator. Text with no leading digits, the empty text included, reads as 0,
// which lies inside 0 to 24 and so is taken.
TEST_P(CheckedNumber, ReadNumberFieldTakesWhatLeadingNumberReadsInsideTheRange)
{
    struct Case
    {
        const char *text;
        double want;
    };
    // In range, a text reads exactly as LeadingNumber reads it, the edges included.
    const Case cases[] = {
        {"0", 0},
        {"24", 24},
        {" 12.5", 12.5},
        {"12,5", 12},
        {"23.9999999999", 23.9999999999},
        {"letters", 0},
        {"", 0},
        {"1E1x", 10},
        {"1E-400", 0},
        {"\t7:30", 7},
    };
    for (const Case &c : cases) {
        // The marker proves that a successful read leaves the caller's error text alone; a reader
        // that cleared it would fail the last check.
        QString error = QStringLiteral("untouched");
        const auto got = ReadNumberField(QString::fromUtf8(c.text), RaHoursField(u"RA"), &error);
        // ASSERT rather than EXPECT, because the next line dereferences the optional and must not
        // run when it is empty.
        ASSERT_TRUE(got.has_value()) << "text [" << c.text << "] refused: " << error.toStdString();
        EXPECT_EQ(*got, c.want) << "text [" << c.text << "]";
        EXPECT_EQ(error, QStringLiteral("untouched")) << "text [" << c.text << "]";
    }
}

TEST_P(CheckedNumber, ReadNumberFieldRefusesOutsideTheRangeAndNamesFieldAndValue)
{
    struct Case
    {
        const char *text;
        const char *message;
    };
    // The message repeats the value as it was typed, less the blanks around it: " -1E300 " is
    // shown as "-1E300", not reformatted from the double.
    const Case cases[] = {
        {"52.1", "RA out of range: 52.1 (allowed 0 to 24)"},
        {"24.0000001", "RA out of range: 24.0000001 (allowed 0 to 24)"},
        {"-0.5", "RA out of range: -0.5 (allowed 0 to 24)"},
        {"1e300", "RA out of range: 1e300 (allowed 0 to 24)"},
        {" -1E300 ", "RA out of range: -1E300 (allowed 0 to 24)"},
        // LeadingNumber reads these as 0; a checked reader does not take them.
        {"1E400", "RA out of range: 1E400 (allowed 0 to 24)"},
        {"-1e309", "RA out of range: -1e309 (allowed 0 to 24)"},
    };
    for (const Case &c : cases) {
        QString error;
        const auto got = ReadNumberField(QString::fromUtf8(c.text), RaHoursField(u"RA"), &error);
        EXPECT_FALSE(got.has_value()) << "text [" << c.text << "] taken as " << got.value_or(0);
        EXPECT_EQ(error.toStdString(), c.message);
    }
    // A long hostile value is cut in the message.
    QString error;
    // 500 nines lie beyond the largest double as well as beyond 90. The message keeps the first 40
    // characters and adds "...", so its length stays bounded whatever the input.
    EXPECT_FALSE(ReadNumberField(QString(500, u'9'), LatitudeField(u"Latitude"), &error));
    EXPECT_EQ(error, QStringLiteral("Latitude out of range: ") + QString(40, u'9') +
                         QStringLiteral("... (allowed -90 to 90)"));
    // Without an error text the refusal is still a refusal.
    EXPECT_FALSE(ReadNumberField(QStringLiteral("91"), DecDegreesField(u"Dec")));
}

// Here the input is a double, not a text, so the message has to format it: 1e300 appears as
// "1E+300", where ReadNumberField would repeat the typed "1e300".
TEST_P(CheckedNumber, CheckNumberFieldRefusesNonFiniteAndOutOfRangeDoubles)
{
    const NumberField lng{u"Longitude", -180.0, 180.0};
    struct Case
    {
        double value;
        const char *message; // nullptr: taken
    };
    // Both limits belong to the range. The next double above 180 is refused although the message
    // prints it as 180, so the decision rests on the double itself and not on its shown digits.
    const Case cases[] = {
        {-180.0, nullptr},
        {180.0, nullptr},
        {0.0, nullptr},
        {-0.0, nullptr},
        {std::nextafter(180.0, kInf), "Longitude out of range: 180 (allowed -180 to 180)"},
        {-180.5, "Longitude out of range: -180.5 (allowed -180 to 180)"},
        {1e300, "Longitude out of range: 1E+300 (allowed -180 to 180)"},
        {kNaN, "Longitude out of range: NaN (allowed -180 to 180)"},
        {kInf, "Longitude out of range: Infinity (allowed -180 to 180)"},
        {-kInf, "Longitude out of range: -Infinity (allowed -180 to 180)"},
    };
    for (const Case &c : cases) {
        QString error;
        const auto got = CheckNumberField(c.value, lng, &error);
        if (!c.message) {
            ASSERT_TRUE(got.has_value()) << c.value << ": " << error.toStdString();
            // Compares by value, so -0.0 and 0.0 count as equal here; the sign of zero is not
            // checked.
            EXPECT_EQ(*got, c.value);
            EXPECT_TRUE(NumberFieldHolds(lng, c.value));
        } else {
            EXPECT_FALSE(got.has_value()) << c.value;
            // NumberFieldHolds has to give the same verdict as CheckNumberField on the same value,
            // both for taken and for refused cases.
            EXPECT_FALSE(NumberFieldHolds(lng, c.value)) << c.value;
            EXPECT_EQ(error.toStdString(), c.message);
        }
    }
    // Even a field that allows every finite value refuses NaN and the infinities.
    const NumberField any{u"Any", -kInf, kInf};
    // With infinite limits a plain comparison of low, value and high would let infinity through,
    // so finiteness has to be a condition of its own.
    EXPECT_TRUE(NumberFieldHolds(any, -1.7e308));
    EXPECT_FALSE(NumberFieldHolds(any, kInf));
    EXPECT_FALSE(NumberFieldHolds(any, kNaN));
}

// The value is rounded first and then checked. 32767.4 becomes 32767 and is taken, 32767.6 becomes
// 32768 and is refused, and -0.4 becomes 0 and is taken although it lies below the field's lower
// limit as typed.
TEST_P(CheckedNumber, ReadWholeFieldRoundsHalvesToEvenAndChecksFieldAndType)
{
    const NumberField fields{u"Number of Fields", 0, 32767};
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("12.5"), fields), 12);
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("13.5"), fields), 14);
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("-0.4"), fields), 0);
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("32767"), fields), 32767);
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("32767.4"), fields), 32767);
    QString error;
    EXPECT_FALSE(ReadWholeField<int>(QStringLiteral("32767.6"), fields, &error));
    // The message shows the typed 32767.6, not the rounded 32768 that failed the check.
    EXPECT_EQ(error, QStringLiteral("Number of Fields out of range: 32767.6 (allowed 0 to 32767)"));
    EXPECT_FALSE(ReadWholeField<int>(QStringLiteral("5e27"), fields, &error));
    EXPECT_EQ(error, QStringLiteral("Number of Fields out of range: 5e27 (allowed 0 to 32767)"));
    EXPECT_FALSE(ReadWholeField<int>(QStringLiteral("-1"), fields, &error));

    // The type's range holds even where the field's is wider.
    const NumberField wide{u"Handle", -1e300, 1e300};
    // The field reaches to 1e300 either way, so the limits of int decide: 2147483647 is taken and
    // 2147483648, one more, is refused.
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("2147483647"), wide), 2147483647);
    EXPECT_EQ(ReadWholeField<int>(QStringLiteral("-2147483648"), wide),
              std::numeric_limits<int>::min());
    EXPECT_FALSE(ReadWholeField<int>(QStringLiteral("2147483648"), wide));
    EXPECT_FALSE(ReadWholeField<int>(QStringLiteral("-2147483649"), wide));
    EXPECT_FALSE(ReadWholeField<quint16>(QStringLiteral("65536"), wide));
    EXPECT_FALSE(ReadWholeField<unsigned>(QStringLiteral("-1"), wide));
    // -2^63 is exactly a double and is the smallest qint64, so it is taken.
    EXPECT_EQ(ReadWholeField<qint64>(QStringLiteral("-9223372036854775808"), wide),
              std::numeric_limits<qint64>::min());
    // 2^63 - 1 has no double of its own. The nearest is 2^63, one past the largest qint64, so even
    // this text of a valid qint64 is refused.
    EXPECT_FALSE(ReadWholeField<qint64>(QStringLiteral("9223372036854775807"), wide));
    EXPECT_FALSE(ReadWholeField<qint64>(QStringLiteral("1e400"), wide));
}

// A static_cast from a double outside the target type is undefined behaviour, so the range has to
// be settled before the cast. The result is cut toward zero, clamped to the type's ends, and 0 for
// NaN.
TEST(ToInteger, IsDefinedForEveryDouble)
{
    constexpr int iMin = std::numeric_limits<int>::min();
    constexpr int iMax = std::numeric_limits<int>::max();
    struct Case
    {
        double value;
        int want;
    };
    // The fraction goes before the limit counts: 2147483647.9 cuts to the largest int without
    // clamping, while 2147483648.0 is clamped to it. Below zero, -2147483648.9 cuts to the
    // smallest int in the same way.
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2}, // truncated toward zero, as static_cast does
        {-2.9, -2},
        {2147483647.0, iMax},
        {2147483647.9, iMax},
        {2147483648.0, iMax},
        {-2147483648.0, iMin},
        {-2147483648.9, iMin},
        {-2147483649.0, iMin},
        {1e300, iMax},
        {-1e300, iMin},
        {kInf, iMax},
        {-kInf, iMin},
        {kNaN, 0},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToInteger<int>(c.value), c.want) << c.value;

    constexpr qint64 lMin = std::numeric_limits<qint64>::min();
    constexpr qint64 lMax = std::numeric_limits<qint64>::max();
    EXPECT_EQ(ToInteger<qint64>(9223372036854775808.0), lMax);
    // Doubles just below 2^63 lie 1024 apart, so this is the largest one that fits a qint64, and
    // it must come through unclamped.
    EXPECT_EQ(ToInteger<qint64>(9223372036854774784.0), 9223372036854774784LL);
    EXPECT_EQ(ToInteger<qint64>(-9223372036854775808.0), lMin);
    EXPECT_EQ(ToInteger<qint64>(-1e300), lMin);
    EXPECT_EQ(ToInteger<qint64>(kNaN), 0);

    // 255.9 reaches 255 by cutting and 256.0 by clamping; likewise -0.9 and -1.0 both end at 0 by
    // the two different ways.
    EXPECT_EQ(ToInteger<quint8>(255.9), 255);
    EXPECT_EQ(ToInteger<quint8>(256.0), 255);
    EXPECT_EQ(ToInteger<quint8>(-0.9), 0);
    EXPECT_EQ(ToInteger<quint8>(-1.0), 0);
    // This literal is 2^64, one past the largest quint64, and clamps. The one below it is the next
    // lower double, 2^64 - 2048, and converts exactly.
    EXPECT_EQ(ToInteger<quint64>(1.8446744073709552e19), std::numeric_limits<quint64>::max());
    EXPECT_EQ(ToInteger<quint64>(1.8446744073709550e19), 18446744073709549568ULL);
    EXPECT_EQ(ToInteger<qint16>(-40000.0), -32768);

    // Undefined behaviour is not allowed in a constant expression, so the compiler itself would
    // reject an out-of-range cast here.
    static_assert(ToInteger<int>(1e300) == iMax, "usable in constant expressions");
}

// A mouse position lands on the pixel QPointF::toPoint gives it; one that ran away
// clamps to the edge of an int instead of overflowing.
TEST(ToWholePoint, RoundsAsToPointAndClampsARunawayPosition)
{
    // The expected value comes from toPoint rather than from fixed numbers, so the halves follow
    // Qt's own rounding rule.
    for (const QPointF p : {QPointF(2.5, -2.5), QPointF(2.49, -2.51), QPointF(-0.4, 0.6),
                            QPointF(1e6 + 0.5, -1e6 - 0.5)})
        EXPECT_EQ(ToWholePoint(p), p.toPoint()) << p.x() << ", " << p.y();
    // The two coordinates are clamped independently, x to the largest int and y to the smallest.
    EXPECT_EQ(ToWholePoint(QPointF(1e300, -kInf)),
              QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    // NaN in x gives 0 and leaves y as it is.
    EXPECT_EQ(ToWholePoint(QPointF(kNaN, 3.0)), QPoint(0, 3));
}

// A whole text is one number or it is not: blanks around it, an optional sign, digits with
// at most one point, an optional exponent with digits, and nothing else.
TEST(IsNumberText, TakesOneWholeNumberAndNothingElse)
{
    // A point may stand before or after the digits, but "." alone has no digit and fails. A
    // carriage return counts as a blank after the number, as in "\t\n12\r\n", but not in front, as
    // in "\r12".
    const struct
    {
        const char *text;
        bool number;
    } cases[] = {
        {"12", true},         {" -.5 ", true}, {"+7.", true},    {"1e3", true},   {"1.5E-07", true},
        {"\t\n12\r\n", true}, {"007", true},   {".5e+2", true},  {"", false},     {" ", false},
        {".", false},         {"-", false},    {"12abc", false}, {"nan", false},  {"inf", false},
        {"1 2", false},       {"12,5", false}, {"1e", false},    {"1e+", false},  {"e5", false},
        {"1.2.3", false},     {"--1", false},  {"\r12", false},  {"1e5x", false}, {"0x1A", false},
        {"12\t x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.number) << "[" << c.text << "]";
    // A character that is no part of a number, anywhere, spoils it.
    EXPECT_FALSE(IsNumberText(QStringLiteral("12") + QChar(u'\0')));
    EXPECT_FALSE(IsNumberText(QStringLiteral("1") + QChar(0x0663))); // an Arabic-Indic digit
}

// A peer's word of thousands of digits is read in one pass: 200 such words ending in a
// letter once held the control point for seconds (a pattern that backtracked over the
// digits). Measured generously: one pass over these is far below a millisecond per word.
TEST(IsNumberText, ReadsLongWordsInTimeOfTheirLength)
{
    const QString digits(4000, QLatin1Char('7'));
    // The fault sits in the last of 4001 characters, so the whole word has to be scanned before it
    // can be refused.
    const QString refused = digits + QLatin1Char('x');
    // This number lies far beyond the largest double and is still a number text: the form is
    // judged, not the range.
    const QString taken = digits + QStringLiteral(".") + digits + QStringLiteral("e12");
    QElapsedTimer clock;
    clock.start();
    int numbers = 0;
    // Each round adds 0 for the refused word and 1 for the taken one, which makes 200 in the end.
    for (int k = 0; k < 200; ++k)
        numbers += (IsNumberText(refused) ? 1 : 0) + (IsNumberText(taken) ? 1 : 0);
    EXPECT_EQ(numbers, 200);
    EXPECT_LT(clock.elapsed(), 500);
}

// The tests written with TEST_P run only through this line. The parameters must match what SetUp
// compares: "de" selects the comma locale, and other names fall to the C locale.
INSTANTIATE_TEST_SUITE_P(Locales, CheckedNumber, ::testing::Values("C", "de"));
