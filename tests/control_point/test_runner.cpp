// Running tasks: start and stop times on a pinned clock, skips, loops and ends; the
// one-second runner end to end with a real client and the fake driver process; pause,
// stop, the immediate task, a read time-out and a driver that never halts; tracking.
#include "ControlPointTestSupport.h"
#include "StripChartServer.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astro/DateTimeValue.h"
#include "platform/LateBound.h"
#include "platform/ObjectFactory.h"
#include "platform/Prompter.h"
#include "telescope/TaskRecord.h"
#include "text/NumberText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <csignal>

using namespace CpTest;

namespace {

// Lists compare as their lines, so that a failure shows them.
std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace
using TaskPtr = std::shared_ptr<Telescope::clsRotatorTask>;

namespace {

const QDateTime kStart(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc());
constexpr double kSecond = 1.0 / 86400.0;

TaskPtr makeTask(const QString &type, const QString &startType, const QString &startVal,
                 const QString &stopType, const QString &stopVal)
{
    auto t = std::make_shared<Telescope::clsRotatorTask>();
    t->TaskType = type;
    t->StartType = startType;
    t->setStartVal(Telescope::TaskValue(startVal));
    t->StopType = stopType;
    t->StopVal = Telescope::TaskValue(stopVal);
    t->Pnum = -1;
    t->ra = 5.5;
    t->dec = 60;
    t->AZ = 180;
    t->EL = 45;
    t->ObjectName = QStringLiteral("RADEC");
    return t;
}

// An AZEL task that starts at once and lasts a minute.
TaskPtr azel(double az, double el)
{
    TaskPtr t = makeTask("AZEL", "IMMEDIATE", "00:00:00", "DURATION", "00:01:00");
    t->AZ = az;
    t->EL = el;
    t->ObjectName = QStringLiteral("AZEL");
    return t;
}

QString addTask(int index, const TaskPtr &t)
{
    return Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), index, *t);
}

// Waits, letting the clock tick, until `done` holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return Platform::waitUntil(done, timeoutMs) == Platform::WaitResult::Done;
}

// The lines that tell the run's course, in order.
QStringList course(const QStringList &lines)
{
    static const QRegularExpression keep(QStringLiteral(
        "^(RUNNINGTASKS:|CURRENTTASK|TAZ:|TEL:|MSG: Init Task|MSG:Tasks Stopped|MSG:No Tasks)"));
    return lines.filter(keep);
}

// The device's moves only.
std::string moves(const QString &log)
{
    QStringList ops = log.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ops.removeIf([](const QString &op) { return !op.startsWith(QLatin1String("Goto")); });
    return ops.join(QLatin1Char('|')).toStdString();
}

std::unique_ptr<Platform::LateBound> siteHelper()
{
    auto h = Platform::createObjectAs<Platform::LateBound>(QStringLiteral("HL_Helper.HLHelper"));
    h->let("lat", 52.5);
    h->let("LNG", 355.25);
    return h;
}

} // namespace

// ----- Start and stop times -------------------------------------------------------------

TEST(TaskTimes, StartAndStopByType)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    core.UTBias = -0.25; // six hours east of UT: 11:00 local
    const double now = DateTimeValue::fromQDateTime(kStart);
    const double day = std::floor(now);
    const double hour = 1.0 / 24.0;

    auto helper = siteHelper();
    helper->let("PlanetNum", -1);
    helper->let("RA", 5.5);
    helper->let("Dec", 60.0);
    const double transit = helper->call("NextTransit", {Platform::dateVariant(now), -1}).toDouble();
    const double lower =
        helper->call("NextTransit", {Platform::dateVariant(now), -1, true}).toDouble();
    ASSERT_GT(transit, now);
    ASSERT_GT(lower, now);
    ASSERT_GT(std::fabs(lower - transit), 0.4);

    const struct
    {
        const char *startType, *startVal, *stopType, *stopVal;
        double start, stop;
    } cases[] = {
        {"UT", "02:00:00", "UT", "03:00:00", day + 2 * hour, day + 3 * hour}, // already past
        {"LOCAL", "10:00:00", "LOCAL", "12:30:00", day + 4 * hour, day + 6.5 * hour},
        {"IMMEDIATE", "", "IMMEDIATE", "", now, now + 1},
        {"IMMEDIATE", "", "DURATION", "00:00:00", now, now},
        {"DELAY", "00:30:00", "DURATION", "01:00:00", now + 0.5 * hour, now + 1.5 * hour},
        {"TRANSIT-", "00:10:00", "TRANSIT+", "00:20:00", transit - hour / 6, transit + hour / 3},
        {"TRANSIT-", "30:00:00", "TRANSIT+", "00:00:00", transit - 30 * hour, transit},
        {"NTRANSIT-", "00:10:00", "NTRANSIT+", "00:20:00", lower - hour / 6, lower + hour / 3},
        {"UT", "soon", "DURATION", "later", day, day}, // unreadable values count as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.startType << " " << c.startVal << " / " << c.stopType
                                        << " " << c.stopVal);
        const TaskPtr t = makeTask("AZEL", c.startType, c.startVal, c.stopType, c.stopVal);
        core.Tasks = {std::make_shared<Telescope::clsRotatorTask>(), t};
        core.CurrentTaskNum = 1;
        core.InitTask();
        EXPECT_NEAR(t->StartTime, c.start, kSecond);
        EXPECT_NEAR(t->StopTime, c.stop, kSecond);
        EXPECT_TRUE(t->Started);
        EXPECT_FALSE(t->TaskComplete);
        EXPECT_EQ(core.panel().LBLS, "Task  1 initialized 05:00:00");
    }
}

