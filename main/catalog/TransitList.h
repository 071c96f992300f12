#pragma once
// The drift-scan transit list: every catalogue source, pulsar, the Sun and the Moon
// that drifts through the beam's declination band, with the date-times of its transit
// and of its entering and leaving the beam (FormMain.GetTransitList,
// FormMain.AddToTransitList), and the beam's half width in right ascension
// (FormMain.HalfBWRA).
#include "catalog/PulsarRecord.h"
#include "catalog/SourceRecord.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Catalog {

// Seven parallel arrays from index 0; element 0 holds no entry, entries are 1..count().
// Date-times are date-time values (days), UT, or local time when the list was made
// with ShowLocalTime. xtFlux has an element for catalogue sources (their first flux,
// Jy) and pulsars (no value); the Sun and the Moon do not grow it, so it can end
// shorter than the other six: show a flux only for entries up to its last index.
struct TransitList
{
    QVector<QString> xtName{QString()};
    QVector<double> xtRA{0.0};    // hours
    QVector<double> xtDec{0.0};   // degrees
    QVector<double> xtEnter{0.0}; // enters the beam
    QVector<double> xtLeave{0.0}; // leaves the beam
    QVector<double> xtXt{0.0};    // transit
    QVector<std::optional<double>> xtFlux{std::nullopt};

    // Number of entries (the last index of xtName).
    int count() const { return static_cast<int>(xtName.size()) - 1; }
};

// What the list is made from: the window's tables, its pulsar switch and filters, its
// beam and the current view.
struct TransitInput
{
    // Catalogue order; null contributes nothing.
    const QVector<SourceRecord> *sources = nullptr;
    const QVector<PulsarRecord> *pulsars = nullptr;
    bool ShowPulsars = false;
    double PulsarMinFlux = 10.0; // mJy, compared with S400
    double PulsarMaxFlux = 999999.0;
    double PulsarMinDispersion = 0.0;
    double PulsarMaxDispersion = 99999.0;
    double PulsarMinPeriod = 0.0;
    double PulsarMaxPeriod = 999999.0;

    // Beam centre (hours, degrees), full widths (degrees) and the declination range of
    // the outline as the beam layer last drew it.
    double BeamRA = 0.0;
    double BeamDEC = 0.0;
    float EwBw = 25.0f;
    float NsBw = 25.0f;
    double BeamDecMin = 0.0;
    double BeamDecMax = 0.0;

    // The current view: sidereal time (hours), UT date-time, observer's place (degrees,
    // longitude west-positive).
    double LMST = 0.0;
    double ViewDate = 0.0;
    double Longitude = 0.0;
    double Latitude = 0.0;

    // Times in local time: ObserverTimeZone hours (local minus UT) are added.
    bool ShowLocalTime = false;
    double ObserverTimeZone = 0.0;
};

// The longest time an object can take to cross the beam's half width: half a sidereal
// day. Near a pole the width over cos(Dec) grows without bound; such an object is in
// the beam all day long.
inline constexpr double kMaxHalfDurationDays = 0.9972695677 / 2.0;

// Appends to `list` the catalogue sources whose Dec lies in BeamDecMin..BeamDecMax (in
// table order, records at RA 0 and Dec 0 left out), then, while ShowPulsars, the
// pulsars in that band that pass the pulsar filters, then the Sun and the Moon when
// AddToTransitList takes them. Every row is timed at the beam's RA when
// `IsBeamTransit` (the Sun and the Moon with their positions when they reach the beam),
// else at the meridian. An object stays in the beam for its width at its declination
// over the hour angle's rate (360 degrees a sidereal day). `list` is replaced only once
// the whole list is made.
void GetTransitList(TransitList &list, const TransitInput &in, bool IsBeamTransit = false);

// Appends one body at `ra1` hours, `dec1` degrees named `xName` when its Dec lies
// within half the north-south width of the beam centre's (inclusive), timed at the
// meridian; xtFlux is not grown.
void AddToTransitList(double ra1, double dec1, const QString &xName, TransitList &list,
                      const TransitInput &in);

// The beam's half width in right ascension (hours) at declination `tBeamDec`: 0 for a
// beam without width or a declination farther than half the north-south width from the
// centre's; the width grows as 1/cos(Dec) and is bounded at 12 hours near a pole.
double HalfBWRA(double tBeamDec, double BeamDEC, float EwBw, float NsBw);

} // namespace Catalog
