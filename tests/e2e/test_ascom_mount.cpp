// HL_Control_Point_1 as its own process with the real ASCOM_Axis_Driver program and a
// loopback Alpaca mount that answers as the telescope interface requires: what a client
// meets when the mount tracks, when a step of a stop fails, and when it parks.
#include "RoadProcesses.h"

#include "AlpacaSimulator.h"

#include "platform/ProgramFolder.h"
#include "telescope/TaskRecord.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace Road;

namespace {

constexpr int kSlewMs = 15000;

// Writes Telescopes/Mount.TDF, the definition of the stand-in mount at `address` for
// ASCOM_Axis_Driver: `lines` (each ending in CRLF) after its name, `options` after the address
// in its DEVICEINI. Then starts `program` with it loaded, or with none when `load` is false (a
// client then names the telescope).
::testing::AssertionResult startOnMount(ControlPointProcess &program, const QString &address,
                                        const QString &lines, const QString &options = {},
                                        bool load = true)
{
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Mount.TDF");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    f.write((QStringLiteral("NAME = Mount\r\n") + lines + QStringLiteral("DEVICEINI = ") + address +
             u'|' + options + QStringLiteral("\r\nDRIVER = ASCOM_Axis_Driver\r\n"))
                .toLatin1());
    f.close();
    QString why;
    if (!program.start(load ? path : QString(), &why))
        return ::testing::AssertionFailure() << why.toStdString();
    return ::testing::AssertionSuccess();
}

// The lines of a definition that give each axis `secs` to move, one axis after the other.
QString timeOuts(int secs)
{
    return QStringLiteral("AZTIMEOUT = %1\r\nELTIMEOUT = %1\r\nMOTORSEQUENCE = 1\r\n").arg(secs);
}

// What the mount was sent, what the client was told and the control point's log, for
// failure messages.
std::string traceOf(const AlpacaSimulator &mount, const LineClient &user)
{
    return (QStringLiteral("--- mount:\n") + mount.commands().join(u'\n') +
            QStringLiteral("\n--- client:\n") + user.lines.join(u'\n') +
            QStringLiteral("\n--- log:\n") + ControlPointProcess::log())
        .toStdString();
}

class AscomMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.listening());
        sim.slewTimeMs = kSlewMs;
        sim.azimuth = 10;
        sim.altitude = 20;
    }

    // What the definition of the mount holds besides its address.
    struct Definition
    {
        int timeOutSecs = 30;  // AZTIMEOUT and ELTIMEOUT
        bool canTrack = false; // CANTRACK
    };

    // Starts the control point with a definition of the mount and logs a client on.
    void start() { start(Definition()); }
    void start(const Definition &d)
    {
        const QString lines =
            QStringLiteral("IP = 127.0.0.1\r\nPORT = %1\r\n"
                           "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = %2\r\nELTIMEOUT = %2\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nCANTRACK = %3\r\nPARKAZ = 180\r\n"
                           "PARKEL = 80\r\nDELAY = 0\r\n")
                .arg(cp.port)
                .arg(d.timeOutSecs)
                .arg(d.canTrack ? QStringLiteral("True") : QStringLiteral("False"));
        ASSERT_TRUE(startOnMount(cp, sim.address(), lines)) << kCPToDriver;
        client = std::make_unique<LineClient>(cp.port);
        ASSERT_TRUE(client->logOn()) << kClientToCP << client->lines.join(u'\n').toStdString();
    }

    // The client's AZIMUTH: to 200; true once the mount slews there.
    bool slewTo200()
    {
        client->send(QStringLiteral("AZIMUTH:200"));
        return waitFor(
            [this] {
                return sim.slewing() &&
                       !sim.commands().filter(QStringLiteral("Azimuth=200")).isEmpty();
            },
            20000);
    }

    std::string trace() const { return traceOf(sim, *client); }

    void TearDown() override
    {
        if (client && cp.running()) {
            client->send(QStringLiteral("UNLOADCP"));
            EXPECT_TRUE(cp.waitForExit(30000));
        }
    }

    AlpacaSimulator sim;
    ControlPointProcess cp;
    std::unique_ptr<LineClient> client;
};

} // namespace

