// The PstRotator driver hosted by the real control point, driven by a loopback client, with
// a PstRotator stand-in on loopback UDP: what the client is told of the antenna's position
// when PstRotator answers nonsense or nothing, and of a move whose rotator stops short.
#include "ControlPointTestSupport.h"
#include "PstPeer.h"

#include <QRegularExpression>

using namespace CpTest;
using PstTest::PstPeer;

namespace {

class PstControlPoint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.bound);
        peer.axes.speed = 20;
        peer.axes.place(100, 30);
        client = cp.loggedOnClient();
        writeDefinition(QStringLiteral("PstDish"),
                        fakeDefinition(QStringLiteral("PstAxisDriver"))
                            .replace(QStringLiteral("DEVICEINI = PORT=1|"),
                                     QStringLiteral("DEVICEINI = ") + peer.deviceIni()));
        const int from = static_cast<int>(client->lines.size());
        client->send(QStringLiteral("TELESCOPENAME:PstDish"));
        ASSERT_GE(client->waitFor(QStringLiteral("TELESCOPENAME:PstDish"), 20000, from), 0)
            << said(from);
        ASSERT_GE(client->waitFor(QStringLiteral("AZ:100.00"), 10000, from), 0) << said(from);
    }
    std::string said(int from) const { return client->since(from).join(u'\n').toStdString(); }
    // Lets PstRotator be asked `n` more times.
    void polls(int n)
    {
        const int until = peer.reads + 2 * n;
        ASSERT_EQ(Platform::waitUntil([&] { return peer.reads >= until; }, 20000),
                  Platform::WaitResult::Done);
    }

    PstPeer peer;
    ControlPointUnderTest cp;
    std::unique_ptr<Client> client;
};

} // namespace

// Nonsense or silence from PstRotator: the position is unknown at once, so the control point
// neither sends the last one in its bursts nor answers AZIMUTH? with it, and the driver says
// each state once, not at every poll.
TEST_F(PstControlPoint, APositionPstRotatorNoLongerTellsIsNeverSentAndSaidOnce)
{
    const struct
    {
        const char *name;
        std::function<void(PstPeer &)> spoil;
        const char *said;
    } cases[] = {
        {"nan", [](PstPeer &p) { p.valueInstead = "nan"; },
         "MSG: AZ unknown: the device answered \"nan\" (not a number)."},
        {"1e999", [](PstPeer &p) { p.valueInstead = "1e999"; },
         "MSG: AZ unknown: the device answered \"1e999\" (not a number)."},
        {"garbage", [](PstPeer &p) { p.lineInstead = "}}garbage{{"; },
         "MSG: AZ unknown: the device answered \"}}garbage{{\" (not a position)."},
        {"silence", [](PstPeer &p) { p.silent = true; }, "MSG: Timeout waiting for AZ from Pst."},
    };
    for (const auto &c : cases) {
        peer.valueInstead.clear();
        peer.lineInstead.clear();
        peer.silent = false;
        int from = static_cast<int>(client->lines.size());
        ASSERT_GE(client->waitFor(QStringLiteral("AZ:100.00"), 10000, from), 0) << c.name;

        from = static_cast<int>(client->lines.size());
        c.spoil(peer);
        const QString told = QString::fromLatin1(c.said);
        const int toldAt = client->waitFor(told, 6000, from);
        ASSERT_GE(toldAt, 0) << c.name << "\n" << said(from);
        polls(1); // what was on its way before the control point read the axis again
        const int after = static_cast<int>(client->lines.size());
        client->send(QStringLiteral("AZIMUTH?"));
        polls(4);
        const QStringList since = client->since(after);
        EXPECT_TRUE(since.filter(QRegularExpression(QStringLiteral("^AZ(IMUTH)?:"))).isEmpty())
            << c.name << "\n"
            << said(after);
        EXPECT_EQ(client->since(from).count(told), 1) << c.name << "\n" << said(from);
    }
}

// A move whose rotator halts on the way: the driver tells PstRotator to stop before it says
// the move has ended, so the rotator does not turn on alone when its pause is over.
TEST_F(PstControlPoint, ARotatorThatHaltsOnTheWayIsStoppedAndStaysStopped)
{
    peer.axes.pauseAfterMs = 1000;
    peer.axes.pauseForMs = 5000;
    const int from = static_cast<int>(client->lines.size());
    client->send(QStringLiteral("AZIMUTH:200"));
    ASSERT_GE(client->waitForPrefix(QStringLiteral("MSG: AZ stopped moving at "), 15000, from), 0)
        << said(from);
    peer.drain();
    EXPECT_TRUE(peer.commands.contains("AR:0\r")) << said(from);
    const double stoppedAt = peer.axes.az();
    EXPECT_LT(stoppedAt, 199.0);
    // Well past the end of its pause: still where it was stopped.
    Platform::waitUntil([&] { return peer.axes.az() != stoppedAt; }, 6000);
    EXPECT_NEAR(peer.axes.az(), stoppedAt, 0.01) << said(from);
}
