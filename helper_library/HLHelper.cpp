/*
 * Offers astronomical calculations as an object whose members are reached by name. get, let and
 * call find the name in one table and pass its slot id to value, assign or invoke. The client sets
 * site, date, object and coordinates; the calculations read those held values and leave their
 * results in the same members for later reads, so the order of calls matters. Latitude, longitude
 * and sidereal time are also copied to ModAstroSubs::site() when they change. Errors are raised as
 * LateBoundError.
 */
#include "helper_library/HLHelper.h"

#include "helper_library/ModAstroSubs.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/DateTimeValue.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astro/RiseSet.h"

#include "platform/Clock.h"
#include "text/CheckedNumber.h"

#include <QLocale>

#include <cmath>
#include <limits>

using Platform::LateBoundError;

namespace {

// ---- Variant values ----------------------------------------------------------

// The date-time values a date can hold: 100-01-01 up to the end of 9999-12-31.
constexpr double kFirstDate = -657434.0;
constexpr double kEndOfLastDate = 2958466.0;

// Half a sidereal day, in days: the lower culmination is this far from the upper.
constexpr double kHalfSiderealDay = 0.498639756;

// The functions below report bad names, arguments and values through here, so the caller sees a
// standard error number.
[[noreturn]] void raise(int number)
{
    throw LateBoundError::standard(number);
}

double finite(double x)
{
    if (!std::isfinite(x))
        raise(Platform::kErrOverflow);
    return x;
}

// The number a value counts as, as late binding converts it.
double numberOf(const QVariant &v)
{
    // A value that was not set counts as 0 and is no error.
    if (!v.isValid())
        return 0.0;
    // Dates and missing arguments are recognised before the type switch, which has no case for
    // them and would report a type mismatch.
    if (Platform::isDateVariant(v))
        return finite(v.value<Platform::DateValue>().value);
    if (Platform::isMissingArgument(v))
        raise(Platform::kErrArgumentNotOptional);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return finite(v.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            raise(Platform::kErrTypeMismatch);
        return DateTimeValue::fromQDateTime(dt);
    }
    case QMetaType::QString: {
        bool ok = false;
        // The C locale makes "12.5" read the same on each system. Text that is no finite number is
        // a type mismatch, where a numeric infinity is an overflow.
        const double x = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(x))
            raise(Platform::kErrTypeMismatch);
        return x;
    }
    default:
        raise(Platform::kErrTypeMismatch);
    }
}

// A value taken as a date-time; beyond the dates a date can hold is an overflow.
double dateOf(const QVariant &v)
{
    const double x = numberOf(v);
    // The upper bound itself is excluded: 2958465.99 is still a time on the last day, 2958466 is
    // the day after.
    if (x < kFirstDate || x >= kEndOfLastDate)
        raise(Platform::kErrOverflow);
    return x;
}

// A value that holds a date: a date variant or a date-time.
bool holdsDate(const QVariant &v)
{
    return Platform::isDateVariant(v) || v.metaType().id() == QMetaType::QDateTime;
}

