#pragma once
// The text forms of settings values: flags "True"/"False", numbers as plain number
// text with "." whatever the locale, colours as signed 32-bit numbers.
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SettingsValues {

// "True" or "False" in any letter case, or a number (non-zero true). Anything else,
// an empty text included, is rejected (nullopt). Blanks around a number are allowed;
// blanks around "True"/"False" are not (callers trim the keys that allow them).
std::optional<bool> parseFlag(const QString &text);
QString flagText(bool value);

// The number at the start of the text (0 when there is none; Infinity with its sign for
// a number past every double, which no setting takes).
double parseNumber(const QString &text);
// The leading number rounded to the nearest integer, halves to even; nullopt when the
// result lies outside [minValue, maxValue].
std::optional<qint64> parseInteger(const QString &text, qint64 minValue, qint64 maxValue);
// The leading number as a 32-bit float; nullopt when it overflows the float range.
std::optional<float> parseSingle(const QString &text);

// Plain number text of a 64-bit value (at most 15 significant digits).
QString numberText(double value);
// Plain number text of a 32-bit float, taken at its own precision (7 digits) first,
// so 0.1f is written " .1" and not " .100000001490116".
QString numberText(float value);
QString integerText(qint64 value);

} // namespace SettingsValues
