/*
 * Checks how angles are written as degrees, minutes and seconds and read back, along with plain
 * decimals and a change of letter case, under both locales. What is written follows the locale's
 * separator, so expected texts go through localised(). What is read does not: the parse tables
 * hold the same results for both locales, with "," and "." both accepted as the point. The parsers
 * take the caller's text by reference and may rewrite it, which is checked along with the value.
 */
#include "text/LatLng.h"
#include "text/Misc.h"

#include "LocaleFixture.h"

#include <cmath>
#include <limits>

namespace {

// Builds on LocaleTest, whose sep() supplies the separator of the locale in force.
class LatLngText : public LocaleTest
{
protected:
    // The expected text with the locale's separator in place of the "." of the seconds.
    static QString localised(const char *text)
    {
        QString s = QString::fromLatin1(text);
        return s.replace(QLatin1Char('.'), sep());
    }
};

// A want of -999 is what the parsers return for an angle in colon form that is out of range.
struct NumCase
{
    const char *text;
    double want;
    const char *textAfter; // the caller's text after the call
};

// Takes the parser as a function pointer, so ParseLat, ParseLng and ParseDecimal share one check.
// The text has to be a local variable, since the parser may change it.
void expectParsed(double (*parse)(QString &), const NumCase &c, double tolerance)
{
    QString text = QString::fromUtf8(c.text);
    const double got = parse(text);
    EXPECT_NEAR(got, c.want, tolerance)
        << "text [" << c.text << "] want " << c.want << " got " << got;
    EXPECT_EQ(text.toStdString(), std::string(c.textAfter)) << "text [" << c.text << "]";
}

} // namespace

TEST_P(LatLngText, DecimalSeparatorFollowsTheLocale)
{
    EXPECT_EQ(LatLng::DecimalSeparator(), sep());
}

