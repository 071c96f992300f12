#pragma once
// The one scanner of numbers in text, below every reader of numbers: the text helpers
// and the checked readers build on it.
#include <QString>

// The number at the start of `text`. Blanks, tabs and line feeds are skipped wherever
// they stand; then an optional sign, digits with at most one ".", and an optional
// exponent (E or e, an optional sign, digits). Reading stops at the first other
// character; 0 when no digit is found; an exponent without digits ("1E", "1E+") is
// no exponent.
// The value is the double nearest to the number written (halves to even), as the C
// library's strtod gives it for the same text, however many digits the number or its
// exponent has and however many zeros lead them.
// A number whose magnitude is beyond the largest double (either sign, any exponent)
// reads as 0, and *tooLarge (when given) is set so that the caller can refuse it; it is
// false for every other text. One too small for a normal double reads as the nearest
// subnormal value, or as 0 (with the number's sign) below half the smallest subnormal,
// as strtod gives it; that is no error.
double LeadingNumber(const QString &text, bool *tooLarge);
