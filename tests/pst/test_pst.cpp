// The PstRotator driver: its datagrams as pure functions, then the driver object against a
// fake PstRotator on the loopback interface (real UDP), then the driver program through
// the host's real driver link.
#include "ComputerProxy.h"
#include "PstPeer.h"

#include "drivers/common/DriverPort.h"
#include "drivers/pst/PstEngine.h"
#include "drivers/pst/PstProtocol.h"
#include "drivers/pst/PstRotator.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverLink.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The handles must differ, because RecordingPort tells the reports apart by handle alone.
constexpr qint32 kAZ = 11, kEL = 12, kStatus = 17;
// An upper bound for slow machines. A wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr int kLongMs = 20000;

// The driver's way out to its host, kept in memory. Reports stay in the order they were sent, so
// comparing a whole list also checks order and duplicates.
struct RecordingPort : DriverCommon::DriverPort
{
    void sendReport(qint32 handle, const QString &text) override { reports.append({handle, text}); }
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
};

// PstRotator's stand-in: records what it receives and answers the two requests with the
// texts it is given (none: silence).
class FakePst : public QObject
{
public:
    // Port 0 lets the system pick a free port, which port() then passes to the driver. EXPECT is
    // used because the ASSERT macros return from the function and cannot stand in a constructor.
    FakePst()
    {
        EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&socket, &QUdpSocket::readyRead, this, [this] {
            // One readyRead may stand for several datagrams, and the signal is not repeated while
            // some are left unread, so the loop empties the socket.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                received.append(d.data());
                driverPort = d.senderPort();
                if (d.data() == "RE:\r") {
                    // Counted even when no reply is set, so a test can wait for a number of polls
                    // during silence.
                    ++elRequests;
                    if (!elReply.isEmpty())
                        socket.writeDatagram(elReply, d.senderAddress(), d.senderPort());
                } else if (d.data() == "RA:\r") {
                    ++azRequests;
                    if (!azReply.isEmpty())
                        socket.writeDatagram(azReply, d.senderAddress(), d.senderPort());
                }
            }
        });
    }
    quint16 port() const { return socket.localPort(); }
    // What it received apart from the poll's requests.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const QByteArray &b : received)
            if (b != "RE:\r" && b != "RA:\r")
                out.append(b);
        return out;
    }
    // Sends from the peer's own socket, so the datagram carries the address and port the driver
    // was given as its remote. From another socket it would be dropped as a stranger's.
    void sendToDriver(const QByteArray &bytes, quint16 to)
    {
        socket.writeDatagram(bytes, QHostAddress::LocalHost, to);
    }

    QUdpSocket socket;
    QList<QByteArray> received;
    QByteArray azReply, elReply;
    int azRequests = 0, elRequests = 0;
    quint16 driverPort = 0;
};

// Runs the event loop while waiting. The fake peer and the driver live on this thread, so a plain
// sleep would stop both. Unlike Platform::waitFor(), it ends on a condition and returns false at
// the time limit.
bool waitFor(const std::function<bool()> &done, int ms = kLongMs)
{
    return Platform::waitUntil(done, ms) == Platform::WaitResult::Done;
}

class PstLink : public ::testing::Test
{
protected:
    // The handles are set before any connect, so that the status text of the connect itself is
    // already recorded.
    void SetUp() override
    {
        rot = std::make_unique<Pst::PstRotator>(port);
        rot->setAZreportHandle(kAZ);
        rot->setELreportHandle(kEL);
        rot->setStatusReportHandle(kStatus);
    }
    // LOCALPORT=0 leaves the driver's port to the system. The extra settings go last and bring
    // their own closing bar, as in "TRACEFILE=pst[DATE].log|".
    bool connectTo(const QString &extra = {})
    {
        QString ini = QStringLiteral("REMOTEHOST=127.0.0.1|REMOTEPORT=%1|LOCALPORT=0|%2")
                          .arg(peer.port())
                          .arg(extra);
        return rot->ConnectToDevice(ini).toBool();
    }
    // Meaningful only after a connect, since the port is chosen then.
    quint16 driverPort() { return rot->pstEngine().localPort(); }

