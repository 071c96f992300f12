// The helper as the programs reach it: libHLHelper.so, loaded through the object
// factory by the class name "HL_Helper.HLHelper", and called by member name.
#include "HelperTestSupport.h"

#include "ChildCase.h"

#include "astro/DateTimeValue.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"

#include "platform/ObjectFactory.h"

#include <QFile>
#include <QTimeZone>

#include <barrier>
#include <cmath>
#include <memory>
#include <thread>

using namespace HelperTest;

namespace {

using Library = HelperFixture;

const QString kClass = QStringLiteral("HL_Helper.HLHelper");

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// A function that returns a value cannot use ASSERT_, so a failed creation is recorded with the
// factory's error text and null is returned; the caller checks for null before using the helper.
std::unique_ptr<Platform::LateBound> makeHelper()
{
    QString error;
    auto helper = Platform::createObjectAs<Platform::LateBound>(kClass, &error);
    EXPECT_NE(helper, nullptr) << error.toStdString();
    return helper;
}

// Asks the Linux memory map of this process. A map that cannot be opened counts as not loaded; the
// leading slash ties the match to the start of the file name.
bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libHLHelper.so");
}

TEST_F(Library, IsLoadedByTheClassName)
{
    // Nothing in this program registers the class: the factory finds its library.
    ASSERT_FALSE(Platform::isObjectRegistered(kClass));
    QString error;
    // The name is spelt in another case than kClass, so the factory's lookup must ignore case.
    auto helper = Platform::createObjectAs<Platform::LateBound>(s("hl_helper.HLHELPER"), &error);
    ASSERT_NE(helper, nullptr) << error.toStdString();
    EXPECT_TRUE(libraryMapped());
    auto other = makeHelper();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other.get(), helper.get());
}

TEST_F(Library, ConvertsBothWaysAsTheMainProgramDoes)
{
    auto h = makeHelper();
    ASSERT_NE(h, nullptr);
    const double when = ut(2024, 10, 5, 1, 45);
    const double lat = -29.0;
    const double lng = 289.3;
    setSite(*h, lat, lng, when);
    // At -1 the helper works on the RA and Dec set next; a body's number makes UpdateRADEC fill
    // them in.
    h->let(s("PlanetNum"), -1);
    h->let(s("RA"), 6.75);
    h->let(s("Dec"), -52.7);
    h->call(s("RADEC2ALTAZ"), {dateArg(when)});
    const double lst = ModuleHorizel::CalcLST(when, lng);
    double ra = 6.75, dec = -52.7, alt = 0.0, az = 0.0;
    // The last argument sets the direction: 0 goes from RA and Dec to Alt and Az, 1 goes back,
    // with the results returned in the same variables.
    ModuleHorizel::ConvertALTAZRADEC(lat, lng, lst, ra, dec, alt, az, 0);
    EXPECT_DOUBLE_EQ(num(h->get(s("LMST"))), lst);
    EXPECT_DOUBLE_EQ(num(h->get(s("Alt"))), alt);
    EXPECT_DOUBLE_EQ(num(h->get(s("Az"))), az);

    h->let(s("Alt"), 30.5);
    h->let(s("Az"), 200.25);
    h->call(s("ALTAZ2RADEC"));
    ra = 0.0;
    dec = 0.0;
    alt = 30.5;
    az = 200.25;
    ModuleHorizel::ConvertALTAZRADEC(lat, lng, lst, ra, dec, alt, az, 1);
    EXPECT_DOUBLE_EQ(num(h->get(s("RA"))), ra);
    EXPECT_DOUBLE_EQ(num(h->get(s("Dec"))), dec);

    // The planets and the Sun are the main program's; the Moon differs only by the
    // helper's parallax rule, which takes the sidereal time its site holds.
    h->let(s("PlanetNum"), 5);
    h->call(s("UpdateRADEC"));
    double pRA = 0.0, pDec = 0.0;
    ModuleHorizel::PlanetRADEC(when, 5, pRA, pDec);
    EXPECT_DOUBLE_EQ(num(h->get(s("RA"))), pRA);
    EXPECT_DOUBLE_EQ(num(h->get(s("Dec"))), pDec);
    h->let(s("PlanetNum"), 11);
    h->call(s("UpdateRADEC"), {dateArg(when + 0.1)});
    double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
    // The Moon is asked for at when + 0.1, 2.4 hours on, but the expected site still has the
    // sidereal time of `when`: a date passed to UpdateRADEC does not move the one used for
    // parallax.
    ModuleMoon::SunMoonPosition(when + 0.1, ModuleMoon::ParallaxSite{lat, lng, lst}, moonRA,
                                moonDec, sunRA, sunDec);
    EXPECT_DOUBLE_EQ(num(h->get(s("RA"))), moonRA);
    EXPECT_DOUBLE_EQ(num(h->get(s("Dec"))), moonDec);
}

