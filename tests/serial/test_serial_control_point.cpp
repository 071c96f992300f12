// The whole road from a client of the control point to the device: the control point
// loads a telescope whose driver is Serial_Axis_Driver, the driver connects to a scripted
// device on a pseudo-terminal, and the client's position query reads the device.
#include "ControlPointTestSupport.h"
#include "PtyDevice.h"

#include "platform/Prompter.h"

#include <cmath>

using namespace CpTest;
using SerialTest::PtyDevice;

TEST(SerialControlPoint, AClientQueryReadsTheDeviceThroughTheControlPoint)
{
    PtyDevice device;
    ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
    device.answer("RA", QByteArray("AZ=123.4\r"));

    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    const QString ini = QStringLiteral("COMPORT=") + device.slavePath() +
                        QStringLiteral("|SRESET=INITCHR[13]|SAZPRE=AZ|SAZPOST=CHR[13]|"
                                       "SAZFORMAT=000|AZPRE=AZ=|AZPOST=CHR[13]|SREADAZ=RA|"
                                       "WAITFORAZ=20000|");
    writeDefinition("SerialDish", fakeDefinition(QStringLiteral("Serial_Axis_Driver"))
                                      .replace(QStringLiteral("DEVICEINI = PORT=1|"),
                                               QStringLiteral("DEVICEINI = ") + ini));
    int from = static_cast<int>(client->lines.size());
    client->send("TELESCOPENAME:SerialDish");
    ASSERT_GE(client->waitFor("TELESCOPENAME:SerialDish", 20000, from), 0)
        << client->since(from).join(u'\n').toStdString();
    EXPECT_GE(client->lines.indexOf("DRIVERID:SERIAL 02.00.000", from), 0);
    ASSERT_TRUE(device.waitForBytes(5));
    EXPECT_TRUE(device.received().startsWith("INIT\r"));

    // The client asks; the control point reads the driver, which reads the device.
    from = static_cast<int>(client->lines.size());
    client->send("AZIMUTH?");
    EXPECT_GE(client->waitFor("AZIMUTH: 123.4", 20000, from), 0)
        << client->since(from).join(u'\n').toStdString();

    // A move through the control point's own driver link reaches the device byte-exact.
    device.clearReceived();
    ASSERT_TRUE(cp.core.rot()->let(QStringLiteral("AZ"), 45.0).ok);
    ASSERT_TRUE(device.waitForBytes(6));
    EXPECT_EQ(device.received(), QByteArray("AZ045\r"));

    cp.core.mnuUnloadTelescope_Click();
    EXPECT_GE(client->waitFor("MSG: Driver unloaded.", 10000), 0);
    EXPECT_TRUE(prompts.asked.empty());
}

namespace {

// The control point with the README's serial set-up (no move delay) loaded, on a rotator
// controller at 100/30 turning 20 degrees a second.
class SerialRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
        rotator.axes.speed = 20;
        rotator.axes.place(100, 30);
        client = cp.loggedOnClient();
        writeDefinition(QStringLiteral("SerialRotator"),
                        fakeDefinition(QStringLiteral("Serial_Axis_Driver"))
                            .replace(QStringLiteral("DEVICEINI = PORT=1|"),
                                     QStringLiteral("DEVICEINI = ") + rotator.readmeDeviceIni()));
        const int from = static_cast<int>(client->lines.size());
        client->send("TELESCOPENAME:SerialRotator");
        ASSERT_GE(client->waitFor("TELESCOPENAME:SerialRotator", 20000, from), 0) << said(from);
        ASSERT_GE(client->waitFor("AZ:100.00", 10000, from), 0) << said(from);
        // A stall is a position unchanged for 2 s (8 reads 250 ms apart) here, not 6.
        ASSERT_TRUE(cp.core.rot()->let(QStringLiteral("StallTrigger"), 8).ok);
    }
    std::string said(int from) const { return client->since(from).join(u'\n').toStdString(); }
    bool rotatorAt(double az, int timeoutMs)
    {
        return Platform::waitUntil(
                   [&] {
                       return std::fabs(rotator.axes.az() - az) < 0.01 && !rotator.axes.moving();
                   },
                   timeoutMs) == Platform::WaitResult::Done;
    }

    SerialTest::PtyRotator rotator;
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    std::unique_ptr<Client> client;
};

} // namespace

// A rotator that stands still for its first seconds (a brake, a ramp) has not stalled: its
// move runs to the target, and nobody tells it to stop.
TEST_F(SerialRoad, ARotatorThatStartsSlowlyIsNotTakenForStalled)
{
    rotator.axes.startDelayMs = 4000;
    const int from = static_cast<int>(client->lines.size());
    client->send("AZIMUTH:140");
    EXPECT_TRUE(rotatorAt(140, 20000)) << said(from);
    EXPECT_FALSE(rotator.commands.contains("STOP")) << said(from);
    EXPECT_TRUE(client->since(from).filter(QStringLiteral("stopped moving")).isEmpty())
        << said(from);
}

// A rotator that halts on the way is told to stop before the driver says the move has
// ended, and so it does not turn on alone when its pause is over.
TEST_F(SerialRoad, ARotatorThatHaltsOnTheWayIsStoppedAndStaysStopped)
{
    rotator.axes.pauseAfterMs = 1000; // 20 degrees, then a halt of 5 s
    rotator.axes.pauseForMs = 5000;
    const int from = static_cast<int>(client->lines.size());
    client->send("AZIMUTH:200");
    const int told =
        client->waitForPrefix(QStringLiteral("MSG: AZ stopped moving at "), 15000, from);
    ASSERT_GE(told, 0) << said(from);
    EXPECT_TRUE(client->lines.at(told).endsWith(QStringLiteral(", short of 200."))) << said(from);
    rotator.drain();
    EXPECT_TRUE(rotator.commands.contains("STOP")) << said(from);
    const double stoppedAt = rotator.axes.az();
    EXPECT_LT(stoppedAt, 199.0);
    Platform::waitUntil([&] { return rotator.axes.az() != stoppedAt; }, 6000);
    EXPECT_NEAR(rotator.axes.az(), stoppedAt, 0.01) << said(from);
}