    // Members are destroyed in reverse order: the rotator goes first, while the port it reports to
    // and the peer it talks to still exist.
    RecordingPort port;
    FakePst peer;
    std::unique_ptr<Pst::PstRotator> rot;
};

} // namespace

TEST(PstProtocol, CommandsAreByteExactInEveryLocale)
{
    const QLocale before;
    // German writes a decimal comma, so formatting that followed the default locale would give
    // "GA:005,00". The checks are EXPECTs, so a failed one still reaches the line that restores
    // the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PstProtocol::gotoAZ(5), QByteArray("GA:005.00\r"));
    // Rounding may reach 360.00, and it is not wrapped to 000.00.
    EXPECT_EQ(PstProtocol::gotoAZ(359.999), QByteArray("GA:360.00\r"));
    // The sign comes before the zero padding and does not use up one of the three digits.
    EXPECT_EQ(PstProtocol::gotoAZ(-12.5), QByteArray("GA:-012.50\r"));
    EXPECT_EQ(PstProtocol::gotoAZ(181.234), QByteArray("GA:181.23\r"));
    EXPECT_EQ(PstProtocol::gotoEL(45), QByteArray("GE:45.00\r"));
    EXPECT_EQ(PstProtocol::gotoEL(-1.5), QByteArray("GE:-01.50\r"));
    // 7.125 is exact in binary, so this pins a half to round away from zero: 7.13, not 7.12.
    EXPECT_EQ(PstProtocol::gotoEL(7.125), QByteArray("GE:07.13\r"));
    EXPECT_EQ(PstProtocol::stop(), QByteArray("AR:0\r"));
    EXPECT_EQ(PstProtocol::readAZ(), QByteArray("RA:\r"));
    EXPECT_EQ(PstProtocol::readEL(), QByteArray("RE:\r"));
    QLocale::setDefault(before);
}

TEST(PstProtocol, RepliesAreReadOnlyWhenWhole)
{
    const struct
    {
        const char *text;
        const char *az; // nullptr: no answer
        const char *el;
        const char *unkeyed;
    } cases[] = {
        {"AZ:0.5\r", "0.5", nullptr, nullptr},
        {"EL:45.25\r", nullptr, "45.25", nullptr},
        {"AZ:123.4", nullptr, nullptr, nullptr}, // no CR
        {"AZ:abc\r", "abc", nullptr, nullptr},   // an answer, but no position (isPosition)
        {"AZ:\r", "", nullptr, nullptr},
        {"AZ:10.0\rEL:20.5\r", "10.0", "20.5", nullptr},
        {"AZ:10 EL:-2\r", "10", "-2", nullptr},   // both keys on one line
        {"AZ:10\rEL:20", "10", nullptr, nullptr}, // the second line is unfinished
        {"XX:1.25\r", nullptr, nullptr, "XX:1.25"},
    };
    // A null pointer wants no value at all, while "" wants a value that is present but empty:
    // "AZ:123.4" without its CR gives the first, "AZ:\r" the second.
    auto same = [](const std::optional<QString> &got, const char *want) {
        return want ? got == QString::fromLatin1(want) : !got.has_value();
    };
    for (const auto &c : cases) {
        const PstProtocol::Replies r = PstProtocol::parseReplies(QString::fromLatin1(c.text));
        EXPECT_TRUE(same(r.az, c.az)) << c.text;
        EXPECT_TRUE(same(r.el, c.el)) << c.text;
        EXPECT_TRUE(same(r.unkeyed, c.unkeyed)) << c.text;
    }
    // A sign and a point with no digit before or after it are accepted; an exponent that
    // overflows, a decimal comma, hex and inner blanks are not.
    for (const char *yes : {"123.4", "-0.5", ".25", "+7", "360."})
        EXPECT_TRUE(PstProtocol::isPosition(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "nan", "ERROR", "1e999", "inf", "12,5", "1.2.3", "- 5", "0x10"})
        EXPECT_FALSE(PstProtocol::isPosition(QString::fromLatin1(no))) << no;
    // A zero is put in only where the point follows the colon directly; "AZ:1.5" stays as it is.
    EXPECT_EQ(PstProtocol::repairLeadingZero(QStringLiteral("AZ:.5\r")),
              QStringLiteral("AZ:0.5\r"));
    EXPECT_EQ(PstProtocol::repairLeadingZero(QStringLiteral("EL:.25\r")),
              QStringLiteral("EL:0.25\r"));
    EXPECT_EQ(PstProtocol::repairLeadingZero(QStringLiteral("AZ:1.5\r")),
              QStringLiteral("AZ:1.5\r"));
}

