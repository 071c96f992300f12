/*
 * Turns the texts typed for an observer into numbers and checks their ranges, using the observer
 * file's own field limits for what the file stores. The checks run one after another and return at
 * the first failure, so a refused result carries a message plus the values that had already
 * passed. Longitudes become west-positive here, and longitudeText turns them back for display.
 */
#include "observer/ObserverChecks.h"

#include "observer/ObserverFile.h"
#include "text/LatLng.h"
#include "text/NumberText.h"

namespace ObserverChecks {

namespace {
constexpr double kBad = -999.0;
const QString kZoneTitle = QStringLiteral("Time Zone Error");
} // namespace

Result CheckValues(const QString &latText, const QString &lngText, bool displayWest,
                   const QString &tzText, const QString &clockTzText, const QString &elevationText)
{
    Result r;
    QString lat = latText;
    const double latitude = LatLng::ParseLat(lat);
    // The observer file holds no latitude beyond the poles: a decimal one is checked too.
    if (latitude == kBad || !NumberFieldHolds(ObserverFile::kLatitudeField, latitude)) {
        r.message = QStringLiteral("Error in Latitude format.");
        return r;
    }
    r.latitude = latitude;

    QString lng = lngText;
    double longitude = LatLng::ParseLng(lng);
    if (longitude == kBad) {
        r.message = QStringLiteral("Error in Longitude format.");
        return r;
    }
    // In east display a typed 30 becomes 330 west. The range is tested after this step because the
    // file keeps the west-positive value.
    if (!displayWest)
        longitude = 360.0 - longitude;
    if (!NumberFieldHolds(ObserverFile::kLongitudeField, longitude)) {
        r.message = QStringLiteral("Error in Longitude format.");
        return r;
    }
    r.longitudeWest = longitude;

    // The box's text is what the file keeps, so it must read back there as well.
    const double zone = LeadingNumber(tzText);
    // The range test alone is not enough: readTimeZone also refuses a non-blank text that holds no
    // digit.
    if (zone < -24.0 || zone > 24.0 || !ObserverFile::readTimeZone(tzText)) {
        r.message = QStringLiteral("You entered an invalid value for Time Zone. Please re-enter.");
        r.title = kZoneTitle;
        return r;
    }
    r.timeZone = zone;

    const double clockZone = LeadingNumber(clockTzText);
    if (clockZone < -24.0 || clockZone > 24.0) {
        r.message = QStringLiteral(
            "You entered an invalid value for the System Clock Time Zone. Please re-enter.");
        r.title = kZoneTitle;
        return r;
    }
    r.clockTimeZone = clockZone;

    // On failure the reader supplies the message, and the title stays empty, which stands for the
    // program's title.
    const std::optional<double> elevation =
        ReadNumberField(elevationText, ObserverFile::kElevationField, &r.message);
    if (!elevation)
        return r;
    r.elevation = *elevation;
    r.elevationText = PlainNumberText(*r.elevation);
    r.ok = true;
    return r;
}

QString longitudeText(double longitudeWest, bool displayWest)
{
    return LatLng::FormatLngDMS(displayWest ? longitudeWest : 360.0 - longitudeWest);
}

} // namespace ObserverChecks
