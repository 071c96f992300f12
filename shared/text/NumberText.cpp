#include "text/NumberText.h"

#include "text/CheckedNumber.h"
#include "text/SignificantDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

double LeadingNumber(const QString &text)
{
    return LeadingNumber(text, nullptr);
}

double LeadingNumber(const QString &text, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const auto beyondDouble = [tooLarge] {
        if (tooLarge)
            *tooLarge = true;
        return 0.0;
    };
    // Collect the number's characters (at most a few hundred are meaningful) and let
    // from_chars, which ignores the locale, do the conversion.
    char buf[400];
    int n = 0;
    bool anyDigit = false;
    bool seenPoint = false;
    enum class Stage { Sign, Mantissa, ExpSign, ExpDigits } stage = Stage::Sign;
    bool negative = false;
    int expStart = -1;
    const qsizetype len = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < len; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if (stage == Stage::Sign) {
            stage = Stage::Mantissa;
            if (c == u'-' || c == u'+') {
                negative = c == u'-';
                continue;
            }
        }
        if (stage == Stage::Mantissa) {
            if (c >= u'0' && c <= u'9') {
                anyDigit = true;
                if (n < 330)
                    buf[n++] = static_cast<char>(c);
                else if (!seenPoint)
                    return beyondDouble(); // far beyond any double
                continue;
            }
            if (c == u'.' && !seenPoint) {
                seenPoint = true;
                if (n < 330)
                    buf[n++] = '.';
                continue;
            }
            if ((c == u'E' || c == u'e') && anyDigit) {
                stage = Stage::ExpSign;
                expStart = n;
                buf[n++] = 'e';
                continue;
            }
            break;
        }
        if (stage == Stage::ExpSign) {
            stage = Stage::ExpDigits;
            if (c == u'-' || c == u'+') {
                buf[n++] = static_cast<char>(c);
                continue;
            }
        }
        if (stage == Stage::ExpDigits) {
            if (c >= u'0' && c <= u'9') {
                if (n < static_cast<int>(sizeof buf) - 1)
                    buf[n++] = static_cast<char>(c);
                continue;
            }
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    // An exponent without digits ("1E", "1E+") is no exponent.
    if (expStart >= 0) {
        const int digits = n - expStart - 1;
        const bool hasSign = digits > 0 && (buf[expStart + 1] == '+' || buf[expStart + 1] == '-');
        if (digits - (hasSign ? 1 : 0) <= 0)
            n = expStart;
    }
    double value = 0.0;
    const auto res = std::from_chars(buf, buf + n, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small for a normal double: the nearest subnormal (or 0), so that the text
        // of a subnormal value reads back. Too large cannot be read.
        long double wide = 0.0L;
        const auto again = std::from_chars(buf, buf + n, wide, std::chars_format::general);
        if ((again.ec != std::errc() && again.ec != std::errc::result_out_of_range) ||
            !(std::fabs(wide) < 1.0L))
            return beyondDouble();
        value = static_cast<double>(wide);
    } else if (res.ec != std::errc()) {
        return 0.0;
    } else if (!std::isfinite(value)) {
        return beyondDouble();
    }
    return negative ? -value : value;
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
        return LeadingNumber(text);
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
    return std::isfinite(value) ? value : 0.0;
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
    // The checked reader of whole numbers, with the range as its field and no message.
    const double low = static_cast<double>(minValue);
    const double high = static_cast<double>(maxValue);
    return ReadWholeFieldValue(text, {u"", low, high}, low, high, nullptr);
}