TEST(TaskTimes, SkipsLoopsAndEnds)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    const auto listWith = [&](int index, const TaskPtr &t) {
        core.Tasks = {std::make_shared<Telescope::clsRotatorTask>()};
        for (int i = 1; i <= 5; ++i)
            core.Tasks.push_back(i == index ? t : azel(100, 40));
        core.CurrentTaskNum = index;
        core.RunningTasks = true;
    };
    const auto farAzimuth = [](bool noWait) {
        TaskPtr t = azel(45, 40);
        t->NoWait = noWait;
        return t;
    };
    TaskPtr sun = makeTask("AZEL", "NTRANSIT-", "00:10:00", "DURATION", "01:00:00");
    sun->Pnum = 10;
    TaskPtr equatorial =
        makeTask("DRIFT LOWER CUL", "TRANSIT-", "00:10:00", "TRANSIT+", "00:10:00");
    equatorial->dec = 0;

    const struct
    {
        const char *name;
        int index;
        TaskPtr task;
        int wantCurrent; // afterwards; -1 the run stopped
        bool wantStarted;
        QString wantStatus; // LBLS, when given
    } cases[] = {
        {"MAP 2 of 5", 2, makeTask("MAP", "IMMEDIATE", "", "DURATION", "00:01:00"), 3, false,
         "Task  2 is of an unsupported type: MAP"},
        {"NO MOVE 5 of 5",
         5,
         makeTask("NO MOVE", "IMMEDIATE", "", "DURATION", "00:01:00"),
         -1,
         false,
         {}},
        {"LOOP 4", 4, makeTask("LOOP", "IMMEDIATE", "", "DURATION", "00:01:00"), 1, false, {}},
        {"LOOP 1", 1, makeTask("LOOP", "IMMEDIATE", "", "DURATION", "00:01:00"), 1, false, {}},
        {"END 2", 2, makeTask("END", "IMMEDIATE", "", "DURATION", "00:01:00"), -1, false, {}},
        {"CALIBRATE 2", 2, makeTask("CALIBRATE", "IMMEDIATE", "", "DURATION", "00:01:00"), 3, false,
         "Task  2 is of an unsupported type: CALIBRATE"},
        {"no lower culmination 2", 2, equatorial, 3, false,
         "Skipping Task  2 Object does not have lower culmination."},
        {"no lower culmination 5", 5, equatorial, -1, false, {}},
        {"lower transit of the Sun 2", 2, sun, 3, false,
         "Skipping Task  2 Next lower transit cannot be computed."},
        {"limit error NoWait 3 of 5", 3, farAzimuth(true), 4, false, {}},
        {"limit error NoWait 5 of 5", 5, farAzimuth(true), 5, true, {}},
        {"limit error 3 of 5", 3, farAzimuth(false), 3, true, {}},
    };
    core.AZMIN = 90;
    core.AZRANGE = 180;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        listWith(c.index, c.task);
        c.task->Started = false;
        core.InitTask();
        EXPECT_EQ(core.CurrentTaskNum, c.wantCurrent);
        EXPECT_EQ(c.task->Started, c.wantStarted);
        if (c.wantCurrent < 0) {
            EXPECT_FALSE(core.RunningTasks);
        }
        if (!c.wantStatus.isEmpty()) {
            EXPECT_EQ(core.panel().LBLS, c.wantStatus);
        }
    }
}

