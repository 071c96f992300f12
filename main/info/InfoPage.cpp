/*
 * Builds the HTML information page of one listed object, and finds and writes the files that go
 * with it. infoPageText classifies the entry, computes its position for the view time and appends
 * head, kind block and tail to one string, so the order of the statements is the order of the
 * rows. CalcSpectralIndex and CommentToHTML supply parts of that page, and the flux plot uses the
 * first of them too. morePage looks for a further page on disk and may record a help page name in
 * the entry. writeInfoPage stores the finished text.
 */
#include "info/InfoPage.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astro/RiseSet.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "catalog/SourceComments.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"
#include "text/TextBetween.h"

#include <cmath>

namespace FormMain {

// Returns a positive index for a flux that falls with rising frequency. A nonzero catalogue index
// is returned as it is; otherwise two fluxes are compared, and fixed values stand in when there
// are not two usable ones.
double CalcSpectralIndex(const Info::SourceListEntry &e)
{
    if (e.SpecIndex != 0.0)
        return e.SpecIndex;
    int lo = 0;
    int hi = 0;
    const bool pulsar = e.IsPulsar != 0;
    // Finds the slots with the lowest and highest frequency; those between them play no part.
    // Empty slots are kept out of the lowest by the f > 0 test, and out of the highest because a
    // positive frequency beats them. With no frequency at all both indices end at 0, which the lo
    // == hi test below catches.
    if (!pulsar) {
        double lowest = 9999999.0;
        double highest = -99999.0;
        for (int i = 0; i < Info::SourceListEntry::kSlots; ++i) {
            const double f = e.Freq[static_cast<size_t>(i)];
            if (f > 0.0 && f < lowest) {
                lowest = f;
                lo = i;
            }
            if (f > highest) {
                highest = f;
                hi = i;
            }
        }
    }
    const auto ulo = static_cast<size_t>(lo);
    const auto uhi = static_cast<size_t>(hi);
    // For a pulsar both indices are still 0, so here it is the flux in slot 0 that must be
    // positive.
    if (!(e.Flux[ulo] > 0.0) || !(e.Flux[uhi] > 0.0) || (!pulsar && lo == hi))
        return 0.8;
    if (pulsar) {
        // A negative S1400 counts as none, like 0.
        if (e.S400 == 0.0 || !(e.S1400 > 0.0))
            return 1.8;
        // Fluxes of 35 at 400 MHz and 10 at 1400 MHz give log 3.5 / log 3.5 = 1.
        return ModuleHorizel::Log10(e.S400 / e.S1400) / ModuleHorizel::Log10(1400.0 / 400.0);
    }
    // The flux ratio is low over high and the frequency ratio high over low, which makes a falling
    // spectrum positive. 10 Jy at 100 MHz and 1 Jy at 1000 MHz give 1 / 1 = 1.
    return ModuleHorizel::Log10(e.Flux[ulo] / e.Flux[uhi]) /
           ModuleHorizel::Log10(e.Freq[uhi] / e.Freq[ulo]);
}

// Drops the name lines from a source's text and turns the remaining line ends into HTML breaks. It
// escapes nothing itself, so the caller has to escape the text beforehand; doing it afterwards
// would spoil the breaks added here.
QString CommentToHTML(const QString &comment)
{
    static const QString marker = QStringLiteral("Name = ");
    static const QString crlf = QStringLiteral("\r\n");
    QString s = comment;
    for (;;) {
        // The search starts from the beginning each time because the removal below shifts the
        // text. Each pass removes at least the line it found, so the loop ends.
        const qsizetype p = s.indexOf(marker, 0, Qt::CaseSensitive);
        if (p < 0 || p + marker.size() >= s.size())
            break;
        const qsizetype e = s.indexOf(crlf, p + marker.size());
        // A last name line without a line end is left in the text.
        if (e < 0)
            break;
        const QString line = s.mid(p, e + 2 - p);
        // Removes every copy of this line at once, so a name listed twice is gone after one pass.
        s.remove(line, Qt::CaseSensitive);
    }
    // Done after the removal, so that dropped name lines leave no empty breaks behind.
    s.replace(crlf, QStringLiteral("<BR>\r\n"));
    return s;
}

} // namespace FormMain

