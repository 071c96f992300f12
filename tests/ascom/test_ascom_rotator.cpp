// The ASCOM driver object in this process against the loopback Alpaca telescope: the
// connection string, the site and its longitude conversion, slews both ways, park, stop
// with the settle wait, tracking, Halted, and what a refused command leaves behind.
#include "drivers/ascom/AscomRotator.h"
#include "drivers/common/DriverPort.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"

#include "AlpacaSimulator.h"
#include "QtPrinting.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using Ascom::AscomRotator;
using DriverCommon::DriverError;

namespace {

constexpr qint32 kAZ = 21, kEL = 22, kStatus = 27;

struct RecordingPort : DriverCommon::DriverPort
{
    void sendReport(qint32 handle, const QString &text) override { reports.append({handle, text}); }
    void endProgram() override { ended = true; }
    QStringList on(qint32 handle) const
    {
        QStringList out;
        for (const auto &r : reports)
            if (r.first == handle)
                out << r.second;
        return out;
    }
    QList<QPair<qint32, QString>> reports;
    bool ended = false;
};

class AscomDriver : public ::testing::Test
{
protected:
    AscomDriver()
    {
        rot.setAZreportHandle(kAZ);
        rot.setELreportHandle(kEL);
        rot.setStatusReportHandle(kStatus);
    }
    QVariant connectWith(const QString &ini)
    {
        QString s = ini;
        return rot.ConnectToDevice(s);
    }
    void connect(const QString &options = {})
    {
        ASSERT_EQ(connectWith(sim.address() + QStringLiteral("|") + options), QVariant(1));
        sim.clearRequests();
        port.reports.clear();
    }
    QVariant get(const char *name) { return rot.members().invokeGet(QString::fromLatin1(name)); }
    void let(const char *name, const QVariant &v)
    {
        rot.members().invokeLet(QString::fromLatin1(name), v);
    }
    QVariant call(const char *name, const QVariantList &a = {})
    {
        return rot.members().invokeCall(QString::fromLatin1(name), a);
    }
    // The error a member call fails with; number 0 when it did not fail.
    static DriverError failureOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const DriverError &e) {
            return e;
        }
        return {};
    }
    QStringList status() const { return port.on(kStatus); }
    bool waitUntilHalted(int timeoutMs = 10000)
    {
        return Platform::waitUntil([this] { return get("Halted").toBool(); }, timeoutMs) ==
               Platform::WaitResult::Done;
    }

    AlpacaSimulator sim;
    RecordingPort port;
    AscomRotator rot{port};
};

} // namespace

TEST_F(AscomDriver, ConnectionStrings)
{
    const QString addr = sim.address();
    const QString notSupplied =
        QStringLiteral("ASCOM driver name not supplied in connection request.");
    const QString failed = QStringLiteral("ASCOM Driver connection request failed: ");
    const struct Case
    {
        const char *name;
        QString ini;
        QVariant result;
        QString status; // the status text, or the start of it; empty: none
        bool useLatLng = false;
    } cases[] = {
        {"the address alone, without a bar", addr, 1, {}},
        {"the address and options", addr + "|USELATLNG=True|TRACKS=1|", 1, {}, true},
        {"options before the address", " uselatlng = 1 |" + addr + "|", 1, {}, true},
        {"a later address replaces an earlier one", "elsewhere:1/0|" + addr + "|", 1, {}},
        {"one character is no address", "x|" + addr + "|", 1, {}},
        {"an empty item ends the items", addr + "||USELATLNG=True|", 1, {}},
        {"a string beginning with a bar", "|" + addr + "|", 0, notSupplied},
        {"an empty string", "", 0, notSupplied},
        {"options only", "USELATLNG=True|", 0, notSupplied, true},
        {"a Boolean that is none", addr + "|USELATLNG=Yes|", QVariant(), failed + "Type mismatch"},
        {"a rate that is no number", addr + "|DECLINATIONRATE=fast|", QVariant(),
         failed + "Type mismatch"},
        {"no address", "telescope one!|", QVariant(), failed + "Not an Alpaca telescope address"},
        {"an unknown device number", "127.0.0.1:" + QString::number(sim.port()) + "/7|", QVariant(),
         failed + "The telescope refused PUT Connected (HTTP 400): Unknown device or path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator device;
        RecordingPort p;
        AscomRotator r(p);
        r.setStatusReportHandle(kStatus);
        QString ini = c.ini;
        ini.replace(addr, device.address());
        const QVariant result = r.ConnectToDevice(ini);
        EXPECT_EQ(result.isValid(), c.result.isValid());
        EXPECT_EQ(result, c.result);
        const QStringList texts = p.on(kStatus);
        if (c.status.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(" / ").toStdString();
            EXPECT_TRUE(device.connected);
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.first().startsWith(c.status)) << texts.first().toStdString();
        }
        EXPECT_EQ(r.useLatLng(), c.useLatLng);
    }
}

