/*
 * Turns decimal degrees into degrees:minutes:seconds text, drops control characters from text, and
 * reads a typed time of day as a fraction of a day. The two angle formatters share the minute and
 * second helpers, while the time parser trims its input first and then picks a reading by where
 * the colons stand. Nothing here keeps state between calls.
 */
#include "control_point/CpText.h"

#include "astrotext/NumberPicture.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <cmath>

namespace ControlPoint {

namespace LatLng {

namespace {

QString secondsText(double seconds)
{
    // A remainder a hair below zero is no second at all: never "-00.0".
    if (std::round(seconds * 10.0) == 0.0)
        seconds = 0.0;
    return NumberPicture::format(seconds, QStringLiteral("00.0"));
}

QString minutesText(double minutes)
{
    return NumberPicture::format(minutes, QStringLiteral("00"));
}

} // namespace

QString FormatLatitude(double degrees)
{
    // NaN and infinity give an empty string, before any conversion to an integer.
    if (!std::isfinite(degrees))
        return {};
    const double whole = std::trunc(degrees);
    const QString degreePart = QString::number(ToInteger<qint64>(whole)) + QLatin1Char(':');
    const double fraction = std::fabs(std::fabs(degrees) - std::fabs(whole));
    // The factor slightly above 600000 lifts a fraction that binary storage leaves just under a
    // whole minute: 12.1 leaves 0.0999..., which gives 6 minutes, not 5. The seconds then come out
    // a hair below zero, which secondsText turns into 00.0.
    const double minutes = std::floor(std::floor(fraction * 600000.5) / 10000.0);
    const double seconds = (fraction - minutes / 60.0) * 3600.005;
    return degreePart + minutesText(minutes) + QLatin1Char(':') + secondsText(seconds);
}

QString FormatLongitude(double degrees)
{
    if (!std::isfinite(degrees))
        return {};
    const QString degreePart =
        QString::number(ToInteger<qint64>(std::floor(degrees))) + QLatin1Char(':');
    const double fraction = std::fabs(degrees - std::trunc(degrees));
    double minutes = std::floor(std::floor(fraction * 60000.5) / 1000.0);
    double seconds = (fraction - minutes / 60.0) * 3600.05;
    // Tested as rounded to one decimal, the way it will be shown: 10.01666 gives 0 minutes and
    // 59.98 seconds, which becomes 10:01:00.0 instead of showing 60.0 seconds.
    if (std::round(seconds * 10.0) / 10.0 >= 60.0) {
        minutes += 1.0;
        seconds -= 60.0;
        if (seconds < 0.0)
            seconds = 0.0;
    }
    return degreePart + minutesText(minutes) + QLatin1Char(':') + secondsText(seconds);
}

} // namespace LatLng

namespace FileRoutines {

QString StripControlChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks go too; code 127 and above stay.
        if (c.unicode() >= 32)
            out.append(c);
    }
    return out;
}

namespace {

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<double> ParseTimeOfDay(const QString &input)
{
    QString text = trimBlanks(input);
    // Supplies the missing hours, so ":30" becomes "00:30" and fits the five-character form below.
    if (text.startsWith(QLatin1Char(':')))
        text.prepend(QStringLiteral("00"));
    const auto colonAt = [&](qsizetype oneBased) {
        return text.size() >= oneBased && text.at(oneBased - 1) == QLatin1Char(':');
    };

    double hours = 0.0;
    double minutes = 0.0;
    double seconds = 0.0;
    const qsizetype firstColon = text.indexOf(QLatin1Char(':')); // 0-based
    // Fixed columns: "06:30:00" gives 6.5 / 24, about 0.271.
    if (text.size() == 8 && colonAt(3) && colonAt(6)) {
        hours = LeadingNumber(text.mid(0, 2));
        minutes = LeadingNumber(text.mid(3, 2));
        seconds = LeadingNumber(text.mid(6, 2));
    } else if (text.size() == 5 && colonAt(3)) {
        hours = LeadingNumber(text.mid(0, 2));
        minutes = LeadingNumber(text.mid(3, 2));
    } else if (firstColon >= 1 && text.size() >= 3) {
        hours = LeadingNumber(text.left(firstColon));
        QString rest = text.mid(firstColon + 1);
        // A doubled colon means no minutes: "5::30" is 5 hours and 30 seconds.
        if (rest.startsWith(QLatin1Char(':'))) {
            rest.remove(0, 1);
        } else if (const qsizetype next = rest.indexOf(QLatin1Char(':')); next >= 0) {
            minutes = LeadingNumber(rest.left(next));
            rest = rest.mid(next + 1);
        }
        const double restValue = LeadingNumber(rest);
        seconds = restValue >= 0.0 ? restValue : 0.0;
    } else {
        // Without a usable colon, 1 to 24 counts as hours ("12" gives 0.5) and a value between 0
        // and 1 is already a day fraction; zero, negatives and larger numbers give no result.
        const double n = LeadingNumber(text);
        if (n >= 1.0 && n <= 24.0)
            return n / 24.0;
        if (n > 0.0 && n < 1.0)
            return n;
        return std::nullopt;
    }
    return (minutes / 60.0 + hours + seconds / 3600.0) / 24.0;
}

} // namespace FileRoutines

} // namespace ControlPoint