namespace Info {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

enum class Kind { Planet, Sun, Moon, Pulsar, Source };

// The trimmed names text must equal a body's name exactly, so a catalogue source that merely
// mentions Mars is not taken for the planet. The bodies are tested before the pulsar flag, which
// therefore has no effect on them.
Kind kindOf(const SourceListEntry &e)
{
    static const QStringList planets = {QStringLiteral("Venus"),   QStringLiteral("Jupiter"),
                                        QStringLiteral("Mars"),    QStringLiteral("Mercury"),
                                        QStringLiteral("Saturn"),  QStringLiteral("Uranus"),
                                        QStringLiteral("Neptune"), QStringLiteral("Pluto")};
    const QString names = e.Names.trimmed();
    if (planets.contains(names))
        return Kind::Planet;
    if (names == QLatin1String("Sun"))
        return Kind::Sun;
    if (names == QLatin1String("Moon"))
        return Kind::Moon;
    if (e.IsPulsar != 0)
        return Kind::Pulsar;
    return Kind::Source;
}

bool isSolarSystem(Kind k)
{
    return k == Kind::Planet || k == Kind::Sun || k == Kind::Moon;
}

// Catalogue text inside the page: markup characters written as entities.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString num(double value, const char *picture)
{
    return NumberPicture::format(value, QString::fromLatin1(picture));
}

// The value counts days and its fraction is the time of day, so it serves for moments and for
// durations alike: 0.25 with "HH:nn:ss" reads 06:00:00. In these patterns nn stands for the
// minutes.
QString when(double dateTime, const QString &pattern)
{
    return SkyMap::formatDatePattern(dateTime, pattern);
}

QString plain(double value)
{
    return PlainNumberText(value);
}

// Writes the rise and set rows for the Moon and the Sun. A time or an azimuth of -1 means there is
// no such event, and either one alone is enough to give the "Does not" row.
QString riseSetRows(double rise, double set, double riseAz, double setAz)
{
    QString out;
    if (rise != -1.0 && riseAz != -1.0)
        out += QStringLiteral("Rises at ") + when(rise, QStringLiteral("HH:nn")) +
               QStringLiteral(" at AZ = ") + num(riseAz, "##0.0") + QStringLiteral(" deg. <BR>") +
               kCrLf;
    else
        out += QStringLiteral("Does not rise on this date. <BR>") + kCrLf;
    if (set != -1.0 && setAz != -1.0)
        out += QStringLiteral("Sets at ") + when(set, QStringLiteral("HH:nn")) +
               QStringLiteral(" at AZ = ") + num(setAz, "##0.0") + QStringLiteral(" deg. <BR>") +
               kCrLf;
    else
        out += QStringLiteral("Does not set on this date.  <BR>") + kCrLf;
    return out;
}

// Fills in only latitude and longitude; any other field keeps the default that ParallaxSite gives
// it.
ModuleMoon::ParallaxSite siteOf(const InfoPageInput &in)
{
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = in.latitude;
    site.longitudeDeg = in.longitude;
    return site;
}

} // namespace