// A mount left tracking (by an equatorial slew or its hand controller) refuses alt-azimuth
// slews: the client's move turns tracking off first, and while the mount slews the status
// burst says it moves.
TEST_F(AscomMount, ATrackingMountTakesTheClientsMoveAndReportsItsMotion)
{
    sim.tracking = true;
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    const QStringList commands = sim.commands();
    const qsizetype slew =
        commands.indexOf(QStringLiteral("slewtoaltazasync Altitude=20 Azimuth=200"));
    ASSERT_GT(slew, 0) << trace();
    EXPECT_TRUE(commands.mid(0, slew).contains(QStringLiteral("tracking Tracking=False")))
        << trace();
    EXPECT_FALSE(sim.tracking);

    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("STATUS?"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MOVE:"), 10000, from)) << kBack << trace();
    const QStringList burst = client->lines.mid(from);
    EXPECT_TRUE(burst.contains(QStringLiteral("MOVING:True"))) << kBack << trace();
    EXPECT_TRUE(burst.contains(QStringLiteral("MOVE:True"))) << kBack << trace();
    ASSERT_TRUE(sim.slewing()) << "the slew ended before the burst was checked";
}

// The client's stop reaches the mount as an abort although the steps before it fail: the
// mount's AtPark cannot be read once, and it refuses to switch tracking off while it slews.
TEST_F(AscomMount, TheClientsStopAbortsTheSlewWhateverFailsBeforeIt)
{
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    // Tracking switched on at the mount during the slew, as a hand controller does.
    sim.tracking = true;
    sim.refuseTrackingWhileSlewing = true;
    sim.errors.insert(QStringLiteral("atpark"),
                      {AlpacaSimulator::kNotConnected, QStringLiteral("Serial link busy")});
    sim.errorsLeft.insert(QStringLiteral("atpark"), 1);
    sim.clearRequests();
    client->send(QStringLiteral("STOP:"));
    ASSERT_TRUE(
        waitFor([this] { return sim.commands().contains(QStringLiteral("abortslew")); }, 20000))
        << kDriverToDevice << trace();
    EXPECT_FALSE(sim.slewing());
    // Tracking goes off once the slew has stopped.
    EXPECT_TRUE(waitFor([this] { return !sim.tracking; }, 10000)) << trace();
    EXPECT_NE(sim.azimuth, 200.0);
}

// A PARK task: the control point announces the definition's park position, and the driver
// tells the client that the mount parks at its own instead. Once the mount says it is parked
// there, the park has arrived: no move error for a position the mount was never sent to.
TEST_F(AscomMount, AParkTaskSaysWhichParkPositionTheMountGoesTo)
{
    sim.slewTimeMs = 1000;
    sim.parkAzimuth = 0;
    sim.parkAltitude = 85;
    start();
    Telescope::clsRotatorTask park;
    park.TaskType = QStringLiteral("PARK");
    park.ObjectName = QStringLiteral("PARK");
    park.Pnum = -1;
    park.StartType = QStringLiteral("IMMEDIATE");
    park.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    park.StopType = QStringLiteral("DURATION");
    park.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    park.AZ = 180;
    park.EL = 80;
    const qsizetype from = client->lines.size();
    client->send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1, park));
    client->send(QStringLiteral("RUNTASKS:"));
    const QString told = QStringLiteral("MSG: Parking at the telescope's own park position, not "
                                        "at the definition's (AZ 180.00 EL 80.00).");
    ASSERT_TRUE(client->waitForPrefix(told, 20000, from)) << kBack << trace();
    EXPECT_TRUE(waitFor([this] { return sim.atPark; }, 20000)) << kDriverToDevice << trace();
    EXPECT_EQ(sim.commands().filter(QStringLiteral("park")), QStringList{"park"});
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 20000, from)) << trace();
    EXPECT_TRUE(client->lines.mid(from).filter(QStringLiteral("rror")).isEmpty()) << trace();
    EXPECT_FALSE(ControlPointProcess::log(-1).contains(QStringLiteral("Move Error"))) << trace();
}