// Decides whether a let of PlanetNum keeps an integer type. Dates, text and floating values are
// not integral, even when they hold a whole number.
bool isIntegral(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The optional argument `i` when the caller gave it.
const QVariant *argument(const QVariantList &args, int i)
{
    // Too short a list and an explicit missing-argument marker give the same null, so the methods
    // need one test only. The pointer refers into the caller's list and is valid only as long as
    // that list.
    if (i >= args.size() || Platform::isMissingArgument(args.at(i)))
        return nullptr;
    return &args.at(i);
}

// ---- The member table --------------------------------------------------------

// The members, by their slot.
struct Slot
{
    enum : int {
        Glat,
        Glng,
        GetTimeZone,
        GetTZBias,
        TransitEL,
        UpdateRADEC,
        LNG,
        lat,
        LMST,
        RA,
        Dec,
        Alt,
        Az,
        EqToGal,
        ALTAZ2RADEC,
        RADEC2ALTAZ,
        ALTAZ2RADECnow,
        RADEC2ALTAZnow,
        PlanetNum,
        NextTransit,
        RiseDate,
        SetDate,
        RiseAz,
        SetAz,
        UTDate,
        PlanetName,
        TransitStatus,
        NextLowerTransit,
        TransitELlower,
    };
};

// method sends a name to invoke instead of value. hasLet decides whether let accepts it at all;
// some results have it too, and assign then ignores the value.
struct MemberInfo
{
    const char *name;
    int id;
    bool method;
    bool hasLet;
    int maxArgs; // of a method
};

// In slot order.
constexpr MemberInfo kMembers[] = {
    {"Glat", Slot::Glat, false, false, 0},
    {"Glng", Slot::Glng, false, false, 0},
    {"GetTimeZone", Slot::GetTimeZone, true, false, 0},
    {"GetTZBias", Slot::GetTZBias, true, false, 0},
    {"TransitEL", Slot::TransitEL, false, false, 0},
    {"UpdateRADEC", Slot::UpdateRADEC, true, false, 1},
    {"LNG", Slot::LNG, false, true, 0},
    {"lat", Slot::lat, false, true, 0},
    {"LMST", Slot::LMST, false, true, 0},
    {"RA", Slot::RA, false, true, 0},
    {"Dec", Slot::Dec, false, true, 0},
    {"Alt", Slot::Alt, false, true, 0},
    {"Az", Slot::Az, false, true, 0},
    {"EqToGal", Slot::EqToGal, true, false, 1},
    {"ALTAZ2RADEC", Slot::ALTAZ2RADEC, true, false, 1},
    {"RADEC2ALTAZ", Slot::RADEC2ALTAZ, true, false, 1},
    {"ALTAZ2RADECnow", Slot::ALTAZ2RADECnow, true, false, 0},
    {"RADEC2ALTAZnow", Slot::RADEC2ALTAZnow, true, false, 0},
    {"PlanetNum", Slot::PlanetNum, false, true, 0},
    {"NextTransit", Slot::NextTransit, true, false, 3},
    {"RiseDate", Slot::RiseDate, false, true, 0},
    {"SetDate", Slot::SetDate, false, true, 0},
    {"RiseAz", Slot::RiseAz, false, true, 0},
    {"SetAz", Slot::SetAz, false, true, 0},
    {"UTDate", Slot::UTDate, false, true, 0},
    {"PlanetName", Slot::PlanetName, false, true, 0},
    {"TransitStatus", Slot::TransitStatus, false, false, 0},
    {"NextLowerTransit", Slot::NextLowerTransit, false, false, 0},
    {"TransitELlower", Slot::TransitELlower, false, true, 0},
};

// Names compare without regard to case, as late binding compares them.
const MemberInfo &member(const QString &name)
{
    // The id is taken from the entry found and not from its place, and the returned reference
    // stays valid because the table is static.
    for (const MemberInfo &m : kMembers) {
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m;
    }
    raise(Platform::kErrNoSuchMember);
}

// The static clock lives until the program ends, so the reference can be handed out freely.
Platform::Clock &systemClock()
{
    static Platform::SystemClock clock;
    return clock;
}

} // namespace

// Without a clock source the system clock is used. The source is called anew for each reading, so
// it may return a different clock later.
HLHelper::HLHelper(ClockSource clock) : m_clock(clock ? clock : &systemClock)
{
    Platform::registerLateBoundTypes();
}

HLHelper::~HLHelper() = default;

QStringList HLHelper::memberNames()
{
    QStringList names;
    for (const MemberInfo &m : kMembers)
        names << QString::fromLatin1(m.name);
    return names;
}

QVariant HLHelper::get(const QString &name)
{
    const MemberInfo &m = member(name);
    // Reading a method's name runs it without arguments, so a get can change state: get of
    // UpdateRADEC recalculates the position and returns an invalid variant.
    return m.method ? invoke(m.id, {}) : value(m.id);
}

void HLHelper::let(const QString &name, const QVariant &v)
{
    const MemberInfo &m = member(name);
    // Methods and read-only members such as TransitEL are refused with the same error as an
    // unknown name.
    if (!m.hasLet)
        raise(Platform::kErrNoSuchMember);
    assign(m.id, v);
}

QVariant HLHelper::call(const QString &name, const QVariantList &args)
{
    const MemberInfo &m = member(name);
    // A property may be called like a method as long as no argument is given.
    if (!m.method) {
        if (!args.isEmpty())
            raise(Platform::kErrWrongArguments);
        return value(m.id);
    }
    // Only too many arguments are an error; those left out at the end read as missing. An explicit
    // missing marker still counts toward the size.
    if (args.size() > m.maxArgs)
        raise(Platform::kErrWrongArguments);
    return invoke(m.id, args);
}

