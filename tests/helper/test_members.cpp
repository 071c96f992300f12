// The helper object's site and clock members, its lets and its conversions, on an
// object of the linked class reached through its by-name interface.
#include "HelperTestSupport.h"

#include "helper_library/HLHelper.h"
#include "helper_library/ModAstroSubs.h"

#include "astro/AstroLib.h"
#include "astro/ModuleHorizel.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

using namespace HelperTest;

namespace {

using Members = HelperFixture;

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The C++ type of each literal is part of the case: 10 makes an int variant and 10.0 a double, and
// the test compares the types as well as the values. Writing 7 where 7.0 stands would change what
// is expected.
struct LetCase
{
    const char *member;
    QVariant before; // let first, and accepted
    QVariant value;  // then let
    QVariant stored; // what the get returns afterwards
};

TEST_F(Members, LetsKeepTheirRangesAndTheCallersType)
{
    // An invalid variant, which is how a member without a value reads. The result rows use it both
    // as the first let and as the expected reading.
    const QVariant empty;
    const LetCase cases[] = {
        {"lat", 10, 90.5, 10},
        {"lat", 10, -90, -90},
        {"lat", 10, 90, 90},
        {"lat", 10, 45.5, 45.5},
        {"lat", 10, s("45"), s("45")}, // text that reads as a number stays text
        {"LNG", 12.0, 360, 0.0},
        {"LNG", 12.0, 360.01, 12.0},
        {"LNG", 12.0, -0.01, 12.0},
        {"LNG", 12.0, 7, 7.0}, // always stored as a double
        {"RA", 5, 24, 0},
        {"RA", 5, 24.01, 5},
        {"RA", 5, -0.1, 5},
        {"RA", 5, 23.5, 23.5},
        {"Dec", 5, -90.5, 5},
        {"Dec", 5, -90, -90},
        {"Alt", 5, 91, 5},
        {"Alt", 5, -12.25, -12.25},
        {"Az", 5, 360, 0},
        {"Az", 5, 360.5, 5},
        {"Az", 5, 359.9, 359.9},
        {"LMST", 1.0, 30, 30.0}, // any number, as a double
        {"LMST", 1.0, -3, -3.0},
        // results: the let is accepted and changes nothing
        {"RiseDate", empty, 5, empty},
        {"SetDate", empty, 5, empty},
        {"RiseAz", empty, 5, empty},
        {"SetAz", empty, s("x"), empty},
        {"TransitELlower", empty, 3, empty},
    };
    for (const LetCase &c : cases) {
        HLHelper h;
        const QString member = QString::fromLatin1(c.member);
        // A known value goes in first, so that a refused let can be told from an accepted one:
        // after lat 10 and then 90.5 the reading must still be 10.
        h.let(member, c.before);
        h.let(member, c.value);
        const QVariant got = h.get(member);
        // The type needs its own check because QVariant's == converts between numeric types: 7 and
        // 7.0 compare equal, so the value check below would miss an int stored where a double is
        // due.
        EXPECT_EQ(got.metaType(), c.stored.metaType())
            << c.member << " := " << c.value.toString().toStdString() << ": stored a "
            << got.typeName() << ", want a " << c.stored.typeName();
        EXPECT_EQ(got, c.stored) << c.member << " := " << c.value.toString().toStdString()
                                 << ": got " << got.toString().toStdString();
    }
}

TEST_F(Members, ANewObjectHoldsZeroInLMSTAndLNGAndEmptyElsewhere)
{
    HLHelper h;
    EXPECT_EQ(h.get(s("LMST")), QVariant(0.0));
    EXPECT_EQ(h.get(s("LNG")), QVariant(0.0));
    // Empty is tested as an invalid variant, not as zero; a member that held 0 would fail here.
    for (const char *member : {"RA", "Dec", "Alt", "Az", "UTDate", "lat", "PlanetNum", "PlanetName",
                               "RiseDate", "TransitEL", "TransitStatus", "Glat", "Glng"})
        EXPECT_FALSE(h.get(s(member)).isValid()) << member;
}

// The lets reach past the object into ModAstroSubs::site(), which other helper objects on the same
// thread also use. The test therefore reads both sides: the site must take the folded value (LNG
// 360 gives 0.0) and must ignore refused ones.
TEST_F(Members, SiteLetsFeedThisThreadsSiteState)
{
    HLHelper h;
    h.let(s("lat"), -33.5);
    h.let(s("LNG"), 360);
    EXPECT_EQ(ModAstroSubs::site().SiteLat, -33.5);
    EXPECT_EQ(ModAstroSubs::site().SiteLng, 0.0);
    // refused values leave the site as it was
    h.let(s("lat"), 91);
    h.let(s("LNG"), 400);
    EXPECT_EQ(ModAstroSubs::site().SiteLat, -33.5);
    EXPECT_EQ(ModAstroSubs::site().SiteLng, 0.0);

    // The longitude has to be let before UTDate, because the UTDate let works out the LMST from
    // the longitude held at that moment.
    h.let(s("LNG"), 250.0);
    const double when = ut(2024, 3, 20, 6, 30);
    h.let(s("UTDate"), dateArg(when));
    EXPECT_DOUBLE_EQ(ModAstroSubs::site().SiteLMST, ModuleHorizel::CalcLST(when, 250.0));
    EXPECT_EQ(num(h.get(s("LMST"))), ModAstroSubs::site().SiteLMST);
    // An LMST let directly replaces the one derived from the date, in the site as well.
    h.let(s("LMST"), 7.25);
    EXPECT_EQ(ModAstroSubs::site().SiteLMST, 7.25);
}

TEST_F(Members, MembersAreFoundWithoutRegardToCase)
{
    HLHelper h;
    h.let(s("LAT"), 45);
    EXPECT_EQ(h.get(s("lat")), QVariant(45));
    h.let(s("ra"), 3.5);
    EXPECT_EQ(h.call(s("Ra")), QVariant(3.5)); // a property read with call syntax
    EXPECT_EQ(h.get(s("gettzbias")).metaType(), QMetaType::fromType<double>()); // a method by get
    // The size and both ends of the list are pinned, so adding a member, or changing which comes
    // first or last, means changing these checks too.
    EXPECT_EQ(HLHelper::memberNames().size(), 29);
    EXPECT_EQ(HLHelper::memberNames().first(), s("Glat"));
    EXPECT_EQ(HLHelper::memberNames().last(), s("TransitELlower"));
}

TEST_F(Members, FailuresRaiseTheLateBindingErrors)
{
    HLHelper h;
    h.let(s("lat"), 20);
    EXPECT_EQ(errorOf([&] { h.get(s("Latitude")); }), Platform::kErrNoSuchMember);
    EXPECT_EQ(errorOf([&] { h.call(s("Recalculate")); }), Platform::kErrNoSuchMember);
    // Glat and TransitStatus can be read but not let, and the error is the one for an unknown
    // name. RiseDate and the other results in the table of the first test differ: their let is
    // accepted and ignored.
    EXPECT_EQ(errorOf([&] { h.let(s("Glat"), 1); }), Platform::kErrNoSuchMember);
    EXPECT_EQ(errorOf([&] { h.let(s("TransitStatus"), 1); }), Platform::kErrNoSuchMember);
    EXPECT_EQ(errorOf([&] { h.let(s("UpdateRADEC"), 1); }), Platform::kErrNoSuchMember);
    // A property may be read with call syntax only while the argument list is empty.
    EXPECT_EQ(errorOf([&] { h.call(s("RA"), {1}); }), Platform::kErrWrongArguments);
    EXPECT_EQ(errorOf([&] { h.call(s("UpdateRADEC"), {1, 2}); }), Platform::kErrWrongArguments);

    // a value that is no number changes nothing
    EXPECT_EQ(errorOf([&] { h.let(s("lat"), s("north")); }), Platform::kErrTypeMismatch);
    EXPECT_EQ(errorOf([&] { h.let(s("lat"), QVariantList{1}); }), Platform::kErrTypeMismatch);
    EXPECT_EQ(errorOf([&] { h.let(s("PlanetNum"), s("")); }), Platform::kErrTypeMismatch);
    // Still the int 20 from the start of the test, in the object and in the site, so a let that
    // raises an error has not half written its value.
    EXPECT_EQ(h.get(s("lat")), QVariant(20));
    EXPECT_EQ(ModAstroSubs::site().SiteLat, 20.0);
    EXPECT_FALSE(h.get(s("PlanetNum")).isValid());

    // ... except UTDate, which keeps what it was given, while LMST stays
    h.let(s("LMST"), 4.0);
    EXPECT_EQ(errorOf([&] { h.let(s("UTDate"), s("tomorrow")); }), Platform::kErrTypeMismatch);
    EXPECT_EQ(h.get(s("UTDate")), QVariant(s("tomorrow")));
    EXPECT_EQ(h.get(s("LMST")), QVariant(4.0));
    // 1e9 is a number, so it passes the type check that stopped the text above, but as a count of
    // days it lies outside the range of dates; hence overflow and not type mismatch.
    EXPECT_EQ(errorOf([&] { h.let(s("UTDate"), 1e9); }), Platform::kErrOverflow);
    EXPECT_EQ(h.get(s("LMST")), QVariant(4.0));
    // a date argument beyond the dates a date can hold
    EXPECT_EQ(errorOf([&] { h.call(s("ALTAZ2RADEC"), {-1e7}); }), Platform::kErrOverflow);
}

TEST_F(Members, EmptyCountsAsZero)
{
    // No argument, new object: LMST 0, lat empty (0), RA and Dec empty (0, 0): the
    // point is in the zenith of a site on the equator.
    HLHelper h;
    h.call(s("RADEC2ALTAZ"));
    double ra = 0.0, dec = 0.0, alt = 0.0, az = 0.0;
    // The last argument picks the direction: 0 fills alt and az from ra and dec, 1 does the
    // reverse. All four go in as variables, and the two on the input side must be set beforehand.
    ModuleHorizel::ConvertALTAZRADEC(0.0, 0.0, 0.0, ra, dec, alt, az, 0);
    EXPECT_EQ(num(h.get(s("Alt"))), alt);
    EXPECT_EQ(num(h.get(s("Az"))), az);
    EXPECT_NEAR(alt, 90.0, 1e-6);
    EXPECT_FALSE(h.get(s("UTDate")).isValid());
}

struct Site
{
    double lat;
    double lng; // west
};

// Runs 32 combinations of site, date and target. The way out is compared exactly, since the same
// routine with the same inputs must give the same bits; the way back only within 1e-6, as rounding
// builds up over two conversions.
TEST_F(Members, ConversionsAgreeWithTheMainProgramsRoutinesBothWays)
{
    const Site sites[] = {{52.1, 358.5}, {-33.9, 208.8}, {0.0, 90.0}, {78.2, 344.4}};
    const double dates[] = {ut(2024, 3, 20, 6, 30), ut(1999, 12, 31, 23, 59, 59.7)};
    const double targets[][2] = {{5.5, 22.0}, {18.0, -45.0}, {0.0, 0.0}, {12.3, 80.0}};
    for (const Site &site : sites)
        for (const double when : dates)
            for (const auto &target : targets) {
                HLHelper h;
                setSite(h, site.lat, site.lng, when);
                h.let(s("RA"), target[0]);
                h.let(s("Dec"), target[1]);
                h.call(s("RADEC2ALTAZ")); // the LMST that UTDate set
                const double lst = ModuleHorizel::CalcLST(when, site.lng);
                double ra = target[0], dec = target[1], alt = 0.0, az = 0.0;
                ModuleHorizel::ConvertALTAZRADEC(site.lat, site.lng, lst, ra, dec, alt, az, 0);
                EXPECT_EQ(num(h.get(s("LMST"))), lst);
                EXPECT_EQ(num(h.get(s("Alt"))), alt) << site.lat << " " << target[0];
                EXPECT_EQ(num(h.get(s("Az"))), az) << site.lat << " " << target[0];

                // and back: the position comes round again
                h.call(s("ALTAZ2RADEC"));
                const double backRA = num(h.get(s("RA")));
                EXPECT_NEAR(num(h.get(s("Dec"))), target[1], 1e-6);
                // Close to the pole a tiny change of position swings the right ascension widely,
                // so there only the declination would be compared. The present targets stop at 80
                // degrees and all take this branch.
                if (std::fabs(target[1]) < 89.0) {
                    // RADiff takes the difference round the circle; the target at RA 0 may come
                    // back as 23.9999999, which a plain subtraction would put a day away.
                    EXPECT_NEAR(ModuleHorizel::RADiff(backRA, target[0]), 0.0, 1e-6);
                }
                EXPECT_GE(backRA, 0.0);
                EXPECT_LT(backRA, 24.0);
                EXPECT_EQ(h.get(s("UTDate")), dateArg(when)); // no conversion moves the date
            }
}

TEST_F(Members, ConversionsWithADateTakeItsSiderealTime)
{
    const double utDate = ut(2024, 6, 1, 0, 0);
    const double later = ut(2024, 6, 1, 5, 0);
    HLHelper h;
    setSite(h, 40.0, 105.0, utDate);
    // With -1 the object is a fixed position, so the date changes the sidereal time only and the
    // Alt and Az let below are what gets converted.
    h.let(s("PlanetNum"), -1);
    h.let(s("Alt"), 30);
    h.let(s("Az"), 120);
    h.call(s("ALTAZ2RADEC"), {dateArg(later)});
    const double lst = ModuleHorizel::CalcLST(later, 105.0);
    EXPECT_EQ(num(h.get(s("LMST"))), lst);
    EXPECT_EQ(ModAstroSubs::site().SiteLMST, lst);
    double ra = 0.0, dec = 0.0, alt = 30.0, az = 120.0;
    ModuleHorizel::ConvertALTAZRADEC(40.0, 105.0, lst, ra, dec, alt, az, 1);
    EXPECT_EQ(num(h.get(s("RA"))), ra);
    EXPECT_EQ(num(h.get(s("Dec"))), dec);

    // A planet is moved to the date first.
    h.let(s("PlanetNum"), 3);
    // Two steps in order: RA and Dec are replaced by the planet's for the given date, then Alt and
    // Az are computed from them. The RA and Dec left by the conversion above must not survive.
    h.call(s("RADEC2ALTAZ"), {dateArg(later)});
    double jupRA = 0.0, jupDec = 0.0;
    ModuleHorizel::PlanetRADEC(later, 3, jupRA, jupDec);
    EXPECT_EQ(num(h.get(s("RA"))), jupRA);
    EXPECT_EQ(num(h.get(s("Dec"))), jupDec);
    ModuleHorizel::ConvertALTAZRADEC(40.0, 105.0, lst, jupRA, jupDec, alt, az, 0);
    EXPECT_EQ(num(h.get(s("Alt"))), alt);
    EXPECT_EQ(num(h.get(s("Az"))), az);
    // The date argument serves its call alone: LMST now belongs to the later time while UTDate
    // still holds the first one.
    EXPECT_EQ(h.get(s("UTDate")), dateArg(utDate));
}

TEST_F(Members, ANewLongitudeWaitsForTheNextDate)
{
    const double when = ut(2024, 1, 10, 20, 0);
    HLHelper h;
    setSite(h, 50.0, 10.0, when);
    const double oldLST = num(h.get(s("LMST")));
    // From 10 to 100 degrees is 90 degrees, or 6 hours of sidereal time, so the old and the new
    // LMST cannot be confused.
    h.let(s("LNG"), 100.0);
    EXPECT_EQ(num(h.get(s("LMST"))), oldLST);
    // RADEC2ALTAZ without a date goes on with the LMST held...
    h.call(s("RADEC2ALTAZ"));
    EXPECT_EQ(num(h.get(s("LMST"))), oldLST);
    // ...ALTAZ2RADEC without one takes UTDate's for the new longitude
    h.call(s("ALTAZ2RADEC"));
    EXPECT_EQ(num(h.get(s("LMST"))), ModuleHorizel::CalcLST(when, 100.0));
}

TEST_F(Members, NowIsTheProgramsClock)
{
    Platform::FakeClock fake(QDateTime(QDate(2024, 3, 20), QTime(21, 15, 30), QTimeZone::utc()));
    Platform::setClock(&fake);
    const double now = ut(2024, 3, 20, 21, 15, 30);
    // The object is given the clock function, not a reading, so it follows the fake clock when
    // that is advanced further down.
    HLHelper h(&Platform::clock);
    h.let(s("lat"), 52.0);
    h.let(s("LNG"), 1.5);
    h.let(s("PlanetNum"), -1);
    h.let(s("RA"), 7.0);
    h.let(s("Dec"), 20.0);
    h.call(s("RADEC2ALTAZnow"));
    const double lst = ModuleHorizel::CalcLST(now, 1.5);
    EXPECT_EQ(num(h.get(s("LMST"))), lst);
    double ra = 7.0, dec = 20.0, alt = 0.0, az = 0.0;
    ModuleHorizel::ConvertALTAZRADEC(52.0, 1.5, lst, ra, dec, alt, az, 0);
    EXPECT_EQ(num(h.get(s("Alt"))), alt);

    fake.advanceSecs(3600);
    h.call(s("ALTAZ2RADECnow"));
    // The 3600 seconds are 1/24 of a day in the date numbers used here.
    EXPECT_EQ(num(h.get(s("LMST"))), ModuleHorizel::CalcLST(now + 1.0 / 24.0, 1.5));
    EXPECT_FALSE(h.get(s("UTDate")).isValid());

    const QDateTime instant = fake.nowUtc();
    EXPECT_EQ(num(h.call(s("GetTimeZone"))), ModuleHorizel::GetTimeZoneAt(instant));
    // The bias is the zone with its sign turned and in days: a zone of +1 hour gives -1/24.
    EXPECT_EQ(num(h.call(s("GetTZBias"))), -ModuleHorizel::GetTimeZoneAt(instant) / 24.0);
}

TEST_F(Members, GalacticPositionOfTheDatesEquator)
{
    const double j2000 = ut(2000, 1, 1, 12, 0);
    HLHelper h;
    setSite(h, 45.0, 0.0, j2000);
    // 180 degrees of right ascension on the equator
    h.let(s("RA"), 12.0);
    h.let(s("Dec"), 0);
    EXPECT_FALSE(h.call(s("EqToGal")).isValid());
    double b = 0.0, l = 0.0;
    // Units differ on the two sides: the object takes hours and gives degrees, eq_gal works in
    // radians, so RA 12 h goes in as pi. Its date argument also counts from another zero, which
    // kDayNumberOffset takes off.
    AstroLib::eq_gal(j2000 - AstroLib::kDayNumberOffset, M_PI, 0.0, &b, &l);
    EXPECT_NEAR(num(h.get(s("Glat"))), b * 180.0 / M_PI, 1e-6);
    EXPECT_NEAR(num(h.get(s("Glng"))), l * 180.0 / M_PI, 1e-6);

    // The galactic north pole and centre, J2000.
    h.let(s("RA"), 192.85948 / 15.0);
    h.let(s("Dec"), 27.12825);
    h.call(s("EqToGal"));
    // Only the latitude is checked, since longitude has no meaning at the pole.
    EXPECT_NEAR(num(h.get(s("Glat"))), 90.0, 0.01);
    h.let(s("RA"), 266.40499 / 15.0);
    h.let(s("Dec"), -28.93617);
    h.call(s("EqToGal"));
    EXPECT_NEAR(num(h.get(s("Glat"))), 0.0, 0.01);
    // The remainder brings a longitude just below 360 to just below 0, so 359.995 passes as
    // -0.005.
    EXPECT_NEAR(std::remainder(num(h.get(s("Glng"))), 360.0), 0.0, 0.01);

    // EqToGal with a date sets the sidereal time for it, as ALTAZ2RADEC does
    const double later = j2000 + 0.3;
    h.call(s("EqToGal"), {dateArg(later)});
    EXPECT_EQ(num(h.get(s("LMST"))), ModuleHorizel::CalcLST(later, 0.0));
}

struct PlanetLet
{
    const char *member;
    QVariant value;
    QVariant num; // PlanetNum afterwards (empty: unchanged from 4)
    QString name; // PlanetName afterwards
};

TEST_F(Members, PlanetNumAndPlanetName)
{
    const PlanetLet cases[] = {
        {"PlanetNum", 10.7, 10.0, s("Sun")},
        {"PlanetNum", 11, 11, s("Moon")},
        {"PlanetNum", -1, -1, s("")},
        {"PlanetNum", 8, 8, s("")},
        {"PlanetNum", 0, 0, s("Mercury")},
        {"PlanetNum", 12, 4, s("Saturn")},   // refused
        {"PlanetNum", -1.5, 4, s("Saturn")}, // whole part -2: refused
        {"PlanetName", s(" jupiter "), 3, s("JUPITER")},
        {"PlanetName", s("moon"), 11, s("MOON")},
        {"PlanetName", s("Vulcan"), -1, s("")},
        {"PlanetName", s(""), -1, s("")},
        {"PlanetName", QVariant(), -1, s("")},
        {"PlanetName", 3, -1, s("")},
    };
    for (const PlanetLet &c : cases) {
        HLHelper h;
        // Starting from 4 makes the outcomes distinct: a refusal still shows Saturn, a cleared
        // code shows -1.
        h.let(s("PlanetNum"), 4);
        h.let(QString::fromLatin1(c.member), c.value);
        EXPECT_EQ(num(h.get(s("PlanetNum"))), c.num.toDouble())
            << c.member << " := " << c.value.toString().toStdString();
        const QVariant name = h.get(s("PlanetName"));
        // An object without a name reads as empty text, not as an empty variant; toString() below
        // would give the same for both.
        EXPECT_TRUE(name.isValid());
        EXPECT_EQ(name.toString(), c.name)
            << c.member << " := " << c.value.toString().toStdString();
    }
}

} // namespace