namespace {

// A task of `type` that starts at once and runs for a minute, at `ra`/`dec` (a fixed
// position, planet code -1).
Telescope::clsRotatorTask immediateTask(const QString &type, double ra = 0, double dec = 0)
{
    Telescope::clsRotatorTask t;
    t.TaskType = type;
    t.ObjectName = type;
    t.Pnum = -1;
    t.ra = ra;
    t.dec = dec;
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("DURATION");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    return t;
}

} // namespace

// A reading of an axis that is no position (out of range, or no number at all) makes that
// axis unknown: the client is told why, naming the mount's answer, once and not at every
// poll, never sent 0 or the reading before; and a move of the other axis, which the mount
// takes for both, is not made with a position that was not read.
TEST_F(AscomMount, AnAxisReadingThatIsNoPositionLeavesItUnknownAndMovesNothing)
{
    const struct Case
    {
        const char *name;
        QJsonValue answer;
        QString told;   // in the client's message
        bool readFirst; // a good reading comes first
    } cases[] = {
        {"out of range", 400.0, QStringLiteral("400"), false},
        {"a text", QStringLiteral("abc"), QStringLiteral("\"abc\""), false},
        {"out of range after a good reading", 400.0, QStringLiteral("400"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        ASSERT_TRUE(mount.listening());
        mount.azimuth = 10;
        mount.altitude = 20;
        mount.slewTimeMs = 300;
        // Each case runs its own control point on its own mount.
        ControlPointProcess program;
        ASSERT_TRUE(startOnMount(program, mount.address(), timeOuts(10)));
        LineClient user(program.port);
        ASSERT_TRUE(user.logOn()) << user.lines.join(u'\n').toStdString();
        const auto all = [&] { return traceOf(mount, user); };
        qsizetype from = user.lines.size();
        if (!c.readFirst)
            mount.values.insert(QStringLiteral("azimuth"), c.answer);
        if (c.readFirst) {
            ASSERT_TRUE(user.waitForPrefix(QStringLiteral("AZIMUTH: 10"), 10000)) << all();
            mount.values.insert(QStringLiteral("azimuth"), c.answer);
            from = user.lines.size();
            user.send(QStringLiteral("AZIMUTH?"));
        }
        const auto toldWhy = [&] {
            for (const QString &line : user.lines.mid(from)) {
                if (line.startsWith(QLatin1String("MSG: ")) &&
                    line.contains(QLatin1String("Azimuth")) && line.contains(c.told))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(waitFor(toldWhy, 10000)) << all();
        // Three more polls: the same answer is not told again.
        waitFor([] { return false; }, 3000);
        EXPECT_EQ(user.lines.mid(from).filter(QRegularExpression("^MSG: .*Azimuth")).size(), 1)
            << all();

        // The other axis: the mount takes a move for both, and the azimuth is not known.
        mount.clearRequests();
        const qsizetype moveFrom = user.lines.size();
        user.send(QStringLiteral("ELEVATION:45"));
        EXPECT_TRUE(user.waitForPrefix(QStringLiteral("MSG: EL Move Error: No move: the "
                                                      "telescope's azimuth is not known"),
                                       10000, moveFrom))
            << all();
        EXPECT_TRUE(mount.commands().filter(QStringLiteral("slewtoaltaz")).isEmpty()) << all();
        // No azimuth was shown for what the mount answered: neither 0 nor the old reading.
        const QStringList shown = user.lines.mid(from).filter(QRegularExpression("^AZIMUTH:"));
        EXPECT_TRUE(shown.isEmpty()) << all();
        user.send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(program.waitForExit(30000));
    }
}

// With "Can Automatically Track", a mount that refuses to start tracking ends the tracking
// task with its reason, on the client's screen and in the log, as a refused move does.
TEST_F(AscomMount, ARefusedTrackingStartEndsTheTrackingTask)
{
    sim.slewTimeMs = 300;
    sim.refuse = [](const AlpacaSimulator::Request &r) -> std::optional<QPair<int, QString>> {
        if (r.verb == QLatin1String("PUT") && r.member == QLatin1String("tracking") &&
            r.parameters.value(QStringLiteral("Tracking")) == QLatin1String("True"))
            return QPair<int, QString>{AlpacaSimulator::kInvalidOperation,
                                       QStringLiteral("Drive motors are off")};
        return std::nullopt;
    };
    Definition d;
    d.canTrack = true;
    start(d);
    // Near the celestial pole: above the horizon at any hour.
    const qsizetype from = client->lines.size();
    client->send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1,
                                               immediateTask(QStringLiteral("TRACK"), 3, 89)));
    client->send(QStringLiteral("RUNTASKS:"));
    const QString ended =
        QStringLiteral("MSG: Tracking Error: Drive motors are off TRACKING TASK STOPPED!!!");
    ASSERT_TRUE(client->waitForPrefix(ended, 30000, from)) << kBack << trace();
    EXPECT_TRUE(ControlPointProcess::log(-1).contains(
        QStringLiteral("Tracking Error: Drive motors are off")))
        << trace();
    EXPECT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 10000, from)) << trace();
    EXPECT_FALSE(sim.tracking);
}