TEST_F(AscomDriver, ConnectingReadsTheTelescopeAndKeepsOptionsFromOneConnectionToTheNext)
{
    sim.canSlewAltAzAsync = false;
    sim.alignmentMode = 2;
    EXPECT_EQ(get("Async"), QVariant(false));
    EXPECT_FALSE(get("AlignmentMode").isValid());
    connect(QStringLiteral("USELATLNG=True|RIGHTASCENSIONRATE=0.5|DECLINATIONRATE=0.25|"));
    EXPECT_EQ(get("Async"), QVariant(false));
    EXPECT_EQ(get("AlignmentMode"), QVariant(2));
    EXPECT_TRUE(rot.useLatLng());
    EXPECT_DOUBLE_EQ(rot.decRate(), 0.25);

    // A new connection stops and lets go of the old telescope first; the options stay.
    AlpacaSimulator other;
    sim.canSlewAltAzAsync = true;
    sim.slewTimeMs = 60000;
    let("EL", 30);
    ASSERT_TRUE(sim.slewing());
    sim.clearRequests();
    QString ini = other.address();
    EXPECT_EQ(rot.ConnectToDevice(ini), QVariant(1));
    EXPECT_EQ(sim.commands(),
              (QStringList{"abortslew", "tracking Tracking=False", "connected Connected=False"}));
    EXPECT_FALSE(sim.connected);
    EXPECT_TRUE(other.connected);
    EXPECT_EQ(get("Async"), QVariant(true));
    EXPECT_TRUE(rot.useLatLng());
    EXPECT_DOUBLE_EQ(rot.decRate(), 0.25);
    EXPECT_DOUBLE_EQ(rot.raRate(), 0.5);

    // DisconnectFromDevice only drops the link; the telescope stays held.
    call("DisconnectFromDevice");
    EXPECT_FALSE(other.connected);
    EXPECT_TRUE(rot.hasTelescope());
}

TEST_F(AscomDriver, AnUnreachableTelescopeFailsTheConnectionAndStaysHeld)
{
    AlpacaSimulator gone;
    const QString address = gone.address();
    gone.stop();
    QString ini = address;
    EXPECT_FALSE(rot.ConnectToDevice(ini).isValid());
    ASSERT_EQ(status().size(), 1);
    EXPECT_TRUE(
        status().first().startsWith("ASCOM Driver connection request failed: The telescope at " +
                                    address + " cannot be reached"))
        << status().first().toStdString();
    EXPECT_TRUE(rot.hasTelescope());
    // Every later call goes to the address and fails with the link's text on the status line.
    port.reports.clear();
    const DriverError e = failureOf([this] { call("MoveToAZEL", {10, 20}); });
    EXPECT_EQ(e.number, Ascom::AlpacaTelescope::kErrNoAnswer);
    ASSERT_EQ(status().size(), 1);
    EXPECT_TRUE(status().first().startsWith("ASCOM AtPark failed: The telescope at"))
        << status().first().toStdString();
}

TEST_F(AscomDriver, TheSiteReachesTheTelescopeOnlyWithItsOption)
{
    connect();
    sim.siteLongitude = -75;
    let("Longitude", 10);
    let("Latitude", 52);
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_DOUBLE_EQ(get("Longitude").toDouble(), 75.0);

    connect(QStringLiteral("USELATLNG=True|"));
    const struct
    {
        double west;
        double east;
    } lets[] = {{10, -10}, {350, 10}, {180, -180}, {180.5, 179.5}, {0, 0}, {359.75, 0.25}};
    for (const auto &c : lets) {
        let("Longitude", c.west);
        EXPECT_DOUBLE_EQ(sim.siteLongitude, c.east) << c.west;
    }
    const struct
    {
        double east;
        double west;
    } gets[] = {{-75, 75}, {120, 240}, {0, 0}, {-180, 180}, {180, 180}, {0.25, 359.75}};
    for (const auto &c : gets) {
        sim.siteLongitude = c.east;
        EXPECT_DOUBLE_EQ(get("Longitude").toDouble(), c.west) << c.east;
    }
    let("Latitude", -33.5);
    EXPECT_DOUBLE_EQ(sim.siteLatitude, -33.5);
    EXPECT_DOUBLE_EQ(get("Latitude").toDouble(), -33.5);
    // A latitude no site can have is refused by the driver; the telescope never gets it.
    port.reports.clear();
    const DriverError e = failureOf([this] { let("Latitude", 95); });
    EXPECT_EQ(e.number, DriverCommon::kErrInvalidValue);
    EXPECT_EQ(e.description.toStdString(), "Latitude out of range: 95 (allowed -90 to 90)");
    EXPECT_DOUBLE_EQ(sim.siteLatitude, -33.5);
}

TEST_F(AscomDriver, SiteMembersWithoutATelescopeFail)
{
    EXPECT_EQ(failureOf([this] { get("Latitude"); }).number, DriverProtocol::kErrObjectNotSet);
    EXPECT_EQ(failureOf([this] { get("Longitude"); }).number, DriverProtocol::kErrObjectNotSet);
    let("Longitude", 10); // without the option: nothing to do
    EXPECT_EQ(failureOf([this] { call("Park"); }).number, DriverProtocol::kErrObjectNotSet);
    EXPECT_EQ(failureOf([this] { call("StopMoving"); }).number, DriverProtocol::kErrObjectNotSet);
    EXPECT_EQ(failureOf([this] { call("MoveToEL", {10}); }).number,
              DriverProtocol::kErrObjectNotSet);
    // The moves that check say so instead.
    call("MoveToAZEL", {10, 20});
    call("MoveToRadec", {1, 2});
    EXPECT_EQ(status(), (QStringList{"Connect to ASCOM telescope before moving.",
                                     "Connect to ASCOM telescope before moving."}));
    // Reads report the stored values, and nothing stored is no position (never 0.00);
    // Halted keeps its flag.
    EXPECT_FALSE(get("AZ").isValid());
    EXPECT_TRUE(port.on(kAZ).isEmpty());
    EXPECT_EQ(get("Halted"), QVariant(true));
    EXPECT_EQ(get("Identity"), QVariant("ASCOM 01.00.000"));
    EXPECT_TRUE(failureOf([this] { call("AcceptMsg", {"AZ 1"}); }).number ==
                DriverProtocol::kErrMissingMember);
}