TEST_F(PstLink, MovesReachThePeerByteExact)
{
    ASSERT_TRUE(connectTo());
    EXPECT_EQ(port.on(kStatus), QStringList{"Connected"});
    rot->MoveToAZ(359.999);
    rot->MoveToEL(45);
    rot->StopMoving();
    rot->setParkAz(5);
    rot->setParkEL(-1.5);
    // Park sends elevation before azimuth, so the expected list ends with GE and then GA.
    rot->Park();
    const QList<QByteArray> want = {"GA:360.00\r", "GE:45.00\r", "AR:0\r", "GE:-01.50\r",
                                    "GA:005.00\r"};
    ASSERT_TRUE(waitFor([&] { return peer.commands().size() >= want.size(); }));
    // The whole list is compared, so the order of the commands counts and an extra one among those
    // received fails too.
    EXPECT_EQ(peer.commands(), want);
    // This holds although the fake has not answered a single position, so it does not rest on a
    // position read back.
    EXPECT_TRUE(rot->AtPark());
}

// PstRotator is reached at its own address whatever web proxy the computer's settings
// name.
TEST_F(PstLink, AWebProxyOfTheComputerIsNeverUsed)
{
    // Set up before the connect and alive to the end of the test, so a proxy lookup by the
    // driver's socket would find it.
    ComputerProxy proxy;
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(connectTo()) << port.on(kStatus).join(u'|').toStdString();
    rot->MoveToAZ(12);
    ASSERT_TRUE(waitFor([&] { return !peer.commands().isEmpty(); }));
    EXPECT_EQ(peer.commands().value(0), QByteArray("GA:012.00\r"));
    EXPECT_TRUE(proxy.requests().isEmpty());
}

TEST_F(PstLink, RepliesReachTheReportsAndStrangersAreIgnored)
{
    ASSERT_TRUE(connectTo());
    const quint16 to = driverPort();
    ASSERT_NE(to, 0);
    peer.sendToDriver("AZ:1\r", to);   // too short: ignored
    peer.sendToDriver("AZ:123.4", to); // no CR: ignored
    peer.sendToDriver("AZ:.5\r", to);
    ASSERT_TRUE(waitFor([&] { return !port.on(kAZ).isEmpty(); }));
    // The report text has a blank where a minus sign would stand and no zero before the point,
    // while the stored value is the number 0.5.
    EXPECT_EQ(port.on(kAZ), QStringList{" .5"});
    EXPECT_EQ(rot->storedAZ(), QVariant(0.5));

    // Another port on this host, and another host: dropped.
    QUdpSocket otherPort;
    // Same address but another port: the sender has to match the configured peer in both.
    ASSERT_TRUE(otherPort.bind(QHostAddress::LocalHost, 0));
    otherPort.writeDatagram("AZ:77.0\r", QHostAddress::LocalHost, to);
    QUdpSocket otherHost;
    const bool haveOtherHost = otherHost.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    if (haveOtherHost)
        otherHost.writeDatagram("AZ:88.0\r", QHostAddress::LocalHost, to);
    const int strangers = haveOtherHost ? 2 : 1;
    // The strangers' datagrams must have been handled before the peer speaks again; otherwise the
    // unchanged AZ list below would prove nothing.
    ASSERT_TRUE(waitFor([&] { return rot->pstEngine().ignoredDatagrams() >= strangers; }));
    peer.sendToDriver("EL:.25\r", to);
    ASSERT_TRUE(waitFor([&] { return !port.on(kEL).isEmpty(); }));
    EXPECT_EQ(port.on(kEL), QStringList{" .25"});
    EXPECT_EQ(port.on(kAZ), QStringList{" .5"});
    // The count is exact, so the peer's own short and unfinished datagrams were dropped without
    // being counted as strangers.
    EXPECT_EQ(rot->pstEngine().ignoredDatagrams(), strangers);
}