// A slew whose answer missed the move's time-out is reported as failed; when the mount takes
// it late after all, it is told to abort it again, and the client is told so.
TEST_F(AscomMount, ASlewTheMountTakesAfterItWasGivenUpIsAbortedAgain)
{
    sim.slewTimeMs = 3000;
    sim.lateAloneMs.insert(QStringLiteral("slewtoaltazasync"), 4000);
    Definition d;
    d.timeOutSecs = 2;
    start(d);
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:200"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: AZ Move Error: "), 10000, from))
        << kBack << trace();
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: The telescope answered SlewToAltAzAsync "
                                                     "late, after it was given up: it was told "
                                                     "to abort again."),
                                      15000, from))
        << kBack << trace();
    EXPECT_FALSE(sim.slewing()) << trace();
    EXPECT_EQ(sim.commands().last(), QStringLiteral("abortslew")) << trace();
    EXPECT_DOUBLE_EQ(sim.azimuth, 10.0);
    EXPECT_TRUE(
        ControlPointProcess::log(-1).contains(QStringLiteral("answered SlewToAltAzAsync late")))
        << trace();
}

// The client's STOP while the mount has not yet answered the slew: when the mount takes the
// slew after the stop, it is told to abort again, and the move is reported as stopped.
TEST_F(AscomMount, AStopGivenBeforeTheMountTookTheSlewIsNotOvertakenByIt)
{
    sim.slewTimeMs = 5000;
    sim.lateAloneMs.insert(QStringLiteral("slewtoaltazasync"), 2000);
    start();
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:200"));
    ASSERT_TRUE(waitFor(
        [this] { return sim.arrivals.contains(QStringLiteral("slewtoaltazasync")); }, 10000))
        << kCPToDriver << trace();
    client->send(QStringLiteral("STOP:"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: AZ Move Error: The telescope answered "
                                                     "SlewToAltAzAsync after the stop: it was told "
                                                     "to abort again."),
                                      15000, from))
        << kBack << trace();
    EXPECT_FALSE(sim.slewing()) << trace();
    EXPECT_DOUBLE_EQ(sim.azimuth, 10.0);
}