TEST_F(Library, ErrorsAndDatesCrossTheLibraryBoundary)
{
    auto h = makeHelper();
    ASSERT_NE(h, nullptr);
    // Written out instead of using errorOf() because the description is checked too. The catch
    // also shows that the exception thrown in the library is known by its type here.
    try {
        h->let(s("Glat"), 1);
        ADD_FAILURE() << "a let of a member without one went through";
    } catch (const Platform::LateBoundError &e) {
        EXPECT_EQ(e.number(), Platform::kErrNoSuchMember);
        EXPECT_EQ(e.description(), s("Object doesn't support this property or method"));
    }
    EXPECT_EQ(errorOf([&] { h->call(s("Park")); }), Platform::kErrNoSuchMember);

    const double start = ut(2024, 7, 1, 6, 0);
    setSite(*h, 52.0, 0.0, start);
    h->let(s("PlanetNum"), -1);
    h->let(s("RA"), 12.0);
    h->let(s("Dec"), 45.0);
    const QVariant t = h->call(s("NextTransit"));
    ASSERT_TRUE(Platform::isDateVariant(t)) << t.typeName();
    bool ok = false;
    const double transit = t.toDouble(&ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(transit, start);
    EXPECT_EQ(t.value<QDateTime>(), DateTimeValue::toQDateTime(transit));
    // a date the program made is taken as one
    h->let(s("UTDate"), QDateTime(QDate(2024, 7, 1), QTime(6, 0), QTimeZone::utc()));
    EXPECT_DOUBLE_EQ(num(h->get(s("LMST"))), ModuleHorizel::CalcLST(start, 0.0));
}

TEST_F(Library, NowIsTheLoadingProgramsClock)
{
    Platform::FakeClock fake(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6), QTimeZone::utc()));
    // Set in the test program, read inside the library: both must share one Platform clock.
    // TearDown takes the fake out again.
    Platform::setClock(&fake);
    auto h = makeHelper();
    ASSERT_NE(h, nullptr);
    h->let(s("LNG"), 75.0);
    h->let(s("PlanetNum"), -1);
    h->call(s("RADEC2ALTAZnow"));
    EXPECT_EQ(num(h->get(s("LMST"))), ModuleHorizel::CalcLST(ut(2031, 2, 3, 4, 5, 6), 75.0));
}