// A move against a PstRotator whose rotator turns (PstPeer): it ends when the position is
// within AZerror of the target; a rotator that has not started yet (a brake, a ramp) is left
// to start; one that stops short after it has turned is told to stop ("AR:0") before the
// driver says Halted, so that it cannot turn on alone; one that never starts is stopped at
// the move's time-out, which says so.
class PstMotion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.bound);
        // In degrees per second. From azimuth 10, a move to 40 takes 1.5 s and one to 100 takes
        // 4.5 s, before any delay or pause.
        peer.axes.speed = 20;
        peer.axes.place(10, 20);
        rot = std::make_unique<Pst::PstRotator>(port);
        rot->setAZreportHandle(kAZ);
        rot->setStatusReportHandle(kStatus);
        QString ini = peer.deviceIni();
        ASSERT_TRUE(rot->ConnectToDevice(ini).toBool());
        // The first position has to be in before a test starts a move, so that the driver knows
        // where the axis stands.
        ASSERT_TRUE(waitFor([&] { return rot->storedAZ().isValid(); }));
    }
    // Waits until Halted, then tells whether the peer had been told to stop by then.
    bool stoppedBeforeHalted()
    {
        EXPECT_TRUE(waitFor([&] { return rot->Halted(); }));
        // Datagrams the driver sent just before Halted became true may still lie unread in the
        // peer's socket. Without this a stop sent in time could be missed.
        peer.drain();
        return peer.commands.contains("AR:0\r");
    }
    // Used with a short time to show that the driver still counts the move as running; false means
    // the time ran out first.
    bool haltedWithin(int ms)
    {
        return Platform::waitUntil([&] { return rot->Halted(); }, ms) == Platform::WaitResult::Done;
    }

    PstTest::PstPeer peer;
    RecordingPort port;
    std::unique_ptr<Pst::PstRotator> rot;
};

TEST_F(PstMotion, ASlowStartIsWaitedForAndAnArrivalNeedsNoStop)
{
    // The rotator sets off at 3.5 s and arrives at about 5 s. The driver must still say moving at
    // 3 s, when the position has not changed at all.
    peer.axes.startDelayMs = 3500; // several polls of an unchanged position
    rot->MoveToAZ(40);
    EXPECT_FALSE(haltedWithin(3000)) << "a rotator that has not started yet is no stall";
    EXPECT_FALSE(stoppedBeforeHalted());
    EXPECT_NEAR(peer.axes.az(), 40, 1.0);
    EXPECT_TRUE(port.on(kStatus).filter(QStringLiteral("stopped moving")).isEmpty());
}

TEST_F(PstMotion, ARotatorThatStopsShortIsToldToStopBeforeHalted)
{
    // The axis halts at 30 after one second, 70 degrees short, and would turn again at about 5 s.
    peer.axes.pauseAfterMs = 1000; // turns 20 degrees, then halts for a while
    peer.axes.pauseForMs = 4000;
    rot->MoveToAZ(100);
    EXPECT_TRUE(stoppedBeforeHalted());
    const QStringList s = port.on(kStatus);
    // This has to be an ASSERT, because the next check takes the first element of the same list.
    ASSERT_FALSE(s.filter(QStringLiteral("AZ stopped moving at ")).isEmpty())
        << s.join(u'|').toStdString();
    EXPECT_TRUE(s.filter(QStringLiteral("AZ stopped moving at "))
                    .at(0)
                    .endsWith(QStringLiteral(", short of 100.")));
    // Its pause over, the rotator stays where it was stopped.
    const double at = peer.axes.az();
    // Longer than the 4 s pause, so an axis that was not stopped would have turned on by the end
    // of this wait.
    Platform::waitFor(4500);
    EXPECT_NEAR(peer.axes.az(), at, 0.01);
    EXPECT_FALSE(peer.axes.moving());
}

