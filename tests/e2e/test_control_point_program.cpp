// HL_Control_Point_1 as its own process with a real driver program and a stand-in device,
// talked to by a bare loopback client: how it ends (the client's "UNLOADCP", and the end
// signals a service manager, a logout or Ctrl+C send to it or to its driver, with a box of
// its own open or not), that a telescope it cannot load keeps no client out, what it
// takes as the requested position before the antenna has told where it stands, and the
// README's serial set-up: an immediate move that arrives, and nonsense that is no position.
#include "RoadDevices.h"
#include "RoadProcesses.h"

#include "AlpacaSimulator.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

using namespace Road;

namespace {

constexpr int kMoveMs = 30000;
constexpr double kStartAz = 10, kStartEl = 20, kTargetAz = 200;

// The device behind a driver, as far as these cases look at it.
struct Device
{
    QString driver;
    QString deviceIni;
    std::function<bool()> movingToTarget; // commanded to kTargetAz and turning
    std::function<bool()> moving;
    std::function<int()> stops; // stop commands received
    std::function<QString()> trace;
};

QString signalName(int s)
{
    switch (s) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("SIGHUP");
    }
}

class ControlPointProgram : public ::testing::Test
{
protected:
    // The definition on the control point's command line; each case starts with no log.
    QString writeDefinition(const Device &device, int port)
    {
        QDir(Platform::programPath(QStringLiteral("TelescopeLogs"))).removeRecursively();
        const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Alone.TDF");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("NAME = Alone\r\nIP = 127.0.0.1\r\nPORT = %1\r\n"
                               "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                               "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                               "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                               "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                               "DEVICEINI = %2\r\nDRIVER = %3\r\n")
                    .arg(port)
                    .arg(device.deviceIni, device.driver)
                    .toLatin1());
        return path;
    }

    // Starts the control point with the device's definition and a logged-on client, and
    // sets a move to kTargetAz going; false (with a failure) when any of it did not happen.
    bool startMoving(ControlPointProcess &cp, std::unique_ptr<LineClient> &client,
                     const Device &device)
    {
        QString why;
        if (!cp.start(writeDefinition(device, cp.port), &why)) {
            ADD_FAILURE() << kCPToDriver << why.toStdString();
            return false;
        }
        client = std::make_unique<LineClient>(cp.port);
        if (!client->logOn()) {
            ADD_FAILURE() << kClientToCP << "no log-on\n" << cp.output().toStdString();
            return false;
        }
        client->send(QStringLiteral("AZIMUTH:200"));
        if (!waitFor(device.movingToTarget, kMoveMs)) {
            ADD_FAILURE() << kDriverToDevice << "the device never moved toward " << kTargetAz
                          << "\n--- device:\n"
                          << (device.trace ? device.trace() : QString()).toStdString()
                          << "\n--- log:\n"
                          << ControlPointProcess::log().toStdString();
            return false;
        }
        return true;
    }
};

Device serialDevice(SerialRotator &rotator)
{
    rotator.axes.speed = 20;
    rotator.axes.place(kStartAz, kStartEl);
    Device d;
    d.driver = QStringLiteral("Serial_Axis_Driver");
    d.deviceIni = rotator.deviceIni(200);
    d.movingToTarget = [&rotator] {
        return rotator.commands.contains("AZ200.0") && rotator.axes.moving();
    };
    d.moving = [&rotator] { return rotator.axes.moving(); };
    d.stops = [&rotator] { return rotator.axes.stops; };
    d.trace = [&rotator] {
        QByteArray shown = rotator.received.right(600);
        shown.replace('\r', "<CR>");
        return QString::fromLatin1(shown);
    };
    return d;
}

Device pstDevice(PstPeer &peer)
{
    peer.axes.speed = 20;
    peer.axes.place(kStartAz, kStartEl);
    Device d;
    d.driver = QStringLiteral("PstAxisDriver");
    d.deviceIni = peer.deviceIni();
    d.movingToTarget = [&peer] {
        return peer.commands.contains("GA:200.00\r") && peer.axes.moving();
    };
    d.moving = [&peer] { return peer.axes.moving(); };
    d.stops = [&peer] { return peer.axes.stops; };
    d.trace = [&peer] {
        QStringList shown;
        for (const QByteArray &c : std::as_const(peer.commands))
            shown << QString::fromLatin1(c).trimmed();
        return shown.join(u' ');
    };
    return d;
}

