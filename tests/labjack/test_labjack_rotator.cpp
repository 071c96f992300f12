// The LabJack driver object in this process against the simulator on a hand-moved clock:
// moves with their status texts, stalls, time-outs, limits, the halt latch, stops, device
// failures and the configuration and device-layer refusals.
#include "drivers/common/DriverPort.h"
#include "drivers/labjack/LabJackRotator.h"
#include "drivers/labjack/LabJackSimulator.h"
#include "platform/Clock.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace LabJack;
using DriverCommon::DriverError;

namespace {

// Runs moves to their end inside a single call, without waiting in real time. The rotator writes
// and reads through LoggingDevice, which notes each output line and passes the call on to the
// simulator; the simulator's pauses advance both its own time and the driver's clock. Reports come
// back through RecordingPort, so a test compares three things: the texts sent, the lines switched
// and the simulated position. make() must run before the fixture's rotator, device or simulator is
// used, and tests that need a different construction build them by hand. Tests that interrupt a
// move do so from the port's hook, through a Qt timer served while the move runs.
constexpr qint32 kAZ = 11, kEL = 12, kAZLow = 13, kAZHigh = 14, kELLow = 15, kELHigh = 16,
                 kStatus = 17;

struct RecordingPort : DriverCommon::DriverPort
{
    void sendReport(qint32 handle, const QString &text) override
    {
        // Stored before the hook runs, so reports caused by the hook come later in the list, in
        // the order they were sent.
        reports.append({handle, text});
        if (hook)
            hook(handle, text);
    }
    void endProgram() override { ended = true; }
    QStringList on(qint32 handle) const
    {
        QStringList out;
        for (const auto &r : reports)
            if (r.first == handle)
                out.append(r.second);
        return out;
    }
    QList<QPair<qint32, QString>> reports;
    bool ended = false;
    // Runs inside the driver's own report call. Tests therefore only post a timer here and let the
    // driver be entered again when the move yields.
    std::function<void(qint32, const QString &)> hook;
};

// Time that moves only when the device reads: each pause moves the simulator's clock and
// the driver's clock alike.
struct StepTime : SimTime
{
    double seconds() override { return s; }
    void pause(int ms) override
    {
        // A pause of 20 ms adds 0.02 s here and 20 ms to the driver's clock. If only one moved,
        // time-outs would no longer match the distance travelled.
        s += ms / 1000.0;
        clock->advanceMs(ms);
    }
    double s = 0.0;
    // Must be set before the first pause, which uses it unchecked; the fixture's constructor does
    // so.
    Platform::FakeClock *clock = nullptr;
};

// The simulator with a log of the lines written, and reads that can be made to fail.
struct LoggingDevice : LabJackDevice
{
    explicit LoggingDevice(LabJackSimulator &s) : sim(s) {}
    void probe(qint32 &n) override { sim.probe(n); }
    void digitalOut(qint32 &n, qint32 channel, qint32 group, qint32 state) override
    {
        // Group 1 is written as D and group 0 as IO: channel 1, group 1, state 1 gives "D1=1", and
        // channel 3, group 0, state 0 gives "IO3=0".
        log.append(QStringLiteral("%1%2=%3")
                       .arg(group ? QStringLiteral("D") : QStringLiteral("IO"))
                       .arg(channel)
                       .arg(state));
        sim.digitalOut(n, channel, group, state);
    }
    float analogIn(qint32 &n, qint32 channel) override
    {
        // The count stays at 0 once it gets there, so every later analog read fails too. Outputs
        // keep working, which lets a test see the motors being switched off.
        if (readsBeforeFailure == 0)
            throw DriverError{kErrDevice, QStringLiteral("device unplugged")};
        if (readsBeforeFailure > 0)
            --readsBeforeFailure;
        return sim.analogIn(n, channel);
    }
    qint32 digitalIn(qint32 &n, qint32 channel, qint32 group) override
    {
        return sim.digitalIn(n, channel, group);
    }
    // Not owned: the simulator must outlive this device.
    LabJackSimulator &sim;
    QStringList log;
    // Negative means that reads never fail; 5 lets five reads through and makes the sixth throw.
    int readsBeforeFailure = -1;
};

LabJackConfig simConfig()
{
    LabJackConfig c;
    GetDefaultLimitSwitchParams(c);
    c.device = DeviceKind::Simulator;
    // The values are channel, group and active level: {0, 1, 1} is line D0, switched on by writing
    // 1.
    c.AZMotorPin = {0, 1, 1};
    c.ELMotorPin = {1, 1, 1};
    c.AZDirectionPin = {2, 1, 1};
    c.ELDirectionPin = {3, 1, 1};
    c.AZReadChannel = 0;
    c.ELReadChannel = 1;
    // One entry for each 10 degrees: 37 entries cover 0 to 360, with 9.0 at 0 and 0.0 at 360. The
    // elevation table covers 0 to 90 with 10 entries, from 4.0 down to -0.5.
    for (int i = 0; i < 37; ++i)
        c.AZTable.append(9.0 - 0.25 * i);
    for (int i = 0; i < 10; ++i)
        c.ELTable.append(4.0 - 0.5 * i);
    // At 10 degrees per second a read of 20 ms moves a running axis by 0.2 degrees, well inside
    // the allowed error of 1, so a move cannot step over its target between two reads.
    c.sim.speedDegPerSec = 10.0;
    c.sim.readMs = 20;
    c.sim.azStart = 100.0;
    c.sim.elStart = 10.0;
    return c;
}

class LabJackMove : public ::testing::Test
{
protected:
    LabJackMove() : clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC))
    {
        Platform::setClock(&clock);
        time.clock = &clock;
    }
    // The installed clock is a member of this fixture, so the global pointer is reset before the
    // clock goes away.
    ~LabJackMove() override { Platform::setClock(nullptr); }

    void make(const LabJackConfig &c = simConfig())
    {
        sim = std::make_unique<LabJackSimulator>(c, &time);
        auto dev = std::make_unique<LoggingDevice>(*sim);
        // Taken before the device is moved into the rotator, which owns it from then on. The
        // pointer is good only as long as that rotator lives.
        device = dev.get();
        rot = std::make_unique<LabJackRotator>(port, c, std::move(dev));
        // Each report channel has its own number, so that port.on() can tell them apart.
        rot->setAZreportHandle(kAZ);
        rot->setELreportHandle(kEL);
        rot->setAZLimitLowHandle(kAZLow);
        rot->setAZLimitHighHandle(kAZHigh);
        rot->setELLimitLowHandle(kELLow);
        rot->setELLimitHighHandle(kELHigh);
        rot->setStatusReportHandle(kStatus);
    }
    QStringList status() const { return port.on(kStatus); }
    // Gives the number of the DriverError thrown by f, or 0 if it returns normally. lastError is
    // written only on a DriverError, so after a 0 it still holds the previous text. Other
    // exceptions pass through and fail the test.
    int errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const DriverError &e) {
            lastError = e.description;
            return e.number;
        }
        return 0;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the rotator
    // and its device go first, while the simulator, port, time and clock they refer to still
    // exist.
    Platform::FakeClock clock;
    StepTime time;
    RecordingPort port;
    std::unique_ptr<LabJackSimulator> sim;
    LoggingDevice *device = nullptr;
    std::unique_ptr<LabJackRotator> rot;
    QString lastError;
};

