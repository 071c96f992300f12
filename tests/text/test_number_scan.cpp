#include "numbers/NumberScan.h"
#include "text/CheckedNumber.h"

#include "LocaleFixture.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>
#include <string>

namespace {

class NumberScan : public LocaleTest
{
};

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

std::string repeat(char c, int n)
{
    return std::string(static_cast<size_t>(n), c);
}

// 5^n in decimal digits: 2^-n = 5^n x 10^-n, so it writes a power of two below 1 exactly.
std::string powerOfFive(int n)
{
    std::string digits = "1"; // least significant first
    for (int k = 0; k < n; ++k) {
        int carry = 0;
        for (char &d : digits) {
            const int v = (d - '0') * 5 + carry;
            d = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        if (carry)
            digits.push_back(static_cast<char>('0' + carry));
    }
    return {digits.rbegin(), digits.rend()};
}

// The reference: the C library's conversion in the "C" locale, whatever the test's
// locale is. `tooLarge` is its range error for a magnitude beyond the largest double.
double referenceValue(const std::string &text, bool *tooLarge)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    errno = 0;
    const double v = strtod_l(text.c_str(), nullptr, cLocale);
    *tooLarge = errno == ERANGE && std::isinf(v);
    return *tooLarge ? 0.0 : v;
}

std::string shown(const std::string &text)
{
    return text.size() <= 120 ? text
                              : text.substr(0, 60) + "...(" + std::to_string(text.size()) +
                                    " characters)..." + text.substr(text.size() - 60);
}

std::string bits(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

} // namespace

// Every value as the nearest double, however long the text; a magnitude beyond every
// double is said to be so, in either sign and at any exponent, and reads as 0.
TEST_P(NumberScan, ReadsAnyLengthExactlyAndSaysWhenBeyondEveryDouble)
{
    const std::string half = "0." + repeat('0', 323) + powerOfFive(1075); // 2^-1075
    const std::string aboveOne = "1.00000000000000011102230246251565404236316680908203125";
    struct Case
    {
        std::string text;
        double want;
        bool tooLarge;
    };
    const Case cases[] = {
        // Beyond the long double's range as well as the double's.
        {"1e5000", 0, true},
        {"-1e4933", 0, true},
        {"1e4933", 0, true},
        {"1e99999999999999999999999999", 0, true},
        {"-9" + repeat('9', 100000), 0, true},
        {repeat('9', 400), 0, true},
        // Beyond the double's range only.
        {"1e309", 0, true},
        {"-1E400", 0, true},
        {"1.7976931348623159e308", 0, true},
        // The largest doubles.
        {"1e300", 1e300, false},
        {"1.7976931348623157e308", kMax, false},
        {"1.7976931348623158e308", kMax, false}, // below the halfway point to 2^1024
        {"-1.7976931348623157e308", -kMax, false},
        // Many digits and long exponents, leading zeros everywhere.
        {repeat('0', 330) + ".5", 0.5, false},
        {repeat('0', 5000) + "7", 7, false},
        {"3e+" + repeat('0', 400) + "2", 300, false},
        {"1e-" + repeat('0', 400) + "2", 0.01, false},
        {"1e" + repeat('0', 400), 1, false},
        {"0." + repeat('0', 400) + "1e401", 1, false},
        {"1" + repeat('0', 400) + "e-400", 1, false},
        {"0." + repeat('0', 1000) + "25e1001", 2.5, false},
        {"12" + repeat('0', 306) + "e-" + repeat('0', 50) + "307", 1.2, false},
        {"0e99999", 0, false},
        {"0." + repeat('0', 500) + "e5000", 0, false},
        // Halfway cases decided by a digit far beyond the ones that count.
        {aboveOne, 1.0, false}, // exactly halfway from 1 up: to even
        {aboveOne + repeat('0', 900) + "1", std::nextafter(1.0, 2.0), false},
        {"9007199254740993", 9007199254740992.0, false},
        {"9007199254740993." + repeat('0', 1000) + "1", 9007199254740994.0, false},
        {half, 0, false}, // exactly half the smallest subnormal: to even, 0
        {half + repeat('0', 100) + "1", kTiny, false},
        // Too small for a double: the nearest subnormal, or 0 with its sign.
        {"4.9406564584124654e-324", kTiny, false},
        {"2.4703282292062328e-324", kTiny, false},
        {"2.4703282292062327e-324", 0, false},
        {"1e-310", 1e-310, false},
        {"1e-5000", 0, false},
        {"1e-99999999999999999999999999", 0, false},
        {"-1e-5000", -0.0, false},
        // The grammar as it stands.
        {" - 1 2 . 5 e 1", -125, false},
        {"1E+", 1, false},
        {"-0", -0.0, false},
        {".", 0, false},
    };
    for (const Case &c : cases) {
        bool tooLarge = !c.tooLarge;
        const double got = LeadingNumber(QString::fromStdString(c.text), &tooLarge);
        EXPECT_EQ(tooLarge, c.tooLarge) << "text [" << shown(c.text) << "]";
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.want))
            << "text [" << shown(c.text) << "] want " << bits(c.want) << " got " << bits(got);
    }
}

