// The LabJack driver program with its simulator, started from TelescopeDrivers/ through the
// host's real driver link, as the control point starts it.
#include "LabJackFiles.h"
#include "DriverLinkTestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/driverlink/DriverLink.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using Platform::DriverLink;
using Platform::DriverResult;
using Platform::ReportChannel;

namespace {

// Runs the driver as its own process and reaches it only by member name, so calls, property values
// and reports all cross the real link. A test writes the configuration with files(), then calls
// start(), then usually connect(), and only then moves the axis. Status texts arrive through the
// receiver and pile up in status, which a test clears before each step whose exact texts it
// compares. A move call returns only when the move has ended, so position and texts can be checked
// straight after it.
class LabJackProcess : public ::testing::Test
{
protected:
    void files(const QByteArray &ini, bool pins = true, bool tables = true)
    {
        LabJackFiles::write(ini, pins, tables);
    }
    void start()
    {
        QString error;
        ASSERT_TRUE(link.start(QStringLiteral("LabJackAxisDriver"), {}, &error))
            << error.toStdString();
        // Connected before the handles are given: the driver sends its kept warnings as soon as it
        // has the status handle, and a later connection would miss them.
        QObject::connect(link.receiver(ReportChannel::Status), &Platform::ReportReceiver::reported,
                         [this](const QString &t) { status.append(t); });
        ASSERT_TRUE(TestSupport::giveReportHandles(link));
    }
    QVariant connect()
    {
        const DriverResult r = link.call(QStringLiteral("ConnectToDevice"), {QStringLiteral("")});
        EXPECT_TRUE(r.ok) << r.errorText.toStdString();
        return r.value;
    }
    double el()
    {
        const DriverResult r = link.get(QStringLiteral("EL"));
        EXPECT_TRUE(r.ok) << r.errorText.toStdString();
        return r.value.toDouble();
    }

    DriverLink link;
    QStringList status;
};

// A rise that arrives and one ended by the limit switch report just these four; a stall or a
// time-out adds its reason after them.
const QStringList kRising = {"EL Motor On", "MOVING: EL INCREASING", "EL Motor Off",
                             "MOVING: FALSE"};

} // namespace

TEST_F(LabJackProcess, MovesStallsAndTimesOutWithTheSimulator)
{
    // The jam at 60 lies between the two targets: 45 is reached, 80 never is.
    files("DEVICE SIMULATOR\r\nSIM SPEED 10\r\nSIM TIME SCALE 4\r\nSIM READ MS 5\r\n"
          "SIM EL START 10\r\nSIM EL STALL 60\r\n");
    start();
    EXPECT_EQ(connect(), QVariant(1));
    EXPECT_EQ(link.get(QStringLiteral("Identity")).value, QVariant(QStringLiteral("LJ 01.02.000")));
    EXPECT_NEAR(el(), 10.0, 1e-6);
    status.clear();

    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {45.0}).ok);
    EXPECT_EQ(status, kRising);
    EXPECT_NEAR(el(), 45.0, 1.0);
    // Halted is also true after a move that simply ended. It does not block the next one: the move
    // to 80 below is taken without clearing it.
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(true));
    const QString shown = link.receiver(ReportChannel::EL)->text();
    EXPECT_NEAR(shown.toDouble(), 45.0, 1.0);
    // For "45.02" the point is at index 2 and the size is 5, so 5 - 3 matches.
    EXPECT_EQ(shown.indexOf(u'.'), shown.size() - 3); // two decimals

    // The axis jams at 60: the move ends after the stall count.
    status.clear();
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {80.0}).ok);
    EXPECT_EQ(status, kRising + QStringList{"Elevation move stalled."});
    EXPECT_NEAR(el(), 60.0, 0.01);

    // A time-out ends a move that cannot arrive.
    status.clear();
    // Zero turns stall detection off. The axis is still jammed at 60, so only the time-out can end
    // this move.
    ASSERT_TRUE(link.let(QStringLiteral("StallTrigger"), 0).ok);
    ASSERT_TRUE(link.let(QStringLiteral("ELTimeOutSeconds"), 0.5).ok);
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {80.0}).ok);
    EXPECT_EQ(status, kRising + QStringList{"Elevation move timed out."});
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(true));
}