// The site a definition gives reaches a mount that takes it (USELATLNG) when the client has
// sent none, also while that client is connected; with no site anywhere the mount keeps its
// own; a site the mount refuses is reported and logged.
TEST_F(AscomMount, OnlyAKnownSiteIsWrittenIntoTheMount)
{
    const struct Case
    {
        const char *name;
        bool definitionSite;
        QStringList clientSends;
        bool refuseLatitude;
        double latitude, longitude; // the mount's afterwards
    } cases[] = {
        {"the definition's, with a client that sent none", true, {}, false, 52.5, 4.75},
        {"the client's", true, {"LATITUDE:40", "LONGITUDE:10"}, false, 40, -10},
        {"none anywhere", false, {}, false, 10, 20},
        {"refused by the mount", true, {}, true, 10, 4.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        ASSERT_TRUE(mount.listening());
        mount.siteLatitude = 10;
        mount.siteLongitude = 20;
        if (c.refuseLatitude)
            mount.errors.insert(
                QStringLiteral("sitelatitude"),
                {AlpacaSimulator::kInvalidValue, QStringLiteral("Site latitude locked")});
        ControlPointProcess program;
        // Loaded by the client's TELESCOPENAME below.
        ASSERT_TRUE(startOnMount(program, mount.address(),
                                 c.definitionSite
                                     ? QStringLiteral("LATITUDE = 52.5\r\nLONGITUDE = 355.25\r\n")
                                     : QString(),
                                 QStringLiteral("USELATLNG=True|"), /*load=*/false));
        LineClient user(program.port);
        ASSERT_TRUE(user.logOn()) << user.lines.join(u'\n').toStdString();
        for (const QString &line : c.clientSends)
            user.send(line);
        const qsizetype from = user.lines.size();
        user.send(QStringLiteral("TELESCOPENAME:Mount"));
        const auto all = [&] { return traceOf(mount, user); };
        // The answer comes once the load, the site last, is done.
        ASSERT_TRUE(user.waitForPrefix(QStringLiteral("TELESCOPENAME:Mount"), 30000, from))
            << all();
        EXPECT_DOUBLE_EQ(mount.siteLatitude, c.latitude) << all();
        EXPECT_DOUBLE_EQ(mount.siteLongitude, c.longitude) << all();
        if (!c.definitionSite) {
            EXPECT_TRUE(mount.commands().filter(QStringLiteral("site")).isEmpty()) << all();
        }
        if (c.refuseLatitude) {
            EXPECT_TRUE(user.waitForPrefix(
                QStringLiteral("MSG: Site Latitude not set: Site latitude locked"), 10000, from))
                << all();
            EXPECT_TRUE(ControlPointProcess::log(-1).contains(
                QStringLiteral("Site Latitude not set: Site latitude locked")))
                << all();
        }
        user.send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(program.waitForExit(30000));
    }
}

// A stop returns once the mount has aborted the slew and says so: a settle time longer than
// the control point waits for a driver's answer does not make the stop fail, nor does a
// refused Tracking=False on a mount that was not tracking.
TEST_F(AscomMount, AStopThatWorkedIsReportedAsDone)
{
    const struct Case
    {
        const char *name;
        int settleSecs;
        bool refuseTracking;
    } cases[] = {
        {"a settle time of 40 s", 40, false},
        {"Tracking=False refused on a mount not tracking", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        ASSERT_TRUE(mount.listening());
        mount.azimuth = 10;
        mount.altitude = 20;
        mount.slewTimeMs = kSlewMs;
        mount.slewSettleTime = c.settleSecs;
        if (c.refuseTracking)
            mount.refuse =
                [](const AlpacaSimulator::Request &r) -> std::optional<QPair<int, QString>> {
                if (r.verb == QLatin1String("PUT") && r.member == QLatin1String("tracking"))
                    return QPair<int, QString>{AlpacaSimulator::kInvalidOperation,
                                               QStringLiteral("Tracking cannot be set now")};
                return std::nullopt;
            };
        ControlPointProcess program;
        ASSERT_TRUE(startOnMount(program, mount.address(), timeOuts(30)));
        LineClient user(program.port);
        ASSERT_TRUE(user.logOn()) << user.lines.join(u'\n').toStdString();
        const auto all = [&] { return traceOf(mount, user); };
        user.send(QStringLiteral("AZIMUTH:200"));
        ASSERT_TRUE(waitFor([&] { return mount.slewing(); }, 20000)) << all();
        const qsizetype from = user.lines.size();
        user.send(QStringLiteral("STOP:"));
        EXPECT_TRUE(
            user.waitForPrefix(QStringLiteral("MSG: Stopped: the slew was aborted."), 10000, from))
            << all();
        EXPECT_FALSE(mount.slewing());
        EXPECT_TRUE(user.lines.mid(from).filter(QStringLiteral("not answering")).isEmpty())
            << all();
        EXPECT_TRUE(user.lines.mid(from).filter(QStringLiteral("failed")).isEmpty()) << all();
        user.send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(program.waitForExit(30000));
    }
}

// What the driver tells the client of a failure is in the control point's log too: a
// failed Park of a PARK task, a failed AbortSlew, a failed read.
TEST_F(AscomMount, DriverFailuresToldToTheClientAreLogged)
{
    sim.slewTimeMs = 300;
    sim.errors.insert(QStringLiteral("park"),
                      {AlpacaSimulator::kInvalidOperation, QStringLiteral("Park brake fault")});
    sim.errors.insert(QStringLiteral("abortslew"),
                      {AlpacaSimulator::kInvalidOperation, QStringLiteral("Abort relay fault")});
    start();
    const qsizetype from = client->lines.size();
    client->send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1,
                                               immediateTask(QStringLiteral("PARK"))));
    client->send(QStringLiteral("RUNTASKS:"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 20000, from))
        << kBack << trace();
    sim.errors.insert(QStringLiteral("altitude"),
                      {AlpacaSimulator::kNotConnected, QStringLiteral("Encoder cable loose")});
    client->send(QStringLiteral("ELEVATION?"));
    client->send(QStringLiteral("STOP:"));
    for (const QString &reason :
         {QStringLiteral("Park brake fault"), QStringLiteral("Abort relay fault"),
          QStringLiteral("Encoder cable loose")}) {
        SCOPED_TRACE(reason.toStdString());
        const auto toldAndLogged = [&] {
            return !client->lines.mid(from).filter(reason).isEmpty() &&
                   ControlPointProcess::log(-1).contains(reason);
        };
        EXPECT_TRUE(waitFor(toldAndLogged, 10000)) << trace();
    }
}