// The checked readers refuse what is beyond every double, however far beyond.
TEST_P(NumberScan, CheckedReadersRefuseEveryNumberBeyondTheDoubles)
{
    const NumberField azimuth{u"AZIMUTH", 0.0, 360.0};
    for (const char *text : {"1e5000", "-1e4933", "1e4933", "1E309", "-1e99999999999"}) {
        QString error;
        EXPECT_FALSE(ReadNumberField(QString::fromUtf8(text), azimuth, &error)) << text;
        EXPECT_EQ(error.toStdString(),
                  std::string("AZIMUTH out of range: ") + text + " (allowed 0 to 360)");
        EXPECT_FALSE(ReadExactNumberField(QString::fromUtf8(text), azimuth)) << text;
        EXPECT_FALSE(ReadWholeField<int>(QString::fromUtf8(text), {u"Timeout", 0, 86400})) << text;
        EXPECT_FALSE(WholeNumberValue(QString::fromUtf8(text), 0, 86400)) << text;
    }
    // A long number inside the range is taken as written.
    EXPECT_EQ(ReadNumberField(QString::fromStdString(repeat('0', 400) + "150.5"), azimuth), 150.5);
}

namespace {

// A text in the scanner's grammar, with the shapes that have gone wrong: many digits,
// many leading zeros in the number and in its exponent, huge and tiny exponents, signs,
// values near the ends of the doubles. Blanks stand only in front, where strtod takes
// them as well.
std::string generatedNumber(std::mt19937_64 &rng)
{
    const auto below = [&rng](unsigned n) { return static_cast<int>(rng() % n); };
    const auto digitsOf = [&](int n, bool firstNonzero) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s.push_back(
                static_cast<char>('0' + (k == 0 && firstNonzero ? 1 + below(9) : below(10))));
        return s;
    };
    // Lengths: mostly short, sometimes past every limit that counts.
    const auto length = [&](int shortMax) {
        switch (below(8)) {
        case 0:
            return 0;
        case 1:
            return 300 + below(1200);
        default:
            return below(static_cast<unsigned>(shortMax) + 1);
        }
    };

    std::string s;
    if (below(4) == 0)
        s += below(2) ? " " : "\t ";
    if (below(3) == 0)
        s += below(2) ? "-" : "+";

    if (below(4) == 0) {
        // A double near a boundary written with a random number of digits.
        double v = 0;
        switch (below(4)) {
        case 0:
            v = std::bit_cast<double>(rng() & 0x7fefffffffffffffULL); // any finite double
            break;
        case 1:
            v = std::ldexp(static_cast<double>(rng() % 4096), -1074); // subnormal
            break;
        case 2:
            v = kMax - std::ldexp(static_cast<double>(rng() % 4096), 971); // near the top
            break;
        default:
            v = std::nextafter(static_cast<double>(rng() % 100000), 1e9); // near a whole
            break;
        }
        char buf[1600];
        std::snprintf(buf, sizeof buf, below(2) ? "%.*e" : "%.*g", 1 + below(40), v);
        s += buf;
        // Now and then, change the last digit of the mantissa to land between doubles.
        const size_t e = s.find_first_of("eE");
        const size_t last = (e == std::string::npos ? s.size() : e) - 1;
        if (below(2) && s[last] >= '0' && s[last] <= '9')
            s[last] = static_cast<char>('0' + below(10));
        return s;
    }

    s += repeat('0', below(3) == 0 ? length(20) : 0);
    s += digitsOf(length(25), true);
    if (below(2)) {
        s += '.';
        s += repeat('0', below(3) == 0 ? length(20) : 0);
        s += digitsOf(length(25), false);
    }
    if (below(2)) {
        s += below(2) ? 'e' : 'E';
        if (below(2))
            s += below(2) ? "-" : "+";
        s += repeat('0', below(3) == 0 ? length(10) : 0);
        const int size = below(10) == 0 ? 1 + below(25) : 1 + below(4);
        s += digitsOf(below(8) == 0 ? 0 : size, false);
    }
    if (below(4) == 0)
        s += below(2) ? "x" : ":12";
    return s;
}

} // namespace

// The scanner against the C library on many generated texts: the same double to the
// bit (the sign of 0 included), and beyond every double exactly where strtod says so.
TEST_P(NumberScan, AgreesWithTheCLibraryOnGeneratedNumbers)
{
    std::mt19937_64 rng(20261218);
    for (int k = 0; k < 50000; ++k) {
        const std::string text = generatedNumber(rng);
        bool wantTooLarge = false;
        const double want = referenceValue(text, &wantTooLarge);
        bool tooLarge = !wantTooLarge;
        const double got = LeadingNumber(QString::fromStdString(text), &tooLarge);
        ASSERT_EQ(tooLarge, wantTooLarge) << "text [" << shown(text) << "]";
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
            << "text [" << shown(text) << "] strtod " << bits(want) << " scanner " << bits(got);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberScan, ::testing::Values("C", "de"));