TEST_F(PstMotion, ARotatorThatNeverStartsIsStoppedAtTheTimeOut)
{
    // Ten minutes, far beyond this test, so the axis stays at 10 and only the move's own limit of
    // 3 s can end it.
    peer.axes.startDelayMs = 600000;
    rot->setAZTimeOutSeconds(3);
    rot->MoveToAZ(100);
    // At 2.5 s the move must still be open: a position that has not changed since the start is not
    // taken for a stall.
    EXPECT_FALSE(haltedWithin(2500));
    EXPECT_TRUE(stoppedBeforeHalted());
    EXPECT_TRUE(port.on(kStatus).contains(QStringLiteral("Move timed out after 3 s")))
        << port.on(kStatus).join(u'|').toStdString();
}

TEST_F(PstLink, PstRotatorTurningOnItsOwnIsMotionAndRestAgain)
{
    peer.azReply = "AZ:10.00\r";
    peer.elReply = "EL:20.00\r";
    ASSERT_TRUE(connectTo());
    // Two polls with the same answer give the driver a position at rest to compare with.
    ASSERT_TRUE(waitFor([&] { return peer.azRequests >= 2; }));
    EXPECT_TRUE(rot->Halted());

    // PstRotator moving on its own: the second changing poll says so.
    int step = 0;
    // This slot was connected after the fake's own, so it runs after the reply has gone out and
    // sets the answer to a later request: 11.00, 12.00 and so on. Requests for either axis advance
    // it, which does no harm, as the azimuth only has to keep changing.
    auto turning = QObject::connect(&peer.socket, &QUdpSocket::readyRead, &peer, [&] {
        peer.azReply = QByteArray("AZ:") + QByteArray::number(11 + step++) + ".00\r";
    });
    ASSERT_TRUE(waitFor([&] { return !rot->Halted(); }));
    // From here the last answer stays as it is, so the following polls see no change. It also ends
    // the use of step, which the slot holds by reference.
    QObject::disconnect(turning);
    ASSERT_TRUE(waitFor([&] { return rot->Halted(); }));
    EXPECT_TRUE(port.on(kStatus).filter(QStringLiteral("Timeout")).isEmpty());
    EXPECT_FALSE(peer.commands().contains("AR:0\r")) << "nobody's move is no stall";
}