// Returns what is held and calculates nothing: after a new UTDate, RA and RiseDate keep their old
// values until a method updates them. Method ids have no case here.
QVariant HLHelper::value(int id) const
{
    switch (id) {
    case Slot::Glat:
        return m_Glat;
    case Slot::Glng:
        return m_Glng;
    case Slot::TransitEL:
        return m_TransitEL;
    case Slot::LNG:
        return m_LNG;
    case Slot::lat:
        return m_lat;
    case Slot::LMST:
        return m_LMST;
    case Slot::RA:
        return m_RA;
    case Slot::Dec:
        return m_Dec;
    case Slot::Alt:
        return m_Alt;
    case Slot::Az:
        return m_Az;
    case Slot::PlanetNum:
        return m_PlanetNum;
    case Slot::RiseDate:
        return m_RiseDate;
    case Slot::SetDate:
        return m_SetDate;
    case Slot::RiseAz:
        return m_RiseAz;
    case Slot::SetAz:
        return m_SetAz;
    case Slot::UTDate:
        return m_UTDate;
    case Slot::PlanetName:
        return m_PlanetName;
    case Slot::TransitStatus:
        return m_TransitStatus;
    case Slot::NextLowerTransit:
        return m_NextLowerTransit;
    case Slot::TransitELlower:
        return m_TransitELlower;
    default:
        raise(Platform::kErrNoSuchMember);
    }
}

// A number outside a member's range is dropped without an error, so a let of 95 to lat keeps the
// old latitude, while text that is no number raises a type mismatch.
void HLHelper::assign(int id, const QVariant &v)
{
    // Each let converts first, so a value that is no number changes nothing.
    switch (id) {
    case Slot::lat: {
        const double x = numberOf(v);
        if (x >= -90.0 && x <= 90.0) {
            // The variant is kept as given, so a later get returns the client's own type; the
            // calculations convert it again through numberOf. The shared site gets the plain
            // number.
            m_lat = v;
            ModAstroSubs::site().SiteLat = x;
        }
        break;
    }
    case Slot::LNG: {
        const double x = numberOf(v);
        if (x >= 0.0 && x <= 360.0) {
            // 360 is folded to 0, so the stored longitude is always below 360. LMST is not
            // recalculated here; it follows the new longitude at the next setLMSTFor.
            m_LNG = x == 360.0 ? 0.0 : x;
            ModAstroSubs::site().SiteLng = m_LNG;
        }
        break;
    }
    case Slot::RA: {
        const double x = numberOf(v);
        if (x >= 0.0 && x <= 24.0)
            m_RA = x == 24.0 ? QVariant(0) : v;
        break;
    }
    case Slot::Dec: {
        const double x = numberOf(v);
        if (x >= -90.0 && x <= 90.0)
            m_Dec = v;
        break;
    }
    case Slot::Alt: {
        const double x = numberOf(v);
        if (x >= -90.0 && x <= 90.0)
            m_Alt = v;
        break;
    }
    case Slot::Az: {
        const double x = numberOf(v);
        if (x >= 0.0 && x <= 360.0)
            m_Az = x == 360.0 ? QVariant(0) : v;
        break;
    }
    case Slot::LMST:
        // Taken without a range check. The value serves RADEC2ALTAZ without a date, and lasts
        // until a date is next turned into sidereal time.
        m_LMST = numberOf(v);
        ModAstroSubs::site().SiteLMST = m_LMST;
        break;
    case Slot::UTDate:
        // Kept even when it is no date: the sidereal time then stays as it was.
        m_UTDate = v;
        setLMSTFor(dateOf(m_UTDate));
        break;
    case Slot::PlanetNum: {
        // Rounded down before the range test: 2.7 selects 2, -0.5 selects -1, and 11.9 is accepted
        // as 11.
        const double code = std::floor(numberOf(v));
        if (code >= -1.0 && code <= 11.0) {
            m_PlanetNum = isIntegral(v) ? QVariant(ToInteger<int>(code)) : QVariant(code);
            // Name and number are set together here and in the let of PlanetName, so the two
            // describe the same object.
            m_PlanetName = Astronomy_Funcs::PlanetNameFromCode(ToInteger<int>(code));
        }
        break;
    }
    case Slot::PlanetName: {
        if (Platform::isMissingArgument(v))
            raise(Platform::kErrArgumentNotOptional);
        // An unknown name is no error: the name becomes empty and PlanetNum takes the kNoPlanet
        // code. A known name is stored in the table's spelling, in upper case, and not as the
        // client wrote it.
        const short code = Astronomy_Funcs::PlanetCodeFromName(v.toString());
        m_PlanetName = code == Astronomy_Funcs::kNoPlanet
                           ? QString()
                           : Astronomy_Funcs::PlanetNameFromCode(code).toUpper();
        m_PlanetNum = QVariant::fromValue<short>(code);
        break;
    }
    case Slot::RiseDate:
    case Slot::SetDate:
    case Slot::RiseAz:
    case Slot::SetAz:
    case Slot::TransitELlower:
        // Results: a let is accepted and changes nothing.
        break;
    default:
        raise(Platform::kErrNoSuchMember);
    }
}