const QStringList kRisingEL = {"EL Motor On", "MOVING: EL INCREASING", "EL Motor Off",
                               "MOVING: FALSE"};

} // namespace

TEST_F(LabJackMove, RisesAndFallsToWithinTheAllowedError)
{
    make();
    rot->MoveToEL(45.0);
    EXPECT_EQ(status(), kRisingEL);
    const double el = rot->storedEL().toDouble();
    EXPECT_GE(el, 44.0);
    EXPECT_LE(el, 46.0);
    // The stored elevation comes from the last read; the small tolerance leaves room for the float
    // that analogIn returns.
    EXPECT_NEAR(sim->position(Axis::EL), el, 1e-3);
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    EXPECT_TRUE(rot->Halted());
    // Halted is true after any ended move, but only the latch blocks the next one. The descent
    // below runs without setHalted(false).
    EXPECT_FALSE(rot->haltLatch());
    EXPECT_EQ(port.on(kEL).last(), rot->twoDecimalText(el));
    EXPECT_EQ(rot->ELtarget(), QVariant(45.0));

    port.reports.clear();
    rot->MoveToEL(10.0);
    EXPECT_EQ(status(), (QStringList{"EL Motor On", "MOVING: EL DECREASING", "EL Motor Off",
                                     "MOVING: FALSE"}));
    // A descent ends at the first reading within 1 degree of the target, so it stops at 11 or a
    // little below.
    EXPECT_LE(rot->storedEL().toDouble(), 11.0);
    // Lines: direction, then motor, then motor off; the direction line falls for a descent.
    EXPECT_EQ(device->log, (QStringList{"D3=1", "D1=1", "D1=0", "D3=0", "D1=1", "D1=0"}));
}

