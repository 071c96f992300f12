// Meridian transits of the Sun and the Moon, their rise and set during a day,
// the rise and set of a fixed RA/Dec object, and the elevation at which a
// declination crosses the meridian.
//
// Units as in astro/ModuleHorizel.h: date-times are UT date-time values, RA in
// hours, Dec, latitude and azimuth in degrees, longitude west-positive degrees.
// Nothing here keeps state between calls.
#pragma once

#include "astro/ModuleMoon.h"

namespace ModuleMoon {

// The date-time reported for a crossing that does not happen in the searched day.
inline constexpr double kNoCrossing = -1.0;

// The Sun's next upper meridian transit at or after `start` for a
// west-positive longitude (taken in single precision, as it always was):
// `transit` is the first evaluated moment at which the Sun has reached or
// just passed the meridian (its hour angle 0 to about 1 s, the sidereal time
// counting whole seconds), with the Sun's RA (hours) and Dec (degrees) there.
// A start at which the RA equals the sidereal time returns the start itself.
// Every step of the search moves the time by at least a second. A search that
// does not reach the meridian (the series end before the transit) gives the
// transit kNoCrossing and the RA and Dec 0, never a moment off the meridian.
// A start or longitude that is not a finite number comes back as the transit,
// RA and Dec 0.
void SunTransit(double start, double longitude, double &transit, double &RA, double &Dec);

// The same for the Moon, whose position is corrected for parallax at `site`
// (the observer's place, or the helper library's site and sidereal time).
void MoonTransit(double start, double longitude, const ParallaxSite &site, double &transit,
                 double &RA, double &Dec);

// Rise and set of the Sun's centre (altitude 0, no refraction) during the UT
// day that begins at the whole part of `date`, searched minute by minute for
// the place at `latitude`, `longitude`. A rise is the first whole minute at
// which the altitude is 0 or more after being negative, a set the first at
// which it is 0 or less after being positive. A crossing that the day does not
// hold gives the date kNoCrossing and the azimuth 0: a body below the horizon
// all day, or above it all day, gives kNoCrossing for both, and so does a date,
// latitude or longitude that is not a finite number.
void SunRiseSet(double date, double latitude, double longitude, double &riseDate, double &setDate,
                double &riseAz, double &setAz);

// The same for the Moon, parallax-corrected at `site`.
void MoonRiseSet(double date, double latitude, double longitude, const ParallaxSite &site,
                 double &riseDate, double &setDate, double &riseAz, double &setAz);

} // namespace ModuleMoon

namespace FormMain {

// Status of ObjectRiseSet, as AstroLib::riset gives it.
inline constexpr int kRisesAndSets = 0;
inline constexpr int kNeverRises = 1;
inline constexpr int kNeverSets = -1;

// Rise and set of a fixed object at `ra` (hours), `dec` (degrees) for the
// latitude of the current view (degrees): local sidereal times of rising and
// setting (hours) and azimuths (degrees), and the status of AstroLib::riset
// (0 rises and sets, 1 never rises, -1 never sets, any other value no
// answer). For any status but 0 the sidereal times are left as they were and
// the azimuths are 0.
void ObjectRiseSet(double ra, double dec, double viewLatitudeDeg, double &RiseLMST, double &SetLMST,
                   double &RiseAz, double &SetAz, int &Status);

// Elevation (degrees) at which declination `DecS` crosses the meridian for the
// latitude of view 0: (90 - latitude) + DecS, not folded: above 90 means the
// object culminates north of the zenith at 180 minus the value, below 0 that
// it never rises.
double TransitElevation(double DecS, double view0LatitudeDeg);

} // namespace FormMain
