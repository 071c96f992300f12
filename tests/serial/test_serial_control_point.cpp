// The whole road from a client of the control point to the device: the control point
// loads a telescope whose driver is Serial_Axis_Driver, the driver connects to a scripted
// device on a pseudo-terminal, and the client's position query reads the device.
#include "ControlPointTestSupport.h"
#include "PtyDevice.h"

#include "platform/Prompter.h"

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
