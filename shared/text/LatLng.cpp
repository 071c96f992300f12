/*
 * Converts angles between degrees and "D:MM:SS.S" text. Both formatters go through formatDMS,
 * which splits the angle, rounds the parts with formatPicture and carries when a rounded part
 * reads back as 60. Both parsers take decimal degrees, "D:M" or "D:M:S" and trim the caller's text
 * in place. Only the forms with a colon are range-checked, with -999 for a refused value; a plain
 * decimal is returned as read, so its range is left to the caller.
 */
#include "text/LatLng.h"

#include "text/Misc.h"

#include "text/SignificantDigits.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

// Nearest whole number, halves to even.
double roundHalfEven(double v)
{
    const double r = std::round(v); // halves away from zero
    // Rounding the half and doubling it lands on the even neighbour: 2.5 gives 2 * round(1.25) =
    // 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

// `v` (not negative) with exactly `decimals` decimals and at least `intDigits` integer
// digits, halves away from zero, as "00.0" and "00" pictures write it. The value is
// first taken to 15 significant digits, so 0.04999999999999999 writes as 0.1.
QString formatPicture(double v, int intDigits, int decimals, const QString &separator)
{
    if (!std::isfinite(v) || v < 0)
        v = 0;
    int exponent = 0;
    const QByteArray digits = TextDigits::significantDigits(v, 15, exponent);
    // digits d0 d1 ... stand for d0.d1d2... x 10^exponent. Place them on a fixed grid:
    // `whole` integer digits, then the decimals, then the rest to decide rounding.
    int whole = exponent + 1;
    QByteArray fixed;
    if (whole <= 0) {
        // For 0.05 the digits start with 5 and the exponent is -2, so `whole` is -1 and two zeros
        // go in front: "005" on the grid, read as 0.05.
        fixed = QByteArray(1 - whole, '0') + digits; // leading zeros before the point
        whole = 1;
    } else {
        fixed = digits;
        if (fixed.size() < whole)
            fixed.append(QByteArray(whole - fixed.size(), '0'));
    }
    const int keep = whole + decimals;
    // Padding guarantees that the digit at `keep`, the first one dropped, exists for the rounding
    // test.
    if (fixed.size() < keep + 1)
        fixed.append(QByteArray(keep + 1 - fixed.size(), '0'));
    // 59.96 with one decimal keeps "599" and drops a 6; the carry turns both nines to 0 and the 5
    // to 6, giving "60.0".
    const bool roundUp = fixed.at(keep) >= '5';
    fixed.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && fixed.at(i) == '9') {
            fixed[i] = '0';
            --i;
        }
        if (i >= 0) {
            fixed[i] = static_cast<char>(fixed.at(i) + 1);
        } else {
            // Every kept digit was a 9, so the number grows by one place: 99.96 becomes "100.0".
            fixed.prepend('1');
            ++whole;
        }
    }
    QByteArray intPart = fixed.left(whole);
    while (intPart.size() > 1 && intPart.startsWith('0'))
        intPart.remove(0, 1);
    if (intPart.size() < intDigits)
        intPart.prepend(QByteArray(intDigits - intPart.size(), '0'));
    QString out = QString::fromLatin1(intPart);
    if (decimals > 0)
        out += separator + QString::fromLatin1(fixed.mid(whole, decimals));
    return out;
}

// Reads back what formatPicture wrote (its separator is the only non-digit).
double pictureValue(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (!c.isDigit())
            c = QLatin1Char('.');
    }
    return LeadingNumber(t);
}

enum class Kind { Latitude, Longitude };

