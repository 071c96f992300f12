#pragma once
// The one scanner of numbers in text, below every reader of numbers: the text helpers
// and the checked readers build on it.
#include <QString>

// The number at the start of `text`. Blanks, tabs and line feeds are skipped wherever
// they stand; then an optional sign, digits with at most one ".", and an optional
// exponent (E or e, an optional sign, digits). Reading stops at the first other
// character; 0 when no digit is found. A number too large for a double reads as 0, and
// *tooLarge (when given) tells whether that happened; one too small for a normal double
// reads as the nearest subnormal value, or 0.
double LeadingNumber(const QString &text, bool *tooLarge);