TEST_F(LabJackProcess, LimitSwitchLatchesAndAStopOverTheLinkStopsBothMotors)
{
    files("LIMIT EL MAX D5 1=ON\r\nDEVICE SIMULATOR\r\nSIM SPEED 10\r\nSIM TIME SCALE 4\r\n"
          "SIM READ MS 5\r\nSIM EL START 10\r\nSIM EL HIGH END 40\r\n");
    start();
    EXPECT_EQ(connect(), QVariant(1));
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {60.0}).ok);
    EXPECT_EQ(status, kRising);
    EXPECT_EQ(link.receiver(ReportChannel::ELLimitHigh)->text(), QStringLiteral("ON"));
    EXPECT_NEAR(el(), 40.0, 0.01);

    // Latched: nothing moves until the host clears Halted.
    status.clear();
    // The call succeeds although nothing moves; a latched move is ignored, not reported as an
    // error.
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {20.0}).ok);
    EXPECT_TRUE(status.isEmpty());
    ASSERT_TRUE(link.let(QStringLiteral("Halted"), false).ok);

    // A stop sent while the move runs: both motors off, the move ends at once.
    status.clear();
    bool stopped = false;
    QObject::connect(link.receiver(ReportChannel::Status), &Platform::ReportReceiver::reported,
                     [&](const QString &t) {
                         // The zero timer sends the stop from the event loop, after this report
                         // has been handled and while the MoveToEL call is still waiting for its
                         // answer.
                         if (t == QLatin1String("MOVING: EL DECREASING"))
                             QTimer::singleShot(
                                 0, [&] { stopped = link.call(QStringLiteral("StopMoving")).ok; });
                     });
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {0.5}).ok);
    EXPECT_TRUE(stopped);
    // The stop switches off AZ and then EL; the ended move then switches off its own motor again,
    // hence EL Motor Off twice.
    EXPECT_EQ(status, (QStringList{"EL Motor On", "MOVING: EL DECREASING", "AZ Motor Off",
                                   "EL Motor Off", "EL Motor Off", "MOVING: FALSE"}));
    const double at = el();
    // Above 2.0 the descent to 0.5 was cut short; below 40 it had really begun.
    EXPECT_GT(at, 2.0);
    EXPECT_LT(at, 40.0);
    EXPECT_EQ(link.receiver(ReportChannel::ELLimitHigh)->text(), QStringLiteral("OFF"));
    EXPECT_EQ(link.get(QStringLiteral("Halted")).value, QVariant(true));
}

TEST_F(LabJackProcess, NoDeviceLayerRefusesToMove)
{
    files("");
    start();
    const DriverResult c = link.call(QStringLiteral("ConnectToDevice"), {QStringLiteral("")});
    ASSERT_TRUE(c.ok) << c.errorText.toStdString();
    // A refused connection is an ordinary return value of a successful call, while the move below
    // fails its call with a number.
    EXPECT_FALSE(Platform::isConnectedResult(c.value));
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.at(0).startsWith(QStringLiteral("LJ Driver connection request failed: "
                                                       "No LabJack device")));
    const DriverResult r = link.call(QStringLiteral("MoveToEL"), {45.0});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 1101);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("DEVICE SIMULATOR")));
    link.shutDown();
    EXPECT_FALSE(link.isRunning());
}

TEST_F(LabJackProcess, MissingPinMapIsToldOnceTheStatusHandleIsGiven)
{
    files("", false, false);
    // Makes sure that no pin map is there, whatever an earlier test left in the folder.
    QFile::remove(Platform::programPath(QStringLiteral("TelescopeDrivers/LJAxis.ini")));
    start();
    // Creation did not wait for anyone; the warnings came with the status handle.
    ASSERT_EQ(status.size(), 3);
    EXPECT_TRUE(status.at(0).contains(QStringLiteral("aztable.txt")));
    EXPECT_TRUE(status.at(1).contains(QStringLiteral("alttable.txt")));
    EXPECT_TRUE(status.at(2).startsWith(
        QStringLiteral("Could not load INI for mapping LJ pins to rotator functions. ")));
    EXPECT_TRUE(status.at(2).contains(QStringLiteral("LJAxis.ini")));
    const DriverResult r = link.call(QStringLiteral("MoveToAZ"), {45.0});
    EXPECT_FALSE(r.ok);
    // This configuration names no device either, which alone gives 1101 as in the test above.
    // Getting 1100 shows that the pin map is checked first.
    EXPECT_EQ(r.errorNumber, 1100);
}
