// A driver program that dies while the run waits for its move: the control point tells the
// client, ends the run at once and keeps its task list.
#include "ControlPointTestSupport.h"
#include "RoadTasks.h"

#include "telescope/TaskRecord.h"

#include <QRegularExpression>
#include <QTimer>

#include <functional>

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

namespace {

// The lines that tell where a move went and how its run ended.
QStringList moveCourse(const QStringList &lines)
{
    static const QRegularExpression keep(
        QStringLiteral("^(TAZ:|TEL:|MSG:Move Error|MSG:Tasks Stopped|RUNNINGTASKS:0)"));
    return lines.filter(keep);
}

std::string joined(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

} // namespace

// A task's move has ended: where the antenna halted is held against the task's target.
// Within the definition's AZERR 0.5 and ELERR 0.25 it has arrived; beyond, the client hears
// a move error naming each axis, where it halted and its target. The end of the immediate
// task leaves the antenna alone. The driver here stands at a fixed position.
TEST(Runner, AnImmediateTaskHasArrivedOnlyWithinItsErrorBox)
{
    const struct
    {
        const char *name;
        double az, el;     // the task's target
        double atAz, atEl; // where the antenna stands
        const char *error; // the client's move error, none when arrived
    } cases[] = {
        {"inside", 100, 40, 100.4, 40.2, nullptr},
        {"across north", 359.8, 40, 0.1, 40, nullptr},
        {"azimuth beyond", 100, 40, 100.6, 40,
         "MSG:Move Error: Azimuth halted at 100.60, target 100.00"},
        {"elevation beyond", 100, 40, 100, 39.7,
         "MSG:Move Error: Elevation halted at 39.70, target 40.00"},
        // The azimuth's move ends in the error: the elevation is not commanded after it.
        {"both beyond", 100, 40, 120, 20,
         "MSG:Move Error: Azimuth halted at 120.00, target 100.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBin bin;
        const QString az = QString::number(c.atAz);
        const QString el = QString::number(c.atEl);
        bin.fakeDriver(QStringLiteral("Fixed"),
                       {QStringLiteral("reply:AZ:d") + az, QStringLiteral("report:AZ:AZ:") + az,
                        QStringLiteral("reply:EL:d") + el, QStringLiteral("report:EL:EL:") + el});
        LoadedTelescope scope({}, QStringLiteral("Fixed"));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        ASSERT_TRUE(Platform::waitUntil([&] { return core.positionKnown(true); }, 5000) ==
                    Platform::WaitResult::Done);
        const qsizetype logBefore = scope.fakeLog().size();
        const int from = client.lines.size();
        client.send(Road::immediateAzel(c.az, c.el));
        ASSERT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 20000, from), 0)
            << joined(client.since(from));
        QStringList want{QStringLiteral("TAZ:") + QString::number(c.az, 'f', 2),
                         QStringLiteral("TEL:") + QString::number(c.el, 'f', 2)};
        if (c.error)
            want << QString::fromLatin1(c.error);
        want << QStringLiteral("MSG:Tasks Stopped at Control Point.")
             << QStringLiteral("RUNNINGTASKS:0");
        EXPECT_EQ(joined(moveCourse(client.since(from))), joined(want));
        // The stop before the move; the antenna, at rest, is not stopped again at the end
        // of its task. A move given up is stopped.
        EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(),
                  c.error ? "StopMoving|StopMoving" : "StopMoving");
    }
}

// A driver whose Halted goes True only when its move has ended: the immediate task waits
// for the arrival and ends without a stop; a move of the client's own after it arrives too.
TEST(Runner, AnImmediateMoveRunsUntilItArrives)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Slow"), {QStringLiteral("movetime:1500")});
    LoadedTelescope scope({}, QStringLiteral("Slow"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    qsizetype logBefore = scope.fakeLog().size();
    int from = client.lines.size();
    client.send(Road::immediateAzel(120, 35));
    ASSERT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 20000, from), 0)
        << joined(client.since(from));
    EXPECT_EQ(joined(moveCourse(client.since(from))),
              "TAZ:120.00\nTEL:35.00\nMSG:Tasks Stopped at Control Point.\nRUNNINGTASKS:0");
    EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(), "StopMoving|GotoAZ 120|GotoEL 35");
    EXPECT_DOUBLE_EQ(core.ActualAZ, 120);
    EXPECT_DOUBLE_EQ(core.ActualEL, 35);

    logBefore = scope.fakeLog().size();
    from = client.lines.size();
    client.send(QStringLiteral("AZIMUTH:150"));
    client.send(QStringLiteral("AZIMUTH?"));
    EXPECT_GE(client.waitFor(QStringLiteral("AZIMUTH: 150"), 20000, from), 0)
        << joined(client.since(from));
    EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(), "GotoAZ 150");
}

