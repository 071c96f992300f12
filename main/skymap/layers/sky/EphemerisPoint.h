// One dated position of an imported ephemeris track.
#pragma once

struct EphemerisPoint
{
    double DateTime = 0.0; // date-time value, UT
    double RA = 0.0;       // hours
    double Dec = 0.0;      // degrees
};
