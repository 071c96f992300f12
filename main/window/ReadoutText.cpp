#include "window/ReadoutText.h"

#include <cmath>

namespace ReadoutText {

QString formatTimeOfDay(double dateTimeValue)
{
    const double day = std::floor(dateTimeValue);
    long long seconds = std::llround((dateTimeValue - day) * 86400.0);
    seconds %= 86400;
    if (seconds < 0)
        seconds += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ReadoutText