TEST_F(LabJackMove, BothAxesInTurnAndPark)
{
    make();
    rot->MoveToAZEL(200.0, 30.0);
    EXPECT_EQ(status(), (QStringList{"AZ Motor On", "MOVING: AZ INCREASING", "AZ Motor Off",
                                     "MOVING: FALSE", "EL Motor On", "MOVING: EL INCREASING",
                                     "EL Motor Off", "MOVING: FALSE"}));
    EXPECT_NEAR(sim->position(Axis::AZ), 200.0, 1.01);
    EXPECT_NEAR(sim->position(Axis::EL), 30.0, 1.01);

    // No wrap-around: 200 to 10 runs down.
    port.reports.clear();
    rot->setParkAz(10.0);
    rot->setParkEL(80.0);
    rot->Park();
    // Park moves elevation first and azimuth second, the reverse of MoveToAZEL. The azimuth covers
    // 190 degrees downwards instead of the 170 it would take across 360.
    EXPECT_EQ(status(), (QStringList{"EL Motor On", "MOVING: EL INCREASING", "EL Motor Off",
                                     "MOVING: FALSE", "AZ Motor On", "MOVING: AZ DECREASING",
                                     "AZ Motor Off", "MOVING: FALSE"}));
    EXPECT_TRUE(rot->AtPark());
}

TEST_F(LabJackMove, RefusalsThatSwitchNothing)
{
    make();
    // A target outside 0 to 90, or above 360 in azimuth, is refused by a status text alone; the
    // call returns without an error.
    rot->MoveToEL(95.0);
    rot->MoveToEL(-1.0);
    rot->MoveToAZ(361.0);
    EXPECT_EQ(status(), (QStringList{"Requested EL too high.", "Requested EL too low.",
                                     "Requested AZ too high."}));
    EXPECT_TRUE(device->log.isEmpty());

    // Within the allowed error: one read, nothing switched, nothing on the status channel.
    port.reports.clear();
    // The axis stands at 10.0, and 0.8 degrees away is less than the allowed error of 1.
    rot->MoveToEL(10.8);
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(device->log.isEmpty());
    EXPECT_EQ(port.on(kEL), QStringList{"10.00"});
}

TEST_F(LabJackMove, StalledAxisEndsAfterTheStallCount)
{
    LabJackConfig c = simConfig();
    c.sim.elStall = 30.0;
    make(c);
    rot->MoveToEL(60.0);
    EXPECT_EQ(status(), kRisingEL + QStringList{"Elevation move stalled."});
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    // A stall sets no latch, so the second move below starts without clearing Halted.
    EXPECT_FALSE(rot->haltLatch());
    // The jammed position read once as a change, then 26 times unchanged.
    EXPECT_GE(port.on(kEL).count(QStringLiteral("30.00")), 27);

    // Stall detection off: only the time-out ends it.
    port.reports.clear();
    rot->setStallTrigger(0);
    // With reads of 20 ms this is about 100 unchanged readings, far more than the stall count that
    // ended the first move.
    rot->setELTimeOutSeconds(2.0);
    rot->MoveToEL(60.0);
    EXPECT_EQ(status(), kRisingEL + QStringList{"Elevation move timed out."});
}

