#pragma once
// One map view: the observer's place and time zone, the view's sidereal time and date,
// whether it follows the clock, the map limits, the layer flags, the pulsar display
// filters and the view's labels. A view file (.hlv) is one record written whole.
#include "views/ObjectLabel.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <array>

struct ViewRecord
{
    // Observer longitude, degrees west-positive 0..360.
    double Longitude = 0.0;
    // Observer latitude, degrees north-positive.
    double Latitude = 0.0;
    // Hours east of UT.
    double TimeZone = 0.0;
    // Daylight-saving rule index 0..12.
    qint16 DSTRule = 0;
    // Unused variable-length text, kept as the raw bytes read.
    QByteArray ReservedText1;
    // Local mean sidereal time of the view, hours.
    double LMST = 0.0;
    // Date-time value of the view in UT (days since 30 December 1899).
    double ViewDate = 0.0;
    // The view follows the clock (16-bit flag, -1 true).
    qint16 RealTime = 0;
    // Map limits: left and right edge in hours (full map 23.99999 and 0),
    // top and bottom edge in degrees (full map 90 and -90).
    double RA1 = 0.0;
    double RA2 = 0.0;
    double Dec1 = 0.0;
    double Dec2 = 0.0;
    // Faintest radio source drawn, Jy.
    double MinFlux = 0.0;
    std::array<char, 8> Reserved1{};
    // Layer flags are 16-bit: -1 shown, 0 hidden; any non-zero value counts as shown.
    qint16 ShowBackground = 0;
    qint16 ShowPulsars = 0;
    // Pulsar display filters: flux (mJy), dispersion measure, period.
    double PulsarMinFlux = 0.0;
    double PulsarMaxFlux = 0.0;
    double PulsarMinDispersion = 0.0;
    double PulsarMaxDispersion = 0.0;
    double PulsarMinPeriod = 0.0;
    double PulsarMaxPeriod = 0.0;
    std::array<char, 8> Reserved2{};
    // RA/Dec grid.
    qint16 ShowGrid = 0;
    std::array<char, 6> Reserved3{};
    qint16 ShowStars = 0;
    // Radio sources.
    qint16 ShowSource = 0;
    qint16 ShowSun = 0;
    qint16 ShowJupiter = 0;
    qint16 ShowMoon = 0;
    qint16 ShowOtherPlanets = 0;
    qint16 ShowMeridian = 0;
    qint16 ShowHorizon = 0;
    qint16 ShowBeam = 0;
    QByteArray ReservedText2;
    qint16 ShowGalacticEquator = 0;
    QByteArray ReservedText3;
    QByteArray ReservedText4;
    qint16 Reserved4 = 0;
    // Element 0 is a placeholder that is never a label; the labels are elements 1..n.
    // The list is never empty.
    QList<ObjectLabel> Labels{ObjectLabel{}};
    // Unused, written back as read.
    ObjectLabel ReservedLabel;
    qint16 ShowEcliptic = 0;
    std::array<char, 8> Reserved5{};
    std::array<char, 48> Reserved6{};

    // A record is in use when its RA1, its RA2 or its ViewDate is not 0.
    bool inUse() const { return RA1 != 0.0 || RA2 != 0.0 || ViewDate != 0.0; }

    bool operator==(const ViewRecord &) const = default;
};

// The main window's views: Views[0] the working view, [1] the undo copy, [2] the swap
// slot of the undo command; CurrentView selects the record that is drawn and that the
// display commands change. KeepView is one more record the sky map keeps and restores.
struct ViewSet
{
    static constexpr int kViewCount = 21;

    std::array<ViewRecord, kViewCount> Views{};
    // 0..20, 0 at start.
    qint32 CurrentView = 0;
    ViewRecord KeepView;

    // The record at CurrentView; an index outside 0..20 is taken as the nearest end.
    ViewRecord &current() { return Views[currentIndex()]; }
    const ViewRecord &current() const { return Views[currentIndex()]; }
    size_t currentIndex() const
    {
        return static_cast<size_t>(std::clamp(CurrentView, 0, kViewCount - 1));
    }
};