// A tracking task on a mount that does not do what it acknowledged: tracking switched on
// without tracking, switched off at the mount or by the client's STOP: midway. Each ends the
// task with its reason on the client's screen and in the log; none runs on to its stop time
// with the antenna standing. A stop whose Tracking=False the mount ignores is no stop.
TEST_F(AscomMount, ATrackingTaskEndsWhenTheMountDoesNotTrack)
{
    const struct Case
    {
        const char *name;
        bool ignoreOn;  // Tracking=True acknowledged, not done
        QString midway; // "at the mount", "STOP:", or none
        bool ignoreOff; // Tracking=False acknowledged, not done
        QString told;   // the client's message
    } cases[] = {
        {"tracking acknowledged, not started",
         true,
         {},
         false,
         "MSG: Tracking Error: The telescope acknowledged Tracking=True but does not track. "
         "TRACKING TASK STOPPED!!!"},
        {"switched off at the mount", false, "at the mount", false,
         "MSG: Tracking Error: The mount no longer tracks: the antenna does not follow the "
         "object. TRACKING TASK STOPPED!!!"},
        {"the client's STOP:", false, "STOP:", false,
         "MSG: Tracking Error: The mount no longer tracks: the antenna does not follow the "
         "object. TRACKING TASK STOPPED!!!"},
        {"a STOP: whose Tracking=False is ignored", false, "STOP:", true,
         "MSG: Stop Error: The telescope acknowledged Tracking=False but still tracks."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlpacaSimulator mount;
        ASSERT_TRUE(mount.listening());
        mount.azimuth = 10;
        mount.altitude = 20;
        mount.slewTimeMs = 300;
        const bool ignoreOn = c.ignoreOn;
        mount.ignore = [ignoreOn](const AlpacaSimulator::Request &r) {
            return ignoreOn && r.member == QLatin1String("tracking") &&
                   r.parameters.value(QStringLiteral("Tracking")) == QLatin1String("True");
        };
        ControlPointProcess program;
        ASSERT_TRUE(
            startOnMount(program, mount.address(),
                         timeOuts(10) + QStringLiteral("CANTRACK = True\r\nLATITUDE = 52.5\r\n"
                                                       "LONGITUDE = 355.25\r\n")));
        LineClient user(program.port);
        ASSERT_TRUE(user.logOn()) << user.lines.join(u'\n').toStdString();
        const auto all = [&] { return traceOf(mount, user); };
        const qsizetype from = user.lines.size();
        // Near the celestial pole: above the horizon at any hour.
        user.send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1,
                                                immediateTask(QStringLiteral("TRACK"), 3, 89)));
        user.send(QStringLiteral("RUNTASKS:"));
        qsizetype at = from;
        if (!c.midway.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return mount.tracking; }, 20000)) << all();
            // The task runs a few ticks with the mount tracking.
            waitFor([] { return false; }, 2500);
            ASSERT_TRUE(user.lines.mid(from).filter(QStringLiteral("Tracking Error")).isEmpty())
                << all();
            if (c.ignoreOff)
                mount.ignore = [](const AlpacaSimulator::Request &r) {
                    return r.member == QLatin1String("tracking") &&
                           r.parameters.value(QStringLiteral("Tracking")) == QLatin1String("False");
                };
            at = user.lines.size();
            if (c.midway == QLatin1String("STOP:"))
                user.send(QStringLiteral("STOP:"));
            else
                mount.tracking = false;
        }
        EXPECT_TRUE(user.waitForPrefix(c.told, 20000, from)) << all();
        if (c.ignoreOff) {
            EXPECT_TRUE(user.lines.mid(at).filter(QStringLiteral("no slew was running")).isEmpty())
                << all();
        }
        if (!c.ignoreOff) {
            EXPECT_TRUE(user.waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 10000, from)) << all();
            EXPECT_TRUE(ControlPointProcess::log(-1).contains(
                c.told.mid(5).section(QStringLiteral(" TRACKING TASK"), 0, 0)))
                << all();
        }
        mount.ignore = nullptr;
        user.send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(program.waitForExit(30000));
    }
}