// Methods without a result return an invalid variant. Argument counts were checked by call, so
// argument() only has to tell given from missing.
QVariant HLHelper::invoke(int id, const QVariantList &args)
{
    switch (id) {
    case Slot::GetTimeZone:
        return GetTimeZone();
    case Slot::GetTZBias:
        return GetTZBias();
    case Slot::UpdateRADEC:
        UpdateRADEC(argument(args, 0));
        return {};
    case Slot::EqToGal:
        EqToGal(argument(args, 0));
        return {};
    case Slot::ALTAZ2RADEC:
        ALTAZ2RADEC(argument(args, 0));
        return {};
    case Slot::RADEC2ALTAZ:
        RADEC2ALTAZ(argument(args, 0));
        return {};
    case Slot::ALTAZ2RADECnow: {
        // The current time is passed as the date and UTDate is left alone. The local variant
        // outlives the call, which uses its address only while it runs.
        const QVariant now = Platform::dateVariant(nowUT());
        ALTAZ2RADEC(&now);
        return {};
    }
    case Slot::RADEC2ALTAZnow: {
        const QVariant now = Platform::dateVariant(nowUT());
        // Since a date is given, RADEC2ALTAZ also refreshes the position of the chosen object, and
        // with it rise and set, before converting.
        RADEC2ALTAZ(&now);
        return {};
    }
    case Slot::NextTransit:
        // The second argument, an object code, is accepted and not used: the object
        // is always PlanetNum. Only the presence of the third counts.
        return NextTransit(argument(args, 0), argument(args, 2) != nullptr);
    default:
        raise(Platform::kErrNoSuchMember);
    }
}

// ---- Clock -------------------------------------------------------------------

double HLHelper::nowUT() const
{
    return DateTimeValue::fromQDateTime(m_clock().nowUtc());
}

// The zone is asked for at the present moment, not at UTDate.
double HLHelper::GetTimeZone() const
{
    return ModuleHorizel::GetTimeZoneAt(m_clock().nowUtc());
}

double HLHelper::GetTZBias() const
{
    // Turns hours into a fraction of a day with the opposite sign: a zone of 6 gives -0.25.
    return -GetTimeZone() / 24.0;
}

// ---- Conversions -------------------------------------------------------------

void HLHelper::setLMSTFor(double date)
{
    // The member and the shared site copy are updated together so that they agree. UTDate is not
    // changed, even when the date came from an argument.
    ModuleHorizel::CalcLST(date, m_LNG, m_LMST);
    ModAstroSubs::site().SiteLMST = m_LMST;
}

// Direction 0 goes from RA and Dec to Alt and Az, anything else the other way. It uses m_LMST as
// it stands, so the caller must have settled the sidereal time first. The inputs are converted
// before the call, so a bad value raises an error before a result is stored.
void HLHelper::convert(short direction)
{
    const double latitude = numberOf(m_lat);
    if (direction == 0) {
        double ra = numberOf(m_RA);
        double dec = numberOf(m_Dec);
        double alt = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(latitude, m_LNG, m_LMST, ra, dec, alt, az, 0);
        m_Alt = alt;
        m_Az = az;
    } else {
        double ra = 0.0;
        double dec = 0.0;
        double alt = numberOf(m_Alt);
        double az = numberOf(m_Az);
        ModuleHorizel::ConvertALTAZRADEC(latitude, m_LNG, m_LMST, ra, dec, alt, az, 1);
        m_RA = ra;
        m_Dec = dec;
    }
}

// Without a date this takes UTDate, so it replaces an LMST the client has set by hand; RADEC2ALTAZ
// differs in that.
void HLHelper::ALTAZ2RADEC(const QVariant *uDate)
{
    setLMSTFor(dateOf(uDate ? *uDate : m_UTDate));
    convert(1);
}

