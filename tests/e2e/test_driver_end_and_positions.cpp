// HL_Control_Point_1 as its own process with a real driver program, talked to by a bare
// loopback client: what it holds and tells once its driver program has ended, after a load
// whose driver cannot connect, and about positions its device has not (or no longer)
// reported.
#include "RoadDevices.h"
#include "RoadProcesses.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace Road;

namespace {

const QString kEnded =
    QStringLiteral("MSG: The telescope driver has ended: load the telescope again.");

// Writes Telescopes/<name>.TDF for the driver; each call starts with no log.
QString writeDefinition(const QString &name, const QString &driver, const QString &deviceIni,
                        int timeOutSecs = 30)
{
    QDir(Platform::programPath(QStringLiteral("TelescopeLogs"))).removeRecursively();
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".TDF");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = %1\r\nELTIMEOUT = %1\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                           "DEVICEINI = %2\r\nDRIVER = %3\r\n")
                .arg(timeOutSecs)
                .arg(deviceIni, driver)
                .toLatin1());
    return path;
}

bool sentTo(const PstPeer &peer, const char *prefix)
{
    return std::any_of(peer.commands.cbegin(), peer.commands.cend(),
                       [prefix](const QByteArray &c) { return c.startsWith(prefix); });
}

std::string shown(const QStringList &lines)
{
    return ("\n--- client:\n" + lines.join(u'\n') + "\n--- control point log:\n" +
            ControlPointProcess::log())
        .toStdString();
}

} // namespace

// The driver program ends under the control point (killed, or ended cleanly) after a move:
// from then on the control point holds no driver and says so, shows no position, refuses
// every move and run with one message, and loading the telescope again brings a new driver
// that moves the antenna.
TEST(DriverEnd, TheControlPointHoldsNoDriverUntilTheTelescopeIsLoadedAgain)
{
    for (const int sig : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(sig == SIGKILL ? "SIGKILL" : "SIGTERM");
        PstPeer peer;
        ASSERT_TRUE(peer.bound);
        peer.axes.speed = 20;
        peer.axes.place(191, 30);
        ControlPointProcess cp;
        QString why;
        ASSERT_TRUE(cp.start(writeDefinition(QStringLiteral("Pst"), QStringLiteral("PstAxisDriver"),
                                             peer.deviceIni()),
                             &why))
            << why.toStdString();
        const qint64 driver = cp.waitForDriver();
        ASSERT_GT(driver, 0) << kCPToDriver << ControlPointProcess::log().toStdString();
        LineClient client(cp.port);
        ASSERT_TRUE(client.logOn());
        client.send(QStringLiteral("AZIMUTH:60"));
        ASSERT_TRUE(waitFor([&] { return sentTo(peer, "GA:"); }, 20000))
            << kDriverToDevice << shown(client.lines);
        ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZ:"), 20000)) << shown(client.lines);

        qsizetype from = client.lines.size();
        ASSERT_EQ(::kill(static_cast<pid_t>(driver), sig), 0);
        ASSERT_TRUE(client.waitForPrefix(kEnded, 20000, from)) << shown(client.lines);
        ASSERT_TRUE(waitFor([&] { return processEnded(driver); }, 10000));
        EXPECT_TRUE(client.lines.mid(from).contains(QStringLiteral("DRIVERID:")))
            << shown(client.lines);
        // No position goes out any more, every second or otherwise.
        Platform::waitFor(2500);
        qsizetype mark = client.lines.size();
        Platform::waitFor(1500);
        EXPECT_TRUE(client.lines.mid(mark).filter(QRegularExpression("^(AZ|EL):")).isEmpty())
            << shown(client.lines);

        // Moves and runs are refused with the one message; nothing reaches the device.
        const qsizetype commandsBefore = peer.commands.size();
        const QStringList refused = {QStringLiteral("AZIMUTH:30"), QStringLiteral("ELEVATION:40"),
                                     QStringLiteral("MOVEAZEL:"), QStringLiteral("RUNTASKS:")};
        for (const QString &line : refused) {
            mark = client.lines.size();
            client.send(line);
            EXPECT_TRUE(client.waitForPrefix(kEnded, 10000, mark))
                << line.toStdString() << shown(client.lines);
        }
        EXPECT_EQ(peer.commands.size(), commandsBefore);
        mark = client.lines.size();
        client.send(QStringLiteral("TELESCOPENAME?"));
        client.send(QStringLiteral("DRIVERID?"));
        ASSERT_TRUE(client.waitForPrefix(QStringLiteral("DRIVERID:"), 10000, mark));
        EXPECT_TRUE(client.lines.mid(mark).contains(QStringLiteral("TELESCOPENAME: NONE")))
            << shown(client.lines);
        EXPECT_TRUE(client.lines.mid(mark).contains(QStringLiteral("DRIVERID:")))
            << shown(client.lines);

        // A client that connects now is told there is no driver and given no position.
        client.socket.disconnectFromHost();
        LineClient next(cp.port);
        ASSERT_TRUE(next.logOn()) << shown(next.lines);
        EXPECT_TRUE(next.lines.contains(QStringLiteral("DRIVERID:"))) << shown(next.lines);
        EXPECT_TRUE(next.lines.filter(QRegularExpression("^(AZIMUTH|ELEVATION):")).isEmpty())
            << shown(next.lines);

        // Loading the telescope again starts a new driver, and the antenna moves again.
        mark = next.lines.size();
        next.send(QStringLiteral("TELESCOPENAME:Pst"));
        ASSERT_TRUE(next.waitForPrefix(QStringLiteral("TELESCOPENAME:Pst"), 30000, mark))
            << shown(next.lines);
        const qint64 again = cp.waitForDriver(driver);
        ASSERT_GT(again, 0) << kCPToDriver << shown(next.lines);
        ASSERT_TRUE(next.waitForPrefix(QStringLiteral("DRIVERID:PST"), 10000, mark))
            << shown(next.lines);
        next.send(QStringLiteral("AZIMUTH:100"));
        EXPECT_TRUE(waitFor([&] { return sentTo(peer, "GA:100"); }, 20000))
            << kDriverToDevice << shown(next.lines);
        next.send(QStringLiteral("UNLOADCP"));
        EXPECT_TRUE(cp.waitForExit(30000));
    }
}