Device alpacaDevice(AlpacaSimulator &sim)
{
    sim.slewTimeMs = 15000;
    sim.altAzSlewTimeMs = [](double) { return 15000; };
    sim.azimuth = kStartAz;
    sim.altitude = kStartEl;
    Device d;
    d.driver = QStringLiteral("ASCOM_Axis_Driver");
    d.deviceIni = sim.address() + QStringLiteral("|");
    d.movingToTarget = [&sim] {
        return sim.slewing() && !sim.commands().filter(QStringLiteral("Azimuth=200")).isEmpty();
    };
    d.moving = [&sim] { return sim.slewing(); };
    d.stops = [&sim] {
        return static_cast<int>(sim.commands().filter(QStringLiteral("abortslew")).size());
    };
    d.trace = [&sim] { return sim.commands().join(u'\n'); };
    return d;
}

} // namespace

// SIGTERM, SIGINT and SIGHUP end the control point as closing its window does: the move
// under way is stopped at the device, the driver ends, the log tells why and that the
// control point shut down, and the program exits normally.
TEST_F(ControlPointProgram, EachEndSignalShutsTheControlPointDown)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const QString name = signalName(sig);
        SCOPED_TRACE(name.toStdString());
        SerialRotator rotator;
        ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
        const Device device = serialDevice(rotator);
        ControlPointProcess cp;
        std::unique_ptr<LineClient> client;
        ASSERT_TRUE(startMoving(cp, client, device));
        const qint64 driver = cp.waitForDriver();
        ASSERT_GT(driver, 0);
        const int stopsBefore = device.stops();

        ASSERT_EQ(::kill(static_cast<pid_t>(cp.pid()), sig), 0);
        int code = -1;
        EXPECT_TRUE(cp.waitForExit(30000, &code)) << "exit code " << code << "\n"
                                                  << cp.output().toStdString();
        EXPECT_GT(device.stops(), stopsBefore) << kDriverToDevice << device.trace().toStdString();
        EXPECT_FALSE(device.moving());
        EXPECT_TRUE(waitFor([&] { return processEnded(driver); }, 10000))
            << kCPToDriver << "the driver was left behind";
        const QString log = ControlPointProcess::log();
        EXPECT_TRUE(log.contains(QStringLiteral("  Received ") + name +
                                 QStringLiteral(": the control point shuts down.\r\n")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("  Tasks Stopped at "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("  Control Point Shut Down.\r\n")))
            << log.toStdString();
    }
}

// A telescope whose driver program is missing: the control point says so in its error box,
// and still listens and serves a client with no telescope loaded. With that box open, each
// end signal ends it in order.
TEST_F(ControlPointProgram, ATelescopeThatFailsToLoadLeavesItListeningAndTheSignalsEndIt)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const QString name = signalName(sig);
        SCOPED_TRACE(name.toStdString());
        Device missing;
        missing.driver = QStringLiteral("No_Such_Axis_Driver");
        missing.deviceIni = QStringLiteral("PORT=1|");
        ControlPointProcess cp;
        QString why;
        ASSERT_TRUE(cp.start(writeDefinition(missing, cp.port), &why))
            << kClientToCP << why.toStdString() << "\n--- log:\n"
            << ControlPointProcess::log().toStdString();
        EXPECT_TRUE(
            ControlPointProcess::log().contains(QStringLiteral("There was an error loading")))
            << ControlPointProcess::log().toStdString();
        LineClient client(cp.port);
        ASSERT_TRUE(client.logOn()) << kClientToCP << client.lines.join(u'\n').toStdString();
        EXPECT_TRUE(client.lines.contains(QStringLiteral("TELESCOPENAME: NONE")))
            << client.lines.join(u'\n').toStdString();
        // The box is up once the window runs; the signal meets it there.
        Platform::waitFor(300);

        ASSERT_EQ(::kill(static_cast<pid_t>(cp.pid()), sig), 0);
        int code = -1;
        EXPECT_TRUE(cp.waitForExit(30000, &code)) << "exit code " << code << "\n"
                                                  << cp.output().toStdString();
        const QString log = ControlPointProcess::log();
        EXPECT_TRUE(log.contains(QStringLiteral("  Received ") + name +
                                 QStringLiteral(": the control point shuts down.\r\n")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("  Control Point Shut Down.\r\n")))
            << log.toStdString();
    }
}