// An answer that is no position makes the axis unknown at once, and two seconds of silence
// do too: the stored position is dropped (never reported, never read as the last value),
// each state is told once, and a position answered again is taken again.
TEST_F(PstLink, AnswersThatAreNoPositionAndSilenceMakeTheAxisUnknownToldOnce)
{
    // The empty reply in the last row makes the fake silent; the others are answers the driver
    // must refuse. "800" is a valid number but out of range, and the blanks are trimmed to "no
    // value".
    const struct
    {
        QByteArray azReply;
        const char *told;
    } cases[] = {
        {"AZ:nan\r", "AZ unknown: the device answered \"nan\" (not a number)."},
        {"AZ:ERROR\r", "AZ unknown: the device answered \"ERROR\" (not a number)."},
        {"AZ:1e999\r", "AZ unknown: the device answered \"1e999\" (not a number)."},
        {"AZ:   \r", "AZ unknown: the device answered \"\" (no value)."},
        {"#%garbage\r", "AZ unknown: the device answered \"#%garbage\" (not a position)."},
        {"AZ:800\r", "AZ unknown: the device answered \"800\" (outside -360 to 720)."},
        {QByteArray(), "Timeout waiting for AZ from Pst."},
    };
    peer.elReply = "EL:20.00\r";
    ASSERT_TRUE(connectTo());
    for (const auto &c : cases) {
        const QString told = QString::fromLatin1(c.told);
        // Each round starts from a good answer. This also shows that the axis recovers from the
        // failure of the round before.
        peer.azReply = "AZ:100.00\r";
        ASSERT_TRUE(waitFor([&] {
            return rot->storedAZ().isValid() &&
                   rot->positionFailure(DriverCommon::clsRotator::Axis::AZ).isEmpty();
        })) << c.told;
        EXPECT_EQ(rot->AZ(), QVariant(100.0));
        // Drops the reports of the good spell, so that the counts below cover only the failure.
        port.reports.clear();
        peer.azReply = c.azReply;
        // Four seconds leave room for the two seconds of silence the last case needs.
        ASSERT_TRUE(waitFor([&] { return port.on(kStatus).contains(told); }, 4000))
            << c.told << " / " << port.on(kStatus).join(u'|').toStdString();
        EXPECT_FALSE(rot->storedAZ().isValid()) << c.told;
        // storedAZ() shows the unknown state as an invalid value, but AZ() throws, and with the
        // same text the status report carried.
        try {
            rot->AZ();
            ADD_FAILURE() << "a read of an unknown axis answered: " << c.told;
        } catch (const DriverCommon::DriverError &e) {
            EXPECT_EQ(e.description, told);
        }
        // Several polls later: still unknown, told once, no position reported.
        const int polls = peer.azRequests + 3;
        ASSERT_TRUE(waitFor([&] { return peer.azRequests >= polls; }));
        EXPECT_EQ(port.on(kStatus).count(told), 1) << c.told;
        EXPECT_TRUE(port.on(kAZ).isEmpty()) << c.told << port.on(kAZ).join(u'|').toStdString();
        // Elevation is answered all along, so trouble on one axis must not spill over to the
        // other.
        EXPECT_EQ(port.on(kStatus).filter(QStringLiteral("Timeout waiting for ALT")).size(), 0);
    }
}

TEST_F(PstLink, ConnectRefusesBroadcastAndBadSettings)
{
    const struct
    {
        QString ini;
        const char *text;
    } cases[] = {
        {QStringLiteral("REMOTEHOST=255.255.255.255|"),
         "Connect Error: REMOTEHOST may not be a broadcast address: 255.255.255.255"},
        {QStringLiteral("REMOTEHOST=224.0.0.1|"),
         "Connect Error: REMOTEHOST may not be a broadcast address: 224.0.0.1"},
        {QStringLiteral("REMOTEPORT=0|"), "Connect Error: REMOTEPORT must be a port number 1 to "
                                          "65535: 0"},
        {QStringLiteral("LOCALPORT=70000|"), "Connect Error: LOCALPORT must be a port number 0 "
                                             "to 65535: 70000"},
        {QStringLiteral("LOCALPORT=0|TRACEFILE=../escape.txt|"), "Connect Error: "},
    };
    // One driver object goes through all the refusals. Each must return false with exactly one
    // status text and leave the object fit for the successful connect at the end.
    for (const auto &c : cases) {
        port.reports.clear();
        QString ini = c.ini;
        EXPECT_EQ(rot->ConnectToDevice(ini), QVariant(false)) << c.ini.toStdString();
        ASSERT_EQ(port.on(kStatus).size(), 1) << c.ini.toStdString();
        // Only the start is compared; for the trace file that is just the common prefix, so the
        // rest of its text is left open.
        EXPECT_TRUE(port.on(kStatus).at(0).startsWith(QString::fromLatin1(c.text)))
            << port.on(kStatus).at(0).toStdString();
    }
    // A local port that is taken.
    QUdpSocket taken;
    // The socket stays open to the end of the test, so its port cannot become free before the
    // driver tries it.
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
    port.reports.clear();
    QString busy = QStringLiteral("LOCALPORT=%1|").arg(taken.localPort());
    EXPECT_EQ(rot->ConnectToDevice(busy), QVariant(false));
    ASSERT_EQ(port.on(kStatus).size(), 1);
    EXPECT_TRUE(port.on(kStatus).at(0).startsWith(QStringLiteral("Connect Error: ")));

    // Without REMOTEHOST the peer is this machine.
    port.reports.clear();
    QString ini = QStringLiteral("LOCALPORT=0|REMOTEPORT=%1|").arg(peer.port());
    EXPECT_EQ(rot->ConnectToDevice(ini), QVariant(true));
    rot->MoveToAZ(12);
    ASSERT_TRUE(waitFor([&] { return peer.commands().contains("GA:012.00\r"); }));
}