// A definition whose driver cannot connect (an Alpaca address nobody listens on) after a
// telescope was loaded: the load says it failed and why, never that the telescope is loaded,
// and leaves no telescope and no driver program.
TEST(DriverEnd, ALoadWhoseDriverCannotConnectLeavesNoTelescope)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.axes.place(10, 20);
    writeDefinition(QStringLiteral("Good"), QStringLiteral("PstAxisDriver"), peer.deviceIni());
    writeDefinition(QStringLiteral("Dead"), QStringLiteral("ASCOM_Axis_Driver"),
                    QStringLiteral("127.0.0.1:%1/0|").arg(freePort()));
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(QString(), &why)) << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    client.send(QStringLiteral("TELESCOPENAME:Good"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME:Good"), 30000))
        << shown(client.lines);
    ASSERT_GT(cp.waitForDriver(), 0);

    const qsizetype from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Dead"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG:Could not load Dead.TDF"), 30000, from))
        << shown(client.lines);
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("NSBW: "), 10000, from));
    const QStringList after = client.lines.mid(from);
    EXPECT_TRUE(after.contains(QStringLiteral("MSG: Failed to connect to ASCOM_Axis_Driver")))
        << shown(after);
    const QStringList why2 =
        after.filter(QStringLiteral("MSG: Telescope not loaded: failed to connect to "
                                    "ASCOM_Axis_Driver: ASCOM Driver connection request failed"));
    ASSERT_EQ(why2.size(), 1) << shown(after);
    EXPECT_TRUE(why2.first().contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << why2.first().toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("Telescope Loaded")).isEmpty()) << shown(after);
    EXPECT_FALSE(after.contains(QStringLiteral("TELESCOPENAME:Dead"))) << shown(after);
    EXPECT_TRUE(after.contains(QStringLiteral("DRIVERID:"))) << shown(after);

    const qsizetype mark = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME: "), 10000, mark));
    EXPECT_EQ(client.lines.mid(mark).filter(QStringLiteral("TELESCOPENAME: ")).first(),
              QStringLiteral("TELESCOPENAME: NONE"));
    EXPECT_TRUE(waitFor([&] { return cp.drivers().empty(); }, 10000))
        << kCPToDriver << "a driver program was left running";
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}

// PstRotator answers position reads only once it has found its rotator, and may stop
// answering. A position not reported is never sent: not in the status burst, not every
// second, not taken from the azimuth last commanded. Once reported it goes out; once the
// reads go unanswered past the time-outs it is withdrawn, and the next report (the same
// number) goes out again.
TEST(DriverEnd, PositionsTheDeviceDidNotReportAreNeverSent)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.answerReads = false;
    peer.axes.speed = 1000;
    peer.axes.place(123, 45);
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(writeDefinition(QStringLiteral("Quiet"), QStringLiteral("PstAxisDriver"),
                                         peer.deviceIni(), 2),
                         &why))
        << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    const QRegularExpression position("^(AZIMUTH|ELEVATION|AZ|EL):");
    EXPECT_TRUE(client.lines.filter(position).isEmpty()) << shown(client.lines);

    // A move commanded before the device answered: its target is not taken as the position.
    client.send(QStringLiteral("AZIMUTH:200"));
    ASSERT_TRUE(waitFor([&] { return sentTo(peer, "GA:200"); }, 20000)) << shown(client.lines);
    Platform::waitFor(3000);
    client.send(QStringLiteral("STATUS?"));
    client.send(QStringLiteral("AZIMUTH?"));
    Platform::waitFor(1500);
    EXPECT_TRUE(client.lines.filter(position).isEmpty()) << shown(client.lines);

    // The device answers: its position goes out.
    peer.answerReads = true;
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZIMUTH: 200"), 20000)) << shown(client.lines);
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZ:200.00"), 20000)) << shown(client.lines);

    // It falls silent: once the time-outs have passed, nothing is sent as its position.
    peer.answerReads = false;
    qsizetype from = client.lines.size();
    ASSERT_TRUE(client.waitForPrefix(
        QStringLiteral("MSG:Telescope Driver is not responding to read request."), 20000, from))
        << shown(client.lines);
    Platform::waitFor(1500);
    from = client.lines.size();
    client.send(QStringLiteral("STATUS?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("NSBW: "), 10000, from));
    Platform::waitFor(1500);
    EXPECT_TRUE(client.lines.mid(from).filter(position).isEmpty()) << shown(client.lines);

    // It answers again, the same position: that goes out again.
    from = client.lines.size();
    peer.answerReads = true;
    EXPECT_TRUE(client.waitForPrefix(QStringLiteral("AZIMUTH: 200"), 20000, from))
        << shown(client.lines);
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}