TEST(TaskTimes, LowerCulminationDriftMovesFirst)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    ControlPoint::Core &core = scope.cp.core;
    const struct
    {
        double lat, dec, wantAz, wantEl;
    } cases[] = {{52.5, 80, 0, 42.5}, {-50, -80, 180, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lat);
        core.astroHelper()->let("lat", c.lat);
        TaskPtr t = makeTask("DRIFT LOWER CUL", "TRANSIT-", "00:10:00", "TRANSIT+", "00:10:00");
        t->dec = c.dec;
        core.Tasks = {std::make_shared<Telescope::clsRotatorTask>(), t};
        core.CurrentTaskNum = 1;
        const qsizetype logBefore = scope.fakeLog().size();
        core.InitTask();
        EXPECT_DOUBLE_EQ(t->AZ, c.wantAz);
        EXPECT_NEAR(t->EL, c.wantEl, 1e-9);
        EXPECT_TRUE(t->Started);
        EXPECT_EQ(moves(scope.fakeLogSince(logBefore)),
                  ("GotoAZ " + PlainNumberText(c.wantAz).trimmed() + "|GotoEL " +
                   PlainNumberText(t->EL).trimmed())
                      .toStdString());
    }
}

// A drift whose position lies outside the limits is refused naming its own position, not
// the one requested before it; nothing moves.
TEST(TaskTimes, ARefusedDriftNamesItsOwnPosition)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    client.send(QStringLiteral("ELEVATION:45"));
    ASSERT_GE(client.waitFor(QStringLiteral("ELEVATION: 45"), 10000), 0);
    TaskPtr drift = makeTask("DRIFT", "IMMEDIATE", "00:00:00", "DURATION", "00:10:00");
    drift->AZ = 120;
    drift->EL = 0; // below ELMIN 5
    core.Tasks = {std::make_shared<Telescope::clsRotatorTask>(), drift};
    core.CurrentTaskNum = 1;
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = client.lines.size();
    core.InitTask();
    client.settle();
    const QStringList refusals = client.since(from).filter(QStringLiteral("out of range"));
    ASSERT_FALSE(refusals.isEmpty()) << text(client.since(from));
    for (const QString &line : refusals)
        EXPECT_TRUE(line.endsWith(QLatin1String(" Elevation out of range 0.00"))) << text(refusals);
    EXPECT_EQ(moves(scope.fakeLogSince(logBefore)), "");
}

// ----- The runner end to end ------------------------------------------------------------

TEST(Runner, ThreeTasksOnLoopback)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    TaskPtr park = makeTask("PARK", "IMMEDIATE", "", "DURATION", "00:01:00");
    const int from = client.lines.size();
    client.send("STOPTASKS:");
    client.send("CLEARTASKS:");
    client.send(addTask(1, azel(100, 40)));
    client.send(addTask(2, park));
    client.send(addTask(3, azel(200, 30)));
    client.send("RUNTASKS:");
    const int running = client.waitFor("RUNNINGTASKS:1", 10000, from);
    ASSERT_GE(running, 0);
    const qsizetype logBefore = scope.fakeLog().size();

    // Each AZEL task moves in its window and dwells until its stop time.
    ASSERT_TRUE(waitUntil([&] { return core.Tasks.size() == 4 && core.Tasks[1]->TaskComplete; }));
    pinned.clock.advanceSecs(61);
    ASSERT_TRUE(
        waitUntil([&] { return core.CurrentTaskNum == 3 && core.Tasks[3]->TaskComplete; }, 30000));
    pinned.clock.advanceSecs(61);
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 20000, running), 0);

    const QStringList lines = course(client.since(from));
    const int start = static_cast<int>(lines.indexOf("RUNNINGTASKS:1"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(
        text(lines.mid(start)),
        text(QStringList{
            "RUNNINGTASKS:1", "CURRENTTASKNUM: 1", "CURRENTTASKSTART:2026-03-10 05:00:00",
            "CURRENTTASKSTOP:2026-03-10 05:01:00",
            "MSG: Init Task  1 AZEL  Start: 05:00:00  Stop:05:01:00 Target "
            "EL:40.00  AZ:100.00",
            "TAZ:100.00", "TEL:40.00", "CURRENTTASKNUM: 2", "CURRENTTASKSTART:2026-03-10 05:01:01",
            "CURRENTTASKSTOP:2026-03-10 05:02:01",
            "MSG: Init Task  2 PARK  Start: 05:01:01  Stop:05:02:01 Target "
            "EL:80.00  AZ:180.00",
            // The park position is the target of the park: the client shows it.
            "TAZ:180.00", "TEL:80.00", "CURRENTTASKNUM: 3", "CURRENTTASKSTART:2026-03-10 05:01:01",
            "CURRENTTASKSTOP:2026-03-10 05:02:01",
            "MSG: Init Task  3 AZEL  Start: 05:01:01  Stop:05:02:01 Target "
            "EL:30.00  AZ:200.00",
            "TAZ:200.00", "TEL:30.00", "MSG:Tasks Stopped at Control Point.", "RUNNINGTASKS:0"}));
    EXPECT_EQ(moves(scope.fakeLogSince(logBefore)),
              "GotoAZ 100|GotoEL 40|GotoEL 80|GotoAZ 180|GotoAZ 200|GotoEL 30");
    // The position goes out every second, run or not.
    EXPECT_FALSE(client.since(from).filter(QRegularExpression("^AZ:\\d")).isEmpty());
    EXPECT_EQ(core.CurrentTaskNum, -1);
    EXPECT_TRUE(core.Tasks[0]->TaskType.isEmpty());
    EXPECT_EQ(core.panel().LBLtaskNum, "1");
}

TEST(Runner, ImmediateTaskEndsItsRun)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    TaskPtr now = azel(120, 35);
    now->StopType = QStringLiteral("IMMEDIATE");
    const int from = client.lines.size();
    client.send(addTask(1, azel(100, 40)));
    client.send(addTask(0, now));
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 20000, from), 0);
    client.settle();
    EXPECT_EQ(text(course(client.since(from))),
              text(QStringList{"RUNNINGTASKS:-1", "CURRENTTASKNUM: 0",
                               "CURRENTTASKSTART:2026-03-10 05:00:00",
                               "CURRENTTASKSTOP:2026-03-10 05:00:00",
                               "MSG: Init Task  0 AZEL  Start: 05:00:00  Stop:05:00:00 Target "
                               "EL:35.00  AZ:120.00",
                               "TAZ:120.00", "TEL:35.00", "MSG:Tasks Stopped at Control Point.",
                               "RUNNINGTASKS:0"}));
    EXPECT_TRUE(core.Tasks[0]->TaskType.isEmpty());
    EXPECT_FALSE(core.RunningImmediate);
    EXPECT_EQ(core.Tasks.size(), 2u);
}