TEST_F(AscomDriver, AltAzSlewsCommandBothAxes)
{
    connect();
    sim.azimuth = 120;
    sim.altitude = 10;
    EXPECT_DOUBLE_EQ(get("AZ").toDouble(), 120.0);
    EXPECT_EQ(port.on(kAZ), QStringList{"120.00"});
    let("EL", 30);
    let("EL", 35);
    call("MoveToAZ", {200});
    call("MoveToEL", {45.5});
    call("MoveToAZEL", {"12.5", 60});
    EXPECT_EQ(sim.commands(), (QStringList{"slewtoaltazasync Altitude=30 Azimuth=120",
                                           "slewtoaltazasync Altitude=35 Azimuth=120",
                                           "slewtoaltazasync Altitude=35 Azimuth=200",
                                           "slewtoaltazasync Altitude=45.5 Azimuth=120",
                                           "slewtoaltazasync Altitude=60 Azimuth=12.5"}));
    EXPECT_DOUBLE_EQ(sim.azimuth, 12.5);
    // The stored values are the host's and the last reads, not the targets.
    EXPECT_EQ(rot.storedAZ(), QVariant(120.0));
    EXPECT_EQ(rot.storedEL(), QVariant(35));

    // A single-axis move with nothing stored for the other axis keeps it where it is.
    AlpacaSimulator fresh;
    fresh.azimuth = 77;
    RecordingPort p;
    AscomRotator r(p);
    QString ini = fresh.address();
    ASSERT_EQ(r.ConnectToDevice(ini), QVariant(1));
    r.MoveToEL(20);
    EXPECT_EQ(fresh.commands().last(), "slewtoaltazasync Altitude=20 Azimuth=77");
}

