/*
 * Turns text or doubles from outside into checked numbers. A value is tested against the closed
 * range of its NumberField and returned; a refused one gives nullopt and, if the caller passed
 * `error`, a message naming the field. The exact reader lets IsNumberText judge the whole text
 * before it hands over to the lenient one. On success `*error` is left as it was.
 */
#include "text/CheckedNumber.h"

#include <cmath>

namespace {

// The value part of a message: at most this many characters of what was read.
constexpr qsizetype kMaxShownValue = 40;

QString shownValue(const QString &text)
{
    QString shown = text.trimmed();
    // Trimming comes first, so blanks at the ends do not use up the 40 characters.
    if (shown.size() > kMaxShownValue)
        shown = shown.left(kMaxShownValue) + QStringLiteral("...");
    return shown;
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    return GeneralNumberText(value);
}

} // namespace

QString NumberFieldMessage(const NumberField &field, const QString &valueText)
{
    // One arg() call with all four texts replaces the markers in a single pass, so a "%3" inside
    // the value is shown as it stands.
    return QStringLiteral("%1 out of range: %2 (allowed %3 to %4)")
        .arg(field.name.toString(), shownValue(valueText), doubleText(field.minValue),
             doubleText(field.maxValue));
}

QString NumberFieldMessage(const NumberField &field, double value)
{
    return NumberFieldMessage(field, doubleText(value));
}

std::optional<double> CheckNumberField(double value, const NumberField &field, QString *error)
{
    if (NumberFieldHolds(field, value))
        return value;
    if (error)
        *error = NumberFieldMessage(field, value);
    return std::nullopt;
}

std::optional<double> ReadNumberField(const QString &text, const NumberField &field, QString *error)
{
    bool tooLarge = false;
    const double value = LeadingNumber(text, &tooLarge);
    // `tooLarge` needs its own test because LeadingNumber gives 0 for such a number: "1e999" would
    // otherwise pass as 0 in a field that allows 0 to 24.
    if (!tooLarge && NumberFieldHolds(field, value))
        return value;
    if (error)
        *error = NumberFieldMessage(field, text);
    return std::nullopt;
}

bool IsNumberText(const QString &text)
{
    // One pass over the text, each character looked at once: a word from a peer may be
    // thousands of digits long, and a pattern that backtracks over them takes time in the
    // square of its length.
    const qsizetype n = text.size();
    const QChar *const s = text.constData();
    qsizetype i = 0;
    // Past the end this gives 0, which matches no character tested below, so the loops stop there
    // without bounds checks of their own.
    const auto at = [&](qsizetype k) { return k < n ? s[k].unicode() : char16_t(0); };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto digitsFrom = [&](qsizetype &k) {
        const qsizetype from = k;
        while (isDigit(at(k)))
            ++k;
        return k - from;
    };
    while (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\n')
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    const qsizetype whole = digitsFrom(i);
    qsizetype fraction = 0;
    if (at(i) == u'.') {
        ++i;
        fraction = digitsFrom(i);
    }
    // A digit on either side of the point is enough: "5." and ".5" go on, "." and "-" end here.
    if (whole == 0 && fraction == 0)
        return false;
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        if (digitsFrom(i) == 0)
            return false;
    }
    while (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\r' || at(i) == u'\n')
        ++i;
    return i == n;
}

QString NotANumberMessage(const NumberField &field, const QString &valueText)
{
    return QStringLiteral("%1 not a number: %2").arg(field.name.toString(), shownValue(valueText));
}

std::optional<double> ReadExactNumberField(const QString &text, const NumberField &field,
                                           QString *error)
{
    if (IsNumberText(text))
        return ReadNumberField(text, field, error);
    if (error)
        *error = NotANumberMessage(field, text);
    return std::nullopt;
}

std::optional<long long> ReadWholeFieldValue(const QString &text, const NumberField &field,
                                             double typeMin, double typeMax, QString *error)
{
    bool tooLarge = false;
    const double value = LeadingNumber(text, &tooLarge);
    const std::optional<long long> whole = NearestWholeNumber(value, typeMin, typeMax);
    // The range is tested on the rounded value: with 0 to 100, 100.4 gives 100 and passes, 100.6
    // gives 101 and is refused.
    if (!tooLarge && whole && NumberFieldHolds(field, static_cast<double>(*whole)))
        return whole;
    if (error)
        *error = NumberFieldMessage(field, text);
    return std::nullopt;
}