// An immediate park ends once parked: the client is told that it stops where it starts,
// as the panel shows, and the parked antenna is not stopped again at its end.
TEST(Runner, ImmediateParkStopsAtItsStart)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    Client &client = *scope.client;
    TaskPtr park = makeTask("PARK", "IMMEDIATE", "00:00:00", "IMMEDIATE", "00:00:00");
    const int from = client.lines.size();
    client.send(addTask(0, park));
    ASSERT_GE(client.waitFor("RUNNINGTASKS:-1", 10000, from), 0);
    const qsizetype logBefore = scope.fakeLog().size();
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 20000, from), 0);
    EXPECT_EQ(text(course(client.since(from))),
              text(QStringList{"RUNNINGTASKS:-1", "CURRENTTASKNUM: 0",
                               "CURRENTTASKSTART:2026-03-10 05:00:00",
                               "CURRENTTASKSTOP:2026-03-10 05:00:00",
                               "MSG: Init Task  0 PARK  Start: 05:00:00  Stop:05:00:00 Target "
                               "EL:80.00  AZ:180.00",
                               "TAZ:180.00", "TEL:80.00", "MSG:Tasks Stopped at Control Point.",
                               "RUNNINGTASKS:0"}));
    EXPECT_EQ(scope.fakeLogSince(logBefore).toStdString(), "GotoEL 80|GotoAZ 180");
    EXPECT_FALSE(client.since(from).contains("MSG:Move Error"));
}

TEST(Runner, PauseFreezesAndStopKeepsIt)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    client.send(addTask(1, azel(100, 40)));
    client.settle();
    const qsizetype logBefore = scope.fakeLog().size();

    core.mnuPause_Click();
    EXPECT_EQ(core.panel().mnuPauseCaption, "&UnPause");
    int from = client.lines.size();
    client.send("RUNTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:1", 10000, from), 0);
    Platform::waitFor(2500);
    EXPECT_EQ(moves(scope.fakeLogSince(logBefore)), "");
    core.Timer1_Timer();
    EXPECT_EQ(core.panel().LBLS, "PAUSED");
    pinned.clock.advanceSecs(1);
    core.Timer1_Timer();
    EXPECT_EQ(core.panel().LBLS, "paused");

    // The stop time passes meanwhile: the task ends at the first tick after the pause,
    // without moving.
    pinned.clock.advanceSecs(120);
    core.mnuPause_Click();
    EXPECT_EQ(core.panel().LBLS, "");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
    EXPECT_EQ(moves(scope.fakeLogSince(logBefore)), "");

    // A stop while paused stops the run and leaves the runner paused.
    core.mnuPause_Click();
    from = client.lines.size();
    client.send("RUNTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:1", 10000, from), 0);
    client.send("STOPTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
    EXPECT_TRUE(core.Paused);
    EXPECT_FALSE(core.RunningTasks);
    core.mnuPause_Click();
    EXPECT_EQ(core.panel().LBLS, "");
    EXPECT_EQ(core.panel().mnuPauseCaption, "&Pause");
}

