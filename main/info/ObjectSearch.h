#pragma once
// The catalogue searches that fill the program's source list without their window:
// objects found by name (FormMain.FindObject) and the objects inside the beam
// (FormMain.GetBeamSources). Each builds a new list, one entry per row, and hands it
// over whole.
#include "info/ObjectListing.h"

#include "astro/Beam.h"
#include "astro/HorizonProfile.h"

#include <QString>
#include <QVector>

namespace Info {

// The pulsar display filters of the map's pulsar layer.
struct PulsarFilters
{
    double MinFlux = 10.0; // mJy, compared with S400
    double MaxFlux = 999999.0;
    double MinDispersion = 0.0;
    double MaxDispersion = 99999.0;
    double MinPeriod = 0.0;
    double MaxPeriod = 999999.0;

    // False for a record at RA 0 and Dec 0 and for one the filters hide.
    bool passes(const Catalog::PulsarRecord &p) const;
};

// At most this many catalogue sources are listed by a search.
inline constexpr int kFindCatalogCap = 97;

struct SearchInput
{
    // Catalogue order; null contributes nothing.
    const QVector<Catalog::SourceRecord> *sources = nullptr;
    bool SourceFileLoaded = false;
    const QVector<Catalog::PulsarRecord> *pulsars = nullptr;
    bool PulsarFileLoaded = false;
    bool ShowPulsars = false;
    PulsarFilters filters;
    // Date-time (UT) of the working view (the planets) and of the current view (the Sun
    // and the Moon), and the observer's place for the Moon's parallax.
    double view0Date = 0.0;
    double currentViewDate = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
};

struct SearchResult
{
    QString searchText; // the text searched: trimmed, in upper case
    int count = 0;
    QVector<ListRow> rows; // in entry order
    bool sunFound = false;
    bool moonFound = false;
    // The Moon's position when it was searched (the window keeps it for the map).
    bool moonComputed = false;
    double moonRA = 0.0;
    double moonDec = 0.0;
    // The list filled up before the search ended.
    bool full = false;
};

// Searches, in this order, the catalogue comments (when loaded and the text names no
// planet, the Sun or the Moon; the first 97 matches), the Sun ("SUN" or "SOL"), a
// planet, the Moon and the pulsars that pass the filters. The text is compared
// trimmed and in upper case; a blank text finds nothing. `list` becomes entries 0..n.
SearchResult FindObject(const QString &Oname, const SearchInput &in,
                        QVector<SourceListEntry> &list);

// "Sun " and "Moon " when found, n blank-signed and " Catalog  Sources Found", and a
// note when the list filled up.
QString findStatusText(const SearchResult &r);
// "Object " & the text & " not found."
QString notFoundMessage(const QString &searchText);

struct BeamListInput
{
    const QVector<Catalog::SourceRecord> *sources = nullptr;
    const QVector<Catalog::PulsarRecord> *pulsars = nullptr;
    bool ShowPulsars = false;
    PulsarFilters filters;
    // The beam with its centre's RA and Dec already taken from its elevation and
    // azimuth, its outline as last built, the working view's place and sidereal time,
    // and the horizon.
    BeamGeometry beam;
    const BeamEdge *edge = nullptr;
    SkySite view0;
    HorizonChoice horizon;
    // The current view's date-time (UT) and place, for Jupiter, the Moon and the Sun.
    double viewDate = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
};

struct BeamListResult
{
    int count = 0;
    QVector<ListRow> rows; // in entry order
    bool sunFound = false;
    bool jupiterFound = false;
    bool moonFound = false;
    bool moonComputed = false;
    double moonRA = 0.0;
    double moonDec = 0.0;
    bool full = false;
};

// Every object inside the beam: catalogue sources in table order, Jupiter, the Moon,
// the Sun, then the pulsars that pass the filters. `list` becomes entries 0..n.
BeamListResult GetBeamSources(const BeamListInput &in, QVector<SourceListEntry> &list);

// "Sun ", "Jupiter ", "Moon " when found, n blank-signed and " Catalog  Sources
// Found", and a note when the list filled up.
QString beamStatusText(const BeamListResult &r);
// "Objects in Beam - " & n blank-signed.
QString beamTitle(int count);

// The note added to a status line when a listing stopped at the list's capacity.
QString listFullNote();

} // namespace Info
