#include "numbers/NumberScan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

// The significant digits kept of a longer number. Every double and every point halfway
// between two neighbouring doubles is written exactly with at most 767 significant
// digits, so once this many are kept, the digits beyond change the rounding only by
// being zero or not: one nonzero digit stands for them all.
constexpr int kKeptDigits = 800;

// An exponent is counted up to this and no further: it is already far beyond every
// double, and the sum with the point's place (at most the text's length) stays exact.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

// The value is 0.d1d2d3... x 10^E. Beyond these E the result is known without
// converting: from 10^310 up no double holds it, below 10^-330 it is nearer to 0 than
// to the smallest subnormal (about 4.9E-324). The converter decides between them.
constexpr std::int64_t kAboveEveryDouble = 310;
constexpr std::int64_t kBelowEveryDouble = -330;

} // namespace

double LeadingNumber(const QString &text, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;

    // The significant digits (leading zeros dropped), at most kKeptDigits of them, then
    // one '1' when a nonzero digit was cut; room for the exponent text after them.
    std::array<char, kKeptDigits + 32> digits; // read only where written
    int kept = 0;
    bool cutNonzero = false;
    // The place of the point: the value is 0.<digits> x 10^(pointPlace + exponent).
    std::int64_t pointPlace = 0;
    std::int64_t exponent = 0;
    bool exponentNegative = false;
    bool negative = false;
    bool anyDigit = false;
    bool seenPoint = false;
    enum class Stage { Sign, Mantissa, ExpSign, ExpDigits, Done } stage = Stage::Sign;

    const qsizetype len = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < len && stage != Stage::Done; ++i) {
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
                if (kept == 0 && c == u'0') {
                    // A leading zero: before the point it is nothing, after it it moves
                    // the first significant digit one place down.
                    if (seenPoint)
                        --pointPlace;
                    continue;
                }
                if (!seenPoint)
                    ++pointPlace;
                if (kept < kKeptDigits)
                    digits[kept++] = static_cast<char>(c);
                else if (c != u'0')
                    cutNonzero = true;
                continue;
            }
            if (c == u'.' && !seenPoint) {
                seenPoint = true;
                continue;
            }
            if ((c == u'E' || c == u'e') && anyDigit) {
                stage = Stage::ExpSign;
                continue;
            }
            stage = Stage::Done;
            continue;
        }
        if (stage == Stage::ExpSign) {
            stage = Stage::ExpDigits;
            if (c == u'-' || c == u'+') {
                exponentNegative = c == u'-';
                continue;
            }
        }
        // Stage::ExpDigits.
        if (c >= u'0' && c <= u'9') {
            // An exponent without digits is no exponent, and adds 0 as it stands.
            exponent = std::min(exponent * 10 + (c - u'0'), kExponentCap);
            continue;
        }
        stage = Stage::Done;
    }
    if (!anyDigit)
        return 0.0;
    const double zero = negative ? -0.0 : 0.0;
    if (kept == 0)
        return zero;
    if (cutNonzero) {
        digits[kept++] = '1';
    } else {
        while (digits[kept - 1] == '0')
            --kept;
    }

    const std::int64_t place = pointPlace + (exponentNegative ? -exponent : exponent);
    const auto beyondDouble = [tooLarge] {
        if (tooLarge)
            *tooLarge = true;
        return 0.0;
    };
    if (place > kAboveEveryDouble)
        return beyondDouble();
    if (place < kBelowEveryDouble)
        return zero;

    // The digits as a whole number times a power of ten ("12345e-7"), which from_chars
    // converts to the nearest double whatever the locale.
    const int shift = static_cast<int>(place) - kept;
    char *const textEnd = digits.data() + digits.size() - 1;
    char *at = digits.data() + kept;
    *at++ = 'e';
    at = std::to_chars(at, textEnd, shift).ptr;
    *at = '\0';
    double value = 0.0;
    const auto res = std::from_chars(digits.data(), at, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (place > 0)
            return beyondDouble();
        // Below the normal doubles, where a converter may give up on what is no error
        // here: strtod gives the nearest subnormal or 0. The text has no decimal point,
        // so the locale plays no part.
        value = std::strtod(digits.data(), nullptr);
    } else if (res.ec != std::errc()) {
        // Never for the text built above; should it happen, the caller refuses the value
        // rather than takes a 0 that was not written.
        return beyondDouble();
    }
    return negative ? -value : value;
}