void HLHelper::RADEC2ALTAZ(const QVariant *uDate)
{
    // Without a date the sidereal time held is used as it is.
    if (uDate) {
        // Position first, then sidereal time for the same date, because convert reads both.
        // UpdateRADEC does not set the sidereal time itself.
        UpdateRADEC(uDate);
        setLMSTFor(dateOf(*uDate));
    }
    convert(0);
}

void HLHelper::EqToGal(const QVariant *uDate)
{
    const double date = dateOf(uDate ? *uDate : m_UTDate);
    // Galactic coordinates do not need the sidereal time, but LMST is moved to this date as a side
    // effect.
    setLMSTFor(date);
    double b = 0.0;
    double l = 0.0;
    // The library counts days from another origin and works in radians, so the date is shifted, RA
    // converted from hours and Dec from degrees. It writes latitude to b and longitude to l, which
    // are turned back to degrees below.
    AstroLib::eq_gal(date - AstroLib::kDayNumberOffset, Astronomy_Funcs::HoursToRad(numberOf(m_RA)),
                     Astronomy_Funcs::DegToRad(numberOf(m_Dec)), &b, &l);
    m_Glat = b * ModuleMoon::kRadToDeg;
    m_Glng = l * ModuleMoon::kRadToDeg;
}

// ---- Positions, rise and set, transits ---------------------------------------

void HLHelper::UpdateRADEC(const QVariant *uDate)
{
    // A bad date raises an error here, before the position or the rise and set results are
    // touched.
    const double d = dateOf(uDate ? *uDate : m_UTDate);
    const double code = numberOf(m_PlanetNum);
    if (code == Astronomy_Funcs::kSun || code == Astronomy_Funcs::kMoon) {
        // NaN marks "not written": if the calculation leaves these as they are, the test below
        // keeps the previous RA and Dec.
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        double moonRA = kNone;
        double moonDec = kNone;
        double sunRA = kNone;
        double sunDec = kNone;
        ModuleMoon::SunMoonPosition(d, ModAstroSubs::parallaxSite(), moonRA, moonDec, sunRA,
                                    sunDec);
        // The series has no answer for the days the calendar reform skipped.
        if (!std::isnan(sunRA)) {
            const bool sun = code == Astronomy_Funcs::kSun;
            m_RA = sun ? sunRA : moonRA;
            m_Dec = sun ? sunDec : moonDec;
        }
    } else if (code >= 0.0 && code < 7.0) {
        // Pluto (7) keeps the position the client gave it.
        double ra = 0.0;
        double dec = 0.0;
        // Codes in none of the branches, such as -1, keep the RA and Dec already held.
        ModuleHorizel::PlanetRADEC(d, ToInteger<int>(code), ra, dec);
        m_RA = ra;
        m_Dec = dec;
    }
    // Runs for each object and after the position is stored, because the search for planets and
    // free coordinates starts from m_RA and m_Dec.
    UpdateRiseSet();
}

void HLHelper::UpdateRiseSet()
{
    // Always for the UT day of UTDate, whatever date the position was for.
    const double date = dateOf(m_UTDate);
    const double latitude = numberOf(m_lat);
    const double code = numberOf(m_PlanetNum);
    // The starting values stand for "no crossing on this day" and remain when a branch finds none.
    double rise = ModuleMoon::kNoCrossing;
    double set = ModuleMoon::kNoCrossing;
    double riseAz = 0.0;
    double setAz = 0.0;
    if (code == Astronomy_Funcs::kMoon) {
        ModuleMoon::MoonRiseSet(date, latitude, m_LNG, ModAstroSubs::parallaxSite(), rise, set,
                                riseAz, setAz);
    } else if (code == Astronomy_Funcs::kSun) {
        ModuleMoon::SunRiseSet(date, latitude, m_LNG, rise, set, riseAz, setAz);
    } else {
        double riseLST = 0.0;
        double setLST = 0.0;
        int status = 0;
        // Gives rise and set as sidereal times for one fixed position; TimeOfLST then places them
        // on the UT day. The Sun and Moon have searches of their own above.
        FormMain::ObjectRiseSet(numberOf(m_RA), numberOf(m_Dec), latitude, riseLST, setLST, riseAz,
                                setAz, status);
        // An object that never rises or never sets has no such moment: it is reported
        // as the Sun and Moon searches report a crossing the day does not hold.
        if (status == FormMain::kRisesAndSets) {
            set = ModuleHorizel::TimeOfLST(setLST, date, m_LNG);
            rise = ModuleHorizel::TimeOfLST(riseLST, date, m_LNG);
        } else {
            // The azimuths are cleared as well, so directions are not reported for events that
            // don't take place.
            riseAz = 0.0;
            setAz = 0.0;
        }
    }
    // The four results are stored together at the end, so an error further up leaves the previous
    // set complete.
    m_RiseDate = Platform::dateVariant(rise);
    m_SetDate = Platform::dateVariant(set);
    m_RiseAz = riseAz;
    m_SetAz = setAz;
}

