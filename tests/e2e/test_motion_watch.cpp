// HL_Control_Point_1 as its own process with the serial driver and a rotator on a
// pseudo-terminal that misbehaves as real ones do (it halts mid-move, misses a stop, turns
// on when nobody asked, or cannot tell its position), talked to by a bare loopback client:
// the control point's motion watch stops what it should stop, says each disagreement once,
// and never shows a position it no longer reads.
#include "LabJackFiles.h"
#include "RoadDefinition.h"
#include "RoadDevices.h"
#include "RoadProcesses.h"
#include "RoadTasks.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace Road;

namespace {

class MotionWatchRoad : public ::testing::Test
{
protected:
    // Starts the control point on the rotator with `deviceIni` (the README's serial set-up
    // unless given) and a logged-on client, once the antenna has told where it stands.
    void start(int timeOutSecs, const QString &deviceIni = {}, bool waitForPosition = true)
    {
        ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
        QDir(Platform::programPath(QStringLiteral("TelescopeLogs"))).removeRecursively();
        const QString path = writeTelescopeFile(
            QStringLiteral("Watched"),
            QStringLiteral("ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = %1\r\nELTIMEOUT = %1\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                           "DEVICEINI = %2\r\nDRIVER = Serial_Axis_Driver\r\n")
                .arg(timeOutSecs)
                .arg(deviceIni.isEmpty() ? rotator.readmeDeviceIni() : deviceIni));
        ASSERT_FALSE(path.isEmpty());
        QString why;
        ASSERT_TRUE(cp.start(path, &why)) << kCPToDriver << why.toStdString();
        client = std::make_unique<LineClient>(cp.port);
        ASSERT_TRUE(client->logOn()) << kClientToCP << said();
        if (waitForPosition) {
            ASSERT_TRUE(client->waitForPrefix(QStringLiteral("AZ:100.00"))) << kBack << said();
        }
    }
    void TearDown() override
    {
        if (client && cp.running()) {
            client->send(QStringLiteral("UNLOADCP"));
            EXPECT_TRUE(cp.waitForExit(30000));
        }
    }

    std::string said(qsizetype from = 0) const
    {
        QByteArray device = rotator.received.right(800);
        device.replace('\r', "<CR>");
        return (client ? client->lines.mid(from).join(u'\n') : QString()).toStdString() +
               "\n--- device: " + device.toStdString() + "\n--- log:\n" +
               ControlPointProcess::log().toStdString();
    }
    // The commands the rotator received from index `from` on.
    QList<QByteArray> commandsSince(qsizetype from) const { return rotator.commands.mid(from); }
    qsizetype countSince(const QString &line, qsizetype from) const
    {
        return client->lines.mid(from).count(line);
    }
    qsizetype indexSince(const QString &prefix, qsizetype from) const
    {
        for (qsizetype i = from; i < client->lines.size(); ++i) {
            if (client->lines.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }

    SerialRotator rotator;
    ControlPointProcess cp;
    std::unique_ptr<LineClient> client;
};

} // namespace

// The rotator halts at 115 on its way from 100 to 200 and turns on by itself later, through
// the stops it was sent meanwhile. The move ends in a move error, the rotator is told to stop at
// once, the task's elevation command is never sent after the error, and the motion nobody commanded
// is stopped again and said once.
TEST_F(MotionWatchRoad, AMoveThatHaltsShortIsStoppedAndMotionWithoutACommandIsStoppedAgain)
{
    rotator.axes.speed = 20;
    rotator.axes.place(100, 30);
    start(30);
    rotator.axes.pauseAtAz = 115;
    rotator.axes.pauseMs = 9000;
    rotator.axes.deafWhileHeld = true;
    const qsizetype from = client->lines.size();
    const qsizetype sentFrom = rotator.commands.size();
    client->send(immediateAzel(200, 30));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG:Move Error: Azimuth "), 20000, from))
        << said(from);
    const qsizetype error = indexSince(QStringLiteral("MSG:Move Error: Azimuth "), from);
    EXPECT_TRUE(client->lines.at(error).endsWith(QStringLiteral("target 200.00"))) << said(from);
    EXPECT_TRUE(client->lines.at(error).contains(QStringLiteral(" at 115.00"))) << said(from);
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 10000, from)) << said(from);
    const int stopsWhenHeld = rotator.axes.stops;
    // The stop went out; the elevation was never commanded.
    const QList<QByteArray> sent = commandsSince(sentFrom);
    EXPECT_TRUE(sent.contains("STOP")) << kCPToDriver << said(from);
    EXPECT_TRUE(std::none_of(sent.cbegin(), sent.cend(),
                             [](const QByteArray &c) { return c.startsWith("EL"); }))
        << kCPToDriver << said(from);