// On a mount that answers its reads slowly, the client's STOP: reaches it as an abort at
// once: what the stop's report needs is asked after the abort, not before it.
TEST_F(AscomMount, AStopOnASlowMountSendsTheAbortFirst)
{
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    for (const char *member : {"atpark", "slewing", "cansettracking", "tracking"})
        sim.lateAloneMs.insert(QString::fromLatin1(member), 2500);
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("STOP:"));
    // At most one slow read under way when the stop comes goes before it.
    EXPECT_TRUE(waitFor([this] { return !sim.slewing(); }, 5000)) << kDriverToDevice << trace();
    EXPECT_NE(sim.azimuth, 200.0);
    sim.lateAloneMs.clear();
    EXPECT_TRUE(
        client->waitForPrefix(QStringLiteral("MSG: Stopped: the slew was aborted."), 20000, from))
        << kBack << trace();
}

// A mount that cannot be reached is told once, not at every poll; the client's stop fails
// while it is gone. Once it answers again the driver says so, and the stop is carried out.
TEST_F(AscomMount, AMountThatComesBackGetsTheStopThatFailedWhileItWasGone)
{
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    const qsizetype from = client->lines.size();
    sim.goAway();
    client->send(QStringLiteral("STOP:"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: Stop Error: "), 20000, from))
        << kBack << trace();
    // A few polls with the mount gone.
    waitFor([] { return false; }, 3000);
    const QStringList gone = client->lines.mid(from).filter(QStringLiteral("cannot be reached"));
    // The polls' failure once, and the stop's own (the abort, and the stop error naming it).
    EXPECT_LE(gone.size(), 3) << kBack << trace();
    EXPECT_EQ(gone.filter(QRegularExpression(QStringLiteral("^MSG: ASCOM (Azimuth|Altitude|"
                                                            "Slewing|CanSlew|AtPark) failed")))
                  .size(),
              1)
        << kBack << trace();
    ASSERT_TRUE(sim.slewing());
    ASSERT_TRUE(sim.comeBack());
    EXPECT_TRUE(waitFor([this] { return !sim.slewing(); }, 10000)) << kDriverToDevice << trace();
    EXPECT_NE(sim.azimuth, 200.0);
    EXPECT_TRUE(client->waitForPrefix(QStringLiteral("MSG: The telescope at ") + sim.address() +
                                          QStringLiteral(" answers again."),
                                      10000, from))
        << kBack << trace();
}

// The late answer of a slew given up on never cancels the client's newer move: the mount
// that took the old slew after the new one is sent the new one again, and ends there.
TEST_F(AscomMount, ALateAnswerNeverCancelsTheClientsNewerMove)
{
    sim.slewTimeMs = 1000;
    sim.lateAloneMs.insert(QStringLiteral("slewtoaltazasync"), 3500);
    Definition d;
    d.timeOutSecs = 2;
    start(d);
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:200"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: AZ Move Error: "), 10000, from))
        << kBack << trace();
    sim.lateAloneMs.clear();
    client->send(QStringLiteral("AZIMUTH:100"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: The telescope answered SlewToAltAzAsync "
                                                     "late, after it was given up: the newer "
                                                     "move was sent again."),
                                      15000, from))
        << kBack << trace();
    EXPECT_TRUE(waitFor([this] { return !sim.slewing() && sim.azimuth == 100.0; }, 10000))
        << trace();
}

