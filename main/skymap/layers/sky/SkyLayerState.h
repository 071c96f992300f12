// What the sky layers of one main window read and publish: colours, display flags that
// the map's own DisplayFlags do not carry, the observer's elevation and horizon, the
// constellation figures, the Sun/Moon/Jupiter positions of the last redraw, the beam's
// widths, colour and outline, the tracked object, the ephemeris track and its display
// values, and the stock symbol pictures.
//
// The window owns one instance (shared with the layers through installSkyLayers) and
// keeps the inputs current: the settings reader fills the colours and flags, the
// observer loading sets oElevation, the horizon loader the horizon choice, the
// telescope client TaskRunState. Colours are Windows RGB numbers 0x00BBGGRR; a
// negative number is a system colour (see windowsColor in SkyDrawing.h).
#pragma once

#include "skymap/layers/sky/EphemerisPoint.h"
#include "skymap/layers/sky/StockPictures.h"

#include "astro/Beam.h"
#include "astro/HorizonProfile.h"
#include "catalog/StarCatalog.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <functional>

namespace SkyMap {

// The system colour of button faces, the default of several line colours.
inline constexpr qint32 kSystemButtonFace = -2147483633;

struct SkyLayerState
{
    // ---- Colours ---------------------------------------------------------------------
    qint32 GridColor = 0x00C0C0C0;
    qint32 GalacticEquatorColor = kSystemButtonFace;
    qint32 MeridianColor = kSystemButtonFace;
    qint32 EclipticColor = kSystemButtonFace;
    qint32 HorizonColor = kSystemButtonFace;
    qint32 ConstellationColor = 65535;
    // The text colour of the buffer picture. It lasts from layer to layer and from one
    // redraw to the next: the RA/Dec grid sets it to GridColor and leaves it so, and
    // the planet names and ephemeris labels are printed in it.
    qint32 ForeColor = 0x00C0C0C0;

    // ---- Window display flags (the planets but Jupiter live in MapView::display) ----
    bool ShowSun = true;
    bool ShowMoon = true;
    bool ShowJupiter = true;
    bool ShowStars = true;
    bool ShowMeridian = true;
    bool ShowGalacticEquator = true;

    // ---- Observer and sky lines ------------------------------------------------------
    // Height above sea level in metres; lowers the flat horizon by its dip.
    double oElevation = 0.0;
    // The horizon profile is drawn only while its two flags are set and it is given.
    HorizonChoice horizon;
    // The window's constellation figures (element 0 is never drawn); null: none.
    const QVector<Catalog::ConstellationSegment> *ConstellationLines = nullptr;

    // ---- Positions published by the Sun, Moon and Jupiter layers (RA h, Dec deg) ----
    double TaskSunRA = 0.0;
    double TaskSunDec = 0.0;
    double TaskMoonRA = 0.0;
    double TaskMoonDec = 0.0;
    double TaskJupRA = 0.0;
    double TaskJupDec = 0.0;
    // The window's own Moon position; the object search and the beam list write it too.
    double MoonRA = 0.0;
    double MoonDec = 0.0;

    // ---- Beam ------------------------------------------------------------------------
    // Full widths in degrees (the centre is MapView::BeamAlt / BeamAz).
    float EwBw = 25.0f;
    float NsBw = 25.0f;
    // The letter "R", "G" or "B" (exact case), or a number used as the colour.
    QVariant BeamColor = QVariant(static_cast<qint64>(kSystemButtonFace));
    // The window's "show beam" choice of the beam dialog; the view carries its own copy.
    bool ShowBeam = true;
    // The outline as last built by calcBeamEdge.
    BeamEdge beamEdge;
    // Declination range of the outline drawn last (0 before the first outline).
    double BeamDecMin = 0.0;
    double BeamDecMax = 0.0;
    // The telescope client's task-run state; -1 while the immediate task runs.
    qint16 TaskRunState = 0;
    // Receives the antenna readouts (LBLAntALT, LBLAntAz) that the outline drawing
    // writes; may be empty.
    std::function<void(const QString &alt, const QString &az)> showAntennaReadout;

    // ---- Tracked object (hours, degrees) -------------------------------------------
    double TrackingRA = 0.0;
    double TrackingDec = 0.0;

    // ---- Ephemeris track -----------------------------------------------------------
    // Element 0 holds no point; the points are elements 1..last.
    QVector<EphemerisPoint> EphemerisTrack{EphemerisPoint{}};
    qint32 EphemerisColor = 65535;
    bool EphemerisFill = false;
    double EphemerisPointSize = 4.0;
    // Days between labels; 0 or less draws none.
    double EphemerisLabelInterval = 10.0;
    // Pattern of the labels (YYYY, YY, MM, DD, HH, nn, ss; see formatDatePattern).
    QString EphemerisLabelFormat = QStringLiteral("MM/DD/YYYY");

    // ---- Symbol pictures -----------------------------------------------------------
    StockPictures pictures;
};

} // namespace SkyMap