    // The rotator turns on through the stops it missed: stopped again, and said once.
    const QString uncommanded = QStringLiteral("MSG: Motion without a command: AZ moved from ");
    ASSERT_TRUE(client->waitForPrefix(uncommanded, 20000, from)) << said(from);
    ASSERT_TRUE(waitFor(
        [&] { return rotator.axes.stops > stopsWhenHeld && !rotator.axes.moving(); }, 10000))
        << kCPToDriver << said(from);
    const double stoppedAt = rotator.axes.az();
    EXPECT_LT(stoppedAt, 190) << "the rotator ran on to its old target";
    Platform::waitFor(3000);
    EXPECT_EQ(client->lines.mid(from).filter(QRegularExpression("^" + uncommanded)).size(), 1)
        << said(from);
    EXPECT_DOUBLE_EQ(rotator.axes.az(), stoppedAt);
    EXPECT_TRUE(ControlPointProcess::log().contains(uncommanded.mid(5))) << said(from);
}

// A move that outlasts its time-out (4 s for a turn of 9 s) says so by name, with the
// seconds in force, and is stopped; all through it the position goes out each second, and
// the driver, which answers every read, is never called "not responding".
TEST_F(MotionWatchRoad, AMoveOutlastingItsTimeOutSaysSoAndItsPositionGoesOutMeanwhile)
{
    rotator.axes.speed = 20;
    rotator.axes.place(100, 30);
    start(4);
    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:280"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MSG: Move timed out after 4 s"), 20000, from))
        << said(from);
    const qsizetype timedOut = indexSince(QStringLiteral("MSG: Move timed out after 4 s"), from);
    const QStringList during = client->lines.mid(from, timedOut - from);
    EXPECT_GE(during.filter(QRegularExpression(QStringLiteral("^AZIMUTH:"))).size(), 3)
        << said(from);
    ASSERT_TRUE(waitFor([&] { return !rotator.axes.moving(); }, 5000)) << said(from);
    EXPECT_LT(rotator.axes.az(), 270);
    Platform::waitFor(1500);
    EXPECT_TRUE(client->lines.mid(from).filter(QStringLiteral("not responding")).isEmpty())
        << said(from);
}

// The driver hangs (SIGSTOP) while the rotator turns; Stop Tasks gets no confirmation. The
// Stop Error is no normal stop: the end of the run says so, the log never says the tasks
// stopped as normal, and the position no longer read goes blank within seconds. Once the
// driver answers again, the rotator it could not stop is still turning: the watch stops it
// and says so once.
TEST_F(MotionWatchRoad, AnUnconfirmedStopStaysAnErrorAndTheMotionItLeftIsStoppedLater)
{
    rotator.axes.speed = 8;
    rotator.axes.place(100, 30);
    start(60);
    const qsizetype from = client->lines.size();
    client->send(immediateAzel(300, 30));
    ASSERT_TRUE(waitFor([&] { return rotator.axes.moving() && rotator.axes.az() > 102; }, 20000))
        << said(from);
    const qint64 driver = cp.waitForDriver();
    ASSERT_NE(driver, 0);
    ::kill(static_cast<pid_t>(driver), SIGSTOP);
    const qsizetype stopped = client->lines.size();
    client->send(QStringLiteral("STOPTASKS:"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 20000, stopped))
        << said(from);
    const QStringList lines = client->lines.mid(stopped);
    EXPECT_FALSE(lines.filter(QStringLiteral("MSG: Stop Error: ")).isEmpty()) << said(stopped);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "MSG:Tasks Stopped at Control Point. Stop Error: the antenna may still be moving.")))
        << said(stopped);
    EXPECT_FALSE(lines.contains(QStringLiteral("MSG:Tasks Stopped at Control Point.")))
        << said(stopped);
    // The log says the tasks stopped only together with the Stop Error.
    const QString log = ControlPointProcess::log(-1);
    static const QRegularExpression normalStop(
        QStringLiteral("Tasks Stopped at \\d\\d:\\d\\d:\\d\\d\\r"));
    EXPECT_FALSE(log.contains(normalStop)) << log.toStdString();
    // Nothing goes out as the position once it has not been read for two seconds.
    Platform::waitFor(3000);
    const qsizetype blank = client->lines.size();
    Platform::waitFor(2000);
    EXPECT_TRUE(client->lines.mid(blank)
                    .filter(QRegularExpression(QStringLiteral("^(AZ|EL|AZIMUTH|ELEVATION):")))
                    .isEmpty())
        << said(blank);
    ASSERT_TRUE(rotator.axes.moving());

    const int stopsBefore = rotator.axes.stops;
    const qsizetype resumed = client->lines.size();
    ::kill(static_cast<pid_t>(driver), SIGCONT);
    const QString uncommanded = QStringLiteral("MSG: Motion without a command: AZ moved from ");
    ASSERT_TRUE(client->waitForPrefix(uncommanded, 30000, resumed)) << said(resumed);
    ASSERT_TRUE(
        waitFor([&] { return rotator.axes.stops > stopsBefore && !rotator.axes.moving(); }, 10000))
        << kCPToDriver << said(resumed);
    Platform::waitFor(2500);
    EXPECT_EQ(client->lines.mid(resumed).filter(QRegularExpression("^" + uncommanded)).size(), 1)
        << said(resumed);
    EXPECT_LT(rotator.axes.az(), 299);
}