// During a task's slew the position is read and sent at least once a second, as the mount
// passes through it, and the driver, which answers every call, is never said not to respond.
TEST_F(AscomMount, TheClientSeesThePositionDuringATasksSlew)
{
    sim.slewTimeMs = 6000;
    sim.movesGradually = true;
    Definition d;
    d.timeOutSecs = 20;
    start(d);
    Telescope::clsRotatorTask azel = immediateTask(QStringLiteral("AZEL"));
    azel.AZ = 190;
    azel.EL = 50;
    const qsizetype from = client->lines.size();
    client->send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1, azel));
    client->send(QStringLiteral("RUNTASKS:"));
    ASSERT_TRUE(waitFor([this] { return sim.slewing(); }, 20000)) << kDriverToDevice << trace();
    ASSERT_TRUE(waitFor([this] { return !sim.slewing(); }, 20000)) << kDriverToDevice << trace();
    // The azimuths the client was sent while the mount was on its way.
    QSet<QString> between;
    for (const QString &line : client->lines.mid(from)) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^AZ(?:IMUTH)?: ?(\\d+\\.?\\d*)$")).match(line);
        if (m.hasMatch()) {
            const double az = m.captured(1).toDouble();
            if (az > 11 && az < 189)
                between.insert(QString::number(az, 'f', 0));
        }
    }
    EXPECT_GE(between.size(), 3) << kBack << trace();
    EXPECT_TRUE(client->lines.mid(from).filter(QStringLiteral("not responding")).isEmpty())
        << kBack << trace();
}

// A client's AZIMUTH: that the mount acknowledges and does not carry out: the driver's
// Halted and position show that nothing moved, and the move ends in a move error.
TEST_F(AscomMount, AClientsMoveTheMountAcknowledgesButDoesNotMakeIsAMoveError)
{
    sim.slewTimeMs = 1000;
    sim.ignore = [](const AlpacaSimulator::Request &r) {
        return r.member.startsWith(QLatin1String("slewtoaltaz"));
    };
    start();
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:200"));
    EXPECT_TRUE(waitFor(
        [&] {
            return !client->lines.mid(from)
                        .filter(QRegularExpression(QStringLiteral("^MSG: ?.*Move Error: .*200")))
                        .isEmpty();
        },
        20000))
        << kBack << trace();
    EXPECT_DOUBLE_EQ(sim.azimuth, 10.0);
}
