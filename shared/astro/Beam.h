// The antenna beam: its outline in azimuth and elevation, whether an object
// lies inside it now, whether a position is above the horizon, and in which
// direction an object lies from the beam centre.
//
// The beam is given by its centre (elevation, azimuth) and two full widths:
// north-south along elevation and east-west across it. Units: degrees, RA in
// hours; azimuth from north through east.
#pragma once

#include "astro/HorizonProfile.h"

#include <array>

// The beam of one main window.
struct BeamGeometry
{
    double BeamAlt = 45.0; // centre elevation
    double BeamAz = 180.0; // centre azimuth 0..360
    float NsBw = 25.0f;    // full north-south width, along elevation
    float EwBw = 25.0f;    // full east-west width, across elevation
    double BeamRA = 0.0;   // centre RA, hours, kept current by the clock
    double BeamDEC = 0.0;  // centre Dec
};

// One outline step: both points share the elevation; AzMinus lies on the
// decreasing-azimuth side, AzPlus mirrors it. Azimuths 0 <= az < 360.
struct BeamEdgePoint
{
    double El = 0.0;
    double AzMinus = 0.0;
    double AzPlus = 0.0;
};

// The beam outline as FormMain::CalcBeamEdge last built it. A fresh value is
// the state before any build: no outline points, every band row unreached.
struct BeamEdge
{
    static constexpr int kPoints = 361; // 0..359 filled, 360 stays empty
    static constexpr int kBandRows = 360;
    static constexpr double kBandLowUnset = 999.0;
    static constexpr double kBandHighUnset = -999.0;

    BeamEdge();

    // Readers take records 0..kPoints-2.
    std::array<BeamEdgePoint, kPoints> Points{};
    // Per whole azimuth 0..359: [0] the lowest and [1] the highest elevation
    // of the outline where it crosses that degree of azimuth, the stretches
    // between successive outline points included; 999 and -999 where the
    // outline does not pass.
    std::array<std::array<double, 2>, kBandRows> ElBand{};
    // The lowest elevation of the whole outline; 90 before any point.
    double MinEl = 90.0;
    // True when the outline goes round the zenith (points of it were folded
    // over it): every azimuth is crossed once, and all above is inside.
    bool EnclosesZenith = false;
};

// The place and sidereal time a test is made for (a view's observer latitude
// and west-positive longitude in degrees, its local sidereal time in hours).
struct SkySite
{
    double latitudeDeg = 0.0;
    double longitudeDeg = 0.0;
    double lstHours = 0.0;
};

namespace FormMain {

// Rebuilds `edge` whole from the beam's centre elevation, azimuth and widths:
// 360 outline points, one per degree of the outline angle, points beyond the
// zenith folded over it, and the per-azimuth elevation band of the outline
// through those points (every degree of azimuth it crosses). A centre azimuth
// outside 0..360 is wrapped; an outline point that is not a finite number
// (a width or centre that is none) leaves the band untouched.
void CalcBeamEdge(const BeamGeometry &beam, BeamEdge &edge);

// True when the object at `ObjectRa` (hours), `ObjectDec` (degrees) lies
// inside the beam at `view0` (the working view's place and time), tested
// against `edge` as last built: not below the outline's lowest elevation, not
// below the horizon (a position exactly on it passes), then within half the
// width for a circular beam, or, for an elliptical one, within the elevation
// band at its azimuth (at or above it for an outline round the zenith, or
// where the band holds a single elevation), else within the inscribed circle.
// False for a position that is not a finite number.
bool IsInBeam(double ObjectRa, double ObjectDec, const BeamGeometry &beam, const BeamEdge &edge,
              const SkySite &view0, const HorizonChoice &horizon);

// True when the position (degrees) lies strictly above the horizon: the
// profile altitude at the azimuth rounded to a whole degree, or 0.
bool AboveHorizonALTAZ(double ALTu, double AZu, const HorizonChoice &horizon);

// The same for an RA (hours) and Dec (degrees), converted for `currentView`.
bool AboveHorizonRADEC(double RAu, double DECu, const SkySite &currentView,
                       const HorizonChoice &horizon);

// Direction of (r2 hours, d2 degrees) as seen from the beam centre, degrees
// 0..180: 0 towards increasing RA, 180 towards decreasing RA, north and south
// not told apart (RA difference taken as 15 x hours, no cos(Dec) factor). An
// object exactly at the centre has no direction and gives 0.
double AngRelToBeam(double r2, double d2, const BeamGeometry &beam);

} // namespace FormMain