// A stop that arrives while the runner waits for a slow move ends the wait at once, and
// the second axis is never commanded after it.
TEST(Runner, StopDuringAMove)
{
    PinnedClock pinned(kStart);
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Slow"), {QStringLiteral("movetime:never")});
    LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 60\r\n"), QStringLiteral("Slow"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    const int from = client.lines.size();
    const qsizetype logBefore = scope.fakeLog().size();
    // The control point waits inside the move now, so the client answers from its own
    // reading handler, as a separate program would.
    bool stopSent = false;
    QElapsedTimer sinceStop;
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        if (!stopSent && client.lines.mid(from).contains("TEL:40.00")) {
            stopSent = true;
            sinceStop.start();
            client.send("STOPTASKS:");
        }
    });
    client.send(addTask(1, azel(100, 40)));
    client.send("RUNTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 30000, from), 0);
    ASSERT_TRUE(stopSent);
    // Well inside the move's own time-out of 60 s.
    EXPECT_LT(sinceStop.elapsed(), 30000);
    client.settle(1500);
    EXPECT_FALSE(core.RunningTasks);
    EXPECT_EQ(core.CurrentTaskNum, -1);
    EXPECT_EQ(moves(scope.fakeLogSince(logBefore)), "GotoAZ 100");
    EXPECT_TRUE(scope.fakeLogSince(logBefore).contains("GotoAZ 100|StopMoving"));
    EXPECT_FALSE(client.since(from).contains("MSG: Move timed out"));
    EXPECT_TRUE(core.clockRunning());
}

TEST(Runner, DriverThatNeverHaltsEndsTheRun)
{
    ScriptedBin bin;
    // One that never says it is at rest, and one whose move never ends (its own backstop
    // is far away, while it tells the host a time-out of one second).
    bin.fakeDriver(QStringLiteral("Restless"), {QStringLiteral("reply:Halted:f")});
    bin.fakeDriver(QStringLiteral("Stuck"),
                   {QStringLiteral("movetime:never"), QStringLiteral("reply:AZTimeOutSeconds:d1")});
    const struct
    {
        const char *driver;
        const char *wantMoves;
    } cases[] = {{"Restless", ""}, {"Stuck", "GotoAZ 100"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 1\r\n"), QString::fromLatin1(c.driver));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        const qsizetype logBefore = scope.fakeLog().size();
        const int from = client.lines.size();
        client.send(addTask(1, azel(100, 40)));
        client.send(addTask(2, azel(110, 40)));
        client.send("RUNTASKS:");
        const int running = client.waitFor("RUNNINGTASKS:1", 20000, from);
        ASSERT_GE(running, 0);
        ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 20000, running), 0);
        const QStringList lines = client.since(from);
        const qsizetype timedOut = lines.indexOf("MSG: Move timed out after 1 s");
        ASSERT_GE(timedOut, 0);
        EXPECT_LT(timedOut, lines.indexOf("MSG:Tasks Stopped at Control Point."));
        EXPECT_EQ(moves(scope.fakeLogSince(logBefore)), c.wantMoves);
        EXPECT_FALSE(core.RunningTasks);
        client.settle(1500);
        EXPECT_FALSE(client.since(from).contains("CURRENTTASKNUM: 2"));
        EXPECT_TRUE(core.clockRunning());
    }
}

// Unloading the telescope in the middle of a move ends the run and leaves no wait behind.
TEST(Runner, UnloadDuringAMove)
{
    PinnedClock pinned(kStart);
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Slow"), {QStringLiteral("movetime:never")});
    LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 60\r\n"), QStringLiteral("Slow"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    const int from = client.lines.size();
    bool unloaded = false;
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        if (!unloaded && client.lines.mid(from).contains("TAZ:100.00")) {
            unloaded = true;
            core.mnuUnloadTelescope_Click();
        }
    });
    client.send(addTask(1, azel(100, 40)));
    client.send("RUNTASKS:");
    ASSERT_GE(client.waitFor("MSG: Driver unloaded.", 30000, from), 0);
    client.settle(2500);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(core.rot(), nullptr);
    EXPECT_FALSE(core.RunningTasks);
    EXPECT_EQ(core.CurrentTaskNum, -1);
    EXPECT_TRUE(client.since(from).contains("RUNNINGTASKS:0"));
    EXPECT_TRUE(core.clockRunning());
}

