/*
 * Checks the input of a tracking table and computes its rows. checkBoxes and readPosition turn
 * entered values into accepted numbers or a message; compute then walks the time span, takes the
 * object's position at each step and converts it to elevation and azimuth. Two times run side by
 * side there: the selected time system for what is listed, and UT for the astronomy. The functions
 * keep no state between calls.
 */
#include "planning/TrackingSteps.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "text/LatLng.h"

#include <cmath>

namespace TrackingSteps {

Body bodyOf(const QString &name)
{
    if (name == QLatin1String("Sun"))
        return Body::Sun;
    if (name == QLatin1String("Moon"))
        return Body::Moon;
    if (name == QLatin1String("Jupiter"))
        return Body::Jupiter;
    return Body::Fixed;
}

QString caption(Body body)
{
    QString text = QStringLiteral("Tracking Table");
    switch (body) {
    case Body::Moon:
        text += QStringLiteral("     the Moon");
        break;
    case Body::Jupiter:
        text += QStringLiteral("     Jupiter");
        break;
    case Body::Sun:
        text += QStringLiteral("     the Sun");
        break;
    case Body::Fixed:
        break;
    }
    return text;
}

std::optional<QString> checkBoxes(double intervalMin, double durationHours, double altMin,
                                  double altMax, const QString &altMaxText)
{
    // A box past every double reads as Infinity: no interval, duration or elevation.
    if (!(intervalMin > 0) || std::isinf(intervalMin))
        return QStringLiteral("You must pick a value for the interval between calculations.");
    if (!(durationHours > 0) || std::isinf(durationHours))
        return QStringLiteral(
            "You must enter the number of hours for which tracking is to be calculated.");
    if (!(altMax <= 90 && altMax >= 0))
        return QStringLiteral(
            "You must enter a value between 0 and 90 degrees for your Maximum Elevation.");
    // The maximum is known to lie in 0 to 90 here, since the check above has returned otherwise.
    // An equal or NaN minimum fails the negated comparison.
    if (altMin > 89.9 || !(altMax > altMin) || std::isinf(altMin))
        return QStringLiteral("You must enter a value between -89.9 and ") + altMaxText +
               QStringLiteral(" degrees for your Minimum Elevation.");
    return std::nullopt;
}

PositionRead readPosition(QString raText, QString decText)
{
    PositionRead out;
    const bool raBlank = raText.trimmed().isEmpty();
    const bool decBlank = decText.trimmed().isEmpty();
    // The value -999 lies outside both accepted ranges, so a blank box ends in the same message as
    // an unreadable one. RA is tested first; when both are bad, only its message is returned.
    const double ra = raBlank ? -999.0 : LatLng::ParseLng(raText);
    const double dec = decBlank ? -999.0 : LatLng::ParseLat(decText);
    if (!std::isfinite(ra) || ra < 0.0 || ra > 24.0) {
        out.message = QStringLiteral("You must enter the RA of the object being tracked "
                                     "(hours:minutes:seconds or decimal hours, 0 to 24).");
        return out;
    }
    if (!std::isfinite(dec) || dec < -90.0 || dec > 90.0) {
        out.message = QStringLiteral("You must enter the Declination of the object being tracked "
                                     "(degrees:minutes:seconds or decimal degrees, -90 to 90).");
        return out;
    }
    out.position = Position{ra, dec};
    return out;
}

double Ctime(double t, bool ut, double timeZoneHours)
{
    // The zone counts hours east, so it is subtracted: 18:00 at -5 hours becomes 23:00 UT.
    return ut ? t : t - timeZoneHours / 24.0;
}

std::vector<Step> compute(const Request &r)
{
    std::vector<Step> steps;
    // Besides refusing NaN, this protects the loop below, which would never pass the end with a
    // step of zero.
    if (!(r.intervalMin > 0) || !(r.durationHours > 0))
        return steps;
    const double step = r.intervalMin / 1440.0;
    const double end = r.start + r.durationHours / 24.0;
    // A step counts as reaching the end when it lies within a millisecond of it, so
    // that the rounding of the step never drops the last row.
    const double slack = 1.0 / 86400000.0;
    double minuteCounter = 0.0;
    for (long i = 0;; ++i) {
        // Each time is worked out from the index instead of being added up, so rounding does not
        // build up along the table. A 24-hour span at 15 minutes runs from i = 0 to 96, which is
        // 97 rows.
        const double t = r.start + static_cast<double>(i) * step;
        if (t > end + slack)
            break;
        const double u = Ctime(t, r.ut, r.timeZoneHours);
        const double lst = ModuleHorizel::CalcLST(u, r.longitudeWestDeg);
        // These hold for a fixed object; for a moving body they are overwritten at each step.
        double ra = r.fixed.raHours;
        double dec = r.fixed.decDeg;
        if (r.body == Body::Sun || r.body == Body::Moon) {
            double moonRA = 0, moonDec = 0, sunRA = 0, sunDec = 0;
            ModuleMoon::ParallaxSite site;
            site.latitudeDeg = r.latitudeDeg;
            site.longitudeDeg = r.longitudeWestDeg;
            // One call yields both bodies at the UT time, and the site goes in for the parallax;
            // the lines after it keep the wanted pair.
            ModuleMoon::SunMoonPosition(u, site, moonRA, moonDec, sunRA, sunDec);
            ra = r.body == Body::Sun ? sunRA : moonRA;
            dec = r.body == Body::Sun ? sunDec : moonDec;
        } else if (r.body == Body::Jupiter) {
            ModuleHorizel::PlanetRADEC(u, 3, ra, dec);
        }
        Step s;
        s.t = t;
        ModuleHorizel::ConvertALTAZRADEC(r.latitudeDeg, r.longitudeWestDeg, lst, ra, dec, s.el,
                                         s.az, 0);
        s.row = ModuleHorizel::FormatTrackingLine(s.el, s.az, t);
        // The counter grows before the test, so the present row counts too. From 10:10 in steps of
        // 15 minutes no row falls on the hour; the counter reaches 60 at 10:55, which gets the
        // label, and then again at 11:55. With an interval of 60 minutes or more every row is
        // labelled.
        minuteCounter += r.intervalMin;
        if (DateTimeValue::toParts(t).minute == 0 || minuteCounter >= 60.0) {
            s.label = formatHourMinute(t);
            minuteCounter = 0.0;
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

QString pointerReadout(double x, double y)
{
    // Undoes the shift of a north-centred chart: x = 400 reads as azimuth 40, while exactly 360
    // stays 360.
    const double az = x > 360.0 ? x - 360.0 : x;
    return QStringLiteral("ALT ") + NumberPicture::format(y, QStringLiteral("00")) +
           QStringLiteral("    AZ ") + NumberPicture::format(az, QStringLiteral("000"));
}

QString formatDate(double t, const QString &dateFormat)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(t);
    const QString mm = QStringLiteral("%1").arg(p.month, 2, 10, QLatin1Char('0'));
    const QString dd = QStringLiteral("%1").arg(p.day, 2, 10, QLatin1Char('0'));
    const QString yyyy = QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0'));
    // Any other format text, an empty one included, gives the month first.
    if (dateFormat == QLatin1String("DD/MM/YYYY"))
        return dd + QLatin1Char('/') + mm + QLatin1Char('/') + yyyy;
    return mm + QLatin1Char('/') + dd + QLatin1Char('/') + yyyy;
}

QString formatHourMinute(double t)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(t);
    return QStringLiteral("%1:%2")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'));
}

} // namespace TrackingSteps