// A reading that is no position of the axis leaves it unknown: told once with the answer,
// nothing on the position channel, and no single-axis move sends the other axis blind.
TEST_F(AscomDriver, AReadingThatIsNoPositionLeavesTheAxisUnknown)
{
    const struct Case
    {
        const char *name;
        QJsonValue answer;
        QString told;
    } cases[] = {
        {"out of range", 400.0, "Azimuth of the telescope out of range: 400"},
        {"below range", -1.0, "Azimuth of the telescope out of range: -1"},
        {"a text", QStringLiteral("abc"), "Azimuth of the telescope is not a number: \"abc\""},
        {"a Boolean", true, "Azimuth of the telescope is not a number: True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        RecordingPort p;
        AscomRotator r(p);
        r.setAZreportHandle(kAZ);
        r.setStatusReportHandle(kStatus);
        QString ini = mount.address();
        ASSERT_EQ(r.ConnectToDevice(ini), QVariant(1));
        // A good reading first: the bad one must not leave it standing.
        mount.azimuth = 33;
        EXPECT_EQ(r.AZ(), QVariant(33.0));
        mount.values.insert("azimuth", c.answer);
        EXPECT_FALSE(r.AZ().isValid());
        EXPECT_EQ(p.on(kAZ), QStringList{"33.00"});
        ASSERT_EQ(p.on(kStatus).size(), 1);
        EXPECT_TRUE(p.on(kStatus).first().startsWith(c.told))
            << p.on(kStatus).first().toStdString();
        mount.clearRequests();
        const DriverError e = failureOf([&r] { r.MoveToEL(45); });
        EXPECT_EQ(e.description,
                  "No move: the telescope's azimuth is not known, and a move sends both axes.");
        EXPECT_TRUE(mount.commands().isEmpty()) << mount.commands().join(" / ").toStdString();
        // Readable again: the move goes where the mount stands.
        mount.values.remove("azimuth");
        r.MoveToEL(45);
        EXPECT_EQ(mount.commands().last(), "slewtoaltazasync Altitude=45 Azimuth=33");
    }

    // A read the mount refuses fails, and the reading before it is no longer the position.
    connect();
    sim.azimuth = 12;
    EXPECT_EQ(get("AZ"), QVariant(12.0));
    sim.errors.insert("azimuth", {AlpacaSimulator::kNotConnected, "Encoder fault"});
    EXPECT_EQ(failureOf([this] { get("AZ"); }).description, "Encoder fault");
    EXPECT_FALSE(rot.storedAZ().isValid());
}

TEST_F(AscomDriver, SlewsTheTelescopeCannotMakeOrRefuses)
{
    connect();
    sim.canSlewAltAzAsync = false;
    sim.slewTimeMs = 200;
    // The blocking slew returns when it has ended and reports both axes.
    call("MoveToAZEL", {90, 45});
    EXPECT_FALSE(sim.slewing());
    EXPECT_EQ(sim.commands(), QStringList{"slewtoaltaz Altitude=45 Azimuth=90"});
    EXPECT_EQ(port.on(kAZ), QStringList{"90.00"});
    EXPECT_EQ(port.on(kEL), QStringList{"45.00"});
    EXPECT_EQ(get("Halted"), QVariant(true));

    sim.canSlewAltAz = false;
    sim.clearRequests();
    call("MoveToAZEL", {91, 45});
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_EQ(status(), QStringList{"Driver Cannot SlewToAltaz."});

    // The telescope's refusal fails the call with its number and text, on the status line too.
    sim.canSlewAltAzAsync = true;
    port.reports.clear();
    const DriverError e = failureOf([this] { call("MoveToAZEL", {10, 95}); });
    EXPECT_EQ(e.number, AlpacaSimulator::kInvalidValue);
    EXPECT_EQ(e.description, "Azimuth or altitude out of range");
    EXPECT_EQ(status(),
              QStringList{"ASCOM SlewToAltAzAsync failed: Azimuth or altitude out of range"});
    EXPECT_EQ(get("Halted"), QVariant(true)); // nothing moves
    // A value that is no number never reaches the telescope.
    sim.clearRequests();
    EXPECT_EQ(failureOf([this] {
                  call("MoveToAZEL", {"north", 10});
              }).number,
              DriverProtocol::kErrTypeMismatch);
    EXPECT_TRUE(sim.commands().isEmpty());
    // An HTTP failure is the link's error.
    sim.httpErrors.insert("slewtoaltazasync", 500);
    port.reports.clear();
    const DriverError h = failureOf([this] { call("MoveToAZEL", {10, 20}); });
    EXPECT_EQ(h.number, Ascom::AlpacaTelescope::kErrNoAnswer);
    ASSERT_EQ(status().size(), 1);
    EXPECT_EQ(status().first(), "ASCOM SlewToAltAzAsync failed: The telescope refused PUT "
                                "SlewToAltAzAsync (HTTP 500): Simulated failure");
}

TEST_F(AscomDriver, EveryMoveUnparksAParkedTelescopeThatCanUnpark)
{
    connect();
    sim.atPark = true;
    call("MoveToAZEL", {100, 20});
    EXPECT_EQ(sim.commands(), (QStringList{"unpark", "slewtoaltazasync Altitude=20 Azimuth=100"}));
    // One that cannot unpark refuses the slew.
    sim.atPark = true;
    sim.canUnpark = false;
    sim.clearRequests();
    const DriverError e = failureOf([this] { call("MoveToAZEL", {100, 20}); });
    EXPECT_EQ(e.number, AlpacaSimulator::kParked);
    EXPECT_EQ(e.description, "The telescope is parked");
    EXPECT_EQ(sim.commands(), QStringList{"slewtoaltazasync Altitude=20 Azimuth=100"});
}

TEST_F(AscomDriver, RaDecSlews)
{
    connect();
    call("MoveToRadec", {5.5, -20.25});
    EXPECT_EQ(sim.commands(),
              (QStringList{"tracking Tracking=True",
                           "slewtocoordinatesasync Declination=-20.25 RightAscension=5.5"}));
    EXPECT_TRUE(sim.tracking);
    EXPECT_DOUBLE_EQ(sim.rightAscension, 5.5);

    // The blocking slew switches tracking off again when it has ended.
    sim.canSlewAsync = false;
    sim.slewTimeMs = 200;
    sim.clearRequests();
    call("MoveToRadec", {6, 10});
    EXPECT_EQ(sim.commands(), (QStringList{"tracking Tracking=True",
                                           "slewtocoordinates Declination=10 RightAscension=6",
                                           "tracking Tracking=False"}));
    EXPECT_FALSE(sim.tracking);
    EXPECT_DOUBLE_EQ(sim.declination, 10.0);

    sim.canSlew = false;
    sim.clearRequests();
    call("MoveToRadec", {6, 10});
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_EQ(status(), QStringList{"Cannot Slew to Coordinates (RADEC)."});

    sim.canSlew = true;
    sim.canSlewAsync = true;
    // A right ascension no object has is refused before the telescope hears of it.
    sim.clearRequests();
    const DriverError e = failureOf([this] { call("MoveToRadec", {25, 10}); });
    EXPECT_EQ(e.number, DriverCommon::kErrInvalidValue);
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_EQ(get("Halted"), QVariant(true));
}

TEST_F(AscomDriver, ParkWithTheTelescopesOwnPark)
{
    connect();
    sim.slewTimeMs = 1500;
    let("ParkAz", 180);
    let("ParkEL", 10);
    call("Park");
    EXPECT_EQ(sim.commands(), QStringList{"park"});
    // The operator learns that the mount goes to its own park position.
    EXPECT_EQ(status(), QStringList{"Parking at the telescope's own park position, not at the "
                                    "definition's (AZ 180.00 EL 10.00)."});
    EXPECT_EQ(get("Halted"), QVariant(false));
    EXPECT_EQ(get("AtPark"), QVariant(false));
    ASSERT_TRUE(waitUntilHalted());
    EXPECT_EQ(get("AtPark"), QVariant(true));
    // A stop at park sends only the abort, which the parked mount refuses, and waits for
    // nothing.
    sim.clearRequests();
    call("StopMoving");
    EXPECT_EQ(sim.commands(), QStringList{"abortslew"});
    sim.clearRequests();
    call("UnPark");
    EXPECT_EQ(sim.commands(), QStringList{"unpark"});
    EXPECT_EQ(get("AtPark"), QVariant(false));
}

TEST_F(AscomDriver, ParkWithoutTheTelescopesOwnParkMovesToTheParkPosition)
{
    connect();
    sim.canPark = false;
    sim.azimuth = 120;
    sim.altitude = 40;
    get("AZ");
    get("EL");
    let("ParkAz", 180);
    let("ParkEL", 5);
    call("Park");
    // Elevation first (the azimuth stays), then the azimuth, ending at the park position.
    EXPECT_EQ(sim.commands(), (QStringList{"slewtoaltazasync Altitude=5 Azimuth=120",
                                           "slewtoaltazasync Altitude=5 Azimuth=180"}));
    EXPECT_EQ(status(), QStringList{"Parking at the definition's park position (AZ 180.00 EL "
                                    "5.00): the telescope cannot park by itself."});
    EXPECT_DOUBLE_EQ(sim.azimuth, 180.0);
    EXPECT_DOUBLE_EQ(sim.altitude, 5.0);
    // With a telescope held, AtPark is what the telescope says.
    EXPECT_EQ(get("AtPark"), QVariant(false));
}

TEST_F(AscomDriver, StopReturnsOnceAbortedAndHaltedWaitsTheSettleTime)
{
    connect();
    sim.slewTimeMs = 60000;
    sim.slewSettleTime = 2;
    call("MoveToAZEL", {300, 50});
    EXPECT_EQ(get("Halted"), QVariant(false));
    sim.clearRequests();
    QElapsedTimer timer;
    timer.start();
    call("StopMoving");
    // The call ends once the mount says it no longer slews, and tells what happened.
    EXPECT_LT(timer.elapsed(), 1500);
    // The abort goes first.
    EXPECT_EQ(sim.commands(), (QStringList{"abortslew", "tracking Tracking=False"}));
    EXPECT_EQ(sim.requests.value(0).member, "abortslew");
    EXPECT_EQ(sim.reads("slewsettletime"), 1);
    EXPECT_FALSE(sim.slewing());
    EXPECT_EQ(status().last(), "Stopped: the slew was aborted.");
    // The mount settles before it counts as at rest.
    EXPECT_EQ(get("Halted"), QVariant(false));
    ASSERT_TRUE(waitUntilHalted());
    EXPECT_GE(timer.elapsed(), 1950);

    // With nothing slewing the stop says so.
    sim.slewSettleTime = 0;
    call("StopMoving");
    EXPECT_EQ(status().last(), "Stopped: no slew was running.");
    EXPECT_EQ(get("Halted"), QVariant(true));

    // A mount that goes on slewing after the abort fails the stop.
    sim.slewTimeMs = 60000;
    call("MoveToAZEL", {200, 40});
    sim.refuse = [](const AlpacaSimulator::Request &r) -> std::optional<QPair<int, QString>> {
        if (r.member == QLatin1String("abortslew"))
            return QPair<int, QString>{0, QString()}; // "done", but nothing stops
        return std::nullopt;
    };
    const DriverError e = failureOf([this] { call("StopMoving"); });
    EXPECT_EQ(e.description, "The telescope still slews after AbortSlew.");
    EXPECT_TRUE(sim.slewing());

    // A mount that does not track and refuses Tracking=False has stopped all the same.
    sim.refuse = [](const AlpacaSimulator::Request &r) -> std::optional<QPair<int, QString>> {
        if (r.verb == QLatin1String("PUT") && r.member == QLatin1String("tracking"))
            return QPair<int, QString>{AlpacaSimulator::kInvalidOperation, "Not now"};
        return std::nullopt;
    };
    port.reports.clear();
    EXPECT_EQ(failureOf([this] { call("StopMoving"); }).number, 0);
    EXPECT_FALSE(sim.slewing());
    EXPECT_EQ(status(), QStringList{"Stopped: the slew was aborted."});

    // A telescope that cannot set tracking is only told to abort.
    sim.canSetTracking = false;
    sim.slewSettleTime = 0;
    sim.clearRequests();
    call("StopMoving");
    EXPECT_EQ(sim.commands(), QStringList{"abortslew"});
}

TEST_F(AscomDriver, TrackingModes)
{
    connect(QStringLiteral("DECLINATIONRATE=0.5|"));
    const struct Case
    {
        QVariant mode;
        QStringList commands;
        QVariant stored;
    } cases[] = {
        {1,
         {"tracking Tracking=False", "rightascensionrate RightAscensionRate=0.0365",
          "declinationrate DeclinationRate=0.5", "tracking Tracking=True"},
         1},
        {0,
         {"tracking Tracking=False", "rightascensionrate RightAscensionRate=0",
          "declinationrate DeclinationRate=0.5", "tracking Tracking=True"},
         0},
        {5,
         {"tracking Tracking=False", "rightascensionrate RightAscensionRate=0",
          "declinationrate DeclinationRate=0.5", "tracking Tracking=True"},
         0},
        {-1, {"tracking Tracking=False"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toString().toStdString());
        sim.clearRequests();
        let("Tracking", c.mode);
        EXPECT_EQ(sim.commands(), c.commands);
        EXPECT_DOUBLE_EQ(rot.raRate(),
                         c.mode == QVariant(1) ? AscomRotator::kLunarRateOffset : 0.0);
    }
    EXPECT_FALSE(sim.tracking);
    // The Get asks the telescope.
    sim.tracking = true;
    EXPECT_EQ(get("Tracking"), QVariant(true));

    // Without a declination rate, and with a telescope that cannot set its rates.
    connect(QStringLiteral("DECLINATIONRATE=0|"));
    sim.canSetRightAscensionRate = false;
    let("Tracking", 1);
    EXPECT_EQ(sim.commands(), (QStringList{"tracking Tracking=False", "tracking Tracking=True"}));
    // A telescope that cannot set tracking hears nothing; the mode is kept.
    sim.canSetTracking = false;
    sim.clearRequests();
    let("Tracking", -1);
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_EQ(failureOf([this] { let("Tracking", "moon"); }).number,
              DriverProtocol::kErrTypeMismatch);
}

TEST_F(AscomDriver, HaltedFollowsTheTelescopesSlewing)
{
    connect();
    EXPECT_EQ(get("Halted"), QVariant(true));
    sim.slewTimeMs = 1500;
    let("AZ", 45);
    EXPECT_EQ(get("Halted"), QVariant(false));
    EXPECT_TRUE(sim.slewing());
    ASSERT_TRUE(waitUntilHalted());
    EXPECT_FALSE(sim.slewing());
    EXPECT_DOUBLE_EQ(sim.azimuth, 45.0);
    // A host's let is corrected by what the telescope does.
    let("Halted", false);
    EXPECT_EQ(get("Halted"), QVariant(true));

    // A slew started elsewhere reads as motion too.
    sim.slewTimeMs = 60000;
    Ascom::AlpacaTelescope other(*Ascom::AlpacaAddress::parse(sim.address()));
    other.put("SlewToAltAzAsync", {{"Azimuth", 10.0}, {"Altitude", 10.0}});
    EXPECT_EQ(get("Halted"), QVariant(false));
    call("StopMoving");
    EXPECT_EQ(get("Halted"), QVariant(true));

    // A telescope that slews only in Alt/Az still tells the end of our move.
    sim.canSlew = false;
    sim.slewTimeMs = 1500;
    let("AZ", 90);
    EXPECT_EQ(get("Halted"), QVariant(false));
    ASSERT_TRUE(waitUntilHalted());
    EXPECT_DOUBLE_EQ(sim.azimuth, 90.0);
}

TEST_F(AscomDriver, ShutDownStopsTheMountAndDisconnects)
{
    connect();
    sim.slewTimeMs = 60000;
    sim.slewSettleTime = 30; // not waited at the end
    call("MoveToAZEL", {10, 20});
    sim.clearRequests();
    QElapsedTimer timer;
    timer.start();
    call("ShutDown");
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(port.ended);
    EXPECT_EQ(sim.commands(),
              (QStringList{"abortslew", "tracking Tracking=False", "connected Connected=False"}));
}

TEST_F(AscomDriver, AStopSendsTheAbortFirstWhateverFailsAroundIt)
{
    const struct Case
    {
        const char *name;
        std::function<void(AlpacaSimulator &)> fault;
        QStringList commands;
        bool stopFails;
        bool toldFailure = true; // a failure is on the status line
    } cases[] = {
        {"AtPark cannot be read once",
         [](AlpacaSimulator &s) {
             s.errors.insert("atpark", {AlpacaSimulator::kNotConnected, "Serial link busy"});
             s.errorsLeft.insert("atpark", 1);
         },
         {"abortslew", "tracking Tracking=False"},
         false},
        {"tracking cannot be switched off while slewing",
         [](AlpacaSimulator &s) { s.refuseTrackingWhileSlewing = true; },
         {"abortslew", "tracking Tracking=False"},
         false,
         false},
        {"CanSetTracking cannot be read once",
         // Asked again after the abort, it fails again: the mount may still track.
         [](AlpacaSimulator &s) { s.httpErrors.insert("cansettracking", 500); },
         {"abortslew"},
         true},
        {"the abort itself is refused",
         [](AlpacaSimulator &s) {
             s.errors.insert("abortslew", {AlpacaSimulator::kInvalidOperation, "Motor fault"});
         },
         {"abortslew", "tracking Tracking=False"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        RecordingPort p;
        AscomRotator r(p);
        r.setStatusReportHandle(kStatus);
        QString ini = mount.address();
        ASSERT_EQ(r.ConnectToDevice(ini), QVariant(1));
        // An equatorial slew: the mount tracks while it slews.
        mount.slewTimeMs = 60000;
        r.MoveToRadec(5.5, 20);
        ASSERT_TRUE(mount.slewing());
        ASSERT_TRUE(mount.tracking);
        c.fault(mount);
        mount.clearRequests();
        const DriverError e = failureOf([&r] { r.StopMoving(); });
        EXPECT_EQ(e.number != 0, c.stopFails) << e.description.toStdString();
        EXPECT_EQ(mount.commands(), c.commands);
        if (!mount.errors.contains("abortslew")) {
            EXPECT_FALSE(mount.slewing());
        }
        // What failed is on the status line; a refusal that the stop overcame is not.
        EXPECT_EQ(!p.on(kStatus).filter("failed").isEmpty(), c.toldFailure)
            << p.on(kStatus).join(" / ").toStdString();
    }
}

TEST_F(AscomDriver, AStopOfAParkedMountWhoseAtParkCannotBeReadEndsQuietly)
{
    connect();
    sim.atPark = true;
    sim.errors.insert("atpark", {AlpacaSimulator::kNotConnected, "Serial link busy"});
    call("StopMoving");
    // The abort is tried; the mount says it is parked, so there was nothing to stop.
    EXPECT_EQ(sim.commands(), QStringList{"abortslew"});
    EXPECT_TRUE(status().filter("Stopped").isEmpty());
    EXPECT_EQ(sim.reads("slewsettletime"), 0);
    EXPECT_EQ(get("Halted"), QVariant(true));
}

TEST_F(AscomDriver, AnAltAzMoveSwitchesTrackingOffFirst)
{
    const struct Case
    {
        const char *name;
        bool async;
        std::function<void()> move;
        QString slew;
    } cases[] = {
        {"MoveToAZEL, asynchronous", true,
         [this] {
             call("MoveToAZEL", {200, 30});
         },
         "slewtoaltazasync Altitude=30 Azimuth=200"},
        {"MoveToAZEL, blocking", false,
         [this] {
             call("MoveToAZEL", {200, 30});
         },
         "slewtoaltaz Altitude=30 Azimuth=200"},
        {"AZ let", true, [this] { let("AZ", 200); }, "slewtoaltazasync Altitude=30 Azimuth=200"},
        {"MoveToEL", false, [this] { call("MoveToEL", {30}); },
         "slewtoaltaz Altitude=30 Azimuth=200"},
    };
    connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.azimuth = 200;
        sim.altitude = 30;
        get("AZ");
        get("EL");
        sim.azimuth = 10;
        sim.altitude = 10;
        sim.canSlewAltAzAsync = c.async;
        sim.tracking = true; // left on by an equatorial slew, or by the hand controller
        sim.clearRequests();
        port.reports.clear();
        c.move();
        EXPECT_EQ(sim.commands(), (QStringList{"tracking Tracking=False", c.slew}));
        EXPECT_TRUE(waitUntilHalted());
        EXPECT_DOUBLE_EQ(sim.azimuth, 200.0);
        EXPECT_DOUBLE_EQ(sim.altitude, 30.0);
        EXPECT_TRUE(status().isEmpty()) << status().join(" / ").toStdString();
    }
    // A mount that does not track hears no tracking command.
    sim.canSlewAltAzAsync = true;
    sim.clearRequests();
    call("MoveToAZEL", {100, 20});
    EXPECT_EQ(sim.commands(), QStringList{"slewtoaltazasync Altitude=20 Azimuth=100"});
}

TEST_F(AscomDriver, TheMotorFlagsAreTheMountsSlewing)
{
    // Without a telescope they are what the host wrote.
    EXPECT_EQ(get("AZmotorOn"), QVariant(false));
    let("ELmotorOn", true);
    EXPECT_EQ(get("ELmotorOn"), QVariant(true));
    let("ELmotorOn", false);

    connect();
    EXPECT_EQ(get("AZmotorOn"), QVariant(false));
    sim.slewTimeMs = 1500;
    call("MoveToAZEL", {45, 20});
    EXPECT_EQ(get("AZmotorOn"), QVariant(true));
    EXPECT_EQ(get("ELmotorOn"), QVariant(true));
    ASSERT_TRUE(waitUntilHalted());
    EXPECT_EQ(get("AZmotorOn"), QVariant(false));
    EXPECT_EQ(get("ELmotorOn"), QVariant(false));
    // A slew started elsewhere turns them on too; a failed read fails the get.
    sim.slewTimeMs = 60000;
    Ascom::AlpacaTelescope other(*Ascom::AlpacaAddress::parse(sim.address()));
    other.put("SlewToAltAzAsync", {{"Azimuth", 10.0}, {"Altitude", 10.0}});
    EXPECT_EQ(get("AZmotorOn"), QVariant(true));
    sim.errors.insert("slewing", {AlpacaSimulator::kNotConnected, "Serial link busy"});
    EXPECT_EQ(failureOf([this] { get("ELmotorOn"); }).description, "Serial link busy");
}

// A mount that acknowledges a change of Tracking and does not make it fails the write, and a
// stop of a mount that goes on tracking is no stop; the Get tells what the mount does now.
TEST_F(AscomDriver, TrackingThatTheMountAcknowledgesButDoesNotMakeFails)
{
    connect();
    const struct Case
    {
        const char *name;
        QString ignored; // the Tracking value the mount acknowledges and ignores
        bool trackingBefore;
        std::function<void()> act;
        QString failure;
    } cases[] = {
        {"switched on", "True", false, [this] { let("Tracking", 0); },
         "The telescope acknowledged Tracking=True but does not track."},
        {"switched off", "False", true, [this] { let("Tracking", -1); },
         "The telescope acknowledged Tracking=False but still tracks."},
        {"a stop", "False", true, [this] { call("StopMoving"); },
         "The telescope acknowledged Tracking=False but still tracks."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.tracking = c.trackingBefore;
        const QString ignored = c.ignored;
        sim.ignore = [ignored](const AlpacaSimulator::Request &r) {
            return r.member == QLatin1String("tracking") &&
                   r.parameters.value(QStringLiteral("Tracking")) == ignored;
        };
        port.reports.clear();
        const DriverError e = failureOf(c.act);
        EXPECT_EQ(e.description, c.failure);
        EXPECT_EQ(status().filter("Stopped:"), QStringList());
        EXPECT_TRUE(status().contains(c.failure)) << status().join(" / ").toStdString();
        EXPECT_EQ(get("Tracking"), QVariant(c.trackingBefore));
    }
    // Switched off at the mount: the Get says so.
    sim.ignore = nullptr;
    let("Tracking", 0);
    EXPECT_EQ(get("Tracking"), QVariant(true));
    sim.tracking = false;
    EXPECT_EQ(get("Tracking"), QVariant(false));
    // A stop of a mount that tracks, and does stop, says what it stopped.
    let("Tracking", 0);
    call("StopMoving");
    EXPECT_FALSE(sim.tracking);
    EXPECT_EQ(status().last(), "Stopped: tracking was switched off.");
}

// The same failure at every poll is told once, until it changes; a mount that can no longer
// be reached, or that says it is not connected, is told once too; once it answers again the
// driver connects it again, says so, and carries out the stop that failed meanwhile.
TEST_F(AscomDriver, FailuresAreToldOnceAndTheMountIsConnectedAgain)
{
    connect();
    const auto toldOnce = [this](const QString &part) { return status().filter(part).size() == 1; };
    // A reading out of range.
    sim.values.insert("azimuth", 400.0);
    for (int i = 0; i < 3; ++i)
        get("AZ");
    EXPECT_TRUE(toldOnce("400")) << status().join(" / ").toStdString();
    sim.values.remove("azimuth");
    get("AZ");
    sim.values.insert("azimuth", 400.0);
    get("AZ");
    EXPECT_EQ(status().filter("400").size(), 2) << "told again once it changed";
    sim.values.remove("azimuth");

    // Gone: told once; the stop fails.
    sim.slewTimeMs = 60000;
    call("MoveToAZEL", {200, 30});
    ASSERT_TRUE(sim.slewing());
    port.reports.clear();
    sim.goAway();
    for (int i = 0; i < 3; ++i) {
        failureOf([this] { get("AZ"); });
        failureOf([this] { get("Halted"); });
    }
    EXPECT_NE(failureOf([this] { call("StopMoving"); }).number, 0);
    // The polls once; the stop's abort, a command, is told as it fails.
    EXPECT_EQ(status().filter("cannot be reached").size(), 2) << status().join(" / ").toStdString();
    EXPECT_TRUE(toldOnce("AbortSlew failed"));
    // Back, and not connected as a restarted mount is: connected again, and stopped.
    sim.connected = false;
    sim.clearRequests();
    ASSERT_TRUE(sim.comeBack());
    ASSERT_EQ(Platform::waitUntil([this] { return !sim.slewing(); }, 10000),
              Platform::WaitResult::Done)
        << status().join(" / ").toStdString();
    EXPECT_TRUE(sim.connected);
    EXPECT_EQ(sim.commands().mid(0, 2), (QStringList{"connected Connected=True", "abortslew"}));
    EXPECT_TRUE(toldOnce("answers again; it was connected again."))
        << status().join(" / ").toStdString();
    EXPECT_TRUE(toldOnce("The stop that failed while the telescope could not be reached is "
                         "carried out now."));
    EXPECT_TRUE(toldOnce("Stopped: the slew was aborted."));

    // Connected=false at the mount, while it answers: told once, and connected again.
    port.reports.clear();
    sim.connected = false;
    for (int i = 0; i < 3; ++i)
        failureOf([this] { get("AZ"); });
    EXPECT_EQ(status().size(), 1) << status().join(" / ").toStdString();
    ASSERT_EQ(Platform::waitUntil([this] { return sim.connected; }, 10000),
              Platform::WaitResult::Done);
    EXPECT_EQ(get("AZ").toDouble(), sim.azimuth);
}

// Commands given up on: a late answer never cancels a newer move, a command whose answer can
// no longer come is not carried out unaborted, nor is the first of three, and a synchronous
// slew that the mount takes after a stop is stopped at once rather than made in full.
TEST_F(AscomDriver, CommandsGivenUpAreNeverCarriedOutAndNeverCancelANewerMove)
{
    connect();
    let("AZTimeOutSeconds", 2); // a second for the mount to take a slew
    sim.azimuth = 10;
    sim.altitude = 20;
    sim.slewTimeMs = 1000;
    // The waits poll Halted, as the host does at every tick.
    const auto watchUntil = [this](const std::function<bool()> &done, int ms) {
        return Platform::waitUntil(
                   [&] {
                       failureOf([this] { get("Halted"); });
                       return done();
                   },
                   ms) == Platform::WaitResult::Done;
    };
    const auto settled = [&](int ms) { return watchUntil([this] { return !sim.slewing(); }, ms); };
    {
        SCOPED_TRACE("a late answer after a newer move");
        sim.lateAloneMs.insert("slewtoaltazasync", 2500);
        EXPECT_NE(failureOf([this] { call("MoveToAZEL", {200, 30}); }).number, 0);
        sim.lateAloneMs.clear();
        call("MoveToAZEL", {100, 30});
        // The given-up slew arrives after the newer one; the newer one is sent again.
        ASSERT_TRUE(watchUntil(
            [this] { return !status().filter("newer move was sent again").isEmpty(); }, 10000))
            << status().join(" / ").toStdString();
        ASSERT_TRUE(settled(5000));
        EXPECT_DOUBLE_EQ(sim.azimuth, 100.0);
        const QStringList commands = sim.commands();
        EXPECT_EQ(commands.last(), "slewtoaltazasync Altitude=30 Azimuth=100")
            << commands.join(" / ").toStdString();
    }
    {
        SCOPED_TRACE("the connection dropped, and the mount makes the slew later");
        sim.slewTimeMs = 4000;
        sim.droppedMs.insert("slewtoaltazasync", 1500);
        port.reports.clear();
        EXPECT_NE(failureOf([this] { call("MoveToAZEL", {300, 30}); }).number, 0);
        sim.droppedMs.clear();
        ASSERT_TRUE(watchUntil([this] { return sim.slewing(); }, 5000));
        ASSERT_TRUE(settled(3000)) << "the slew nobody wants runs on";
        EXPECT_DOUBLE_EQ(sim.azimuth, 100.0);
        EXPECT_FALSE(status().filter("slews although no move").isEmpty())
            << status().join(" / ").toStdString();
    }
    {
        SCOPED_TRACE("three commands given up");
        sim.lateAloneMs.insert("slewtoaltazasync", 3500);
        for (const int az : {110, 120, 130})
            failureOf([this, az] { call("MoveToAZEL", {az, 30}); });
        sim.lateAloneMs.clear();
        // Each is carried out late and stopped again; none reaches its target.
        watchUntil([] { return false; }, 4500);
        ASSERT_TRUE(settled(3000));
        EXPECT_DOUBLE_EQ(sim.azimuth, 100.0);
    }
    {
        SCOPED_TRACE("a synchronous slew the mount takes after a stop");
        sim.canSlewAltAzAsync = false;
        connect(); // reads the slews the mount offers
        let("AZTimeOutSeconds", 30);
        sim.lateAloneMs.insert("slewtoaltaz", 1500);
        sim.slewTimeMs = 8000;
        QTimer::singleShot(300, &rot, [this] { call("StopMoving"); });
        QElapsedTimer timer;
        timer.start();
        const DriverError e = failureOf([this] { call("MoveToAZEL", {250, 30}); });
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(e.description.contains("after the stop")) << e.description.toStdString();
        EXPECT_FALSE(sim.slewing());
        EXPECT_DOUBLE_EQ(sim.azimuth, 100.0);
    }
}

// A slew the mount acknowledges and does not make: Halted and the position say that nothing
// moved, so the host's arrival check finds the antenna where it was.
TEST_F(AscomDriver, AMoveTheMountAcknowledgesButDoesNotMakeShowsNothingMoved)
{
    connect();
    sim.azimuth = 10;
    sim.altitude = 20;
    sim.slewTimeMs = 1000;
    sim.ignore = [](const AlpacaSimulator::Request &r) {
        return r.member.startsWith(QLatin1String("slewtoaltaz"));
    };
    call("MoveToAZEL", {200, 30});
    EXPECT_EQ(get("Halted"), QVariant(true));
    EXPECT_EQ(get("AZ"), QVariant(10.0));
    EXPECT_EQ(get("EL"), QVariant(20.0));
    EXPECT_EQ(port.on(kAZ).last(), "10.00");
}
