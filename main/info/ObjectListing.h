#pragma once
// FormMain.DoInfo without its window: the objects near a point of the map, or in the
// whole view, into the program's source list and into the rows of the list pop-up.
#include "info/SourceList.h"

#include "catalog/PulsarRecord.h"
#include "catalog/SourceRecord.h"
#include "skymap/MapGeometry.h"

#include <QString>
#include <QVector>

#include <array>

namespace Info {

// The listing window. Declinations are compared shifted by +90 degrees (D = Dec + 90);
// RA in hours. A window that wraps runs from RAlow up through 24 h and on from 0 h to
// RAhigh.
struct ListWindow
{
    double RAlow = 0.0;
    double RAhigh = 0.0;
    double Dlow = 0.0;
    double Dhigh = 0.0;
    bool wraps = false;

    bool testA(double ra) const { return ra >= RAlow || (wraps && ra <= RAhigh); }
    bool testB(double ra) const { return ra <= RAhigh || (wraps && ra >= RAlow); }
    bool testDec(double dec) const { return Dlow <= dec + 90.0 && dec + 90.0 <= Dhigh; }
    bool contains(double ra, double dec) const { return testA(ra) && testB(ra) && testDec(dec); }
};

// Around (ra, dec): a thirty-fifth of the view's spans either way.
ListWindow windowAround(double raHours, double decDeg, double raSpanHours, double decSpanDeg);
// The whole view of `geo` (a full-width view never wraps and ends at 23.999 h).
ListWindow windowWholeView(const SkyMap::MapGeometry &geo);

// One row of the pop-up: "Source Name", "RA", "DECL", "Freq MHz", "Flux".
struct ListRow
{
    std::array<QString, 5> columns;
    const QString &name() const { return columns[0]; }
};

// What the listing reads besides the window.
struct ListingInput
{
    // Ascending RA (catalogue order); null or empty contributes nothing.
    const QVector<Catalog::SourceRecord> *sources = nullptr;
    // Ascending J name (catalogue order); null or empty contributes nothing.
    const QVector<Catalog::PulsarRecord> *pulsars = nullptr;
    bool showSources = false;
    double minFlux = 0.0; // Jy
    // Mercury .. Pluto by planet code.
    std::array<bool, 8> showPlanet{};
    bool showMoon = false;
    bool showSun = false;
    bool showPulsars = false;
    double pulsarMinFlux = 10.0; // mJy, compared with S400
    double pulsarMaxFlux = 999999.0;
    double pulsarMinDispersion = 0.0;
    double pulsarMaxDispersion = 99999.0;
    double pulsarMinPeriod = 0.0;
    double pulsarMaxPeriod = 999999.0;
    // UT date-time value of the view, and the observer's place for the Moon's parallax.
    double viewDate = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
};

struct ListingResult
{
    int count = 0;
    QVector<ListRow> rows; // in entry order
    // The Moon's position for the view date (the window keeps it for the map).
    double moonRA = 0.0;
    double moonDec = 0.0;
    bool moonComputed = false;
};

// At most this many entries are listed.
inline constexpr int kSourceListCapacity = 10000;

// Fills `list` (entries 1..n; entry 0 empty) and the rows. The list is replaced whole.
ListingResult listObjects(const ListWindow &window, const ListingInput &input,
                          QVector<SourceListEntry> &list);

// "  1 Source Found", or two blanks, n in the plain number form and " Sources Found".
QString countText(int n);
// "No Sources Near Pointer." when `minFlux` is 0, else "No Sources >= " and the
// plain-number flux and " Janskys Near Pointer.".
QString noSourcesMessage(double minFlux);

// The pop-up's column of a header text: "Source Name" 0 .. "Flux" 4; -1 for another.
int columnOfHeader(const QString &header);

} // namespace Info
