// The astronomy helper object, class "HL_Helper.HLHelper": the suite's astronomy
// routines offered to other programs as an object that is reached by member name.
//
// Programs do not link this class. They create it by name and talk to it through
// Platform::LateBound (see platform/LateBound.h for the value rules):
//
//     QString error;
//     auto helper = Platform::createObjectAs<Platform::LateBound>(
//         QStringLiteral("HL_Helper.HLHelper"), &error);   // loads libHLHelper.so
//     helper->let("lat", 52.0);
//     helper->let("LNG", 358.5);                            // degrees west, 0..360
//     helper->let("UTDate", Platform::dateVariant(utNow));  // also sets LMST
//     helper->let("PlanetNum", 11);                         // the Moon
//     helper->call("RADEC2ALTAZ", {Platform::dateVariant(utNow)});
//     double el = helper->get("Alt").toDouble();
//
// The client sets the site, the date and the object, calls a member and reads the
// results. Units: RA and LMST in hours; Dec, Alt, Az, lat, Glat, Glng and the transit
// elevations in degrees; LNG in degrees west-positive 0..360; dates are date-time
// values in UT. A new object holds 0 in LMST and LNG and the empty value elsewhere; an
// empty value counts as 0, so a new object is Mercury at latitude 0.
//
// Members, in slot order (G get, L let, M method with its optional arguments):
//   Glat G, Glng G                 galactic latitude and longitude, set by EqToGal
//   GetTimeZone M                  the system zone now, hours east of UT
//   GetTZBias M                    -GetTimeZone / 24: days to add to local time for UT
//   TransitEL G                    Dec + 90 - lat at the upper transit (NextTransit)
//   UpdateRADEC M (uDate)          position of the Sun, Moon or planet 0..6 for uDate
//                                  (else UTDate), then rise and set for UTDate
//   LNG G L, lat G L, LMST G L, RA G L, Dec G L, Alt G L, Az G L
//   EqToGal M (uDate)              LMST for uDate (else UTDate), then Glat and Glng of RA/Dec
//   ALTAZ2RADEC M (uDate)          LMST for uDate (else UTDate), then RA/Dec from Alt/Az
//   RADEC2ALTAZ M (uDate)          with uDate: UpdateRADEC(uDate) and LMST for it;
//                                  then Alt/Az from RA/Dec (without: the LMST held)
//   ALTAZ2RADECnow M, RADEC2ALTAZnow M   the same for now
//   PlanetNum G L                  -1 fixed RA/Dec, 0..7 Mercury..Pluto, 10 Sun, 11 Moon;
//                                  the let takes the whole part, -1..11 only
//   NextTransit M (xtStartTime, xtPlanetnum, North)   next transit after xtStartTime
//                                  (else UTDate), or empty for codes 8 and 9; sets
//                                  TransitEL, TransitStatus, NextLowerTransit,
//                                  TransitELlower. xtPlanetnum is not used; North (its
//                                  presence) asks a fixed object's lower transit.
//   RiseDate G L, SetDate G L, RiseAz G L, SetAz G L   rise and set on UTDate's UT day,
//                                  -1 when there is none (their lets are ignored)
//   UTDate G L                     the object's date-time; its let also sets LMST
//   PlanetName G L                 the let takes a name in any case; an unknown name
//                                  gives the empty name and PlanetNum -1
//   TransitStatus G                -1 never rises, 1 circumpolar, 0 otherwise
//   NextLowerTransit G             next lower culmination of a circumpolar object, else 0
//   TransitELlower G L             |lat| + |Dec| - 90 (its let is ignored)
//
// A let out of range is ignored without an error (lat, Dec, Alt -90..90; LNG, Az
// 0..360 and RA 0..24, where 360 and 24 are stored as 0). A let keeps the caller's
// value and type, except LNG and LMST, which are stored as doubles. Computed values
// are doubles, dates are Platform::DateValue. A member the object lacks, or a let of
// a member without one, throws LateBoundError 438; a value that is no number where one
// is needed throws 13 (UTDate keeps the value it was given even then). Members that
// fail keep what they wrote before the failure.
//
// The Moon is corrected for parallax at the site of ModAstroSubs::site(): the
// latitude and longitude last let on any helper object of this thread and the
// sidereal time last set on one (by UTDate, LMST or a conversion with a date). Objects
// of one thread share that site; each thread has its own.
//
// An object is used on the thread that made it; the class starts no threads or timers.
#pragma once

#include "platform/LateBound.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace Platform {
class Clock;
}

class HLHelper : public QObject, public Platform::LateBound
{
public:
    using ClockSource = Platform::Clock &(*)();

    // `clock` gives "now" to the members that use it; nullptr takes the system clock.
    explicit HLHelper(ClockSource clock = nullptr);
    ~HLHelper() override;

    QVariant get(const QString &member) override;
    void let(const QString &member, const QVariant &value) override;
    QVariant call(const QString &member, const QVariantList &args = {}) override;

    // The member names, in slot order, each once.
    static QStringList memberNames();

private:
    QVariant value(int id) const;
    void assign(int id, const QVariant &v);
    QVariant invoke(int id, const QVariantList &args);

    double nowUT() const;
    double GetTimeZone() const;
    double GetTZBias() const;
    void UpdateRADEC(const QVariant *uDate);
    void UpdateRiseSet();
    QVariant NextTransit(const QVariant *xtStartTime, bool north);
    void EqToGal(const QVariant *uDate);
    void ALTAZ2RADEC(const QVariant *uDate);
    void RADEC2ALTAZ(const QVariant *uDate);
    void setLMSTFor(double date);
    void convert(short direction);

    ClockSource m_clock;

    QVariant m_RA;
    QVariant m_Dec;
    QVariant m_Alt;
    QVariant m_Az;
    double m_LMST = 0.0;
    QVariant m_UTDate;
    QVariant m_lat;
    double m_LNG = 0.0;
    QVariant m_PlanetNum;
    QVariant m_PlanetName;
    QVariant m_RiseDate;
    QVariant m_SetDate;
    QVariant m_RiseAz;
    QVariant m_SetAz;
    QVariant m_TransitEL;
    QVariant m_TransitStatus;
    QVariant m_NextLowerTransit;
    QVariant m_TransitELlower;
    QVariant m_Glat;
    QVariant m_Glng;
};
