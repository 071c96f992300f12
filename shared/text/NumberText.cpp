#include "text/NumberText.h"

#include "numbers/NumberScan.h"
#include "numbers/WholeNumber.h"
#include "text/SignificantDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

double LeadingNumber(const QString &text)
{
    return LeadingNumber(text, nullptr);
}

double LeadingNumberOrInfinity(const QString &text)
{
    // Beyond every double is no value: Infinity fails every range check of the callers,
    // where the 0 that LeadingNumber reads would pass most of them.
    bool tooLarge = false;
    const double value = LeadingNumber(text, &tooLarge);
    if (!tooLarge)
        return value;
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n'))
        ++i;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    return i < text.size() && text.at(i) == u'-' ? -kInfinity : kInfinity;
}

double LeadingNumberWithRadix(const QString &text)
{
    const qsizetype len = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < len && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n'))
            ++i;
    };
    skipBlanks();
    if (i >= len || text.at(i) != u'&')
        return LeadingNumberOrInfinity(text);
    ++i;
    skipBlanks();
    if (i >= len)
        return 0.0;
    const char16_t letter = text.at(i).toUpper().unicode();
    if (letter != u'H' && letter != u'O')
        return 0.0;
    const int radix = letter == u'H' ? 16 : 8;
    ++i;
    double value = 0.0;
    for (; i < len; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0 || digit >= radix)
            break;
        value = value * radix + digit;
    }
    return value;
}

namespace {

// `x` (finite, not zero) with at most `significant` significant digits, as
// PlainNumberText describes; the exponent form starts at 10^significant.
QString plainText(double x, int significant)
{
    int exponent = 0;
    QByteArray digits = TextDigits::significantDigits(std::fabs(x), significant, exponent);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out;
    out.append(x < 0 ? '-' : ' ');
    if (exponent >= significant || exponent < -4) {
        out.append(digits.at(0));
        if (digits.size() > 1) {
            out.append('.');
            out.append(digits.mid(1));
        }
        out.append('E');
        out.append(exponent < 0 ? '-' : '+');
        const int mag = std::abs(exponent);
        if (mag < 10)
            out.append('0');
        out.append(QByteArray::number(mag));
    } else if (exponent < 0) {
        out.append('.');
        out.append(QByteArray(-exponent - 1, '0'));
        out.append(digits);
    } else {
        const int whole = exponent + 1;
        if (digits.size() <= whole) {
            out.append(digits);
            out.append(QByteArray(whole - digits.size(), '0'));
        } else {
            out.append(digits.left(whole));
            out.append('.');
            out.append(digits.mid(whole));
        }
    }
    return QString::fromLatin1(out);
}

} // namespace

QString PlainNumberText(double x)
{
    if (!std::isfinite(x) || x == 0.0)
        return QStringLiteral(" 0");
    // Rounded to 15 digits, the largest doubles would become 1.79769313486232E+308,
    // beyond the double range, which no reader takes back. They are written as the
    // largest 15-digit number within the range instead.
    constexpr double kLargest15Digits = 1.79769313486231e308;
    if (std::fabs(x) > kLargest15Digits)
        x = std::copysign(kLargest15Digits, x);
    return plainText(x, 15);
}

QString PlainSingleText(float x)
{
    if (!std::isfinite(x) || x == 0.0f)
        return QStringLiteral(" 0");
    // The float's own value, widened exactly, rounded to the 7 digits a float holds.
    return plainText(static_cast<double>(x), 7);
}

QString TrimmedNumberText(double x)
{
    QString text = PlainNumberText(x);
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return text;
}

QString GeneralNumberText(double x)
{
    QString text = TrimmedNumberText(x);
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, QLatin1Char('0'));
    return text;
}

std::optional<bool> FlagValue(const QString &text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A number reads as a flag: 0 false, anything else true. toDouble ignores the locale.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value != 0.0;
}

std::optional<qint64> WholeNumberValue(const QString &text, qint64 minValue, qint64 maxValue)
{
    bool tooLarge = false;
    const double value = LeadingNumber(text, &tooLarge);
    if (tooLarge)
        return std::nullopt;
    const auto whole =
        NearestWholeNumber(value, static_cast<double>(minValue), static_cast<double>(maxValue));
    if (!whole)
        return std::nullopt;
    return static_cast<qint64>(*whole);
}
