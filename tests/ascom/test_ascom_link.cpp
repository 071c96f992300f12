// The real ASCOM_Axis_Driver program, started by the host's link from TelescopeDrivers/ of
// this build, moving the loopback Alpaca telescope of the test.
#include "DriverLinkTestSupport.h"
#include "drivers/ascom/AlpacaTelescope.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverLink.h"

#include "AlpacaSimulator.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using Platform::DriverLink;
using Platform::DriverResult;
using Platform::ReportChannel;

namespace {

class AscomThroughTheLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(link.start(QStringLiteral("ASCOM_Axis_Driver"), {}, &error))
            << error.toStdString();
        ASSERT_TRUE(TestSupport::giveReportHandles(
            link, {ReportChannel::AZ, ReportChannel::EL, ReportChannel::Status}));
        QObject::connect(&link, &DriverLink::reported, [this](ReportChannel c, const QString &t) {
            if (c == ReportChannel::Status)
                status << t;
        });
    }

    AlpacaSimulator sim;
    DriverLink link;
    QStringList status;
};

} // namespace

TEST_F(AscomThroughTheLink, TheTelescopeMovesAndReports)
{
    EXPECT_EQ(link.get("Identity").value, QVariant("ASCOM 01.00.000"));
    const DriverResult connected =
        link.call("ConnectToDevice", {sim.address() + "|USELATLNG=True|"});
    ASSERT_TRUE(connected.ok) << connected.errorText.toStdString();
    EXPECT_TRUE(Platform::isConnectedResult(connected.value));
    EXPECT_TRUE(sim.connected);

    // The site, converted to east-positive longitude.
    ASSERT_TRUE(link.let("Longitude", 355.25).ok);
    EXPECT_DOUBLE_EQ(sim.siteLongitude, 4.75);

    // An Alt/Az slew that takes a while: Halted follows it.
    sim.slewTimeMs = 1500;
    sim.altitude = 30;
    ASSERT_TRUE(link.let("AZ", 150.5).ok);
    EXPECT_TRUE(sim.slewing());
    EXPECT_EQ(link.get("Halted").value, QVariant(false));
    EXPECT_EQ(link.waitForHalted(20), DriverLink::HaltedWait::Halted);
    EXPECT_DOUBLE_EQ(sim.azimuth, 150.5);
    EXPECT_DOUBLE_EQ(sim.altitude, 30.0);
    EXPECT_EQ(link.get("AZ").value.toDouble(), 150.5);
    EXPECT_EQ(link.receiver(ReportChannel::AZ)->text(), "150.50");

    // RA/Dec.
    ASSERT_TRUE(link.call("MoveToRadec", {12.5, -5}).ok);
    EXPECT_TRUE(sim.tracking);
    EXPECT_EQ(link.waitForHalted(20), DriverLink::HaltedWait::Halted);
    EXPECT_DOUBLE_EQ(sim.rightAscension, 12.5);
    EXPECT_DOUBLE_EQ(sim.declination, -5.0);

    // A slew the telescope refuses fails the call with its text, also on the status line.
    const DriverResult refused = link.call("MoveToAZEL", {10, 120});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorNumber, AlpacaSimulator::kInvalidValue);
    EXPECT_EQ(refused.errorText, "Azimuth or altitude out of range");
    EXPECT_TRUE(status.contains("ASCOM SlewToAltAzAsync failed: Azimuth or altitude out of range"))
        << status.join(" / ").toStdString();
    // One it cannot make gives the status text and no error.
    sim.canSlewAltAz = false;
    sim.canSlewAltAzAsync = false;
    EXPECT_TRUE(link.call("MoveToAZEL", {10, 20}).ok);
    EXPECT_EQ(link.receiver(ReportChannel::Status)->text(), "Driver Cannot SlewToAltaz.");

    // The end: the mount is stopped and let go.
    sim.slewTimeMs = 0;
    sim.clearRequests();
    link.shutDown();
    EXPECT_FALSE(link.isRunning());
    EXPECT_EQ(sim.commands(),
              (QStringList{"abortslew", "tracking Tracking=False", "connected Connected=False"}));
}

TEST_F(AscomThroughTheLink, AFailedConnectionIsAResultAndAStatusText)
{
    DriverResult r = link.call("ConnectToDevice", {"|" + sim.address()});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QVariant(0));
    EXPECT_EQ(link.receiver(ReportChannel::Status)->text(),
              "ASCOM driver name not supplied in connection request.");
    r = link.call("ConnectToDevice", {"COM1|"});
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(Platform::isConnectedResult(r.value));
    EXPECT_TRUE(link.receiver(ReportChannel::Status)
                    ->text()
                    .startsWith("ASCOM Driver connection request failed: Not an Alpaca telescope "
                                "address: COM1"));
    EXPECT_TRUE(sim.requests.isEmpty());
}

// A busy mount that takes the slew only after the driver's deadline (half the move's
// time-out) has passed: the move is reported as failed, so the driver tells the mount to
// abort it, and the abort, queued behind the slew, stops it before the antenna gets there;
// when the slew's answer comes after all, the mount is told to abort once more, and the
// host is told why.
TEST_F(AscomThroughTheLink, AMoveGivenUpOnIsAbortedAtTheMount)
{
    ASSERT_TRUE(link.call("ConnectToDevice", {sim.address()}).ok);
    ASSERT_TRUE(link.let("AZTimeOutSeconds", 2).ok);
    sim.azimuth = 10;
    sim.altitude = 20;
    sim.slewTimeMs = 6000;
    sim.lateMs.insert("slewtoaltazasync", 4000);
    sim.clearRequests();
    const DriverResult moved = link.call("MoveToAZEL", {200, 30}, 60000);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.errorText, "The telescope at " + sim.address() +
                                   " did not answer PUT SlewToAltAzAsync within 1 s.");
    // The slew reaches the mount late; the abort behind it stops it, and its answer brings
    // another.
    const QString late = QStringLiteral("The telescope answered SlewToAltAzAsync late, after it "
                                        "was given up: it was told to abort again.");
    ASSERT_TRUE(Platform::waitUntil([&] { return status.contains(late); }, 20000) ==
                Platform::WaitResult::Done)
        << status.join(" / ").toStdString();
    // The slew went out once; whatever followed it (the aborts, the stop of the move's own
    // time-out) only stops.
    const QStringList commands = sim.commands();
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.first(), "slewtoaltazasync Altitude=30 Azimuth=200");
    EXPECT_EQ(commands.filter("slewto").size(), 1) << commands.join(" / ").toStdString();
    for (const QString &c : commands.mid(1))
        EXPECT_TRUE(c == "abortslew" || c == "tracking Tracking=False")
            << commands.join(" / ").toStdString();
    EXPECT_FALSE(sim.slewing());
    EXPECT_DOUBLE_EQ(sim.azimuth, 10.0);
    EXPECT_EQ(link.get("Halted").value, QVariant(true));
}
