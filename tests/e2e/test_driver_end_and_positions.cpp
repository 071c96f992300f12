// HL_Control_Point_1 as its own process with a real driver program, talked to by a bare
// loopback client: what it holds and tells once its driver program has ended, after a load
// whose driver cannot connect, and about positions its device has not (or no longer)
// reported.
#include "RoadDevices.h"
#include "RoadProcesses.h"

#include "LabJackFiles.h"

#include "platform/ProgramFolder.h"
#include "telescope/TaskRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

using namespace Road;

namespace {

const QString kEnded =
    QStringLiteral("MSG: The telescope driver has ended: load the telescope again.");

// Writes Telescopes/<name>.TDF for the driver; each call starts with no log.
QString writeDefinition(const QString &name, const QString &driver, const QString &deviceIni,
                        int timeOutSecs = 30, const QString &extra = {})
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
                           "DEVICEINI = %2\r\nDRIVER = %3\r\n%4")
                .arg(timeOutSecs)
                .arg(deviceIni, driver, extra)
                .toLatin1());
    return path;
}

bool sentTo(const PstPeer &peer, const char *prefix)
{
    return std::any_of(peer.commands.cbegin(), peer.commands.cend(),
                       [prefix](const QByteArray &c) { return c.startsWith(prefix); });
}

// The immediate task that parks the antenna.
QString parkTask()
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("PARK");
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:00:00"));
    t.Pnum = -1;
    t.ObjectName = QStringLiteral("PARK");
    return Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 0, t);
}

// The value of the last line of `client` that begins with `word` ("AZIMUTH:"); NaN when
// none came.
double lastValue(const LineClient &client, const QString &word)
{
    for (qsizetype i = client.lines.size() - 1; i >= 0; --i) {
        if (client.lines.at(i).startsWith(word))
            return client.lines.at(i).mid(word.size()).trimmed().toDouble();
    }
    return std::nan("");
}

// Asks `question` ("AZIMUTH?") until the answer lies within `tolerance` of `want`.
bool answerReaches(LineClient &client, const QString &question, double want, double tolerance)
{
    const QString word = question.chopped(1) + QLatin1Char(':');
    return waitFor(
        [&] {
            client.send(question);
            Platform::waitFor(200);
            return std::fabs(lastValue(client, word) - want) <= tolerance;
        },
        20000);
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

    // It falls silent (the driver still answers): two seconds without a reading make the
    // position unknown, and nothing is sent as its position.
    peer.answerReads = false;
    qsizetype from = client.lines.size();
    ASSERT_TRUE(client.waitForPrefix(
        QStringLiteral("MSG: AZ position unknown: no reading for 2 s."), 20000, from))
        << shown(client.lines);
    EXPECT_TRUE(client.lines.mid(from).filter(QStringLiteral("not responding")).isEmpty())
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

// The driver hangs (SIGSTOP) while PstRotator turns the antenna. A stop from the client gets
// no answer: within the stop's own deadline (5 s) the client and the log are told that the
// stop was not confirmed and the antenna may still be moving. When the driver runs again,
// that stop is not carried out late: the next move word turns the antenna, and no stop
// follows it to the device.
TEST(DriverStop, AStopTheHungDriverDoesNotConfirmIsToldAtItsDeadlineAndNeverRunsLate)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.axes.speed = 10;
    peer.axes.place(10, 30);
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(
        writeDefinition(QStringLiteral("Hung"), QStringLiteral("PstAxisDriver"), peer.deviceIni()),
        &why))
        << why.toStdString();
    const qint64 driver = cp.waitForDriver();
    ASSERT_GT(driver, 0) << kCPToDriver << ControlPointProcess::log().toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    client.send(QStringLiteral("AZIMUTH:100"));
    ASSERT_TRUE(waitFor([&] { return sentTo(peer, "GA:100") && peer.axes.moving(); }, 20000))
        << kDriverToDevice << shown(client.lines);

    ASSERT_EQ(::kill(static_cast<pid_t>(driver), SIGSTOP), 0);
    const qsizetype commands = peer.commands.size();
    const qsizetype from = client.lines.size();
    QElapsedTimer clock;
    clock.start();
    client.send(QStringLiteral("STOP:"));
    const bool told = client.waitForPrefix(QStringLiteral("MSG: Stop Error: "), 15000, from);
    const qint64 tookMs = clock.elapsed();
    const bool stillMoving = peer.axes.moving();
    ::kill(static_cast<pid_t>(driver), SIGCONT);
    ASSERT_TRUE(told) << kBack << shown(client.lines);
    EXPECT_LE(tookMs, 7000);
    EXPECT_TRUE(stillMoving);
    const QStringList stop = client.lines.mid(from).filter(QStringLiteral("MSG: Stop Error: "));
    ASSERT_EQ(stop.size(), 1) << shown(client.lines);
    EXPECT_TRUE(stop.first().endsWith(
        QStringLiteral("The stop was not confirmed: the antenna may still be moving.")))
        << stop.first().toStdString();
    EXPECT_TRUE(ControlPointProcess::log(-1).contains(stop.first().mid(5))) << shown(client.lines);

    client.send(QStringLiteral("AZIMUTH:150"));
    ASSERT_TRUE(waitFor([&] { return sentTo(peer, "GA:150"); }, 40000))
        << kDriverToDevice << shown(client.lines);
    ASSERT_TRUE(waitFor([&] { return !peer.axes.moving(); }, 20000)) << shown(client.lines);
    Platform::waitFor(1500);
    // The motion the withdrawn stop left may be stopped by the watch before the new move;
    // no stop follows the new move.
    const QList<QByteArray> after = peer.commands.mid(commands);
    ASSERT_GE(after.size(), 1);
    ASSERT_LE(after.size(), 2) << QByteArrayList(after).join(' ').toStdString();
    EXPECT_TRUE(after.last().startsWith("GA:150")) << QByteArrayList(after).join(' ').toStdString();
    if (after.size() == 2) {
        EXPECT_TRUE(after.first().startsWith("AR:"))
            << QByteArrayList(after).join(' ').toStdString();
    }
    EXPECT_DOUBLE_EQ(peer.axes.az(), 150);
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}