TEST_F(Library, ObjectsOnTwoThreadsKeepTheirOwnSite)
{
    const double when = ut(2025, 1, 12, 3, 0);
    std::barrier sync(2);
    double got[2] = {0.0, 0.0};
    // The sites lie far apart north and south because parallax shifts the Moon's declination with
    // latitude, which tells the two results apart.
    const double lat[2] = {55.0, -55.0};
    const double lng[2] = {355.0, 180.0};
    // The first wait lets both threads set their site before either computes, so a site shared
    // between them would show as a wrong declination. The second keeps both helpers alive until
    // both results are in. The waits stand outside the null checks, or a thread without a helper
    // would leave the other blocked.
    auto run = [&](int i) {
        auto h = makeHelper();
        if (h) {
            setSite(*h, lat[i], lng[i], when);
            h->let(s("PlanetNum"), 11);
        }
        sync.arrive_and_wait();
        if (h) {
            h->call(s("UpdateRADEC"));
            got[i] = h->get(s("Dec")).toDouble();
        }
        sync.arrive_and_wait();
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    for (int i = 0; i < 2; ++i) {
        double moonRA = 0.0, moonDec = 0.0, sunRA = 0.0, sunDec = 0.0;
        ModuleMoon::SunMoonPosition(
            when, ModuleMoon::ParallaxSite{lat[i], lng[i], ModuleHorizel::CalcLST(when, lng[i])},
            moonRA, moonDec, sunRA, sunDec);
        EXPECT_DOUBLE_EQ(got[i], moonDec) << i;
    }
}

TEST_F(Library, ALibraryThatCannotServeTheNameIsAClearError)
{
    // Two different failures: the first library does not exist, the second is the real helper
    // library, which loads but has no class Test.Other.
    Platform::registerObjectLibrary(s("Test.Missing"), s("NoSuchHelperLibrary"));
    Platform::registerObjectLibrary(s("Test.Other"), s("HLHelper"));
    QString error;
    EXPECT_EQ(Platform::createObject(s("Test.Missing"), &error), nullptr);
    EXPECT_TRUE(error.startsWith(s("Cannot create object \"Test.Missing\": its library ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(s("libNoSuchHelperLibrary.so cannot be loaded")))
        << error.toStdString();
    EXPECT_EQ(Platform::createObject(s("Test.Other"), &error), nullptr);
    EXPECT_EQ(error, s("Cannot create object \"Test.Other\": its library does not make it."));
    // The registrations would outlast this case, so they are removed; after that the factory knows
    // no such class and the message changes to a third kind.
    EXPECT_TRUE(Platform::unregisterObjectLibrary(s("Test.Missing")));
    EXPECT_TRUE(Platform::unregisterObjectLibrary(s("Test.Other")));
    EXPECT_EQ(Platform::createObject(s("Test.Other"), &error), nullptr);
    EXPECT_TRUE(error.contains(s("no class of that name"))) << error.toStdString();
}

// ---- The system's time zone, fixed per process: checked in child processes ----

TEST(HelperZoneChild, FiveHoursWest)
{
    // Run directly, the process would have whatever zone the machine is set to, so the case is
    // skipped unless a parent started it with TZ set.
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only as a child of HelperZone.*";
    auto h = makeHelper();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(num(h->call(s("GetTimeZone"))), -5.0);
    // The bias has the opposite sign and is in days: five hours west is -5 as a zone and 5 / 24,
    // about 0.208, as a bias.
    EXPECT_DOUBLE_EQ(num(h->call(s("GetTZBias"))), 5.0 / 24.0);
    EXPECT_EQ(h->call(s("GetTZBias")).metaType(), QMetaType::fromType<double>());
}

TEST(HelperZoneChild, NewYorkFollowsTheProgramsClock)
{
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only as a child of HelperZone.*";
    Platform::FakeClock fake(QDateTime(QDate(2023, 1, 15), QTime(12, 0), QTimeZone::utc()));
    Platform::setClock(&fake);
    auto h = makeHelper();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(num(h->call(s("GetTimeZone"))), -5.0);
    // The same helper is asked again after the clock moves from January to July: the offset goes
    // from -5 to -4, so it must follow the clock and not be kept from the first call.
    fake.set(QDateTime(QDate(2023, 7, 15), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(num(h->call(s("GetTimeZone"))), -4.0);
    EXPECT_DOUBLE_EQ(num(h->call(s("GetTZBias"))), 4.0 / 24.0);
    // This case does not use HelperFixture, so it must remove the fake itself before the local
    // object goes out of scope.
    Platform::setClock(nullptr);
}

TEST(HelperZone, GetTZBiasFollowsTheSystemZone)
{
    // In Etc zone names the sign is reversed: GMT+5 is five hours behind UTC, which is the -5 the
    // child expects.
    ChildCase::expectChildPasses(s("HelperZoneChild.FiveHoursWest"), {{s("TZ"), s("Etc/GMT+5")}});
}

TEST(HelperZone, DaylightTimeAtTheProgramsNow)
{
    ChildCase::expectChildPasses(s("HelperZoneChild.NewYorkFollowsTheProgramsClock"),
                                 {{s("TZ"), s("America/New_York")}});
}

} // namespace