TEST_F(LabJackMove, TimeOutEndsASlowMove)
{
    LabJackConfig c = simConfig();
    c.sim.speedDegPerSec = 1.0;
    make(c);
    // At 1 degree per second the move to 45 needs some 34 seconds. One second takes the axis from
    // 10 to about 11.
    rot->setELTimeOutSeconds(1.0);
    const QDateTime start = clock.nowUtc();
    rot->MoveToEL(45.0);
    EXPECT_EQ(status(), kRisingEL + QStringList{"Elevation move timed out."});
    const qint64 ms = start.msecsTo(clock.nowUtc());
    // Measured on the hand-moved clock, so the result does not depend on the machine. The extra
    // 100 ms leaves room for the reads around the time-out.
    EXPECT_GE(ms, 1000);
    EXPECT_LE(ms, 1100);
    EXPECT_NEAR(sim->position(Axis::EL), 11.0, 0.1);
    EXPECT_FALSE(rot->haltLatch());
}

TEST_F(LabJackMove, LimitSwitchLatchesUntilTheHostClearsIt)
{
    LabJackConfig c = simConfig();
    // The switch is on line D5 and counts as closed at level 1. It closes at the axis end of 40,
    // short of the target of 60.
    c.ELMaxPin = {5, 1, 1};
    c.sim.elHighEnd = 40.0;
    make(c);
    rot->MoveToEL(60.0);
    EXPECT_EQ(status(), kRisingEL);
    EXPECT_EQ(port.on(kELHigh), QStringList{"ON"});
    EXPECT_TRUE(rot->haltLatch());
    EXPECT_TRUE(rot->Halted());
    EXPECT_NEAR(sim->position(Axis::EL), 40.0, 1e-9);

    // Latched: moves do nothing at all.
    port.reports.clear();
    device->log.clear();
    rot->MoveToEL(20.0);
    rot->setEL(25.0);
    EXPECT_TRUE(port.reports.isEmpty());
    EXPECT_TRUE(device->log.isEmpty());

    rot->setHalted(false);
    // The axis still stands on the high switch. A descent is allowed from there, and the switch
    // reports OFF once the axis has left it.
    rot->MoveToEL(20.0);
    EXPECT_EQ(status(), (QStringList{"EL Motor On", "MOVING: EL DECREASING", "EL Motor Off",
                                     "MOVING: FALSE"}));
    EXPECT_EQ(port.on(kELHigh), QStringList{"OFF"});
    // The switch reports its changes only.
    rot->TestELLimitHigh();
    rot->TestELLimitHigh();
    EXPECT_EQ(port.on(kELHigh), QStringList{"OFF"});
}

TEST_F(LabJackMove, LimitsFromThePositionWithoutSwitches)
{
    make();
    // Before any read the positions are Empty, which counts as 0.
    rot->TestAZlimitLow();
    rot->TestELLimitLow();
    rot->TestELLimitHigh();
    EXPECT_EQ(port.on(kAZLow), QStringList{"ON"});
    EXPECT_EQ(port.on(kELLow), QStringList{"ON"});
    // The high limit was off and stays off, so there is no change to report.
    EXPECT_TRUE(port.on(kELHigh).isEmpty());
    // Reading EL stores 10 and tests the elevation limits again, which turns the low one off.
    // Azimuth has not been read, so its low limit stays on.
    EXPECT_EQ(rot->EL(), QVariant(10.0));
    EXPECT_EQ(port.on(kELLow), (QStringList{"ON", "OFF"}));
}