// A serial set-up with a move delay and no position read: each move counts as done after
// its delay, and the control point says once that it cannot check where the antenna is,
// never a move error about a position it cannot know.
TEST_F(MotionWatchRoad, ASetUpThatCannotReadCountsAMoveAsDoneAfterItsDelay)
{
    rotator.axes.speed = 100;
    rotator.axes.place(100, 30);
    const QString noReads =
        QStringLiteral("COMPORT=%1|SAZPRE=AZ|SAZPOST=CHR[13]|SAZFORMAT=000.0|SELPRE=EL|"
                       "SELPOST=CHR[13]|SELFORMAT=00.0|SSTOP=STOP|AZMOVEDELAY=300|ELMOVEDELAY=300|")
            .arg(rotator.slavePath());
    start(30, noReads, false);
    const qsizetype from = client->lines.size();
    client->send(immediateAzel(120, 40));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), 20000, from)) << said(from);
    client->send(QStringLiteral("AZIMUTH:130"));
    ASSERT_TRUE(waitFor([&] { return rotator.commands.contains("AZ130.0"); }, 10000)) << said(from);
    Platform::waitFor(2000);
    const QStringList lines = client->lines.mid(from);
    EXPECT_TRUE(lines.filter(QStringLiteral("Move Error")).isEmpty()) << said(from);
    EXPECT_EQ(lines.filter(QStringLiteral("position cannot be read")).size(), 1) << said(from);
    EXPECT_TRUE(rotator.commands.contains("EL40.0")) << said(from);
}

// A LabJack rotator moves one axis at a time and refuses a move while another runs. The
// client's elevation word that comes while its azimuth move runs follows that move: both
// axes arrive, and nothing is refused.
TEST(MotionWatchLabJack, AnElevationWordDuringAnAzimuthMoveFollowsIt)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM SPEED 40\r\nSIM READ MS 5\r\n"
                        "SIM AZ START 10\r\nSIM EL START 20\r\n");
    QDir(Platform::programPath(QStringLiteral("TelescopeLogs"))).removeRecursively();
    const QString path = writeTelescopeFile(
        QStringLiteral("OneAtATime"),
        QStringLiteral(
            "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
            "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
            "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\nLONGITUDE = 355.25\r\n"
            "PARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\nDEVICEINI = \r\n"
            "DRIVER = LabJackAxisDriver\r\n"));
    ASSERT_FALSE(path.isEmpty());
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(path, &why)) << kCPToDriver << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZ:10.00"))) << kBack;
    const auto said = [&] {
        return client.lines.join(u'\n').toStdString() + "\n--- log:\n" +
               ControlPointProcess::log().toStdString();
    };
    const qsizetype from = client.lines.size();
    client.send(QStringLiteral("AZIMUTH:25"));
    client.send(QStringLiteral("ELEVATION:30"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG: EL Motor Off"), 30000, from)) << said();
    const auto last = [&](const QString &word) {
        for (qsizetype i = client.lines.size() - 1; i >= from; --i) {
            if (client.lines.at(i).startsWith(word))
                return client.lines.at(i).mid(word.size()).trimmed().toDouble();
        }
        return -1.0;
    };
    EXPECT_NEAR(last(QStringLiteral("AZIMUTH:")), 25, 1.0) << said();
    EXPECT_NEAR(last(QStringLiteral("ELEVATION:")), 30, 1.0) << said();
    const QStringList lines = client.lines.mid(from);
    EXPECT_TRUE(lines.filter(QStringLiteral("refused"), Qt::CaseInsensitive).isEmpty()) << said();
    EXPECT_TRUE(lines.filter(QStringLiteral("Error")).isEmpty()) << said();
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}
