/*
 * Formats times of day by handing them to the pointer readouts' routine.
 */
#include "window/ReadoutText.h"

#include "info/PointerReadouts.h"

namespace ReadoutText {

QString formatTimeOfDay(double dateTimeValue)
{
    return Info::timeOfDayText(dateTimeValue);
}

} // namespace ReadoutText
