// Numbers written through a format picture, the way every readout, table and
// template of the program writes them.
//
// In a picture, 0 is a digit that is always written, # a digit written only
// when significant, and "." the decimal point; the value is rounded (halves
// away from zero, on its 15 significant digits) to the picture's decimals.
// Integer digits beyond the picture's placeholders are all written. A picture
// of two sections separated by ";" uses the first for values of zero and
// above and the second for negative values, whose own characters (such as
// "-") are copied and to which no further sign is added; a picture of one
// section writes a "-" in front of a negative value. Any other character of a
// section is copied unchanged. " 00.00;-00.00" writes 5.5 as " 05.50" and
// -5.5 as "-05.50"; "##0.00" writes 0.5 as "0.50"; "#" writes 0 as nothing.
#pragma once

#include <QString>

namespace NumberPicture {

// The value written with the picture; "." whatever the locale. A value that is
// not a finite number is written "NaN", "Infinity" or "-Infinity".
QString format(double value, const QString &picture);

} // namespace NumberPicture
