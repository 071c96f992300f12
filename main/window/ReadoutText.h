#pragma once
// Times of day as the transit readouts show them.
#include <QString>

namespace ReadoutText {

// The time of day of a date-time value as "hh:mm:ss", rounded to the second.
QString formatTimeOfDay(double dateTimeValue);

} // namespace ReadoutText