// Halted is no arrival: a stop that cuts the task's move short, or a move word of the
// client that sends the antenna elsewhere while the task's move runs, ends the task with a
// move error, not as reached.
TEST(Runner, AMoveCutShortOrSentElsewhereIsAMoveError)
{
    const struct
    {
        const char *between;
        double az;
        const char *error;
    } cases[] = {
        {"STOP:", 100,
         "MSG:Move Error: Azimuth halted at 0.00, target 100.00; Elevation halted at 0.00, "
         "target 40.00"},
        {"AZIMUTH:200", 330, "MSG:Move Error: Azimuth halted at 200.00, target 330.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.between);
        ScriptedBin bin;
        bin.fakeDriver(QStringLiteral("Slow"), {QStringLiteral("movetime:1500")});
        LoadedTelescope scope({}, QStringLiteral("Slow"));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        const int from = client.lines.size();
        // The word goes out once the task's azimuth move is under way.
        bool sent = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sent && core.AntennaMoving && client.lines.mid(from).contains("TEL:40.00")) {
                sent = true;
                client.send(QString::fromLatin1(c.between));
            }
        });
        watch.start(10);
        client.send(Road::immediateAzel(c.az, 40));
        ASSERT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 30000, from), 0)
            << joined(client.since(from));
        ASSERT_TRUE(sent);
        const QStringList course = moveCourse(client.since(from));
        const qsizetype error = course.indexOf(QString::fromLatin1(c.error));
        ASSERT_GE(error, 0) << joined(course);
        EXPECT_EQ(joined(course.mid(error)),
                  std::string(c.error) + "\nMSG:Tasks Stopped at Control Point.\nRUNNINGTASKS:0");
    }
}

// Every move the control point commands, from every entry point and for every task type,
// ends within its error box or in a move error. The driver here takes every command and
// leaves the antenna at AZ 120, EL 20.
TEST(Runner, EveryEntryPointAndTaskTypeEndsAtItsTargetOrInAMoveError)
{
    const QString azMiss = QStringLiteral("Move Error: Azimuth halted at 120.00, target ");
    const struct
    {
        const char *name;
        QString extra; // of the definition
        std::function<void(ControlPoint::Core &, Client &)> command;
        QString said;     // the line the client is told (its beginning)
        bool taskStarted; // the task's times were told: it ran
    } cases[] = {
        {"the client's move word",
         {},
         [](ControlPoint::Core &, Client &c) { c.send(QStringLiteral("AZIMUTH:200")); },
         QStringLiteral("MSG:") + azMiss + QStringLiteral("200.00"),
         false},
        {"the operator's manual move",
         {},
         [](ControlPoint::Core &core, Client &) {
             core.setRequestedBoxes(QStringLiteral("200"), QStringLiteral("40"), {}, {});
             core.mnuManualAZEL_Click();
         },
         QStringLiteral("MSG:") + azMiss + QStringLiteral("200.00"),
         false},
        // The drift's scan never runs from a position it did not reach.
        {"a drift's positioning move",
         {},
         [](ControlPoint::Core &, Client &c) {
             c.send(Road::immediateTask(QStringLiteral("DRIFT"), 100, 40));
         },
         QStringLiteral("MSG:") + azMiss + QStringLiteral("100.00"),
         false},
        {"a track by the control point's steps",
         {},
         [](ControlPoint::Core &, Client &c) {
             c.send(Road::immediateTask(QStringLiteral("TRACK"), 0, 0, 3, 89));
         },
         QStringLiteral("MSG: Tracking Error: the antenna did not follow the object."),
         true},
        {"an AZEL task on a definition that moves by RA/Dec",
         QStringLiteral("MOVEUSINGRADEC = True\r\n"),
         [](ControlPoint::Core &, Client &c) {
             c.send(Road::immediateTask(QStringLiteral("AZEL"), 100, 40));
         },
         QStringLiteral("MSG:") + azMiss +
             QStringLiteral("100.00; Elevation halted at 20.00, target 40.00"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBin bin;
        bin.fakeDriver(QStringLiteral("Fixed"),
                       {QStringLiteral("reply:AZ:d120"), QStringLiteral("report:AZ:AZ:120"),
                        QStringLiteral("reply:EL:d20"), QStringLiteral("report:EL:EL:20")});
        LoadedTelescope scope(c.extra, QStringLiteral("Fixed"));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        ASSERT_TRUE(Platform::waitUntil([&] { return core.positionKnown(false); }, 5000) ==
                    Platform::WaitResult::Done);
        const int from = client.lines.size();
        c.command(core, client);
        const int said = client.waitForPrefix(c.said, 20000, from);
        ASSERT_GE(said, 0) << joined(client.since(from));
        client.settle(1500);
        const QStringList lines = client.since(from);
        // Said once.
        EXPECT_EQ(lines
                      .filter(QRegularExpression(QStringLiteral("^") +
                                                 QRegularExpression::escape(c.said)))
                      .size(),
                  1)
            << joined(lines);
        EXPECT_EQ(!lines.filter(QStringLiteral("CURRENTTASKSTART:")).isEmpty(), c.taskStarted)
            << joined(lines);
        // It holds the status line until the next command.
        EXPECT_EQ(core.statusLine(),
                  lines.at(said - from).mid(lines.at(said - from).indexOf(u':') + 1).trimmed())
            << joined(lines);
        EXPECT_FALSE(core.RunningTasks);
    }
}
