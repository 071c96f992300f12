#include "text/CheckedNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The value part of a message: at most this many characters of what was read.
constexpr qsizetype kMaxShownValue = 40;

QString shownValue(const QString &text)
{
    QString shown = text.trimmed();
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
    if (!tooLarge && NumberFieldHolds(field, value))
        return value;
    if (error)
        *error = NumberFieldMessage(field, text);
    return std::nullopt;
}

bool IsNumberText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(
        "^[ \\t\\n]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t\\r\\n]*$"));
    return number.match(text).hasMatch();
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
    if (!tooLarge && whole && NumberFieldHolds(field, static_cast<double>(*whole)))
        return whole;
    if (error)
        *error = NumberFieldMessage(field, text);
    return std::nullopt;
}