// Returns the transit that follows the start time and updates TransitEL, TransitStatus,
// NextLowerTransit and TransitELlower on the way. The start is the argument or else UTDate. The
// north flag has no effect for the Sun and Moon.
QVariant HLHelper::NextTransit(const QVariant *xtStartTime, bool north)
{
    const QVariant start = xtStartTime ? *xtStartTime : m_UTDate;
    const double s = dateOf(start);
    const double code = numberOf(m_PlanetNum);
    const double latitude = numberOf(m_lat);

    // Stays empty for codes that name no object, which is how the end of the method knows to
    // return an invalid variant.
    std::optional<double> transit;
    bool transitIsDate = false;
    // The declination the circumpolar test and the lower elevation are made with: the
    // Sun's or the Moon's at its transit, else the object's.
    double dec = 0.0;
    if (code == Astronomy_Funcs::kSun || code == Astronomy_Funcs::kMoon) {
        double t = 0.0;
        double ra = 0.0;
        if (code == Astronomy_Funcs::kSun)
            ModuleMoon::SunTransit(s, m_LNG, t, ra, dec);
        else
            ModuleMoon::MoonTransit(s, m_LNG, ModAstroSubs::parallaxSite(), t, ra, dec);
        transit = t;
        transitIsDate = true;
        m_TransitEL = FormMain::TransitElevation(dec, latitude);
    } else if (code >= -1.0 && code <= 7.0) {
        // The position is brought to the start time first, which also recalculates rise and set.
        // Code -1 skips this and uses the coordinates the client gave.
        if (code >= 0.0)
            UpdateRADEC(&start);
        // This form returns the sidereal time and leaves m_LMST alone, so asking for a transit
        // doesn't disturb a later conversion.
        const double lst = ModuleHorizel::CalcLST(s, m_LNG);
        transit = s + ModAstroSubs::DaysToTransit(lst, numberOf(m_RA), north);
        // The result follows the kind of the start: a plain number in gives a plain number out, a
        // date gives a date. The Sun and Moon results are dates in either case.
        transitIsDate = holdsDate(start);
        dec = numberOf(m_Dec);
        m_TransitEL = FormMain::TransitElevation(dec, latitude);
    } else {
        // Codes 8 and 9 name no object: no transit, and TransitEL stays.
        dec = numberOf(m_Dec);
    }

    // Read back from the member, because codes without an object did not set it and are judged by
    // the value held from before.
    const double elevation = numberOf(m_TransitEL);
    short status = 0;
    if (elevation < 0.0 || elevation > 180.0)
        status = -1;
    // An object that stays above the horizon gets 1, and this test comes last so that it wins over
    // -1. At latitude 50 it needs a declination above 40, at latitude -30 one below -60.
    if ((latitude >= 0.0 && dec > 90.0 - latitude) || (latitude < 0.0 && dec < -90.0 - latitude))
        status = 1;
    m_TransitStatus = QVariant::fromValue<short>(status);

    if (status == 1 && transit) {
        const double t = *transit;
        // Picks the lower culmination that comes next after the start. With a transit 0.7 days
        // ahead, the one before it is still to come, at about 0.201; with 0.3 days, the one before
        // has passed, and the next is at about 0.799.
        const double lower = t - s > kHalfSiderealDay ? t - kHalfSiderealDay : t + kHalfSiderealDay;
        m_NextLowerTransit = transitIsDate ? Platform::dateVariant(lower) : QVariant(lower);
    } else {
        // A plain 0 stands for "no visible lower transit", so clients must not read it as a date.
        m_NextLowerTransit = 0;
    }
    // Set for each object, circumpolar or not. Latitude 50 with declination 60 gives 20 degrees,
    // and so does -50 with -60; a negative value lies below the horizon.
    m_TransitELlower = std::fabs(latitude) + std::fabs(dec) - 90.0;

    // Decided only here, so status and lower elevation are up to date even when there is no
    // transit to return.
    if (!transit)
        return {};
    return transitIsDate ? Platform::dateVariant(*transit) : QVariant(*transit);
}