// The input carries two sets of place and time. The view date with latitude and longitude drives
// altitude, azimuth, transit times, rising and setting; the work values drive the hour angle, the
// transit elevation and the Moon's and Sun's time until transit. Mixing them up changes results
// without any error. Text from the catalogue must pass through esc before it joins the page, while
// the title already holds markup and goes in as it is.
InfoPageText infoPageText(const SourceListEntry &e, const InfoPageInput &in)
{
    InfoPageText result;
    const double ra = e.RA;
    const double dec = e.Dec;
    const QString shortName = e.ShortName.trimmed();

    // Step 1: the units of the flux rows.
    QString units = QStringLiteral("Janskys");
    // A line "FLUX UNITS = mJy" in the names text makes the unit mJy. It stays unescaped here and
    // is escaped where the flux rows are written.
    if (e.Names.contains(QStringLiteral("FLUX UNITS = ")))
        units = ModuleURLGrab::TextBetween(e.Names, QStringLiteral("FLUX UNITS = "), kCrLf);

    // Step 2: kind, title and the Moon's data.
    const Kind kind = kindOf(e);
    const bool solar = isSolarSystem(kind);
    QString title;
    QString moonData;
    switch (kind) {
    case Kind::Planet: {
        const QString name = e.Names.trimmed();
        // The name equals an entry of the fixed planet list, so it needs no escaping.
        title = name == QLatin1String("Pluto") ? name : QStringLiteral("The Planet ") + name;
        break;
    }
    case Kind::Sun:
        title = QStringLiteral("The Sun");
        break;
    case Kind::Moon: {
        title = QStringLiteral("Earth's Moon");
        // These zeros are what the Moon rows print when no position can be computed for the view
        // date.
        double moonRA = 0.0;
        double moonDec = 0.0;
        double sunRA = 0.0;
        double sunDec = 0.0;
        double phase = 0.0;
        double diameter = 0.0;
        double distance = 0.0;
        if (ModuleMoon::SunMoonGeocentricPosition(in.viewDate)) {
            ModuleMoon::SunMoonPosition(in.viewDate, siteOf(in), moonRA, moonDec, sunRA, sunDec,
                                        &phase, &diameter, &distance);
            // The computed place goes back to the caller only. The rows below go on using the
            // entry's own ra and dec.
            result.moonComputed = true;
            result.moonRA = moonRA;
            result.moonDec = moonDec;
        }
        // Phase is a fraction, so 0.5 prints as 50 percent. The rows are kept aside here and join
        // the page in the tail.
        moonData =
            QStringLiteral("Moon Phase: ") + num(100.0 * phase, "##") + QStringLiteral(" percent") +
            QStringLiteral("<br>") + QStringLiteral("Moon Diameter: ") + num(diameter, "0.000") +
            QStringLiteral(" degrees <BR> ") + QStringLiteral("Moon Distance: ") +
            num(distance, "########") + QStringLiteral(" km.") + QStringLiteral("<br>") + kCrLf;
        break;
    }
    case Kind::Pulsar:
        title = QStringLiteral("Pulsar  ") + esc(shortName) + QStringLiteral("<BR>");
        break;
    case Kind::Source:
        // The names are escaped one by one, because escaping the finished title would also turn
        // its line breaks into visible text.
        for (const QString &name : FormMain::GetSrcNames(e.Names))
            title += esc(name) + QStringLiteral("<br>") + kCrLf;
        break;
    }

    // Step 3: the common values.
    double alt = 0.0;
    double az = 0.0;
    // alt and az are outputs, as are the pairs passed to the next two calls. They have to be
    // filled before the head is written.
    ModuleHorizel::HADEC2ALTAZ(in.latitude, in.longitude, in.lmst, ra, dec, alt, az);
    double gl = 0.0;
    double gb = 0.0;
    ModuleHorizel::RADECToGal(gl, gb, ra, dec);
    double subLat = 0.0;
    double subLng = 0.0;
    FormMain::GeoSubPoint(ra, dec, in.viewDate, subLat, subLng);
    const double hourAngle =
        FormMain::RADEC2HA(ra, dec, in.workLongitude, in.workLatitude, in.workDate);

    // Step 4: the head.
    QString p;
    p += QStringLiteral("<html>") + kCrLf + QStringLiteral("<body>") + kCrLf +
         QStringLiteral("<H1>") + title + QStringLiteral("</H1><br>") + kCrLf;
    p += QStringLiteral("Date Format Used: ") + in.dateFormat + QStringLiteral(" <br>") + kCrLf;
    // The time zone is in hours and the dates in days: a zone of -5 takes 5/24 of a day off the UT
    // to give local time.
    p += QStringLiteral("Calculations for  ") +
         when(in.viewDate, in.dateFormat + QStringLiteral("  HH:nn:ss")) +
         QStringLiteral("  UT   &nbsp;&nbsp; ") +
         when(in.viewDate + in.timeZone / 24.0, in.dateFormat + QStringLiteral("   hh:nn:ss")) +
         QStringLiteral(" Local Time  <br>") + kCrLf;
    // Longitude is held in degrees west. For the east display it is subtracted from 360, so 75
    // West reads as 285 East.
    if (in.displayWest)
        p += QStringLiteral("Observer Longitude: ") + num(in.longitude, "##0.000") +
             QStringLiteral(" Degrees West &nbsp;&nbsp;&nbsp;&nbsp;Latitude: ") +
             num(in.latitude, "#0.000") + QStringLiteral(" Degrees <br>");
    else
        p += QStringLiteral("Observer Longitude: ") + num(360.0 - in.longitude, "##0.000") +
             QStringLiteral(" Degrees East &nbsp;&nbsp;&nbsp;&nbsp;Latitude: ") +
             num(in.latitude, "#0.000") + QStringLiteral(" Degrees <br>");
    p += QStringLiteral("Right Ascension: ") + ModuleHorizel::Hours2HMS(ra) +
         QStringLiteral("&nbsp;&nbsp( ") + num(ra, "0.000") + QStringLiteral(" hrs ) <br>") + kCrLf;
    p += QStringLiteral("Declination: ") + ModuleHorizel::Deg2DMS(dec) +
         QStringLiteral("&nbsp;&nbsp( ") + num(dec, "0.000") + QStringLiteral(" ) <br>") + kCrLf;
    p += QStringLiteral("Elevation: ") + ModuleHorizel::FormatALT(alt) + QStringLiteral("<br>") +
         kCrLf;
    p += QStringLiteral("Azimuth: ") + ModuleHorizel::FormatAZ(az) + QStringLiteral("<br>") + kCrLf;
    p += QStringLiteral("Galactic Longitude: ") + ModuleHorizel::Hours2HMS(gl) +
         QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp( ") + num(gl, "0.00") + QStringLiteral(" )<br>") +
         kCrLf;
    p += QStringLiteral("Galactic Latitude: ") + ModuleHorizel::Deg2DMS(gb) +
         QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp( ") + num(gb, "0.00") + QStringLiteral(" )<br>") +
         kCrLf;
    p += QStringLiteral("Geo Sub Point > lat: ") + ModuleHorizel::FormatALT(subLat) +
         QStringLiteral("  lng: ") + ModuleHorizel::FormatAZ(subLng) +
         QStringLiteral(" West <br>") + kCrLf;
    p += QStringLiteral("Object Hour Angle: ") + num(hourAngle, "#0.000") + QStringLiteral("<br>") +
         kCrLf;
    // showBeam governs only these rows. The beam transit rows further down depend on the
    // declination range instead and appear without it.
    if (in.showBeam) {
        const double separation = FormMain::AngSep(ra, dec, in.beamRA, in.beamDec);
        p += QStringLiteral("Distance from Beam Center: ") + ModuleHorizel::FormatAZ(separation) +
             QStringLiteral(" degrees <br>") + kCrLf + QStringLiteral("( With Beam at Azimuth: ") +
             ModuleHorizel::FormatAZ(in.beamAz) + QStringLiteral(" Elevation: ") +
             ModuleHorizel::FormatALT(in.beamAlt) + QStringLiteral(" )<br>") + kCrLf;
    }

    // Step 5: the block of the kind.
    const bool inBeamRange = in.beamMinDec <= dec && dec <= in.beamMaxDec;
    // Days until an object at `bodyRA` reaches the beam's hour angle, from the view time.
    const double toBeam = ModuleHorizel::TimeToTransit(in.beamRA, ra);
    const QString dated = in.dateFormat + QStringLiteral(" HH:nn:ss");
    // The Moon is picked here by its short name, whereas moonData was filled according to the
    // names text. Both have to say Moon for the page to carry the two sets of Moon rows. Planets
    // have no block of their own and share the last one with sources and pulsars.
    if (shortName == QLatin1String("Moon")) {
        double transit = 0.0;
        double tRA = 0.0;
        double tDec = 0.0;
        // The Moon moves among the stars, so its transit is worked out by its own routine rather
        // than from the entry's right ascension. tDec is the declination at that transit.
        ModuleMoon::MoonTransit(in.viewDate, in.longitude, siteOf(in), transit, tRA, tDec);
        // Starting at -1 makes riseSetRows report no event for a time that MoonRiseSet leaves
        // untouched.
        double rise = -1.0;
        double set = -1.0;
        double riseAz = 0.0;
        double setAz = 0.0;
        ModuleMoon::MoonRiseSet(in.viewDate, in.latitude, in.longitude, siteOf(in), rise, set,
                                riseAz, setAz);
        // Uses the declination at the transit, not the one in the entry, since the Moon's
        // declination changes in the meantime.
        const double elev = FormMain::TransitElevation(tDec, in.workLatitude);
        p += riseSetRows(rise, set, riseAz, setAz);
        p += QStringLiteral("Next Moon Meridian Transit:  ") + when(transit, dated) +
             QStringLiteral("<br>") + kCrLf;
        p += QStringLiteral("Time until next Moon Meridian Transit:  ") +
             when(transit - in.workDate, QStringLiteral("HH:nn:ss")) + QStringLiteral("<br>") +
             kCrLf;
        // An elevation above 90 has passed the zenith as counted from the southern horizon. It is
        // turned into a height above the northern one: 100 becomes 80 North. The other two blocks
        // use the same rule.
        if (elev > 90.0)
            p += QStringLiteral("Elevation at next Transit:  ") + num(180.0 - elev, "#0.00") +
                 QStringLiteral(" deg. North<br>") + kCrLf;
        else
            p += QStringLiteral("Elevation at next Transit:  ") + num(elev, "#0.00") +
                 QStringLiteral(" deg. South<br>") + kCrLf;
        // toBeam is a number of days from the view time. Added to the view date it gives the
        // moment, and formatted alone it gives the countdown, so 0.5 reads 12:00:00.
        if (inBeamRange)
            p += QStringLiteral("Next Beam Transit Time:  ") +
                 when(in.viewDate + toBeam, QStringLiteral("HH:nn:ss")) + QStringLiteral("<br>") +
                 kCrLf + QStringLiteral("Time until next Beam Transit:  ") +
                 when(toBeam, QStringLiteral(" HH:nn:ss")) + QStringLiteral("<br>") + kCrLf;
        else
            p += QStringLiteral("Object does not pass through beam. <br>") + kCrLf;
    } else if (title == QLatin1String("The Sun")) {
        // Only the Sun's kind yields this exact title, because a source's title ends in a break.
        // Rewording the title in step 2 without changing this test would send the Sun to the
        // general block.
        double transit = 0.0;
        double tRA = 0.0;
        double tDec = 0.0;
        ModuleMoon::SunTransit(in.viewDate, in.longitude, transit, tRA, tDec);
        double rise = -1.0;
        double set = -1.0;
        double riseAz = 0.0;
        double setAz = 0.0;
        ModuleMoon::SunRiseSet(in.viewDate, in.latitude, in.longitude, rise, set, riseAz, setAz);
        const double elev = FormMain::TransitElevation(tDec, in.workLatitude);
        p += riseSetRows(rise, set, riseAz, setAz);
        p += QStringLiteral("Next Meridian Transit:  ") + when(transit, dated) +
             QStringLiteral("<br>") + kCrLf;
        p += QStringLiteral("Time until next Sun Transit:  ") +
             when(transit - in.workDate, QStringLiteral("HH:nn:ss")) + QStringLiteral("<br>") +
             kCrLf;
        if (elev > 90.0)
            p += QStringLiteral("Elevation at next Transit:  ") + num(180.0 - elev, "#0.00") +
                 QStringLiteral(" deg. North <br>") + kCrLf;
        else
            p += QStringLiteral("Elevation at next Transit:  ") + num(elev, "#0.00") +
                 QStringLiteral(" deg. South <br>") + kCrLf;
        if (inBeamRange)
            p += QStringLiteral("Time until next Beam Transit: ") +
                 when(toBeam, QStringLiteral(" HH:nn:ss")) + QStringLiteral("<br>") + kCrLf +
                 QStringLiteral("Next Beam Transit Time:  ") +
                 when(in.viewDate + toBeam, QStringLiteral("HH:nn:ss")) + QStringLiteral("<br>") +
                 kCrLf;
        else
            p += QStringLiteral("Object does not pass through beam. <br>") + kCrLf;
        p += QStringLiteral("Apparent angular speed: ") +
             num(Astronomy_Funcs::SiderealDriftRate(dec), "##0.00") +
             QStringLiteral(" deg/minute. <br>") + kCrLf;
    } else {
        // The position is taken as fixed, so the sidereal time and the right ascension are enough.
        // Given the LMST, TimeToTransit counts to the meridian; given the beam's right ascension,
        // as for toBeam, it counts to the beam.
        const double t = ModuleHorizel::TimeToTransit(in.lmst, ra);
        const double elev = FormMain::TransitElevation(dec, in.workLatitude);
        // A negative difference means the object has already passed the beam, so a full turn is
        // added. With ra 2 and the beam at 23, -21 + 24 = 3 hours, and 3 / 24 = 0.125 day prints
        // as 03:00:00.
        double dRA = ra - in.beamRA;
        if (dRA < 0.0)
            dRA += 24.0;
        const double d = dRA / 24.0;
        p += QStringLiteral("Time until next Meridian Transit: ") +
             when(t, QStringLiteral("hh:nn:ss")) + QStringLiteral(" (from view time.) <br>") +
             kCrLf;
        p += QStringLiteral("Next Meridian Transit Time: ") + when(in.viewDate + t, dated) +
             QStringLiteral(" UT<br>") + kCrLf;
        if (elev > 90.0)
            p += QStringLiteral("Transit Elevation: ") + num(180.0 - elev, "##0.0##") +
                 QStringLiteral(" degrees North.") + QStringLiteral("<br>") + kCrLf;
        else
            p += QStringLiteral("Transit Elevation: ") + num(elev, "##0.0##") +
                 QStringLiteral(" degrees South.") + QStringLiteral("<br>") + kCrLf;
        // Shared by the two beam estimates, first d and then toBeam, so that both print in the
        // same form.
        auto beamRows = [&](double days) {
            return QStringLiteral("Time until next Beam Transit: ") +
                   when(days, QStringLiteral("hh:nn:ss")) +
                   QStringLiteral(" (from view time.) <br>") + kCrLf +
                   QStringLiteral("Next Beam Transit Time: ") + when(in.viewDate + days, dated) +
                   QStringLiteral(" UT<br>") + kCrLf;
        };
        if (inBeamRange)
            p += beamRows(d);
        else
            p += QStringLiteral("Object does not pass through beam. <br>") + kCrLf;
        if (inBeamRange)
            p += beamRows(toBeam);
        else
            p += QStringLiteral("Does Not Transit Current Beam Position.<br>") + kCrLf;
        double riseLMST = 0.0;
        double setLMST = 0.0;
        double riseAz = 0.0;
        double setAz = 0.0;
        // A status that matches none of the three constants tested below ends in the "could not be
        // determined" row, so a new result code needs a branch of its own.
        int status = 99;
        FormMain::ObjectRiseSet(ra, dec, in.latitude, riseLMST, setLMST, riseAz, setAz, status);
        if (status == FormMain::kRisesAndSets) {
            // ObjectRiseSet answers in sidereal time, which has to be converted for the view date
            // and longitude before it can be shown as UT.
            const double rise = ModuleHorizel::TimeOfLST(riseLMST, in.viewDate, in.longitude);
            const double set = ModuleHorizel::TimeOfLST(setLMST, in.viewDate, in.longitude);
            p += QStringLiteral("Rise UT: ") + when(rise, QStringLiteral("HH:nn:ss")) +
                 QStringLiteral(" at Az: ") + num(riseAz, "##0.00") + QStringLiteral("deg. <br>") +
                 kCrLf + QStringLiteral("Set UT: ") + when(set, QStringLiteral("HH:nn:ss")) +
                 QStringLiteral("  at Az: ") + num(setAz, "##0.00") + QStringLiteral("deg. <br>") +
                 kCrLf;
        } else if (status == FormMain::kNeverRises) {
            p += QStringLiteral("Object does not rise here.") + QStringLiteral("<br>") + kCrLf;
        } else if (status == FormMain::kNeverSets) {
            p += QStringLiteral("Object does not set here.") + QStringLiteral("<br>") + kCrLf;
        } else {
            p += QStringLiteral("Rise/Set info could not be determined.") + QStringLiteral("<br>") +
                 kCrLf;
        }
        p += QStringLiteral("Apparent angular speed: ") +
             num(Astronomy_Funcs::SiderealDriftRate(dec), "##0.00") +
             QStringLiteral(" deg/minute. <br>") + kCrLf;
        // A slot needs both a positive frequency and a positive flux, so empty or half-filled
        // slots give no row.
        for (size_t k = 0; k < SourceListEntry::kSlots; ++k) {
            if (e.Freq[k] > 0.0 && e.Flux[k] > 0.0)
                p += QStringLiteral("Freq: ") + plain(e.Freq[k]) +
                     QStringLiteral(" MHz &nbsp&nbsp&nbsp Flux: ") + plain(e.Flux[k]) +
                     QStringLiteral(" ") + esc(units) + QStringLiteral(" <br>") + kCrLf;
        }
        if (!solar && e.SpecIndex == 0.0)
            p += QStringLiteral("Calculated Spectral Index: ") +
                 num(-FormMain::CalcSpectralIndex(e), "#0.00") + QStringLiteral(" <br>") + kCrLf;
    }

    // Step 6: the tail.
    p += moonData + QStringLiteral("<br>") + kCrLf;
    // Zero means unknown for these catalogue values, so their rows are left out; the period is
    // printed regardless. The spectral index changes sign here as it does for the calculated one.
    if (kind == Kind::Pulsar) {
        p += QStringLiteral("Period: ") + plain(e.Period) + QStringLiteral(" secs.<br>") + kCrLf;
        if (e.DM != 0.0)
            p += QStringLiteral("Dispersion: ") + plain(e.DM) + QStringLiteral(" cm^-3 pc <br>") +
                 kCrLf;
        if (e.SpecIndex != 0.0)
            p += QStringLiteral("Spectral Index: ") + plain(-e.SpecIndex) + QStringLiteral("<br>") +
                 kCrLf;
        if (e.Distance > 0.0)
            p += QStringLiteral("Distance: ") + plain(e.Distance) +
                 QStringLiteral(" kilo-parsecs <br>") + kCrLf;
        if (e.S400 > 0.0)
            p += QStringLiteral("Flux 400 MHz: ") + plain(e.S400) +
                 QStringLiteral(" mJanskys <br>") + kCrLf;
        if (e.S1400 > 0.0)
            p += QStringLiteral("Flux 1400 MHz: ") + plain(e.S1400) +
                 QStringLiteral(" mJanskys <br>") + kCrLf;
    }
    // Escaping comes first so that the breaks added by CommentToHTML stay markup. It leaves "Name
    // = " and the line ends unchanged, so that function still finds them. Solar system bodies are
    // skipped, as their names text is only the name already in the title.
    if (!solar)
        p += FormMain::CommentToHTML(esc(e.Names)) + QStringLiteral("<br>") + kCrLf;
    p += QStringLiteral("</body> </html>");
    result.html = p;
    return result;
}

