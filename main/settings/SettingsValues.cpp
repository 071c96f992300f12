#include "settings/SettingsValues.h"

#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace SettingsValues {

std::optional<bool> parseFlag(const QString &text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A number reads as a flag: 0 false, anything else true.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value != 0.0;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

double parseNumber(const QString &text)
{
    return LeadingNumber(text);
}

std::optional<qint64> parseInteger(const QString &text, qint64 minValue, qint64 maxValue)
{
    const double value = parseNumber(text);
    if (!std::isfinite(value))
        return std::nullopt;
    // Halves go to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(minValue) || rounded > static_cast<double>(maxValue))
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<float> parseSingle(const QString &text)
{
    const double value = parseNumber(text);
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