QString formatDMS(double x, Kind kind)
{
    if (!std::isfinite(x))
        return {};
    const QString sep = LatLng::DecimalSeparator();
    double whole = std::fabs(std::trunc(x));
    const double f = std::fabs(x) - whole;
    double m = 0;
    double r = 0;
    double s = 0;
    if (kind == Kind::Latitude) {
        // The factor slightly above 6000 lifts a fraction just under a whole minute over it:
        // 0.1999999999 * 6000.5 is about 1200.1, so m is 12, where 6000 would give 11. The
        // remainder can then be slightly negative, which the next test clears.
        m = std::floor(std::floor(f * 6000.5) / 100.0);
        r = f - m / 60.0;
        if (r < 0.0005)
            r = 0;
        s = r * 3600.005;
    } else {
        m = std::floor(std::floor(f * 60000.5) / 1000.0);
        r = f - m / 60.0;
        if (r < 0)
            r = 0;
        s = r * 3600.05;
    }
    // The test reads the rounded text, not `s`: 59.96 would show as "60.0". Subtracting 60 then
    // goes below zero, hence the clamp.
    if (pictureValue(formatPicture(s, 2, 1, sep)) >= 60) {
        s -= 60;
        if (s < 0)
            s = 0;
        m += 1;
    }
    // Must follow the seconds carry, which can raise `m` to 60. For 10.9999999 `m` is already 60,
    // so the result is "11:00:00.0"; a longitude of 359.9999999 wraps to "0:00:00.0".
    if (pictureValue(formatPicture(m, 2, 0, sep)) >= 60) {
        m = 0;
        whole += 1;
        if (kind == Kind::Longitude && whole >= 360)
            whole = 0;
    }
    // The sign comes from x itself, so -0.5 shows as "-0".
    QString degrees = QString::number(whole, 'f', 0);
    if (x < 0)
        degrees.prepend(QLatin1Char('-'));
    return degrees + QLatin1Char(':') + formatPicture(m, 2, 0, sep) + QLatin1Char(':') +
           formatPicture(s, 2, 1, sep);
}

} // namespace

namespace LatLng {

double ParseDecimal(QString &text)
{
    if (text.isEmpty())
        return 0.0;
    // Changes the caller's string: after ParseLat reads "12,5" its text is "12.5". ParseLng passes
    // a copy, so there the comma stays.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return LeadingNumberOrInfinity(text);
}

QString DecimalSeparator()
{
    // The second character of 1.1 as the default locale writes it is the separator: "1,1" gives
    // ",".
    const QString oneOne = QLocale().toString(1.1);
    return oneOne.size() >= 2 ? oneOne.mid(1, 1) : QStringLiteral(".");
}

QString FormatLatDMS(double degrees)
{
    return formatDMS(degrees, Kind::Latitude);
}

QString FormatLngDMS(double degrees)
{
    return formatDMS(degrees, Kind::Longitude);
}

double ParseLat(QString &text)
{
    text = Misc::TrimBlanks(text);
    // Taken from the text because the degrees of "-0:30" are zero and would lose the sign; here
    // the result is -0.5.
    const double sign = text.startsWith(QLatin1Char('-')) ? -1.0 : 1.0;
    const qsizetype p1 = text.indexOf(QLatin1Char(':'));
    if (p1 < 0)
        return ParseDecimal(text);
    const qsizetype p2 = text.indexOf(QLatin1Char(':'), p1 + 1);
    const double d = roundHalfEven(std::fabs(LeadingNumberOrInfinity(text.left(p1))));
    double value = 0;
    if (p2 < 0) {
        QString minutes = text.mid(p1 + 1);
        value = (ParseDecimal(minutes) / 60.0 + d) * sign;
    } else {
        const double m = roundHalfEven(LeadingNumberOrInfinity(text.mid(p1 + 1, p2 - p1 - 1)));
        QString seconds = text.mid(p2 + 1);
        value = (m / 60.0 + d + ParseDecimal(seconds) / 3600.0) * sign;
    }
    // Negated so that a NaN, which fails both comparisons, is refused as well.
    if (!(value >= -90.0 && value <= 90.0))
        return -999.0;
    return value;
}

double ParseLng(QString &text)
{
    text = Misc::TrimBlanks(text);
    QString t = text;
    double sign = 1.0;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = -1.0;
        t.remove(0, 1);
    }
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const qsizetype p1 = t.indexOf(QLatin1Char(':'));
    if (p1 < 0)
        return ParseDecimal(t) * sign;
    const qsizetype p2 = t.indexOf(QLatin1Char(':'), p1 + 1);
    const double d = roundHalfEven(LeadingNumberOrInfinity(t.left(p1)));
    double value = 0;
    if (p2 < 0) {
        QString minutes = t.mid(p1 + 1);
        value = ParseDecimal(minutes) / 60.0 + d;
    } else {
        const double m = roundHalfEven(LeadingNumberOrInfinity(t.mid(p1 + 1, p2 - p1 - 1)));
        QString seconds = t.mid(p2 + 1);
        value = m / 60.0 + d + ParseDecimal(seconds) / 3600.0;
    }
    // A negative longitude with a colon is brought into 0 to 360: "-10:30" gives 349.5. The
    // decimal form returned earlier keeps its sign, so "-10.5" gives -10.5.
    if (sign < 0)
        value = 360.0 - value;
    if (!(value >= 0.0 && value <= 360.0))
        return -999.0;
    return value;
}

} // namespace LatLng