TEST_P(LatLngText, FormatLatDMS)
{
    struct Case
    {
        double x;
        const char *want;
    };
    // 38.4331 leaves 0.4331 x 60 = 25.986 minutes, and 0.986 x 60 gives 59.2 seconds. Seconds that
    // round to 60 carry over, so 41.99999 becomes 42:00:00.0. -0.5 keeps its sign although its
    // whole degrees are 0. 10.0004167 is 1.5 seconds past 10 and is still written as the whole
    // degree.
    const Case cases[] = {
        {38.4331, "38:25:59.2"},    {-42.5, "-42:30:00.0"},     {-0.5, "-0:30:00.0"},
        {10.0004167, "10:00:00.0"}, {89.999999, "90:00:00.0"},  {0, "0:00:00.0"},
        {41.99999, "42:00:00.0"},   {-41.99999, "-42:00:00.0"}, {90, "90:00:00.0"},
        {-90, "-90:00:00.0"},       {12.0025, "12:00:09.0"},    {45.254166666666, "45:15:15.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LatLng::FormatLatDMS(c.x), localised(c.want)) << "x " << c.x;
}

TEST_P(LatLngText, FormatLngDMS)
{
    struct Case
    {
        double x;
        const char *want;
    };
    // 359.999999 rounds up to a full circle and is written as 0, not 360. 79.516655 comes to 30
    // minutes and 59.958 seconds, which carries to 31:00.0. A negative longitude keeps its sign
    // and is not turned into 0 to 360.
    const Case cases[] = {
        {79.8397, "79:50:22.9"},   {288.94, "288:56:24.0"},
        {359.999999, "0:00:00.0"}, {123.456789, "123:27:24.4"},
        {79.516655, "79:31:00.0"}, {-71.06, "-71:03:36.0"},
        {0, "0:00:00.0"},          {10.0004167, "10:00:01.5"}, // kept, unlike a latitude
        {180, "180:00:00.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LatLng::FormatLngDMS(c.x), localised(c.want)) << "x " << c.x;
}

TEST_P(LatLngText, FormatOfNotANumberIsEmpty)
{
    EXPECT_EQ(LatLng::FormatLatDMS(std::nan("")), QString());
    EXPECT_EQ(LatLng::FormatLngDMS(INFINITY), QString());
}

TEST_P(LatLngText, ParseLat)
{
    // A colon brings in the range check: "95:00" gives -999, while "95" is returned as read.
    // "38:25:59.2" is 38 + 25/60 + 59.2/3600. Minutes keep their fraction when they come last, so
    // "42:30.5" adds 30.5/60, but are rounded when seconds follow, so "42:30.6:00" adds 31/60. The
    // sign is kept even for "-0:30", where the degrees alone are 0.
    const NumCase cases[] = {
        {"38:25:59.2", 38.43311111111111, "38:25:59.2"},
        {"-0:30", -0.5, "-0:30"},
        {"42:30.5", 42.50833333333333, "42:30.5"},
        {"42:30.6:00", 42.51666666666667, "42:30.6:00"},
        {"95:00", -999, "95:00"},
        {"95", 95, "95"},
        {"letters", 0, "letters"},
        {"", 0, ""},
        {"  38,5  ", 38.5, "38.5"},                  // decimal form: commas become points
        {" 38:30,5 ", 38.50833333333333, "38:30,5"}, // colon form: only trimmed
        {"-38:25:59.2", -38.43311111111111, "-38:25:59.2"},
        {"40000:30", -999, "40000:30"},
        {"10:40000:00", -999, "10:40000:00"},
        {"-90:00", -90, "-90:00"},
        {"-90:00:01", -999, "-90:00:01"},
        {"12:30:00:99", 12.5, "12:30:00:99"}, // a third colon ends the seconds
        {"2.5:00", 2, "2.5:00"},              // whole degrees, halves to even
        {"3.5:00", 4, "3.5:00"},
        {"10:0.5:00", 10, "10:0.5:00"}, // minutes 0.5 round to 0
        {"10:1.5:00", 10.03333333333333, "10:1.5:00"},
        {"\t5", 5, "\t5"}, // tabs are not trimmed
        // A field past every double is out of range, where it once read 0.
        {"1e5000:00", -999, "1e5000:00"},
        {"10:1e400:00", -999, "10:1e400:00"},
        {"10:00:-1e4933", -999, "10:00:-1e4933"},
    };
    for (const NumCase &c : cases)
        expectParsed(&LatLng::ParseLat, c, 1e-9);
}

TEST_P(LatLngText, ADecimalPastEveryDoubleIsInfinityWhichEveryRangeRefuses)
{
    const double inf = std::numeric_limits<double>::infinity();
    // These decimals have no colon, so they do not turn into -999; the infinity is left for the
    // caller's range check.
    const struct
    {
        double (*parse)(QString &);
        const char *text;
        double want;
    } cases[] = {
        {&LatLng::ParseLat, "1e5000", inf},       {&LatLng::ParseLat, "-1e4933", -inf},
        {&LatLng::ParseLat, " 1,5e400 ", inf},    {&LatLng::ParseLng, "1e400", inf},
        {&LatLng::ParseLng, "-1e5000", -inf},     {&LatLng::ParseDecimal, "1e5000", inf},
        {&LatLng::ParseDecimal, "-1e5000", -inf},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.text);
        // Compared exactly, because the difference of two equal infinities is NaN and would not
        // pass a tolerance.
        EXPECT_EQ(c.parse(text), c.want) << c.text;
    }
    // Four hundred digits pass the largest double without an exponent.
    QString digits(400, u'9');
    EXPECT_EQ(LatLng::ParseLat(digits), inf);
}

TEST_P(LatLngText, ParseLng)
{
    // In colon form a negative longitude is turned by 360: -71.06 becomes 288.94, and "-0:00"
    // becomes 360 because the written sign counts. Decimal degrees are neither turned nor checked,
    // so -71.06 and 400 come back as they are. The comma in "71,5" is read as a point but stays in
    // the caller's text, unlike in ParseLat.
    const NumCase cases[] = {
        {"-71:03:36", 288.94, "-71:03:36"},
        {"+71:03:36", 71.06, "+71:03:36"},
        {"-71.06", -71.06, "-71.06"},
        {"71,5", 71.5, "71,5"},
        {"361:00", -999, "361:00"},
        {"-0:00", 360, "-0:00"},
        {"  79:50:22.9  ", 79.83969444444444, "79:50:22.9"},
        {"40000:30", -999, "40000:30"},
        {"10:40000:00", -999, "10:40000:00"},
        {"-361:00", -999, "-361:00"},
        {"360:00", 360, "360:00"},
        {"", 0, ""},
        {"east", 0, "east"},
        {"400", 400, "400"}, // decimal degrees are returned as read
        {"1e5000:00", -999, "1e5000:00"},
        {"-10:1e400", -999, "-10:1e400"},
    };
    for (const NumCase &c : cases)
        expectParsed(&LatLng::ParseLng, c, 1e-9);
}

TEST_P(LatLngText, FormattedAnglesParseBack)
{
    // Within the 0.05" of the shown seconds.
    const double lats[] = {38.4331, -42.5, -0.5, 0.0, 89.5, -89.99, 12.3456};
    for (double v : lats) {
        QString text = LatLng::FormatLatDMS(v);
        const double back = LatLng::ParseLat(text);
        // The extra 0.0005 degrees, 1.8 seconds, leaves room for FormatLatDMS writing a latitude
        // close to a whole degree as that degree, as with 10.0004167.
        EXPECT_NEAR(back, v, 0.06 / 3600 + 0.0005) << text.toStdString();
    }
    // No negative values here: they would be written with their sign and read back 360 higher.
    const double lngs[] = {79.8397, 288.94, 123.456789, 0.0, 359.5};
    for (double v : lngs) {
        QString text = LatLng::FormatLngDMS(v);
        const double back = LatLng::ParseLng(text);
        EXPECT_NEAR(back, v, 0.06 / 3600) << text.toStdString();
    }
}

TEST_P(LatLngText, ParseDecimal)
{
    // Commas become points before the number is read, so a comma is not a thousands separator:
    // "1,234.5" turns into "1.234.5" and reads as 1.234, up to the second point.
    const NumCase cases[] = {
        {"12,5", 12.5, "12.5"},
        {"1,234.5", 1.234, "1.234.5"},
        {"", 0, ""},
        {"-0,25", -0.25, "-0.25"},
        {"7", 7, "7"},
    };
    for (const NumCase &c : cases)
        expectParsed(&LatLng::ParseDecimal, c, 1e-12);
}

TEST_P(LatLngText, ProperCase)
{
    struct Case
    {
        const char *text;
        const char *want;
    };
    // The first character goes to upper case and the rest to lower, not word by word. In "3C 273"
    // the first character is a digit, so the C after it becomes small. Letters outside ASCII
    // change case too.
    const Case cases[] = {
        {"hELLO wORLD", "Hello world"}, {"x", "X"},           {"", ""},
        {"ÉTOILE", "Étoile"},           {"3C 273", "3c 273"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Misc::ProperCase(QString::fromUtf8(c.text)).toStdString(), std::string(c.want));
}

// Runs the suite once with "C" and once with "de", named CLocale and CommaLocale in the reports.
HORIZEL_LOCALE_SUITE(LatLngText);
