// HL_Control_Point_1 as its own process with the real ASCOM_Axis_Driver program and a
// loopback Alpaca mount that answers as the telescope interface requires: what a client
// meets when the mount tracks, when a step of a stop fails, and when it parks.
#include "RoadProcesses.h"

#include "AlpacaSimulator.h"

#include "platform/ProgramFolder.h"
#include "telescope/TaskRecord.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace Road;

namespace {

constexpr int kSlewMs = 15000;

class AscomMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.listening());
        sim.slewTimeMs = kSlewMs;
        sim.azimuth = 10;
        sim.altitude = 20;
    }

    // Starts the control point with a definition of the mount and logs a client on.
    void start()
    {
        const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Mount.TDF");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("NAME = Mount\r\nIP = 127.0.0.1\r\nPORT = %1\r\n"
                               "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                               "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                               "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                               "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                               "DEVICEINI = %2|\r\nDRIVER = ASCOM_Axis_Driver\r\n")
                    .arg(cp.port)
                    .arg(sim.address())
                    .toLatin1());
        f.close();
        QString why;
        ASSERT_TRUE(cp.start(path, &why)) << kCPToDriver << why.toStdString();
        client = std::make_unique<LineClient>(cp.port);
        ASSERT_TRUE(client->logOn()) << kClientToCP << client->lines.join(u'\n').toStdString();
    }

    // The client's AZIMUTH: to 200; true once the mount slews there.
    bool slewTo200()
    {
        client->send(QStringLiteral("AZIMUTH:200"));
        return waitFor(
            [this] {
                return sim.slewing() &&
                       !sim.commands().filter(QStringLiteral("Azimuth=200")).isEmpty();
            },
            20000);
    }

    std::string trace() const
    {
        return (QStringLiteral("--- mount:\n") + sim.commands().join(u'\n') +
                QStringLiteral("\n--- client:\n") + client->lines.join(u'\n') +
                QStringLiteral("\n--- log:\n") + ControlPointProcess::log())
            .toStdString();
    }

    void TearDown() override
    {
        if (client && cp.running()) {
            client->send(QStringLiteral("UNLOADCP"));
            EXPECT_TRUE(cp.waitForExit(30000));
        }
    }

    AlpacaSimulator sim;
    ControlPointProcess cp;
    std::unique_ptr<LineClient> client;
};

} // namespace

// A mount left tracking (by an equatorial slew or its hand controller) refuses alt-azimuth
// slews: the client's move turns tracking off first, and while the mount slews the status
// burst says it moves.
TEST_F(AscomMount, ATrackingMountTakesTheClientsMoveAndReportsItsMotion)
{
    sim.tracking = true;
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    const QStringList commands = sim.commands();
    const qsizetype slew =
        commands.indexOf(QStringLiteral("slewtoaltazasync Altitude=20 Azimuth=200"));
    ASSERT_GT(slew, 0) << trace();
    EXPECT_TRUE(commands.mid(0, slew).contains(QStringLiteral("tracking Tracking=False")))
        << trace();
    EXPECT_FALSE(sim.tracking);

    const qsizetype from = client->lines.size();
    client->send(QStringLiteral("STATUS?"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("MOVE:"), 10000, from)) << kBack << trace();
    const QStringList burst = client->lines.mid(from);
    EXPECT_TRUE(burst.contains(QStringLiteral("MOVING:True"))) << kBack << trace();
    EXPECT_TRUE(burst.contains(QStringLiteral("MOVE:True"))) << kBack << trace();
    ASSERT_TRUE(sim.slewing()) << "the slew ended before the burst was checked";
}

// The client's stop reaches the mount as an abort although the steps before it fail: the
// mount's AtPark cannot be read once, and it refuses to switch tracking off while it slews.
TEST_F(AscomMount, TheClientsStopAbortsTheSlewWhateverFailsBeforeIt)
{
    start();
    ASSERT_TRUE(slewTo200()) << kDriverToDevice << trace();
    // Tracking switched on at the mount during the slew, as a hand controller does.
    sim.tracking = true;
    sim.refuseTrackingWhileSlewing = true;
    sim.errors.insert(QStringLiteral("atpark"),
                      {AlpacaSimulator::kNotConnected, QStringLiteral("Serial link busy")});
    sim.errorsLeft.insert(QStringLiteral("atpark"), 1);
    sim.clearRequests();
    client->send(QStringLiteral("STOP:"));
    ASSERT_TRUE(
        waitFor([this] { return sim.commands().contains(QStringLiteral("abortslew")); }, 20000))
        << kDriverToDevice << trace();
    EXPECT_FALSE(sim.slewing());
    // Tracking goes off once the slew has stopped.
    EXPECT_TRUE(waitFor([this] { return !sim.tracking; }, 10000)) << trace();
    EXPECT_NE(sim.azimuth, 200.0);
}

// A PARK task: the control point announces the definition's park position, and the driver
// tells the client that the mount parks at its own instead.
TEST_F(AscomMount, AParkTaskSaysWhichParkPositionTheMountGoesTo)
{
    sim.slewTimeMs = 1000;
    start();
    Telescope::clsRotatorTask park;
    park.TaskType = QStringLiteral("PARK");
    park.ObjectName = QStringLiteral("PARK");
    park.Pnum = -1;
    park.StartType = QStringLiteral("IMMEDIATE");
    park.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    park.StopType = QStringLiteral("DURATION");
    park.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    park.AZ = 180;
    park.EL = 80;
    const qsizetype from = client->lines.size();
    client->send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1, park));
    client->send(QStringLiteral("RUNTASKS:"));
    const QString told = QStringLiteral("MSG: Parking at the telescope's own park position, not "
                                        "at the definition's (AZ 180.00 EL 80.00).");
    ASSERT_TRUE(client->waitForPrefix(told, 20000, from)) << kBack << trace();
    EXPECT_TRUE(waitFor([this] { return sim.atPark; }, 20000)) << kDriverToDevice << trace();
    EXPECT_EQ(sim.commands().filter(QStringLiteral("park")), QStringList{"park"});
}