// "Not responding" is said of a driver that leaves a read unanswered, once, and never of
// one that answers without telling a position (its device is silent): that axis is only
// unknown, and nothing goes out as its position.
TEST(Runner, ReadTimeOutIsReportedOnlyOfADriverThatDoesNotAnswer)
{
    const struct
    {
        const char *driver;
        QStringList script;
        bool hangs; // the driver program is held (SIGSTOP) once loaded
        int watchMs;
        int toldNotResponding;
    } cases[] = {
        {"Mute", {QStringLiteral("reply:AZ:d10"), QStringLiteral("reply:EL:d20")}, false, 4000, 0},
        {"Hung", {}, true, ControlPoint::Core::kWatchReadCallMs + 3000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        ScriptedBin bin;
        bin.fakeDriver(QString::fromLatin1(c.driver), c.script);
        LoadedTelescope scope(QStringLiteral("AZTIMEOUT = 2\r\nELTIMEOUT = 2\r\n"),
                              QString::fromLatin1(c.driver));
        ControlPoint::Core &core = scope.cp.core;
        if (!core.KeepLog())
            core.mnuKeepLog_Click();
        ASSERT_TRUE(core.KeepLog());
        ASSERT_NE(core.rot(), nullptr);
        const auto pid = static_cast<pid_t>(core.rot()->processId());
        const int from = scope.client->lines.size();
        if (c.hangs)
            ::kill(pid, SIGSTOP);
        scope.client->settle(c.watchMs);
        const QStringList lines = scope.client->since(from);
        if (c.hangs)
            ::kill(pid, SIGCONT);
        EXPECT_EQ(lines.count("MSG:Telescope Driver is not responding to read request."),
                  c.toldNotResponding)
            << lines.join('\n').toStdString();
        // Nothing goes out as a position once the axes are unknown.
        const qsizetype unknown =
            std::max(lines.indexOf("MSG: AZ position unknown: no reading for 2 s."),
                     lines.indexOf("MSG: EL position unknown: no reading for 2 s."));
        EXPECT_TRUE(lines.mid(std::max<qsizetype>(unknown, 0))
                        .filter(QRegularExpression("^(AZ|EL|AZIMUTH|ELEVATION):"))
                        .isEmpty())
            << lines.join('\n').toStdString();
        // A log with nothing to say has no file yet.
        QFile log(core.LogFileName());
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        EXPECT_EQ(logged.contains("Exceeded read timeout:  10 sec.s"), c.toldNotResponding == 1)
            << logged.toStdString();
    }
}

TEST(Runner, RunNeedsADriverAndATask)
{
    {
        ControlPointUnderTest cp;
        auto client = cp.loggedOnClient();
        const int from = client->lines.size();
        cp.core.RunTasks();
        EXPECT_EQ(cp.core.panel().LBLS, "No Driver Loaded!");
        EXPECT_GE(client->waitFor("MSG: No Driver Loaded!", 5000, from), 0);
        EXPECT_FALSE(cp.core.RunningTasks);
    }
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;

    // The operator's button asks first while a client is connected; anything but Yes
    // (here Cancel) changes nothing.
    Platform::ScriptedPrompter prompts;
    int from = client.lines.size();
    core.cmdRunTasks_Click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked.front().text.endsWith("Do you want to Run manually anyway?"));
    EXPECT_FALSE(core.RunningTasks);

    // An empty list and an empty immediate task: started, refused, stopped at once.
    core.RunTasks();
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 5000, from), 0);
    EXPECT_EQ(text(client.since(from).filter(QRegularExpression("^(RUNNINGTASKS|MSG:)"))),
              text(QStringList{"RUNNINGTASKS:1", "MSG: Task  0 is of an unsupported type: ",
                               "MSG:Tasks Stopped at Control Point.", "RUNNINGTASKS:0"}));

    // Stop while stopped.
    from = client.lines.size();
    client.send("STOPTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 5000, from), 0);
    EXPECT_EQ(text(client.since(from).filter(QRegularExpression("^(RUNNINGTASKS|MSG:)"))),
              text(QStringList{"MSG:No Tasks Running at Control Point.", "RUNNINGTASKS:0"}));
}

// ----- Tracking ---------------------------------------------------------------------------

namespace {

TaskPtr track(short pnum, const QString &name)
{
    TaskPtr t = makeTask("TRACK", "IMMEDIATE", "", "DURATION", "01:00:00");
    t->Pnum = pnum;
    t->ObjectName = name;
    return t;
}

} // namespace

