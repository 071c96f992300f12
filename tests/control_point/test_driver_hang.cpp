// A driver that hangs (SIGSTOP): the control point program on loopback with the fake driver
// program and a bare client. Every word is answered within its call's deadline, what was
// given up never reaches the device when the driver runs again, the status line says when
// it answers again, and a driver still hung after a failed load is ended.
#include "ControlPointTestSupport.h"

#include "RoadProcesses.h"
#include "telescope/TaskRecord.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

using namespace CpTest;

namespace {

// The deadline of ordinary driver calls in these cases, in seconds.
constexpr int kCallSecs = 3;
// A word is answered by the deadline of its first call to the driver and the moment the
// control point waits for the driver's answer to its probe, with room for a busy machine.
constexpr qint64 kAnsweredWithinMs = 2 * kCallSecs * 1000 + 2500;

std::string said(const Road::LineClient &client, qsizetype from)
{
    return client.lines.mid(from).join(u'\n').toStdString();
}

// The index of the first line at or after `from` that matches, or -1.
qsizetype indexOf(const Road::LineClient &client, const QRegularExpression &re, qsizetype from)
{
    for (qsizetype i = from; i < client.lines.size(); ++i) {
        if (re.match(client.lines.at(i)).hasMatch())
            return i;
    }
    return -1;
}

// The immediate AZEL task, as the main window's move boxes send it.
QString immediateMove(double az, double el)
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("AZEL");
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:00:00"));
    t.Pnum = -1;
    t.AZ = az;
    t.EL = el;
    t.ObjectName = QStringLiteral("AZEL");
    return Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 0, t);
}

// The driver runs again when the case ends, whatever failed in it.
struct Resumed
{
    ~Resumed()
    {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    qint64 pid = 0;
};

} // namespace

// Move words, an immediate task and a status question sent while the driver hangs are each
// answered by the deadline of a driver call: the moves with their failure, the task with its
// move error and the end of its run, the question with its burst.
// When the driver runs again, none of the moves reaches the device, the client is told that
// the driver answers again (and no late "not answering" follows), and moves work again.
TEST(HungDriver, WordsAreAnsweredAtTheDeadlineAndWhatWasGivenUpNeverRunsLater)
{
    setting(QStringLiteral("DriverCallSeconds"), QString::number(kCallSecs));
    const QString path = writeDefinition(QStringLiteral("Dish"), fakeDefinition());
    Road::ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(path, &why)) << why.toStdString();
    Road::LineClient client(cp.port);
    ASSERT_TRUE(client.logOn()) << said(client, 0);
    const qint64 driver = cp.waitForDriver();
    ASSERT_GT(driver, 0);
    Resumed resumed;

    client.send(QStringLiteral("AZIMUTH:20"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("AZIMUTH: 20"), 10000)) << said(client, 0);

    ASSERT_EQ(::kill(static_cast<pid_t>(driver), SIGSTOP), 0);
    resumed.pid = driver;
    const qsizetype from = client.lines.size();
    QElapsedTimer clock;
    clock.start();
    client.send(QStringLiteral("AZIMUTH:50"));
    client.send(QStringLiteral("ELEVATION:30"));
    client.send(immediateMove(70, 40));
    client.send(QStringLiteral("STATUS?"));
    ASSERT_TRUE(Road::waitFor(
        [&] {
            const QStringList lines = client.lines.mid(from);
            return lines.filter(QStringLiteral("NSBW: ")).size() == 1 &&
                   lines.filter(QStringLiteral("AZ Move Error")).size() == 2 &&
                   !lines.filter(QStringLiteral("EL Move Error")).isEmpty() &&
                   lines.contains(QStringLiteral("RUNNINGTASKS:0"));
        },
        60000))
        << said(client, from);
    const qint64 answeredMs = clock.elapsed();
    EXPECT_LE(answeredMs, kAnsweredWithinMs) << said(client, from);
    EXPECT_EQ(client.lines.mid(from).filter(QStringLiteral("MSG: AZ Move Error: ")).size(), 2)
        << said(client, from);
    EXPECT_EQ(client.lines.mid(from).filter(QStringLiteral("MSG: EL Move Error: ")).size(), 1)
        << said(client, from);

    // The driver runs again.
    const qsizetype resumedAt = client.lines.size();
    ::kill(static_cast<pid_t>(driver), SIGCONT);
    resumed.pid = 0;
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG: Driver answering again."), 10000, from))
        << said(client, from);
    client.send(QStringLiteral("AZIMUTH?"));
    client.send(QStringLiteral("ELEVATION?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("ELEVATION: "), 10000, resumedAt))
        << said(client, resumedAt);
    Road::waitFor([] { return false; }, 2500);
    const QRegularExpression late(
        QStringLiteral("^(AZ:[57]0|AZIMUTH: [57]0|EL:[34]0|ELEVATION: [34]0)"));
    EXPECT_EQ(indexOf(client, late, from), -1) << said(client, from);
    const qsizetype again = indexOf(
        client, QRegularExpression(QStringLiteral("^MSG: Driver answering again\\.")), from);
    EXPECT_EQ(indexOf(client, QRegularExpression(QStringLiteral("not answering")), again + 1), -1)
        << said(client, from);

    client.send(QStringLiteral("AZIMUTH:60"));
    EXPECT_TRUE(client.waitForPrefix(QStringLiteral("AZIMUTH: 60"), 10000, resumedAt))
        << said(client, resumedAt);
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
}

// The driver hangs while the client's load waits for it. The client's question is answered
// by the deadline of a driver call, the load fails with its answer, and the hung driver is
// ended and reaped, not left behind.
TEST(HungDriver, ADriverThatHangsDuringALoadIsEndedAndTheClientAnswered)
{
    setting(QStringLiteral("DriverCallSeconds"), QString::number(kCallSecs));
    Road::ControlPointProcess cp;
    ScriptedBin bin;
    // Its connection takes a moment, time enough to stop it in the middle of the load.
    bin.fakeDriver(QStringLiteral("Slow_Axis_Driver"),
                   {QStringLiteral("delay:ConnectToDevice:2000")});
    writeDefinition(QStringLiteral("Slow"), fakeDefinition(QStringLiteral("Slow_Axis_Driver")));
    QString why;
    ASSERT_TRUE(cp.start(QString(), &why)) << why.toStdString();
    Road::LineClient client(cp.port);
    ASSERT_TRUE(client.logOn()) << said(client, 0);
    Resumed resumed;

    const qsizetype from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Slow"));
    const qint64 driver = cp.waitForDriver(0, 10000);
    ASSERT_GT(driver, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(driver), SIGSTOP), 0);
    resumed.pid = driver;
    QElapsedTimer clock;
    clock.start();
    client.send(QStringLiteral("STATUS?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("NSBW: "), 60000, from)) << said(client, from);
    EXPECT_LE(clock.elapsed(), kAnsweredWithinMs) << said(client, from);
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG:Could not load Slow.TDF"), 30000, from))
        << said(client, from);

    // Ended and reaped: no driver program of the control point is left, not even a zombie.
    EXPECT_TRUE(Road::waitFor([&] { return Road::processState(driver) == 0; }, 10000))
        << "state " << Road::processState(driver);
    EXPECT_TRUE(cp.drivers().empty());
    resumed.pid = 0;

    // The control point goes on serving.
    const qsizetype later = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME?"));
    EXPECT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME: NONE"), 5000, later))
        << said(client, later);
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
}
