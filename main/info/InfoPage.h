#pragma once
// The information page of one listed object (FormMain.MoreInfo without its window):
// the spectral index and comment helpers, the HTML text of the page, the help page that
// tells more about the object, and the page file the information windows show.
#include "info/SourceList.h"

#include <QString>

#include <optional>

namespace FormMain {

// The spectral index alpha of an entry, S proportional to f^(-alpha): the entry's own
// index when it has one, else from its lowest and highest frequency (a pulsar from its
// 400 and 1400 MHz fluxes); 0.8 when the fluxes do not suffice, 1.8 for a pulsar that
// lacks one of its two fluxes.
double CalcSpectralIndex(const Info::SourceListEntry &entry);

// A catalogue comment for the page: its "Name = " lines taken out (every copy of each
// at once; a last one without a CR LF stays) and every CR LF written as "<BR>" CR LF.
QString CommentToHTML(const QString &comment);

} // namespace FormMain

namespace Info {

// What the page is computed for: the current view (the one on the map) and the working
// view (element 0 of the view list; the same unless the user stepped back through the
// history), the beam and the two page settings.
struct InfoPageInput
{
    // Current view: longitude degrees west-positive 0..360, latitude degrees, time zone
    // hours east of UT, local mean sidereal time hours, date-time UT.
    double longitude = 0.0;
    double latitude = 0.0;
    double timeZone = 0.0;
    double lmst = 0.0;
    double viewDate = 0.0;
    // Working view.
    double workLongitude = 0.0;
    double workLatitude = 0.0;
    double workDate = 0.0;
    // The beam: its layer flag, centre (RA hours, Dec degrees), azimuth and elevation,
    // and the lowest and highest declination its outline reached when last drawn.
    bool showBeam = false;
    double beamRA = 0.0;
    double beamDec = 0.0;
    double beamAz = 0.0;
    double beamAlt = 0.0;
    double beamMinDec = 0.0;
    double beamMaxDec = 0.0;
    // "MM/DD/YYYY" or "DD/MM/YYYY".
    QString dateFormat = QStringLiteral("MM/DD/YYYY");
    // True: longitudes west-positive; false: east-positive.
    bool displayWest = true;
};

// The page text and what computing it found out about the Moon (its position, which
// the main window keeps as the other Moon computations do).
struct InfoPageText
{
    QString html;
    bool moonComputed = false;
    double moonRA = 0.0;
    double moonDec = 0.0;
};

// The HTML page of `entry` for `in`. Catalogue text (names, comment, units) is written
// escaped, so a comment can never add markup or links to the page.
InfoPageText infoPageText(const SourceListEntry &entry, const InfoPageInput &in);

// Whether `name` may name a page inside the help folder: not empty after trimming and
// free of "..", "/" and "\".
bool isHelpPageName(const QString &name);

// The page that tells more about `entry` in `helpFolder` (ends with "/"), or nothing.
// A catalogue source: the last of its names (blanks as "_", then ".htm") whose page
// exists. Planets, the Sun, the Moon and pulsars: a page named after the short name sets
// the entry's HelpPage first; then the HelpPage, when it exists. Names that would leave
// the folder are never looked for.
std::optional<QString> morePage(SourceListEntry &entry, const QString &helpFolder);

// Replaces the page file with `html` in the program's code page. False with `error` set
// when it cannot be written (the old file then stays as it was).
bool writeInfoPage(const QString &path, const QString &html, QString *error = nullptr);

// The program's page file and help folder.
QString infoPagePath();
QString helpFolder();

} // namespace Info
