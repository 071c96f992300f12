#pragma once
// Latitudes and longitudes as text: the colon form "38:25:59.2" (degrees, minutes,
// seconds with one decimal in the locale's separator) and decimal degrees. Longitudes
// are west-positive, 0..360. -999 marks a colon form that is out of range.
#include "text/NumberText.h"

#include <QString>

namespace LatLng {

// Every "," in `text` becomes "." (in the caller's text), then LeadingNumber of it;
// 0 for an empty text. "12,5" gives 12.5; "1,234.5" gives 1.234. A number past every
// double gives Infinity with its sign (LeadingNumberOrInfinity), which every range
// refuses.
double ParseDecimal(QString &text);

// The locale's decimal separator, one character: the second character of 1.1 written
// by the current default QLocale.
QString DecimalSeparator();

// Latitude degrees as "D:MM:SS.s", "-" in front whenever negative ("-0:30:00.0");
// 1.8 arc-seconds and less of remainder are dropped; 89.999999 gives "90:00:00.0".
// A value that is not a number gives an empty text.
QString FormatLatDMS(double degrees);
// Longitude degrees (west-positive) as "D:MM:SS.s"; a carry to 360 gives 0.
QString FormatLngDMS(double degrees);

// A typed latitude: colon form (degrees:minutes[:seconds]) or decimal degrees. The
// caller's text is left trimmed of blanks; in decimal form its commas also become points.
// Colon forms outside -90..90 (a field past every double included) give -999; decimal
// forms are returned as ParseDecimal reads them.
double ParseLat(QString &text);
// A typed longitude, west-positive: a leading "-" marks an east longitude (360 - value
// for the colon form; the decimal form is returned signed, as read). The caller's text
// is left trimmed. Colon forms outside 0..360 give -999.
double ParseLng(QString &text);

} // namespace LatLng
