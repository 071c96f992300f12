#pragma once
// Numbers as plain text, the same in every locale: "." is the only decimal point.
#include <QString>
#include <QtGlobal>

#include <optional>

// The number at the start of `text`. Blanks, tabs and line feeds are skipped wherever
// they stand; then an optional sign, digits with at most one ".", and an optional
// exponent (E or e, an optional sign, digits). Reading stops at the first other
// character; 0 when no digit is found. "42:30" reads 42, "12,5" reads 12, ".5" reads 0.5,
// "1 2" reads 12. A number too large for a double reads as 0; one too small for a
// normal double reads as the nearest subnormal value, or 0.
double LeadingNumber(const QString &text);

// As LeadingNumber, but a number past every double reads as Infinity with its sign
// ("1e5000" +Infinity, " -1e400" -Infinity) in place of 0, so that a caller's range check
// refuses it like any other value out of range. Every other text reads as LeadingNumber
// reads it.
double LeadingNumberOrInfinity(const QString &text);

// As LeadingNumber, but a text whose first characters (blanks, tabs and line feeds
// skipped) are "&H" or "&O" (either letter case) reads the hexadecimal or octal whole
// number that follows, up to the first character that is no such digit: "&H1F" reads
// 31, "&o17" 15, "&Hxyz" 0. The digits are read as an unsigned number. A number too
// large for a double, either way of writing it, reads as Infinity with its sign, so that
// a caller's range check refuses it.
double LeadingNumberWithRadix(const QString &text);

// `x` as plain text: at most 15 significant digits, no trailing zeros or point, "." as
// the decimal point, a leading blank when not negative, "-" when negative, no zero
// before the point below 1 (" .5", "-.25"). Magnitudes from 1E15 up and below 1E-4
// (after rounding) take the exponent form " 1.5E+15", " 2E-05"; LeadingNumber reads
// every result back, subnormal values and the largest doubles included (those beyond
// 1.79769313486231E+308 are written as that). A value that is not a number gives " 0".
QString PlainNumberText(double x);

// A 32-bit float `x` as PlainNumberText writes a double, but with at most 7 significant
// digits (what a float holds) and the exponent form from 1E+07 up: " 1.5E+07",
// " .1" for 0.1f (not " .100000001"). A value that is not a number gives " 0".
QString PlainSingleText(float x);

// PlainNumberText without its leading blank: "807", "-5", ".5", "-.25", "1E-05".
QString TrimmedNumberText(double x);

// `x` as plain text with a "0" before the point for magnitudes below 1 and no leading
// blank: "807", "-5", "0.5", "-0.25"; at most 15 significant digits, the exponent form
// for the magnitudes where PlainNumberText takes it ("1E-05", "1.5E+15"). A value that
// is not a number gives "0".
QString GeneralNumberText(double x);

// A flag written as text: "True" or "False" in any letter case, or a number (0 false,
// any other number true; blanks around the number are allowed). Anything else, the
// empty text included, is no flag (nullopt).
std::optional<bool> FlagValue(const QString &text);

// The number at the start of `text` (LeadingNumber) taken to the nearest whole number,
// halves to the even neighbour; nullopt when that lies outside [minValue, maxValue], and
// for a number too large for a double (which LeadingNumber reads as 0).
std::optional<qint64> WholeNumberValue(const QString &text, qint64 minValue, qint64 maxValue);
