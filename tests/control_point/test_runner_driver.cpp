// A driver program that dies while the run waits for its move: the control point tells the
// client, ends the run at once and keeps its task list.
#include "ControlPointTestSupport.h"

#include "telescope/TaskRecord.h"

#include <csignal>
#include <sys/types.h>

using namespace CpTest;

namespace {

QString addTask(int index, double az)
{
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("AZEL");
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("DURATION");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    t.Pnum = -1;
    t.AZ = az;
    t.EL = 40;
    t.ObjectName = QStringLiteral("AZEL");
    return Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), index, t);
}

} // namespace

TEST(Runner, ADriverThatDiesMidMoveEndsTheRunAndKeepsTheList)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Slow"), {QStringLiteral("movetime:never")});
    LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 60\r\n"), QStringLiteral("Slow"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    ASSERT_NE(core.rot(), nullptr);
    const qint64 pid = core.rot()->processId();
    ASSERT_GT(pid, 0);
    const int from = client.lines.size();
    // The control point waits inside the first move when the driver is killed.
    bool killed = false;
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        if (!killed && client.lines.mid(from).contains("TAZ:100.00")) {
            killed = true;
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    });
    client.send(addTask(1, 100));
    client.send(addTask(2, 110));
    client.send("RUNTASKS:");
    const int stopped = client.waitFor("RUNNINGTASKS:0", 30000, from);
    ASSERT_GE(stopped, 0) << client.since(from).join(u'\n').toStdString();
    ASSERT_TRUE(killed);
    const QStringList lines = client.since(from);
    const qsizetype told =
        lines.indexOf("MSG: Driver program Slow ended unexpectedly (it crashed).");
    ASSERT_GE(told, 0) << lines.join(u'\n').toStdString();
    EXPECT_LT(told, lines.indexOf("MSG:Tasks Stopped at Control Point."));
    // Well inside the move's own time-out of 60 s, and the second task never started.
    client.settle(1500);
    EXPECT_FALSE(client.since(from).contains("CURRENTTASKNUM: 2"));
    EXPECT_FALSE(client.since(from).contains("MSG: Move timed out"));
    EXPECT_FALSE(core.RunningTasks);
    EXPECT_EQ(core.CurrentTaskNum, -1);
    EXPECT_TRUE(core.clockRunning());
    // The list is kept: the client can ask for it and run it again with a new driver.
    ASSERT_EQ(core.Tasks.size(), 3u);
    ASSERT_TRUE(core.Tasks[1] && core.Tasks[2]);
    EXPECT_DOUBLE_EQ(core.Tasks[1]->AZ, 100);
    EXPECT_DOUBLE_EQ(core.Tasks[2]->AZ, 110);
    const int asked = client.lines.size();
    client.send("NUMTASKS?");
    EXPECT_GE(client.waitFor("NUMTASKS: 2", 10000, asked), 0)
        << client.since(asked).join(u'\n').toStdString();
}

TEST(Runner, ARunStartedWhileAStopWaitsForTheDriverStands)
{
    // The stop waits for its driver; meanwhile the client's next lines are obeyed, here a
    // new list and its run. That run is the newer command: once the driver has answered
    // the stop, the stop must not undo it.
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("SlowStop"), {QStringLiteral("report:StopMoving:STATUS:stopping"),
                                                QStringLiteral("delay:StopMoving:400")});
    LoadedTelescope scope({}, QStringLiteral("SlowStop"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    ASSERT_NE(core.rot(), nullptr);
    const int from = client.lines.size();
    // The list and its run go out as soon as the stop is seen waiting for its driver.
    bool sent = false;
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        if (!sent && client.lines.mid(from).contains(QStringLiteral("MSG: stopping"))) {
            sent = true;
            client.sendRaw((QStringLiteral("CLEARTASKS:\r\n") + addTask(1, 100) +
                            QStringLiteral("\r\nRUNTASKS:\r\n"))
                               .toLatin1());
        }
    });
    client.send(QStringLiteral("STOPTASKS:"));
    const int running = client.waitFor(QStringLiteral("RUNNINGTASKS:1"), 20000, from);
    ASSERT_GE(running, 0) << client.since(from).join(u'\n').toStdString();
    ASSERT_TRUE(sent);
    // Past the stop's own driver answer.
    client.settle(1500);
    const QStringList after = client.lines.mid(running);
    EXPECT_FALSE(after.contains(QStringLiteral("RUNNINGTASKS:0")))
        << after.join(u'\n').toStdString();
    EXPECT_TRUE(core.RunningTasks);
    EXPECT_EQ(core.CurrentTaskNum, 1);
    const int asked = client.lines.size();
    client.send(QStringLiteral("RUNNINGTASKS?"));
    EXPECT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:1"), 10000, asked), 0);
}
