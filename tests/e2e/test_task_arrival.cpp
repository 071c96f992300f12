// HL_Control_Point_1 as its own process with the PstRotator driver and a rotator peer on
// loopback UDP, talked to by a bare client: the immediate task the main window sends for a
// manual move ends only where its move sent the antenna. It waits for the arrival and
// leaves the antenna alone there; a task whose antenna halted elsewhere says so.
#include "RoadDefinition.h"
#include "RoadDevices.h"
#include "RoadProcesses.h"
#include "RoadTasks.h"

#include "platform/ProgramFolder.h"
#include "platform/Wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Road;

namespace {

constexpr int kMoveMs = 60000;
constexpr double kStartAz = 10, kStartEl = 20;

// The lines that tell the course of an immediate run.
QStringList course(const QStringList &lines)
{
    static const QRegularExpression keep(QStringLiteral(
        "^(RUNNINGTASKS:|CURRENTTASKNUM:|TAZ:|TEL:|MSG:Move Error|MSG:Tasks Stopped)"));
    return lines.filter(keep);
}

class TaskArrival : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.bound);
        peer.axes.speed = 45;
        peer.axes.place(kStartAz, kStartEl);
        const QString path = writeTelescopeFile(
            QStringLiteral("Arrival"),
            QStringLiteral("NAME = Arrival\r\nIP = 127.0.0.1\r\nPORT = %1\r\n"
                           "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                           "DEVICEINI = %2\r\nDRIVER = PstAxisDriver\r\n")
                .arg(cp.port)
                .arg(peer.deviceIni()));
        ASSERT_FALSE(path.isEmpty());
        QString why;
        ASSERT_TRUE(cp.start(path, &why)) << kCPToDriver << why.toStdString();
        client = std::make_unique<LineClient>(cp.port);
        ASSERT_TRUE(client->logOn()) << kClientToCP << said();
        // The antenna has told where it stands.
        ASSERT_TRUE(client->waitForPrefix(QStringLiteral("TEL:20.00"))) << kBack << said();
    }
    void TearDown() override
    {
        if (client && cp.running()) {
            client->send(QStringLiteral("UNLOADCP"));
            EXPECT_TRUE(cp.waitForExit(30000));
        }
    }

    std::string said() const
    {
        QStringList device;
        for (const QByteArray &c : std::as_const(peer.commands))
            device << QString::fromLatin1(c).trimmed();
        return (client ? client->lines.join(u'\n') : QString()).toStdString() +
               "\n--- device: " + device.join(u' ').toStdString() + "\n--- log:\n" +
               ControlPointProcess::log().toStdString();
    }
    bool deviceGot(const QByteArray &command) const { return peer.commands.contains(command); }

    PstPeer peer;
    ControlPointProcess cp;
    std::unique_ptr<LineClient> client;
};

} // namespace

// A driver whose Halted goes True only once the rotator has arrived: the immediate task
// runs until the antenna stands at its target, ends as reached, and no stop reaches the
// rotator after the move began. A move word of the client's own arrives the same way.
TEST_F(TaskArrival, AnImmediateMoveRunsUntilItArrivesAndIsNotStoppedThere)
{
    const qsizetype from = client->lines.size();
    client->send(immediateTask(QStringLiteral("AZEL"), 100, 40));
    ASSERT_TRUE(waitFor([&] { return deviceGot("GA:100.00\r"); }, kMoveMs))
        << kCPToDriver << said();
    const int stopsWhenMoving = peer.axes.stops;
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), kMoveMs, from)) << said();
    EXPECT_EQ(course(client->lines.mid(from)).join(u'\n').toStdString(),
              "RUNNINGTASKS:-1\nCURRENTTASKNUM: 0\nTAZ:100.00\nTEL:40.00\n"
              "MSG:Tasks Stopped at Control Point.\nRUNNINGTASKS:0")
        << said();
    EXPECT_DOUBLE_EQ(peer.axes.az(), 100) << kDriverToDevice << said();
    EXPECT_DOUBLE_EQ(peer.axes.el(), 40) << kDriverToDevice << said();
    EXPECT_EQ(peer.axes.stops, stopsWhenMoving) << kDriverToDevice << said();

    // The question behind the move word is answered once the move has ended.
    const qsizetype asked = client->lines.size();
    client->send(QStringLiteral("AZIMUTH:150"));
    client->send(QStringLiteral("AZIMUTH?"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("AZIMUTH: 150"), kMoveMs, asked)) << said();
    EXPECT_TRUE(deviceGot("GA:150.00\r")) << said();
    EXPECT_DOUBLE_EQ(peer.axes.az(), 150) << kDriverToDevice << said();
    EXPECT_EQ(peer.axes.stops, stopsWhenMoving) << kDriverToDevice << said();
}

// The client's move word comes while the immediate task's move runs and sends the antenna
// elsewhere: the task does not end as reached where the antenna halted, it ends with a
// move error naming the axis, where it halted and the task's target.
TEST_F(TaskArrival, ATaskWhoseAntennaHaltedElsewhereEndsWithAMoveError)
{
    const qsizetype from = client->lines.size();
    client->send(immediateTask(QStringLiteral("AZEL"), 330, 40));
    ASSERT_TRUE(waitFor([&] { return deviceGot("GA:330.00\r"); }, kMoveMs))
        << kCPToDriver << said();
    client->send(QStringLiteral("AZIMUTH:200"));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), kMoveMs, from)) << said();
    EXPECT_EQ(course(client->lines.mid(from)).join(u'\n').toStdString(),
              "RUNNINGTASKS:-1\nCURRENTTASKNUM: 0\nTAZ:330.00\nTEL:40.00\n"
              "MSG:Move Error: Azimuth halted at 200.00, target 330.00\n"
              "MSG:Tasks Stopped at Control Point.\nRUNNINGTASKS:0")
        << said();
    EXPECT_DOUBLE_EQ(peer.axes.az(), 200) << said();
    EXPECT_TRUE(ControlPointProcess::log().contains(
        QStringLiteral("Move Error: Azimuth halted at 200.00, target 330.00")))
        << said();
}

// An immediate park ends as soon as the antenna is parked: the client is told that its
// stop is its start, the second the control point's panel shows, not a day later.
TEST_F(TaskArrival, AnImmediateParkStopsAtItsStart)
{
    const qsizetype from = client->lines.size();
    client->send(immediateTask(QStringLiteral("PARK"), 0, 0));
    ASSERT_TRUE(client->waitForPrefix(QStringLiteral("RUNNINGTASKS:0"), kMoveMs, from)) << said();
    const QStringList lines = client->lines.mid(from);
    const QStringList start =
        lines.filter(QRegularExpression(QStringLiteral("^CURRENTTASKSTART:")));
    const QStringList stop = lines.filter(QRegularExpression(QStringLiteral("^CURRENTTASKSTOP:")));
    ASSERT_EQ(start.size(), 1) << said();
    ASSERT_EQ(stop.size(), 1) << said();
    EXPECT_EQ(stop.front().mid(16).toStdString(), start.front().mid(17).toStdString());
    EXPECT_EQ(course(lines).join(u'\n').toStdString(),
              "RUNNINGTASKS:-1\nCURRENTTASKNUM: 0\nTAZ:180.00\nTEL:80.00\n"
              "MSG:Tasks Stopped at Control Point.\nRUNNINGTASKS:0")
        << said();
    EXPECT_DOUBLE_EQ(peer.axes.az(), 180) << kDriverToDevice << said();
    EXPECT_DOUBLE_EQ(peer.axes.el(), 80) << kDriverToDevice << said();
}