// A question its start-up asks (which ASCOM telescope to drive) waits for an answer; an
// end signal does not: the question goes away, the start-up ends, and so does the control
// point, its driver with it.
TEST_F(ControlPointProgram, AnEndSignalEndsItWhileItsStartUpAsksAQuestion)
{
    // One configured Alpaca telescope to choose from, for this case only.
    struct AlpacaDevices
    {
        explicit AlpacaDevices(const QString &list) { save(list); }
        ~AlpacaDevices() { save(QString()); }
        static void save(const QString &list)
        {
            Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Control_Point"),
                                  QStringLiteral("AlpacaDevices"), list);
            Platform::SyncSettings(QStringLiteral("Horizel1"));
        }
    } devices(QStringLiteral("http://127.0.0.1:9/api/v1/telescope/0"));
    Device chooser;
    chooser.driver = QStringLiteral("ASCOM_Axis_Driver");
    chooser.deviceIni = QStringLiteral("CHOOSER|");
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.launch(writeDefinition(chooser, cp.port), &why)) << why.toStdString();
    // The driver runs, and the start-up asks which telescope it is to drive.
    const qint64 driver = cp.waitForDriver();
    ASSERT_GT(driver, 0) << kCPToDriver << cp.output().toStdString();
    Platform::waitFor(500);
    ASSERT_TRUE(cp.running()) << cp.output().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(cp.pid()), SIGTERM), 0);
    int code = -1;
    EXPECT_TRUE(cp.waitForExit(30000, &code)) << "exit code " << code << "\n"
                                              << cp.output().toStdString();
    EXPECT_TRUE(waitFor([&] { return processEnded(driver); }, 10000))
        << kCPToDriver << "the driver was left behind";
    const QString log = ControlPointProcess::log();
    EXPECT_TRUE(log.contains(QStringLiteral("  Received SIGTERM: the control point shuts down.")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  Control Point Shut Down.\r\n")))
        << log.toStdString();
}

// The same signals sent to a driver program alone: it stops its own device, says why on
// its status channel, and ends; the control point goes on and logs the driver's end with
// that reason.
TEST_F(ControlPointProgram, EachDriverStopsItsDeviceOnAnEndSignal)
{
    SerialRotator rotator;
    ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    AlpacaSimulator sim;
    ASSERT_TRUE(sim.listening());
    const struct
    {
        Device device;
        int sig;
    } cases[] = {
        {serialDevice(rotator), SIGTERM}, {pstDevice(peer), SIGINT}, {alpacaDevice(sim), SIGHUP}};
    for (const auto &c : cases) {
        const QString name = signalName(c.sig);
        SCOPED_TRACE((c.device.driver + QLatin1Char(' ') + name).toStdString());
        ControlPointProcess cp;
        std::unique_ptr<LineClient> client;
        ASSERT_TRUE(startMoving(cp, client, c.device));
        const qint64 driver = cp.waitForDriver();
        ASSERT_GT(driver, 0);
        const int stopsBefore = c.device.stops();

        ASSERT_EQ(::kill(static_cast<pid_t>(driver), c.sig), 0);
        const QString reason =
            QStringLiteral("Ended by ") + name + QStringLiteral(": the device was told to stop.");
        EXPECT_TRUE(waitFor([&] { return c.device.stops() > stopsBefore; }, 10000))
            << kDriverToDevice << c.device.trace().toStdString();
        EXPECT_TRUE(waitFor([&] { return processEnded(driver); }, 10000));
        EXPECT_TRUE(client->waitForPrefix(QStringLiteral("MSG: ") + reason, 10000))
            << client->lines.join(u'\n').toStdString();
        EXPECT_TRUE(waitFor(
            [&] {
                return ControlPointProcess::log().contains(QStringLiteral(" Its last report: ") +
                                                           reason);
            },
            10000))
            << ControlPointProcess::log().toStdString();
        EXPECT_TRUE(cp.running());
        client->send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(cp.waitForExit(30000));
    }
}

// "UNLOADCP": the task list is stopped once, and nothing the client sent behind it, in the
// same reading or while the unload waits for the driver, is obeyed.
TEST_F(ControlPointProgram, NothingRunsAfterUnload)
{
    SerialRotator rotator;
    ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
    const Device device = serialDevice(rotator);
    ControlPointProcess cp;
    std::unique_ptr<LineClient> client;
    ASSERT_TRUE(startMoving(cp, client, device));
    const qsizetype from = client->lines.size();
    client->socket.write("UNLOADCP\r\nNUMTASKS?\r\n");
    client->socket.flush();
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: Unloading Telescope"), 10000));
    client->send(QStringLiteral("NUMTASKS?"));
    client->send(QStringLiteral("TELESCOPENAME?"));
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
    const QStringList after = client->lines.mid(from);
    EXPECT_TRUE(after.filter(QStringLiteral("NUMTASKS")).isEmpty())
        << after.join(u'\n').toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("TELESCOPENAME")).isEmpty())
        << after.join(u'\n').toStdString();
    EXPECT_EQ(after.count(QStringLiteral("MSG:No Tasks Running at Control Point.")) +
                  after.count(QStringLiteral("MSG:Tasks Stopped at Control Point.")),
              1)
        << after.join(u'\n').toStdString();
    EXPECT_EQ(ControlPointProcess::log().count(QStringLiteral("  Tasks Stopped at ")), 1)
        << ControlPointProcess::log().toStdString();
    EXPECT_GT(device.stops(), 0);
}

