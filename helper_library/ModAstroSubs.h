// The helper library's own astronomy procedures and its site state.
//
// Units as in astro/ModuleHorizel.h: right ascension and sidereal time in hours,
// declination and latitude in degrees, longitude in degrees west-positive 0..360.
#pragma once

#include "astro/ModuleMoon.h"

namespace ModAstroSubs {

// The site that the Moon's parallax correction is made for: the latitude and longitude
// last let on any helper object of this thread, and the sidereal time last let or
// computed by one. Every thread has its own; all objects of one thread share it, so
// the object written last decides.
struct Site
{
    double SiteLat = 0.0;
    double SiteLng = 0.0;
    double SiteLMST = 0.0;
};

// This thread's site.
Site &site();
// Back to 0, 0, 0 (tests).
void resetSite();
// This thread's site as the Moon routines take it: its sidereal time is used for every
// date the routine evaluates, not one computed from that date.
ModuleMoon::ParallaxSite parallaxSite();

// Days from the moment at which the local sidereal time is `lmstHours` until `raHours`
// next crosses the meridian: 0 up to one sidereal day (0.9972695677 d); 0 when it is
// on the meridian now. With `north` the lower crossing (RA + 12 h) is meant.
double DaysToTransit(double lmstHours, double raHours, bool north = false);

} // namespace ModAstroSubs