TEST_F(PstLink, TraceHoldsReceivedDatagrams)
{
    ASSERT_TRUE(connectTo(QStringLiteral("TRACEFILE=pst[DATE].log|")));
    // Asked for after the connect, when the [DATE] mark has been replaced by real text.
    const QString path = rot->pstEngine().traceFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(Platform::programPath(QStringLiteral("DriverLogs"))));
    EXPECT_FALSE(path.contains(QStringLiteral("[DATE]")));
    // It has no CR, so it yields no position, yet the trace must still hold it.
    peer.sendToDriver("AZ:123.4", driverPort());
    peer.sendToDriver("EL:.5\r", driverPort());
    // The second datagram's report shows that both have been received, as they were sent in this
    // order.
    ASSERT_TRUE(waitFor([&] { return !port.on(kEL).isEmpty(); }));
    // Disconnect before reading, so that the trace is complete on disk.
    rot->DisconnectFromDevice();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // CR LF follows each datagram. The second keeps its own CR as well, hence the two in a row,
    // and it is traced with the leading zero already put in.
    EXPECT_EQ(f.readAll(), QByteArray("AZ:123.4\r\nEL:0.5\r\r\n"));
}

TEST(PstProcess, DriverProgramTalksToThePeerThroughTheLink)
{
    // Declared before the link, so it outlives the driver program and can still receive the stop
    // sent at the end.
    FakePst peer;
    peer.azReply = "AZ:181.50\r";
    peer.elReply = "EL:33.25\r";
    Platform::DriverLink link;
    QString error;
    ASSERT_TRUE(link.start(QStringLiteral("PstAxisDriver"), {}, &error)) << error.toStdString();
    // Set before the connect, so that no azimuth report comes before its receiver is named.
    ASSERT_TRUE(link.let(QStringLiteral("AZreportHandle"),
                         Platform::DriverLink::reportHandle(Platform::ReportChannel::AZ))
                    .ok);
    EXPECT_EQ(link.get(QStringLiteral("Identity")).value,
              QVariant(QStringLiteral("PST 01.00.000")));
    // A refused property comes back as an error number in the result; the link stays usable, as
    // the calls below show.
    EXPECT_EQ(link.let(QStringLiteral("Tracking"), 0).errorNumber, 438);
    const Platform::DriverResult r = link.call(
        QStringLiteral("ConnectToDevice"),
        {QStringLiteral("REMOTEHOST=127.0.0.1|REMOTEPORT=%1|LOCALPORT=0|").arg(peer.port())});
    ASSERT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.value, QVariant(true));
    // The fake already answers 181.50, so the axis stands on its target and Halted can come true
    // without a changing position.
    ASSERT_TRUE(link.call(QStringLiteral("MoveToAZ"), {181.5}).ok);
    ASSERT_TRUE(waitFor([&] { return peer.commands().contains("GA:181.50\r"); }));
    ASSERT_TRUE(waitFor([&] {
        // The report has a leading blank and no trailing zero, unlike the "181.50" on the wire.
        return link.receiver(Platform::ReportChannel::AZ)->text() == QLatin1String(" 181.5");
    }));
    EXPECT_EQ(link.get(QStringLiteral("AZ")).value.toDouble(), 181.5);
    ASSERT_TRUE(waitFor([&] { return link.get(QStringLiteral("Halted")).value.toBool(); }));
    // Its end tells PstRotator to stop.
    link.shutDown();
    // The wait is needed because the peer reads its socket only while this thread runs events.
    ASSERT_TRUE(waitFor([&] { return peer.commands().contains("AR:0\r"); }));
}