TEST(Tracking, ByTheDriver)
{
    PinnedClock pinned(kStart);
    // Wide limits, so the Sun and the Moon are inside them wherever they stand.
    LoadedTelescope scope(QStringLiteral("CANTRACK = True\r\nELMIN = -90\r\nELRANGE = 180\r\n"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    const struct
    {
        short pnum;
        const char *name;
        int wantRate;
    } cases[] = {{11, "Moon", 1}, {11, "MOON", 1}, {10, "Sun", 0}, {-1, "RA05.5 DEC60.0", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logBefore = scope.fakeLog().size();
        const int from = client.lines.size();
        client.send(addTask(0, track(c.pnum, QString::fromLatin1(c.name))));
        ASSERT_GE(client.waitFor("CURRENTTASKNUM: 0", 10000, from), 0);
        ASSERT_TRUE(waitUntil([&] { return core.TrackingStarted; }));
        EXPECT_EQ(core.rot()->get("Tracking").value.toInt(), c.wantRate);
        EXPECT_EQ(moves(scope.fakeLogSince(logBefore)).rfind("GotoAZ", 0), 0u);
        // Later ticks only watch: the driver tracks.
        const qsizetype afterSlew = scope.fakeLog().size();
        client.settle(2500);
        EXPECT_EQ(moves(scope.fakeLogSince(afterSlew)), "");
        client.send("STOPTASKS:");
        ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
        EXPECT_EQ(core.rot()->get("Tracking").value.toInt(), -1);
    }
}

TEST(Tracking, SteppedWithinTheDeadBand)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    client.send("LATITUDE:52.5");
    client.send("LONGITUDE:355.25");
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = client.lines.size();
    // Declination 60 at latitude 52.5: always between 22.5 and 82.5 degrees up.
    client.send(addTask(0, track(-1, "RA05.5 DEC60.0")));
    ASSERT_TRUE(waitUntil(
        [&] { return moves(scope.fakeLogSince(logBefore)).find("GotoEL") != std::string::npos; }));
    // The sky stands still: no further move.
    qsizetype mark = scope.fakeLog().size();
    client.settle(2500);
    EXPECT_EQ(moves(scope.fakeLogSince(mark)), "");
    // Twenty minutes on, the object is well outside the allowed error: a new move.
    pinned.clock.advanceSecs(20 * 60);
    ASSERT_TRUE(waitUntil([&] { return !moves(scope.fakeLogSince(mark)).empty(); }, 10000));
    // One second on, it is not.
    client.settle(1500);
    mark = scope.fakeLog().size();
    pinned.clock.advanceSecs(1);
    client.settle(2500);
    EXPECT_EQ(moves(scope.fakeLogSince(mark)), "");
    EXPECT_TRUE(core.RunningImmediate);

    // Stopped on request: nothing moves any more.
    client.send("STOPTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
    mark = scope.fakeLog().size();
    pinned.clock.advanceSecs(20 * 60);
    client.settle(2500);
    EXPECT_EQ(moves(scope.fakeLogSince(mark)), "");
}

// "Can Automatically Track" on a driver that has no Tracking (as PstRotator's has none):
// after the first slew the control point follows the object by its own steps, and its log
// says why, once.
TEST(Tracking, ByOwnStepsWhenTheDriverCannotTrack)
{
    PinnedClock pinned(kStart);
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("NoTracking"), {QStringLiteral("remove:Tracking")});
    LoadedTelescope scope(QStringLiteral("CANTRACK = True\r\n"), QStringLiteral("NoTracking"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    core.mnuKeepLog_Click();
    client.send("LATITUDE:52.5");
    client.send("LONGITUDE:355.25");
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = client.lines.size();
    client.send(addTask(0, track(-1, "RA05.5 DEC60.0")));
    ASSERT_TRUE(waitUntil(
        [&] { return moves(scope.fakeLogSince(logBefore)).find("GotoEL") != std::string::npos; }));
    // Twenty minutes on, twice: each time a new step toward the object.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        client.settle(1500);
        const qsizetype mark = scope.fakeLog().size();
        pinned.clock.advanceSecs(20 * 60);
        ASSERT_TRUE(waitUntil([&] { return !moves(scope.fakeLogSince(mark)).empty(); }, 10000));
    }
    EXPECT_TRUE(core.RunningImmediate);
    client.send("STOPTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
    QFile log(core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("The driver NoTracking has no Tracking: the control point "
                                  "tracks by its own steps."),
              1);
}

// An immediate track that leaves the limits is abandoned and its run ends; the list's
// first task is not started in its place.
TEST(Tracking, AbandonedImmediateTrackEndsTheRun)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    core.mnuKeepLog_Click();
    client.send("LATITUDE:52.5");
    client.send("LONGITUDE:355.25");
    client.send(addTask(1, azel(100, 40)));
    const qsizetype logBefore = scope.fakeLog().size();
    const int from = client.lines.size();
    client.send(addTask(0, track(-1, "RA05.5 DEC60.0")));
    ASSERT_TRUE(waitUntil(
        [&] { return moves(scope.fakeLogSince(logBefore)).find("GotoEL") != std::string::npos; }));
    // The object now lies below the lowest elevation.
    core.ELMIN = 85;
    core.ELRANGE = 5;
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0);
    QFile log(core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Move limit error # 2"));
    client.settle(2500);
    EXPECT_FALSE(client.since(from).contains("CURRENTTASKNUM: 1"));
    EXPECT_FALSE(core.RunningTasks);
}

// A listed track of a body that never rises: the client and the log are told why the
// task cannot run, at its preparation and when the track is abandoned, not only that
// the tasks stopped.
TEST(Tracking, WhyAListedTrackBelowTheHorizonStopsReachesTheClientAndTheLog)
{
    PinnedClock pinned(kStart);
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    core.mnuKeepLog_Click();
    client.send("LATITUDE:52.5");
    client.send("LONGITUDE:355.25");
    TaskPtr deepSouth = track(-1, "RA05.5 DEC-80.0");
    deepSouth->dec = -80;
    deepSouth->NoWait = false;
    client.send(addTask(1, deepSouth));
    const int from = client.lines.size();
    client.send("RUNTASKS:");
    ASSERT_GE(client.waitFor("RUNNINGTASKS:0", 10000, from), 0)
        << client.since(from).join('\n').toStdString();
    const QStringList said = client.since(from);
    const auto told = [&](const QString &part) { return !said.filter(part).isEmpty(); };
    EXPECT_TRUE(told("MSG:Move Error:  Elevation out of range -")) << said.join('\n').toStdString();
    EXPECT_TRUE(told("MSG: Move limit error # 2: Elevation out of range -"))
        << said.join('\n').toStdString();
    QFile log(core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("Move Error:  Elevation out of range -"));
    EXPECT_TRUE(logged.contains("Move limit error # 2: Elevation out of range -"));
}

// ----- The runner with the strip-chart link -----------------------------------------------

// A task that uses the strip chart: the runner sets the chart up when the task's window
// opens, feeds it every second and stops it when the task ends.
TEST(Runner, StripChartTaskFromStartToEnd)
{
    PinnedClock pinned(kStart);
    StripChartServer server;
    ASSERT_TRUE(server.listening());
    bool running = false;
    server.onFrame = [&](const StripChartServer::Frame &f) {
        switch (f.code) {
        case 5005:
            running = false;
            break;
        case 5006:
            running = true;
            break;
        case 5008:
        case 5009:
        case 5010:
        case 5011:
        case 5012:
            break;
        default:
            return; // messages and the disconnect notice are not answered
        }
        server.send(StripChartServer::frame(
            1010, QByteArray(running ? "Chart Is Running" : "Chart Is Stopped") +
                      ", Stand Alone, Not Published"));
    };
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    TaskPtr charted = azel(100, 40);
    charted->UseTrendmill = true;
    charted->TrendmillIP = QStringLiteral("127.0.0.1");
    charted->TrendmillPort = server.port();
    charted->TrendmillPW = QStringLiteral("secret");
    charted->TrendmillStop = true;
    charted->setTrendmillAZChannel(1);
    const int from = client.lines.size();
    client.send(addTask(1, charted));
    client.send("RUNTASKS:");
    ASSERT_TRUE(waitUntil([&] { return core.Tasks.size() == 2 && core.Tasks[1]->TaskComplete; }));
    // Set up once, then fed by the clock.
    ASSERT_TRUE(waitUntil([&] {
        return server.frames.size() > 2 && server.frames.last().payload.startsWith("MSGDATA:1");
    }));
    EXPECT_TRUE(running);
    EXPECT_EQ(server.connections, 1);
    pinned.clock.advanceSecs(61);
    const int stopped = client.waitFor("RUNNINGTASKS:0", 20000, from);
    ASSERT_GE(stopped, 0);
    ASSERT_TRUE(waitUntil([&] { return server.clientClosed; }, 10000));
    EXPECT_FALSE(running);
    EXPECT_FALSE(core.admin1().Connected());
    EXPECT_EQ(server.connections, 1);
}
