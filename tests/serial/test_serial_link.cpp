// The real Serial_Axis_Driver program, started by the host's end of the driver link as the
// control point starts it, moving a scripted device on a pseudo-terminal and reading its
// position back.
#include "DriverLinkTestSupport.h"
#include "PtyDevice.h"

#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverLink.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using Platform::DriverLink;
using Platform::DriverResult;
using Platform::ReportChannel;
using SerialTest::PtyDevice;

namespace {

const QString kSerial = QStringLiteral("Serial_Axis_Driver");

class SerialLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
        QString error;
        ASSERT_TRUE(link.start(kSerial, {}, &error)) << error.toStdString();
        ASSERT_TRUE(TestSupport::giveReportHandles(link));
        QObject::connect(link.receiver(ReportChannel::Status), &Platform::ReportReceiver::reported,
                         [this](const QString &text) { statusTexts << text; });
    }
    void TearDown() override { link.shutDown(); }

    bool connectDevice(const QString &items)
    {
        const DriverResult r =
            link.call(QStringLiteral("ConnectToDevice"),
                      {QStringLiteral("COMPORT=") + device.slavePath() + u'|' + items});
        return r.ok && Platform::isConnectedResult(r.value);
    }

    PtyDevice device;
    DriverLink link;
    QStringList statusTexts;
};

TEST_F(SerialLink, TheHostMovesTheDeviceAndReadsItsPositionBack)
{
    ASSERT_TRUE(connectDevice(QStringLiteral(
        "TRACEFILE=link.trc|SRESET=CHR[27]|SAZPRE=AZ|SAZPOST=CHR[13]|SAZFORMAT=000.0|"
        "SELPRE=EL|SELPOST=CHR[13]|SELEQUATION=ELEVATION*2|AZPRE=AZ=|AZPOST=CHR[13]|"
        "SREADAZ=RA|WAITFORAZ=20000|AZMOVEDELAY=200|LIMITPRE=L|LIMITPOST=CHR[13]|")));
    EXPECT_EQ(statusTexts, QStringList{QStringLiteral("Connected")});
    EXPECT_EQ(link.get(QStringLiteral("Identity")).value.toString(),
              QStringLiteral("SERIAL 02.00.000"));
    ASSERT_TRUE(device.waitForBytes(1));
    EXPECT_EQ(device.received(), QByteArray("\x1b"));

    // A move: its exact bytes, the delay report, and Halted until the delay is over.
    device.clearReceived();
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 45.25).ok);
    ASSERT_TRUE(link.call(QStringLiteral("MoveToEL"), {10.5}).ok);
    ASSERT_TRUE(device.waitForBytes(13));
    EXPECT_EQ(device.received(), QByteArray("AZ045.3\rEL21\r"));
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("DELAY:  200")));
    EXPECT_EQ(link.waitForHalted(30), DriverLink::HaltedWait::Halted);

    // A read: the device answers inside the driver's wait; the report reaches the host
    // before the reply.
    device.answer("RA", {QByteArray("AZ=45"), QByteArray(".25\rL21\r")}, 50);
    const DriverResult az = link.get(QStringLiteral("AZ"));
    ASSERT_TRUE(az.ok) << az.errorText.toStdString();
    EXPECT_DOUBLE_EQ(az.value.toDouble(), 45.25);
    EXPECT_EQ(link.receiver(ReportChannel::AZ)->text(), QStringLiteral(" 45.25"));
    EXPECT_EQ(Platform::waitUntil(
                  [&] { return link.receiver(ReportChannel::AZLimitHigh)->text() == u"1"; }, 10000),
              Platform::WaitResult::Done);

    // A move that cannot be made fails the host's call with its number and says so.
    const DriverResult bad = link.call(QStringLiteral("MoveToEL"), {QStringLiteral("x")});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.errorNumber, 13);

    link.shutDown();
    QFile trace(Platform::programPath(QStringLiteral("DriverLogs/link.trc")));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.startsWith("DEVICE INI> SRESET = CHR[27]\r\n\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("OUT > AZ045.3\r\r\n\r\n"));
    EXPECT_TRUE(text.endsWith("DISCONNECT ISSUED\r\n")) << text.constData();
}

// A set-up with a move delay and no position read: the move counts as done once its delay
// has passed, as the host's wait for Halted sees it; nothing stops the rotator, and no
// time-out is said.
TEST_F(SerialLink, AMoveDelayWithoutAReadEndsTheMoveWhenTheDelayHasPassed)
{
    ASSERT_TRUE(connectDevice(QStringLiteral("SAZPRE=AZ|SAZPOST=CHR[13]|SSTOP=STOPCHR[13]|"
                                             "AZMOVEDELAY=700|")));
    ASSERT_TRUE(link.let(QStringLiteral("AZTimeOutSeconds"), 20).ok);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(link.call(QStringLiteral("MoveToAZ"), {200}).ok);
    EXPECT_FALSE(Platform::isTrueValue(link.get(QStringLiteral("Halted")).value));
    EXPECT_EQ(link.waitForHalted(20), DriverLink::HaltedWait::Halted);
    EXPECT_GE(clock.elapsed(), 650);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("DELAY:  700")));
    EXPECT_TRUE(statusTexts.filter(QStringLiteral("timed out")).isEmpty())
        << statusTexts.join(u'|').toStdString();
    ASSERT_TRUE(device.waitForBytes(6));
    device.drain();
    EXPECT_EQ(device.received(), QByteArray("AZ200\r")) << "a stop was sent";
}

TEST_F(SerialLink, ASilentDeviceTimesOutAndTheHostIsTold)
{
    ASSERT_TRUE(connectDevice(QStringLiteral("AZPRE=AZ|AZPOST=CHR[13]|SREADAZ=RA|WAITFORAZ=300|"
                                             "AZMOVEDELAY=60000|")));
    ASSERT_TRUE(link.let(QStringLiteral("AZ"), 120.0).ok);
    const DriverResult az = link.get(QStringLiteral("AZ"));
    ASSERT_TRUE(az.ok);
    EXPECT_EQ(az.value.toDouble(), 120.0);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Timed out waiting for AZ reading.")));
    EXPECT_FALSE(Platform::isTrueValue(link.get(QStringLiteral("Halted")).value));

    // A stop ends the move at once.
    ASSERT_TRUE(link.call(QStringLiteral("StopMoving")).ok);
    EXPECT_TRUE(Platform::isTrueValue(link.get(QStringLiteral("Halted")).value));
}

TEST_F(SerialLink, AConnectThatCannotSendItsResetFails)
{
    const DriverResult r =
        link.call(QStringLiteral("ConnectToDevice"),
                  {QStringLiteral("COMPORT=/dev/no-such-serial-port|SRESET=R|")});
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(Platform::isConnectedResult(r.value));
    ASSERT_FALSE(statusTexts.isEmpty());
    EXPECT_TRUE(statusTexts.last().startsWith(
        QStringLiteral("Connect Error: Cannot open the port /dev/no-such-serial-port")));
    EXPECT_FALSE(statusTexts.contains(QStringLiteral("Connected")));
}

} // namespace