TEST_F(LabJackMove, StopDuringAMoveAndASecondMoveRefused)
{
    make();
    int busy = 0;
    // Once the motor runs, the next yield of the move serves a second move and a stop.
    port.hook = [&](qint32, const QString &text) {
        // The hook posts both calls instead of making them, so they run when the move next serves
        // the event loop, with the motor already on.
        if (text == QLatin1String("MOVING: EL INCREASING"))
            QTimer::singleShot(0, [&] {
                busy = errorOf([&] { rot->MoveToAZ(200.0); });
                rot->StopMoving();
            });
    };
    rot->MoveToEL(80.0);
    // Removed because the hook refers to a local variable of this test.
    port.hook = nullptr;
    EXPECT_EQ(busy, kErrBusy);
    // The refused move reports and throws but switches nothing. AZ and EL Motor Off come from
    // StopMoving, and the second EL Motor Off from the move as it ends.
    EXPECT_EQ(status(), (QStringList{"EL Motor On", "MOVING: EL INCREASING",
                                     "Move refused: a move is already running.", "AZ Motor Off",
                                     "EL Motor Off", "EL Motor Off", "MOVING: FALSE"}));
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    EXPECT_FALSE(sim->motorOn(Axis::AZ));
    // From 10 at 0.2 degrees a read, staying below 12 means that the stop took effect within ten
    // reads.
    EXPECT_LT(sim->position(Axis::EL), 12.0);
    EXPECT_TRUE(rot->haltLatch());
    EXPECT_EQ(rot->AZtarget(), QVariant()); // the refused move changed nothing
}

// A driver that hung with the host's words queued serves them all in one breath when it
// comes back, inside the move it was making: the stop, the host's Let Halted False and its
// next move. The stop ends the running move for good, whatever follows it, and the next move
// is taken, never refused as "a move is already running".
TEST_F(LabJackMove, AStopEndsTheRunningMoveForGoodAndTheNextMoveIsTaken)
{
    make();
    // Stays -1 if the timer never fires, which the check for 0 below would show; 0 means that the
    // move was taken.
    int nextMove = -1;
    port.hook = [&](qint32, const QString &text) {
        if (text == QLatin1String("MOVING: EL INCREASING") && nextMove < 0)
            QTimer::singleShot(0, [&] {
                rot->StopMoving();
                // Halted is false again before the stopped move goes on. A move that looked only
                // at Halted would carry on to 80, so the stop has to hold without it.
                rot->setHalted(false);
                nextMove = errorOf([&] { rot->MoveToAZ(120.0); });
            });
    };
    rot->MoveToEL(80.0);
    port.hook = nullptr;
    EXPECT_EQ(nextMove, 0) << lastError.toStdString();
    EXPECT_LT(sim->position(Axis::EL), 12.0) << "the stopped move ran on";
    // The azimuth move has arrived by the time the outer MoveToEL returns.
    EXPECT_NEAR(sim->position(Axis::AZ), 120.0, 1.0);
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    EXPECT_FALSE(sim->motorOn(Axis::AZ));
    EXPECT_TRUE(rot->Halted());
    EXPECT_FALSE(status().contains(QStringLiteral("Move refused: a move is already running.")));
    // And the driver goes on taking moves.
    EXPECT_EQ(errorOf([&] { rot->MoveToEL(30.0); }), 0);
    EXPECT_NEAR(sim->position(Axis::EL), 30.0, 1.5); // ELerror 1, and a poll to notice it
}

TEST_F(LabJackMove, DeviceFailureSwitchesBothMotorsOffAndFailsTheCall)
{
    make();
    // Enough reads for the motor to be running when the sixth one fails.
    device->readsBeforeFailure = 5;
    EXPECT_EQ(errorOf([&] { rot->MoveToEL(60.0); }), kErrDevice);
    EXPECT_EQ(lastError, QStringLiteral("device unplugged"));
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    EXPECT_FALSE(sim->motorOn(Axis::AZ));
    // Both motors are switched off before the error is reported, and MOVING: FALSE still closes
    // the move, so the host is not left with a move that never ends. The caller then gets the
    // device's own number and text.
    EXPECT_EQ(status(),
              (QStringList{"EL Motor On", "MOVING: EL INCREASING", "AZ Motor Off", "EL Motor Off",
                           "LabJack error: device unplugged", "MOVING: FALSE"}));
    EXPECT_TRUE(rot->Halted());
}

TEST_F(LabJackMove, LevelZeroPinsAreInverted)
{
    LabJackConfig c = simConfig();
    // With active level 0 the motor runs on a written 0 and stops on a 1. The log below therefore
    // shows direction up, motor on and motor off as 0, 0, 1.
    c.ELMotorPin = {1, 1, 0};
    c.ELDirectionPin = {3, 0, 0};
    make(c);
    rot->MoveToEL(30.0);
    EXPECT_EQ(status(), kRisingEL);
    EXPECT_EQ(device->log, (QStringList{"IO3=0", "D1=0", "D1=1"}));
    EXPECT_NEAR(sim->position(Axis::EL), 30.0, 1.01);
}

