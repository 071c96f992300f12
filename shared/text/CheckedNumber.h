#pragma once
// Numbers from outside (a field of a file, a word of a peer, a value of a driver) are
// read here, and doubles become integers here.
//
// How to use it:
//
//   // The field's own domain, once, beside the code that reads and writes it.
//   constexpr NumberField kRaHours{u"RA", 0.0, 24.0};
//
//   QString error;
//   const std::optional<double> ra = ReadNumberField(text, kRaHours, &error);
//   if (!ra)
//       return fail(error); // "RA out of range: 52.1 (allowed 0 to 24)"; store nothing
//
//   // A whole number (nearest, halves to even), also checked against the type:
//   const auto n = ReadWholeField<int>(line, {u"Number of Fields", 0, 32767}, &error);
//
//   // A value that came as a double (a decoded reply, a typed box, a computed result):
//   if (!CheckNumberField(value, kRaHours, &error)) ...
//
//   // A writer checks what its reader checks, so nothing is saved that would not load:
//   if (!NumberFieldHolds(kRaHours, ra)) ...
//
//   // Every double to integer conversion: defined for every double (see ToInteger).
//   const int px = ToInteger<int>(std::round(x));
//
// The common domains have their own makers: RaHoursField, DecDegreesField,
// LatitudeField (all closed ranges). A longitude, a count, an index, a size or a
// time-out takes the range that its format or the program allows: {u"Timeout", 0, 86400}.
#include "numbers/NumberScan.h"
#include "numbers/WholeNumber.h"
#include "text/NumberText.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <limits>
#include <optional>

// The domain of one number from outside: its name, as the message shows it, and the
// closed range [minValue, maxValue] of the values it may take. The name is a view: the
// text it refers to must outlive the call it is passed to (a literal u"RA" always does).
struct NumberField
{
    QStringView name;
    double minValue;
    double maxValue;
};

// Right ascension in hours, 0..24; declination and latitude in degrees, -90..90.
constexpr NumberField RaHoursField(QStringView name)
{
    return {name, 0.0, 24.0};
}
constexpr NumberField DecDegreesField(QStringView name)
{
    return {name, -90.0, 90.0};
}
constexpr NumberField LatitudeField(QStringView name)
{
    return {name, -90.0, 90.0};
}

// Whether `value` is finite and inside the field's range. NaN and the infinities never are.
constexpr bool NumberFieldHolds(const NumberField &field, double value)
{
    // Written so that NaN fails both comparisons; infinities fail one of them unless a
    // bound is itself infinite, which no field's is.
    return value >= field.minValue && value <= field.maxValue &&
           value - value == 0.0; // false for NaN and the infinities
}

// The message for a value that the field refuses, naming the field and the value as
// read: "RA out of range: 52.1 (allowed 0 to 24)". `valueText` is trimmed and cut to
// 40 characters so that a hostile line cannot flood a message box or a log.
QString NumberFieldMessage(const NumberField &field, const QString &valueText);
// The same for a value held as a double: NaN reads "NaN", the infinities "Infinity"
// and "-Infinity", other values as GeneralNumberText writes them.
QString NumberFieldMessage(const NumberField &field, double value);

// `value` when the field holds it (NumberFieldHolds); else nullopt, and the message
// (NumberFieldMessage) in *error when `error` is given.
std::optional<double> CheckNumberField(double value, const NumberField &field,
                                       QString *error = nullptr);

// The number at the start of `text`, read as LeadingNumber reads it (so a value in
// range reads exactly as it always has: "12,5" reads 12, a text without digits reads 0),
// when the field holds it. Else nullopt and the message in *error: a value outside the
// range, and a number too large for a double (which LeadingNumber reads as 0), are
// refused.
std::optional<double> ReadNumberField(const QString &text, const NumberField &field,
                                      QString *error = nullptr);

// Whether the whole of `text` is one number as LeadingNumber reads it: blanks around it,
// an optional sign, digits with at most one ".", an optional exponent, and nothing else.
// "12", " -.5 ", "1e3" are numbers; "", "12abc", "nan", "inf", "1 2", "12,5" are not.
bool IsNumberText(const QString &text);

// The message for a text that is no number at all: "AZIMUTH not a number: abc". The text is
// shown as NumberFieldMessage shows it.
QString NotANumberMessage(const NumberField &field, const QString &valueText);

// As ReadNumberField, for a value that is a number and nothing else (a peer's command, where
// no reading of a file the user made has to be kept): a text that is not one whole number
// (IsNumberText) is refused as not a number (NotANumberMessage), a number outside the range
// as out of range.
std::optional<double> ReadExactNumberField(const QString &text, const NumberField &field,
                                           QString *error = nullptr);

// As ReadNumberField, then taken to the nearest whole number, halves to the even
// neighbour; the rounded value must lie inside the field's range and inside T's range.
// ReadWholeField<int>("  12.5", {u"Count", 0, 100}) gives 12; "1e10" with the range of
// an int is refused even when the field's own range is wider.
std::optional<long long> ReadWholeFieldValue(const QString &text, const NumberField &field,
                                             double typeMin, double typeMax, QString *error);
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> ReadWholeField(const QString &text,
                                                                 const NumberField &field,
                                                                 QString *error = nullptr)
{
    const auto v =
        ReadWholeFieldValue(text, field, static_cast<double>(std::numeric_limits<T>::min()),
                            static_cast<double>(std::numeric_limits<T>::max()), error);
    if (!v)
        return std::nullopt;
    return static_cast<T>(*v);
}
