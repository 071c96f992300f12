#include "numbers/NumberScan.h"

#include <charconv>
#include <cmath>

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
