#pragma once
// The decimal digits of a number, rounded to a count of significant digits, without
// the locale: the common first step of every hand-made number text in this library.
#include <QByteArray>

#include <charconv>
#include <cstdlib>

namespace TextDigits {

// `magnitude` (finite, not negative) rounded to `count` significant digits (1..17),
// as the digits d0 d1 d2 ... that stand for d0.d1d2... x 10^exponent. Trailing zeros
// are kept: the result always holds `count` digits. Zero gives "000..." and exponent 0.
inline QByteArray significantDigits(double magnitude, int count, int &exponent)
{
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, count - 1);
    *res.ptr = '\0';
    const char *e = buf;
    while (*e && *e != 'e')
        ++e;
    exponent = std::atoi(e + 1);
    QByteArray digits;
    for (const char *p = buf; p < e; ++p) {
        if (*p != '.')
            digits.append(*p);
    }
    return digits;
}

} // namespace TextDigits