TEST_F(LabJackMove, ShutDownStopsAndEndsEverything)
{
    make();
    rot->ShutDown();
    EXPECT_TRUE(port.ended);
    EXPECT_EQ(status(), (QStringList{"AZ Motor Off", "EL Motor Off"}));
    // After ShutDown a read gives an empty value and no longer asks the device.
    EXPECT_EQ(rot->EL(), QVariant());
    device->log.clear();
    // Clears the halt, so that only the shutdown can be what keeps the next move from switching
    // anything.
    rot->setHalted(false);
    rot->MoveToEL(60.0);
    EXPECT_TRUE(device->log.isEmpty());
}

// A park that moves nothing (the halt latch is set) or cannot reach the park position (it
// lies outside the range) fails the call with the reason, and the driver is not parked.
TEST_F(LabJackMove, AParkThatDoesNotArriveFailsAndIsNotParked)
{
    make();
    const auto parkError = [this]() -> QString {
        try {
            rot->Park();
        } catch (const DriverError &e) {
            EXPECT_EQ(e.number, kErrNotParked);
            return e.description;
        }
        // Returned when Park does not throw, so the comparison fails with readable text.
        return QStringLiteral("<no error>");
    };
    // A stop sets the latch even when no move is running.
    rot->StopMoving();
    port.reports.clear();
    device->log.clear();
    EXPECT_EQ(parkError().toStdString(), "Park refused: the driver is halted (a stop is held "
                                         "until Halted is set False); nothing moved.");
    EXPECT_FALSE(rot->AtPark());
    EXPECT_TRUE(device->log.isEmpty());
    EXPECT_TRUE(port.reports.isEmpty());

    rot->setHalted(false);
    // MoveToEL refuses 95 by status text only, so Park has to compare the position reached with
    // its target and throw. The status list also shows that the azimuth was not started.
    rot->setParkEL(95.0);
    EXPECT_EQ(parkError().toStdString(), "Park not completed: the elevation did not reach 95.00.");
    EXPECT_EQ(status(), (QStringList{"Requested EL too high."}));
    EXPECT_FALSE(rot->AtPark());

    // Cleared, within its range: it parks.
    rot->setParkEL(60.0);
    rot->Park();
    EXPECT_TRUE(rot->AtPark());
}

TEST_F(LabJackMove, ReadingOffTheTableEndsTheMove)
{
    LabJackConfig c = simConfig();
    c.ELTable = {4.0, 3.5, 3.0, 2.5}; // 0..30 degrees, the axis goes on to 90
    c.sim.elHighEnd = 90.0;
    make(c);
    rot->MoveToEL(60.0);
    const QStringList s = status();
    // The text about the table can come more than once, so the test fixes only the first two and
    // last three entries. Five entries keep those two ranges apart.
    ASSERT_GE(s.size(), 5);
    EXPECT_EQ(s.mid(0, 2), (QStringList{"EL Motor On", "MOVING: EL INCREASING"}));
    EXPECT_TRUE(s.contains(QStringLiteral("EL reading off the calibration table.")));
    EXPECT_EQ(s.mid(s.size() - 3), (QStringList{"EL Motor Off", "MOVING: FALSE",
                                                "Elevation move ended: reading off the "
                                                "calibration table."}));
    EXPECT_FALSE(sim->motorOn(Axis::EL));
    // The stored elevation becomes empty, so the last good reading is not taken for the present
    // position.
    EXPECT_EQ(rot->storedEL(), QVariant());
    // A move that starts off the table switches nothing.
    device->log.clear();
    rot->MoveToEL(10.0);
    EXPECT_TRUE(device->log.isEmpty());
}