// PstRotator answers position reads only after a while. Until the driver has reported
// where the antenna stands, the requested position is not 0/0: it is unknown, reported
// empty, and no move is sent with it. Once reported, it is the antenna's, and a move of
// one axis leaves the other where it stands.
TEST_F(ControlPointProgram, RequestedPositionIsTheAntennasOnceReported)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.answerReads = false;
    const Device device = pstDevice(peer);
    peer.axes.place(123, 45);
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(writeDefinition(device, cp.port), &why)) << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    EXPECT_FALSE(client.lines.contains(QStringLiteral("TAZ:0.00")))
        << client.lines.join(u'\n').toStdString();
    EXPECT_FALSE(client.lines.contains(QStringLiteral("TEL:0.00")));

    // Nothing to move with yet.
    const qsizetype before = client.lines.size();
    client.send(QStringLiteral("MOVEAZEL:"));
    client.send(QStringLiteral("MOVEEL:"));
    client.send(QStringLiteral("TELESCOPENAME?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME: Alone"), 20000, before));
    EXPECT_TRUE(client.lines.contains(QStringLiteral("MSG: No move: the requested AZ and EL is "
                                                     "not known yet (the driver has not reported "
                                                     "the antenna's position).")))
        << client.lines.join(u'\n').toStdString();
    Platform::waitFor(500);
    EXPECT_TRUE(peer.commands.isEmpty()) << device.trace().toStdString();

    // PstRotator answers: the requested position becomes the antenna's, and the client is
    // told so.
    peer.answerReads = true;
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TEL:45.00"), 20000))
        << client.lines.join(u'\n').toStdString();
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TAZ:123.00"), 20000));
    client.send(QStringLiteral("tAZ?"));
    client.send(QStringLiteral("tEL?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("tEL:"), 20000, before));
    EXPECT_TRUE(client.lines.contains(QStringLiteral("tAZ:123.000")));
    EXPECT_TRUE(client.lines.contains(QStringLiteral("tEL:45.000")));

    // An elevation move alone: the azimuth is never sent anywhere.
    client.send(QStringLiteral("ELEVATION:50"));
    const auto sent = [&peer](const char *prefix) {
        return std::any_of(peer.commands.cbegin(), peer.commands.cend(),
                           [prefix](const QByteArray &c) { return c.startsWith(prefix); });
    };
    ASSERT_TRUE(waitFor([&] { return sent("GE:"); }, 10000)) << device.trace().toStdString();
    EXPECT_FALSE(sent("GA:")) << device.trace().toStdString();
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}

// The README's serial set-up (a read, no move delay). An immediate move, as the main
// window's AZ/EL boxes and Place Beam send it, runs until the rotator has arrived, and the
// immediate run ends then, not a second after the command. A rotator that answers its reads
// with nonsense is never shown at azimuth 0 or elevation 0, and the operator is told once
// what it answered.
TEST_F(ControlPointProgram, TheReadmeSerialSetUpArrivesAndNeverShowsNonsenseAsAPosition)
{
    SerialRotator rotator;
    ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
    Device device = serialDevice(rotator);
    device.deviceIni = rotator.readmeDeviceIni();
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(writeDefinition(device, cp.port), &why)) << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZ:10.00"), 20000))
        << client.lines.join(u'\n').toStdString() << "\n--- device:\n"
        << device.trace().toStdString();

    const qsizetype from = client.lines.size();
    client.send(
        QStringLiteral("ADDTASK: 0\tAZEL\tIMMEDIATE\t00:00:00\tIMMEDIATE\t00:00:00\t-1\t0\t"
                       "0\t30\t100\tTrue\tFalse\t127.0.0.1\t3266\tpw\t\tFalse\tFalse\tTrue\t"
                       "AZEL\t0\t0\t0\t0\t"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:-1"), 20000, from))
        << client.lines.mid(from).join(u'\n').toStdString();
    const auto arrived = [&rotator] {
        return std::fabs(rotator.axes.az() - 100) < 0.05 &&
               std::fabs(rotator.axes.el() - 30) < 0.05;
    };
    EXPECT_TRUE(waitFor(arrived, kMoveMs))
        << "stopped at AZ " << rotator.axes.az() << " EL " << rotator.axes.el() << "\n--- device:\n"
        << device.trace().toStdString() << "\n--- client:\n"
        << client.lines.mid(from).join(u'\n').toStdString();
    // The run ends at the arrival, well before the move's time-out (30 s) would end it.
    EXPECT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 10000, from))
        << client.lines.mid(from).join(u'\n').toStdString();
    EXPECT_FALSE(client.lines.mid(from).contains(QStringLiteral("MSG:Move timed out")));

    for (const char *answer : {"nan", "1e999", "ERROR"}) {
        SCOPED_TRACE(answer);
        rotator.answerInstead = answer;
        const qsizetype at = client.lines.size();
        const QString reason = qstrcmp(answer, "1e999") == 0
                                   ? QStringLiteral("a number beyond every double")
                                   : QStringLiteral("not a number");
        const QString told = QStringLiteral("MSG: AZ unknown: the device answered \"%1\" (%2).")
                                 .arg(QLatin1String(answer), reason);
        ASSERT_TRUE(client.waitForPrefix(told, 20000, at))
            << client.lines.mid(at).join(u'\n').toStdString();
        // A few more reads of the same nonsense, each second.
        const qsizetype reads = rotator.commands.count("RA") + 2;
        ASSERT_TRUE(waitFor([&] { return rotator.commands.count("RA") >= reads; }, 20000));
        const QStringList since = client.lines.mid(at);
        EXPECT_EQ(since.count(told), 1) << since.join(u'\n').toStdString();
        EXPECT_EQ(since.count(
                      QString(told).replace(QStringLiteral("MSG: AZ"), QStringLiteral("MSG: EL"))),
                  1)
            << since.join(u'\n').toStdString();
        EXPECT_TRUE(
            since.filter(QRegularExpression(QStringLiteral("^(AZ|EL):-?0\\.00$"))).isEmpty())
            << since.join(u'\n').toStdString();
    }
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}
