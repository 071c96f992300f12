/*
 * Converts settings values to and from text by handing parsing and formatting to shared text
 * routines; what it adds itself is the range check for floats and the rounding that lets a float
 * print at its own precision.
 */
#include "settings/SettingsValues.h"

#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace SettingsValues {

std::optional<bool> parseFlag(const QString &text)
{
    return FlagValue(text);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

double parseNumber(const QString &text)
{
    return LeadingNumberOrInfinity(text);
}

std::optional<qint64> parseInteger(const QString &text, qint64 minValue, qint64 maxValue)
{
    return WholeNumberValue(text, minValue, maxValue);
}

std::optional<float> parseSingle(const QString &text)
{
    const double value = parseNumber(text);
    // Tested while still a double, because casting a value beyond the float range is undefined:
    // 1e39 is finite here but exceeds the float maximum, so it gives nullopt.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

QString numberText(double value)
{
    return PlainNumberText(value);
}

QString numberText(float value)
{
    // The float's own shortest decimal form, then the plain-text rules on that value.
    const double seven = QString::number(static_cast<double>(value), 'g', 7).toDouble();
    return PlainNumberText(seven);
}

QString integerText(qint64 value)
{
    return PlainNumberText(static_cast<double>(value));
}

} // namespace SettingsValues