TEST_F(LabJackMove, UnusablePinMapRefusesEveryMove)
{
    LabJackConfig c = simConfig();
    c.pinMapError = QStringLiteral("Could not load INI for mapping LJ pins to rotator "
                                   "functions.\r\n/x/LJAxis.ini\r\nFile not found");
    make(c);
    // The direct handle call in make() has not sent the kept warning yet. It therefore survives
    // this clear and appears later, as the second status text.
    port.reports.clear();
    EXPECT_EQ(errorOf([&] { rot->MoveToEL(45.0); }), kErrConfiguration);
    EXPECT_TRUE(lastError.contains(QStringLiteral("/x/LJAxis.ini: File not found")));
    EXPECT_EQ(errorOf([&] { (void)rot->AZ(); }), kErrConfiguration);
    QString ini;
    EXPECT_EQ(rot->ConnectToDevice(ini), QVariant(false));
    // A stop must not throw even without a pin map, and it switches no line because none is known.
    EXPECT_NO_THROW(rot->StopMoving());
    EXPECT_TRUE(device->log.isEmpty());
    // The move's refusal, the warning kept since creation, the failed connect.
    ASSERT_EQ(status().size(), 3);
    EXPECT_TRUE(status().at(1).startsWith(QStringLiteral("Could not load INI")));
    EXPECT_TRUE(status().at(2).startsWith(QStringLiteral("LJ Driver connection request failed: ")));
}

TEST_F(LabJackMove, WarningsWaitForTheStatusHandle)
{
    LabJackConfig c = simConfig();
    c.azTableError = QStringLiteral("Could not load alt/az tables\r\n/p/aztable.txt\r\nbad");
    c.AZTable.clear();
    // Built by hand because make() sets the handles at once, and this test needs the time between
    // creation and the status handle.
    sim = std::make_unique<LabJackSimulator>(c, &time);
    auto dev = std::make_unique<LoggingDevice>(*sim);
    device = dev.get();
    rot = std::make_unique<LabJackRotator>(port, c, std::move(dev));
    EXPECT_TRUE(port.reports.isEmpty());
    // Set by member name, as the host does it. This route sends the kept warnings at once, with
    // their line breaks joined into one line.
    rot->members().invokeLet(QStringLiteral("StatusReportHandle"), kStatus);
    EXPECT_EQ(status(), QStringList{"Could not load alt/az tables /p/aztable.txt: bad"});
    QString ini;
    EXPECT_EQ(rot->ConnectToDevice(ini), QVariant(1));
    EXPECT_EQ(status().size(), 1);                         // told once
    EXPECT_EQ(device->log, (QStringList{"D0=0", "D1=0"})); // the probe: both motors off
    // A missing azimuth table does not prevent the connection; it is the azimuth move that is
    // refused.
    EXPECT_EQ(errorOf([&] { rot->MoveToAZ(50.0); }), kErrConfiguration);
    EXPECT_TRUE(lastError.startsWith(QStringLiteral("No calibration table for azimuth")));
    EXPECT_FALSE(sim->motorOn(Axis::AZ));
}

TEST_F(LabJackMove, NoDeviceLayerRefusesWithItsMessage)
{
    LabJackConfig c = simConfig();
    c.device = DeviceKind::None;
    // Given no device, the rotator makes its own from the configuration, here the layer that
    // refuses with a fixed message.
    rot = std::make_unique<LabJackRotator>(port, c);
    rot->setStatusReportHandle(kStatus);
    QString ini;
    // A connection that failed, with the reason on the status channel.
    EXPECT_EQ(rot->ConnectToDevice(ini), QVariant(false));
    EXPECT_EQ(status(), QStringList{QStringLiteral("LJ Driver connection request failed: ") +
                                    NoLabJackDevice::message()});
    EXPECT_EQ(errorOf([&] { rot->MoveToEL(45.0); }), kErrDevice);
    EXPECT_EQ(lastError, NoLabJackDevice::message());
    // Settings, identity and the member table answer without any device.
    EXPECT_EQ(rot->ParkEL(), 90.0);
    EXPECT_EQ(rot->Identity(), QStringLiteral("LJ 01.02.000"));
    EXPECT_FALSE(rot->members().contains(QStringLiteral("CanCalibrate")));
    EXPECT_EQ(rot->members().invokeCall(QStringLiteral("ParseState"), {QStringLiteral("1=ON")}),
              QVariant(1));
}