// Accepts a bare file name only, so that joining it to a folder cannot lead to another directory
// through a separator or "..". "Cygnus_A.htm" passes; "a/b.htm", a blank name and one holding a
// NUL do not.
bool isHelpPageName(const QString &name)
{
    const QString t = name.trimmed();
    return !t.isEmpty() && !t.contains(QLatin1String("..")) && !t.contains(QLatin1Char('/')) &&
           !t.contains(QLatin1Char('\\')) && !t.contains(QChar(0));
}

// Returns the full path of a further page about the object, or nothing when no such file exists.
// The folder has to end in a separator, as helpFolder's result does, because names are appended to
// it directly. The entry is not const because a page found under its short name is recorded in it.
std::optional<QString> morePage(SourceListEntry &entry, const QString &folder)
{
    const Kind kind = kindOf(entry);
    std::optional<QString> more;
    if (!isSolarSystem(kind) && kind != Kind::Pulsar) {
        for (const QString &name : FormMain::GetSrcNames(entry.Names)) {
            // "Cygnus A" is looked up as "Cygnus_A.htm".
            QString page = name.trimmed();
            page.replace(QLatin1Char(' '), QLatin1Char('_'));
            page += QStringLiteral(".htm");
            if (!isHelpPageName(page))
                continue;
            // The loop goes on after a hit, so when several names have a page the last one wins.
            // Stopping at the first would change which page opens.
            if (FileRoutines::FileExists(folder + page))
                more = folder + page;
        }
        return more;
    }
    // Reached only by solar system bodies and pulsars. A page named after the short name replaces
    // the stored help page, and the code below then reads it back; without one, the help page the
    // entry already had is tried.
    const QString own = entry.ShortName.trimmed() + QStringLiteral(".htm");
    if (isHelpPageName(own) && FileRoutines::FileExists(folder + own))
        entry.setHelpPage(own);
    // A help page that was never set holds NULs; it names nothing.
    QString help = entry.HelpPage;
    help.remove(QChar(0));
    help = help.trimmed();
    if (isHelpPageName(help) && FileRoutines::FileExists(folder + help))
        more = folder + help;
    return more;
}

// Encodes the page as Windows-1252, a single-byte character set, so the length on disk and the
// range of characters follow from that and not from the QString. Success and the error text come
// straight from writeFileAtomically.
bool writeInfoPage(const QString &path, const QString &html, QString *error)
{
    return Platform::writeFileAtomically(path, Platform::Cp1252::encode(html), error);
}

// The name is fixed, so a page written to this path takes the place of the one before it.
QString infoPagePath()
{
    return Platform::programPath(QStringLiteral("temp.html"));
}

// The closing slash is required, since morePage joins folder and file name without adding one.
QString helpFolder()
{
    return Platform::programPath(QStringLiteral("HTML")) + QLatin1Char('/');
}

} // namespace Info