// PstRotator ends while the antenna parks. The control point waits for the park (the run
// says it is running), and meanwhile the position the device reported last is withdrawn
// once the read time-out has passed without a report: the client is told at once, not
// after the park's own waits.
TEST(DriverSilence, APositionNoLongerReportedIsWithdrawnWhileTheTaskWaits)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.axes.speed = 10;
    peer.axes.place(150, 60);
    ControlPointProcess cp;
    QString why;
    const int readTimeOutSecs = 3;
    ASSERT_TRUE(cp.start(writeDefinition(QStringLiteral("Silent"), QStringLiteral("PstAxisDriver"),
                                         peer.deviceIni(), readTimeOutSecs),
                         &why))
        << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZ:150.00"), 20000)) << shown(client.lines);

    const qsizetype from = client.lines.size();
    client.send(parkTask());
    ASSERT_TRUE(waitFor([&] { return sentTo(peer, "GA:180") && peer.axes.moving(); }, 20000))
        << kDriverToDevice << shown(client.lines);
    // Once the driver has seen the antenna turn.
    Platform::waitFor(1500);
    ASSERT_TRUE(peer.axes.moving());
    peer.vanish();
    QElapsedTimer clock;
    clock.start();
    // The driver answers; its device is silent: the position becomes unknown.
    const QString notResponding = QStringLiteral("MSG: AZ position unknown: no reading for 2 s.");
    ASSERT_TRUE(client.waitForPrefix(notResponding, 30000, from)) << shown(client.lines);
    EXPECT_LE(clock.elapsed(), readTimeOutSecs * 1000 + 1500) << shown(client.lines);
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 30000, from))
        << shown(client.lines);
    const QStringList lines = client.lines.mid(from);
    const qsizetype told = lines.indexOf(notResponding);
    const qsizetype ended = lines.indexOf(QStringLiteral("RUNNINGTASKS:0"));
    EXPECT_LT(told, ended) << "the position was withdrawn only after the task" << shown(lines);
    // From then on the last position is not sent as the antenna's.
    EXPECT_TRUE(lines.mid(told).filter(QRegularExpression("^(AZIMUTH|ELEVATION|AZ|EL):")).isEmpty())
        << shown(lines);
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}

// A PARK task on the LabJack driver, sent as the immediate task (whose start stops the
// antenna, setting the driver's Halted latch): the antenna turns to the park position and
// the task ends as arrived. A park the driver does not start (the park elevation lies above
// the definition's elevation range) is told as an error.
TEST(LabJackPark, AParkTaskTurnsTheAntennaAndAParkNotStartedIsAnError)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM SPEED 40\r\nSIM READ MS 5\r\n"
                        "SIM AZ START 10\r\nSIM EL START 20\r\n");
    writeDefinition(QStringLiteral("Low"), QStringLiteral("LabJackAxisDriver"), QString(), 30,
                    QStringLiteral("ELRANGE = 70\r\n"));
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(
        writeDefinition(QStringLiteral("LJ"), QStringLiteral("LabJackAxisDriver"), QString()),
        &why))
        << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), 10, 1.0)) << shown(client.lines);

    qsizetype from = client.lines.size();
    client.send(parkTask());
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:-1"), 20000, from));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 60000, from))
        << shown(client.lines);
    QStringList lines = client.lines.mid(from);
    EXPECT_TRUE(lines.contains(QStringLiteral("TAZ:180.00"))) << shown(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("TEL:80.00"))) << shown(lines);
    EXPECT_TRUE(lines.filter(QStringLiteral("Error")).isEmpty()) << shown(lines);
    EXPECT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), 180, 1.0))
        << kDriverToDevice << "the park did not turn the antenna" << shown(client.lines);
    EXPECT_TRUE(answerReaches(client, QStringLiteral("ELEVATION?"), 80, 1.0))
        << kDriverToDevice << shown(client.lines);

    // Elevation range 0..70: the driver refuses the park elevation of 80.
    from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Low"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME:Low"), 30000, from))
        << shown(client.lines);
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("DRIVERID:LJ"), 10000, from));
    from = client.lines.size();
    client.send(parkTask());
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 60000, from))
        << shown(client.lines);
    lines = client.lines.mid(from);
    const QStringList error = lines.filter(QStringLiteral("MSG: Park Error: "));
    ASSERT_EQ(error.size(), 1) << shown(lines);
    EXPECT_EQ(error.first(), QStringLiteral("MSG: Park Error: Park not completed: the elevation "
                                            "did not reach 80.00."));
    EXPECT_LT(lines.indexOf(error.first()), lines.indexOf(QStringLiteral("RUNNINGTASKS:0")));
    EXPECT_TRUE(ControlPointProcess::log(-1).contains(error.first().mid(5)));
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}
