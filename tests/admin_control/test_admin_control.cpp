// The administration control against a scripted strip-chart server on loopback: the
// connect and log-on sequence with its time limits, the replies, the receive side and
// the exact bytes of every request.
#include "admin_control/TrendmillAdmin1.h"

#include "ComputerProxy.h"
#include "FullListener.h"
#include "QtPrinting.h"
#include "StripChartServer.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Frame = StripChartServer::Frame;

// A status reply as the server sends it: code 1010 and the text, so on the wire "^^1010", the text
// and the closing byte 255.
QByteArray status(const QByteArray &text)
{
    return StripChartServer::frame(1010, text);
}

// Each test gets its own server, control and event list. Both message signals of the control go
// into the one list, marked "E:" for errors and "S:" for status messages, so a test can check
// their order across the two kinds.
class AdminControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        // A lambda connected without a context object runs directly inside the emit, so events is
        // already filled when the call that caused the message returns.
        QObject::connect(&admin, &TrendmillAdmin1::NewError,
                         [this](const QString &t) { events << QStringLiteral("E:") + t; });
        QObject::connect(&admin, &TrendmillAdmin1::NewStatusMsg,
                         [this](const QString &t) { events << QStringLiteral("S:") + t; });
        // Long enough for a loaded machine; the time-out tests shorten what they wait for.
        admin.setTimeLimits({5000, 5000, 5000});
        admin.setTrendmillAdminIP(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(admin.setTrendmillAdminPort(server.port()));
        admin.setTrendmillAdminPassword(QStringLiteral("secret"));
        // The answer to the status request that ends every successful log-on. Without an entry for
        // 5010 the connect would run into its status time limit. Tests that need another first
        // status replace this entry before they connect.
        server.replies[5010] = {status("Chart Is Stopped, Stand Alone, Not Published")};
    }

    // The fake clocks are locals of the test bodies, so the pointer to one must not stay set once
    // the test is over.
    void TearDown() override { Platform::setClock(nullptr); }

    // Connects and logs on; the events of the connect are cleared afterwards.
    void logOn()
    {
        ASSERT_TRUE(admin.Connect());
        ASSERT_TRUE(admin.Connected());
        // Acceptance is reported twice: first for the server's 1001 frame, then by the connect
        // sequence itself. The second entry therefore proves that the log-on step was completed.
        // value() gives an empty text for a short list, so a missing entry fails the comparison
        // instead of reading past the end.
        ASSERT_EQ(events.value(1), QStringLiteral("S:Password Accepted."));
        events.clear();
    }

    // Waits until the server holds `n` request frames.
    bool framesArrive(int n)
    {
        return QTest::qWaitFor([&] { return server.frames.size() >= n; }, 5000);
    }

    StripChartServer server;
    TrendmillAdmin1 admin;
    QStringList events;
};

TEST_F(AdminControl, AFreshControlReadsEmpty)
{
    // The fixture's control already has an address, a port and a password from SetUp, so the
    // initial values need an object of their own.
    TrendmillAdmin1 fresh;
    EXPECT_FALSE(fresh.Connected());
    EXPECT_FALSE(fresh.LoggingData());
    EXPECT_FALSE(fresh.Published());
    EXPECT_FALSE(fresh.StatusPending());
    EXPECT_TRUE(fresh.TrendmillMode().isEmpty());
    EXPECT_EQ(fresh.LocalPort(), 0);
    EXPECT_EQ(fresh.TrendmillAdminPort(), 0);
    EXPECT_FALSE(fresh.Trace());
    EXPECT_TRUE(fresh.TrendmillAdminIP().isEmpty());
    EXPECT_TRUE(fresh.TrendmillAdminPassword().isEmpty());
    EXPECT_TRUE(fresh.TrendmillProfile().isEmpty());
    EXPECT_TRUE(fresh.TrendmillSessionLog().isEmpty());
    // The socket's address, not the text stored for binding.
    fresh.setLocalIP(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(fresh.LocalIP().isEmpty());
}

TEST_F(AdminControl, PortsMustBeInRange)
{
    const int before = admin.TrendmillAdminPort();
    for (int bad : {0, -1, 65536})
        EXPECT_FALSE(admin.setTrendmillAdminPort(bad)) << bad;
    // A refused port must leave the stored one alone, not only return false.
    EXPECT_EQ(admin.TrendmillAdminPort(), before);
    EXPECT_TRUE(admin.setTrendmillAdminPort(65535));
    EXPECT_EQ(admin.TrendmillAdminPort(), 65535);
    // Zero is valid here, unlike for the server's port: binding to port 0 lets the system choose a
    // free one.
    EXPECT_TRUE(admin.setLocalPort(0));
    EXPECT_TRUE(admin.setLocalPort(40000));
    EXPECT_FALSE(admin.setLocalPort(65536));
    EXPECT_FALSE(admin.setLocalPort(-1));
    EXPECT_EQ(admin.LocalPort(), 40000);
}

TEST_F(AdminControl, ConnectLogsOnAndTakesTheFirstStatus)
{
    // One text that drives all three results: "Running" sets LoggingData, "Is Published" sets
    // Published and "Server Mode" becomes the mode.
    server.replies[5010] = {status("Chart Is Running in Server Mode, Is Published")};
    ASSERT_TRUE(admin.Connect());

    EXPECT_EQ(events, (QStringList{QStringLiteral("S:Password Accepted."),
                                   QStringLiteral("S:Password Accepted."),
                                   QStringLiteral("S:Status Received: Chart Is Running in Server "
                                                  "Mode, Is Published")}));
    EXPECT_TRUE(admin.Connected());
    EXPECT_TRUE(admin.LoggingData());
    EXPECT_TRUE(admin.Published());
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Server Mode"));
    // The arriving status clears the flag; when none arrives in time it stays set, as
    // ConnectFailuresSayWhatWentWrong checks.
    EXPECT_FALSE(admin.StatusPending());
    // The password alone, unframed; then the status request.
    EXPECT_EQ(server.logOnBytes, QByteArray("secret"));
    EXPECT_EQ(server.received, QByteArray("secret^^5010\xFF"));
    EXPECT_EQ(admin.LocalIP(), QStringLiteral("127.0.0.1"));
    // Its requests follow each other closely: each goes out at once, without waiting for
    // the server's acknowledgement of the one before.
    auto *socket = admin.findChild<QTcpSocket *>();
    // The socket is looked up as a child object of the control. The check has to stop the test,
    // because the next line dereferences the pointer.
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

// The strip-chart program is reached at its own address, with the local address the
// control is given, whatever web proxy the computer's settings name.
TEST_F(AdminControl, AWebProxyOfTheComputerIsNeverUsed)
{
    ComputerProxy proxy;
    ASSERT_TRUE(proxy.listening());
    admin.setLocalIP(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(admin.Connect());
    EXPECT_TRUE(admin.Connected()) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events.value(1), QStringLiteral("S:Password Accepted."));
    EXPECT_EQ(server.logOnBytes, QByteArray("secret"));
    // The log-on bytes at the server show that the link worked, and the empty request list shows
    // that it did not pass through the proxy.
    EXPECT_TRUE(proxy.requests().isEmpty()) << proxy.requests().join(u' ').toStdString();
}

TEST_F(AdminControl, ConnectFailuresSayWhatWentWrong)
{
    // Nothing listens.
    StripChartServer closed;
    // A server that has just been listening supplies a port number that is valid on this machine.
    // The number is read before the stop, after which nothing answers there.
    const quint16 deadPort = closed.port();
    closed.stop();
    ASSERT_TRUE(admin.setTrendmillAdminPort(deadPort));
    // Connect returns true even though the attempt fails: in all three cases here the outcome
    // shows only in the events and in Connected().
    ASSERT_TRUE(admin.Connect());
    EXPECT_EQ(events, QStringList{QStringLiteral("E:Failed to Connect to Trendmill.")});
    EXPECT_FALSE(admin.Connected());

    // The password is met with silence.
    events.clear();
    ASSERT_TRUE(admin.setTrendmillAdminPort(server.port()));
    server.logOn = StripChartServer::LogOn::Silent;
    // The three limits cover, in this order, the connection, the answer to the password and the
    // first status. Only the one this step runs into is short, so the other two cannot end the
    // attempt first on a slow machine.
    admin.setTimeLimits({5000, 300, 5000});
    ASSERT_TRUE(admin.Connect());
    EXPECT_EQ(events, QStringList{QStringLiteral("E:Password not Accepted.")});
    EXPECT_FALSE(admin.Connected());
    // Giving up on the password also closes the link, which the server notices a little later,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));

    // Logged on, but the status never comes: the link stays up.
    events.clear();
    server.logOn = StripChartServer::LogOn::Accept;
    // Takes out the default answer from SetUp, so that the server accepts the password but stays
    // silent on the status request.
    server.replies.remove(5010);
    admin.setTimeLimits({5000, 5000, 300});
    ASSERT_TRUE(admin.Connect());
    EXPECT_EQ(events, (QStringList{QStringLiteral("S:Password Accepted."),
                                   QStringLiteral("S:Password Accepted."),
                                   QStringLiteral("E:Status Not Received.")}));
    EXPECT_TRUE(admin.Connected());
    // The request is still unanswered: running out of time reports the error but does not clear
    // the flag.
    EXPECT_TRUE(admin.StatusPending());
    EXPECT_EQ(server.connections, 2); // the first try went to the closed port
}

TEST_F(AdminControl, SomeoneElseLoggedInResetsTheLinkButLaterFramesStillCount)
{
    // Both frames come in one answer to the password. 1002 resets the link, and the profile in
    // 1003 behind it must still be taken from the bytes already received.
    server.logOnReply = StripChartServer::frame(1002) + StripChartServer::frame(1003, "Profile B");
    ASSERT_TRUE(admin.Connect());
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(0), QStringLiteral("E:Someone Else Already Is Logged In!"));
    EXPECT_EQ(events.at(1), QStringLiteral("S:Profile Received from Remote"));
    // No 1001 frame came, so the connect sequence adds its own error after the two messages from
    // the frames.
    EXPECT_EQ(events.value(2), QStringLiteral("E:Password not Accepted."));
    EXPECT_EQ(admin.TrendmillProfile(), QStringLiteral("Profile B"));
    EXPECT_FALSE(admin.Connected());
}

TEST_F(AdminControl, AConnectThatRunsOutOfTimeIsAbortedAndNeverCompletesLater)
{
    // With the listener's queue full, the attempt is neither completed nor refused, so the short
    // first limit is what ends it.
    FullListener full;
    ASSERT_TRUE(full.ready());
    ASSERT_TRUE(admin.setTrendmillAdminPort(full.port()));
    admin.setTimeLimits({400, 5000, 5000});
    ASSERT_TRUE(admin.Connect());
    EXPECT_EQ(events, QStringList{QStringLiteral("E:Failed to Connect to Trendmill.")});
    // Room in the queue now: an attempt left running would complete within seconds.
    full.makeRoom();
    // A pass takes the full 3.5 seconds, since qWaitFor returns false only after its time is up.
    // TCP repeats an unanswered opening packet after a pause, so a shorter wait could miss a late
    // completion.
    EXPECT_FALSE(QTest::qWaitFor([&] { return admin.Connected(); }, 3500));
}

TEST_F(AdminControl, RepliesSplitAndJoinedAcrossBlocks)
{
    logOn();
    // The trace is used as a probe here: it shows when the control has read a block, which no
    // event tells while a frame is incomplete.
    admin.setTrace(true);
    const QString trace = TrendmillAdmin1::traceFile(Platform::clock().nowLocal().date());
    // Waits until the control has logged a received block that ends with this piece. Sending the
    // next piece only then keeps TCP from joining the two, which would leave the split untested.
    auto traced = [&](const QByteArray &piece) {
        return QTest::qWaitFor(
            [&] {
                QByteArray data;
                Platform::readWholeFile(trace, &data);
                return data.contains("Socket received: " + piece);
            },
            5000);
    };
    // One profile frame in three blocks, with a Windows-1252 letter.
    server.send("^^10");
    // The line break is part of the check: a trace entry ends with it, so "^^10" followed by CR LF
    // means that the block stopped exactly there.
    ASSERT_TRUE(traced("^^10\r\n"));
    server.send("03Drift caf\xE9 ");
    ASSERT_TRUE(traced("03Drift caf\xE9 \r\n"));
    // Two of three pieces are in, but without the closing byte 255 nothing may be reported yet.
    EXPECT_TRUE(events.isEmpty());
    server.send("profile\xFF");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 5000));
    EXPECT_EQ(events, QStringList{QStringLiteral("S:Profile Received from Remote")});
    EXPECT_EQ(admin.TrendmillProfile(), QStringLiteral("Drift caf\u00E9 profile"));

    // One block: an empty frame first, a too short one, one without the marker, an
    // unknown code, then two replies.
    events.clear();
    // Cut at each byte 255 this gives "", "^^100", "xx1004", "^^4711", "^^1004" and "^^1010Is
    // Running, Client Mode", with "^^10" left over. The first four must vanish without an event
    // and without disturbing the frames behind them.
    server.send("\xFF^^100\xFFxx1004\xFF^^4711\xFF^^1004\xFF^^1010Is Running, Client Mode\xFF^^10");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
    EXPECT_EQ(events, (QStringList{QStringLiteral("S:Remote Accepted new Profile"),
                                   QStringLiteral("S:Status Received: Is Running, Client Mode")}));
    EXPECT_TRUE(admin.LoggingData());
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Client Mode"));
    // The half frame at the end waits for the rest.
    server.send("04\xFF");
    // The kept "^^10" and the new "04" make "^^1004", the same reply as the first event of the
    // block before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 3; }, 5000));
    EXPECT_EQ(events.at(2), QStringLiteral("S:Remote Accepted new Profile"));
}

TEST_F(AdminControl, LogOnAndStatusInOneBlockAreHandledInOrder)
{
    // The status stands directly behind the acceptance, before the control has had a chance to ask
    // for it.
    server.logOnReply = StripChartServer::frame(1001) + status("Chart Is Running");
    server.replies[5010] = {status("Stand Alone")}; // says nothing of the chart
    ASSERT_TRUE(admin.Connect());
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(0), QStringLiteral("S:Password Accepted."));
    EXPECT_EQ(events.at(1), QStringLiteral("S:Status Received: Chart Is Running"));
    // Only the status sent along with the acceptance can have set this, because the regular reply
    // does not mention the chart.
    EXPECT_TRUE(admin.LoggingData());
}

TEST_F(AdminControl, SessionLogAndProfileReplies)
{
    // The event text contains the time of day, so the clock is fixed to make it comparable:
    // 21:07:09.
    Platform::FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(21, 7, 9), Qt::LocalTime));
    Platform::setClock(&clock);
    logOn();
    server.send(StripChartServer::frame(1017, "before "));
    server.send(StripChartServer::frame(1016, "line 1\r\n") +
                StripChartServer::frame(1017, "line 2\r\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return admin.TrendmillSessionLog().endsWith(QStringLiteral("line 2\r\n")); }, 5000));
    // "before " is gone: 1016 starts the log afresh, while 1017 adds to what is there.
    EXPECT_EQ(admin.TrendmillSessionLog(), QStringLiteral("line 1\r\nline 2\r\n"));
    // Three log frames, but only one message.
    EXPECT_EQ(events, QStringList{QStringLiteral("S:Session Log Received 21:07:09")});
}

TEST_F(AdminControl, RequestsAreByteExact)
{
    logOn();
    // Skips the password and the status request of the log-on, so that the comparison below starts
    // at the first request made here.
    const qsizetype start = server.received.size();
    admin.StopChart();
    admin.LoadProfile(QStringLiteral("C:\\Profiles\\Drift \u00E9.tmp"));
    ASSERT_TRUE(admin.setTrendmillProfile(QStringLiteral("[Profile]\r\nChannels=4")));
    admin.GetTrendmillProfile();
    // The control point's caption: an inner frame with its own byte 255.
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("^^50207Azimuth\u00FF")));
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("MSGDATA:8 123.45")));
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("CLT%%Telescope: Dish 3m")));
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("CLT%%Object: Cas A")));
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("CLT%%Observation Type: DRIFT")));
    admin.setTrendmillMode(QStringLiteral("Server Mode"));
    admin.setTrendmillMode(QStringLiteral("Stand Alone"));
    // Allowed because the default status says the chart is stopped; with a running chart this
    // change is refused, as ModeRulesAndWhatAResetKeeps shows.
    admin.setTrendmillMode(QStringLiteral("Client Mode"));
    admin.StartChart();
    admin.Publish();
    admin.Unpublish();
    admin.UpdateStatus();
    admin.GetSessionLog();
    // Mode names are compared with letter case. If this one were taken, a second 5008 would stand
    // between 5016 and 5015.
    admin.setTrendmillMode(QStringLiteral("server mode")); // not a mode: nothing
    admin.Disconnect();

    // The requests in the order of the calls above, each "^^", a four-digit code, the text and
    // byte 255. The letter U+00E9 goes out as the single byte E9. The caption ends in two bytes
    // 255, its own and that of the 5001 frame around it.
    const QByteArray expected = QByteArray("^^5005\xFF"
                                           "^^5002C:\\Profiles\\Drift \xE9.tmp\xFF"
                                           "^^5003[Profile]\r\nChannels=4\xFF"
                                           "^^5004\xFF"
                                           "^^5001^^50207Azimuth\xFF\xFF"
                                           "^^5001MSGDATA:8 123.45\xFF"
                                           "^^5001CLT%%Telescope: Dish 3m\xFF"
                                           "^^5001CLT%%Object: Cas A\xFF"
                                           "^^5001CLT%%Observation Type: DRIFT\xFF"
                                           "^^5008\xFF"
                                           "^^5009\xFF"
                                           "^^5007\xFF"
                                           "^^5006\xFF"
                                           "^^5011\xFF"
                                           "^^5012\xFF"
                                           "^^5010\xFF"
                                           "^^5016\xFF"
                                           "^^5015\xFF");
    // Waits for the length, not for equality, so that a wrong byte shows up as a readable
    // difference below instead of a time-out.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.received.size() - start >= expected.size(); }, 5000));
    EXPECT_EQ(server.received.mid(start), expected);
    EXPECT_FALSE(admin.Connected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));
}

TEST_F(AdminControl, RequestsThatNeedALogOnWaitForIt)
{
    // While the password waits for its answer the link is up but not logged on.
    bool connectedThen = false;
    // Runs during Connect(), when the password has reached the server but its answer is still to
    // come.
    server.onPassword = [&] {
        connectedThen = admin.Connected();
        admin.StartChart();
        admin.StopChart();
        admin.Publish();
        admin.LoadProfile(QStringLiteral("p.tmp"));
        admin.setTrendmillMode(QStringLiteral("Server Mode")); // stored, not sent
        admin.GetSessionLog();                                 // a connection is enough
    };
    ASSERT_TRUE(admin.Connect());
    // Connected() tells of the link alone, so it is already true before the log-on is accepted.
    EXPECT_TRUE(connectedThen);
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Stand Alone")); // from the status
    // 5016 comes from the session log call in the callback and 5010 from the connect itself. The
    // requests that need a log-on have sent nothing, not even once it succeeded.
    EXPECT_EQ(server.codes(), (QList<int>{5016, 5010}));
}

TEST_F(AdminControl, ClosedLinkSendsNothing)
{
    admin.GetRemoteStatus();
    // The flag marks the wish for a status, so it is set even though no request could go out.
    EXPECT_TRUE(admin.StatusPending());
    admin.StartChart();
    // True does not mean delivered: with a closed link the message goes nowhere and no error is
    // reported.
    EXPECT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("MSGDATA:1 1")));
    admin.Disconnect(); // still resets
    EXPECT_FALSE(admin.StatusPending());
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AdminControl, ModeRulesAndWhatAResetKeeps)
{
    // A running chart is the precondition for the refusal tested below.
    server.replies[5010] = {status("Chart Is Running in Server Mode, Is Published")};
    logOn();
    ASSERT_TRUE(admin.LoggingData());
    const qsizetype before = server.received.size();
    admin.setTrendmillMode(QStringLiteral("Client Mode"));
    EXPECT_EQ(events, QStringList{QStringLiteral("E:Can't change to Client Mode - Logging Data.")});
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Server Mode"));
    admin.setTrendmillMode(QStringLiteral("Client - Connected")); // a status text, not a mode
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Server Mode"));
    // That nothing is sent cannot be waited for, so a wrongly sent request gets a moment to reach
    // the server before the byte count is compared.
    QTest::qWait(50);
    EXPECT_EQ(server.received.size(), before);

    // A reset clears the link, logging and pending flags but keeps the last known published state
    // and mode.
    admin.ResetConnection();
    EXPECT_FALSE(admin.Connected());
    EXPECT_FALSE(admin.LoggingData());
    EXPECT_FALSE(admin.StatusPending());
    EXPECT_TRUE(admin.Published());
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Server Mode"));
    // Not logged on any more: a mode is stored and sent nowhere.
    admin.setTrendmillMode(QStringLiteral("Client Mode"));
    // The same change was refused above; it passes now because the reset cleared LoggingData.
    EXPECT_EQ(admin.TrendmillMode(), QStringLiteral("Client Mode"));
}

TEST_F(AdminControl, APeerThatNeverEndsAFrameGetsTheLinkReset)
{
    logOn();
    // Holds no byte 255, so for the control all chunks together are one frame that never ends.
    const QByteArray chunk(64 * 1024, 'x');
    // The "<=" takes the total past the cap and not just up to it: a cap of 128 KiB, for example,
    // would give chunks at 0, 64 and 128, together 192 KiB.
    for (qsizetype sent = 0; sent <= TrendmillAdmin1::kReceiveCapBytes; sent += chunk.size())
        server.send(chunk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 10000));
    EXPECT_EQ(events, QStringList{QStringLiteral("E:") + TrendmillAdmin1::kReceiveOverflow});
    EXPECT_FALSE(admin.Connected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));
}

TEST_F(AdminControl, TheTraceRecordsTheExchangeButNeverThePassword)
{
    Platform::FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(21, 7, 9), Qt::LocalTime));
    Platform::setClock(&clock);
    // Switched on before the password and the port are set, because the setters write entries too
    // and the list below expects them.
    admin.setTrace(true);
    admin.setTrendmillAdminPassword(QStringLiteral("s3cr\u00E9t"));
    server.password = Platform::Cp1252::encode(QStringLiteral("s3cr\u00E9t"));
    // The port is the same as in SetUp; setting it again puts its entry into the trace.
    ASSERT_TRUE(admin.setTrendmillAdminPort(server.port()));
    admin.setTrendmillMode(QStringLiteral("Server Mode"));
    logOn();
    ASSERT_TRUE(admin.SendMsgToTrendmill(QStringLiteral("CLT%%Object: Cas A")));
    admin.setTrace(false);
    admin.StartChart(); // not traced

    const QString path = TrendmillAdmin1::traceFile(QDate(2024, 5, 6));
    // The file name starts with the date as two digits each of year, month and day: 240506 for 6
    // May 2024.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/240506admintrace.txt")));
    QByteArray data;
    ASSERT_TRUE(Platform::readWholeFile(path, &data));
    // Searches only for the part before the accented letter, so the check does not depend on how
    // that letter would be encoded in the file.
    EXPECT_FALSE(data.contains("s3cr")) << data.toStdString();
    EXPECT_EQ(server.logOnBytes, QByteArray("s3cr\xE9t"));

    // Every entry: the time, two blanks, the text, CR LF, and an empty line.
    const QString text = Platform::Cp1252::decode(data);
    QStringList entries = text.split(QStringLiteral("\r\n\r\n"));
    // Each entry ends with the separator, so the split leaves one empty text at the end. Anything
    // else there would be an unfinished entry.
    ASSERT_EQ(entries.takeLast(), QString());
    QStringList texts;
    for (const QString &e : entries) {
        ASSERT_TRUE(e.startsWith(QStringLiteral("21:07:09  "))) << e.toStdString();
        // Eight characters of time and two blanks make 10.
        texts << e.mid(10);
    }
    // These entries must appear in this order, but others may stand between them. The password
    // entry has nothing after "to ", and a received byte 255 is written as "-CHR(255)-".
    const QStringList inOrder = {
        QStringLiteral("TM PW param set to "),
        QStringLiteral("TM Admin Port =  %1").arg(server.port()),
        QStringLiteral("Connection reset routine ran."),
        QStringLiteral("Connect Initated."),
        QStringLiteral("Log on PW sent to TM."),
        QStringLiteral("Socket received: ^^1001-CHR(255)-"),
        QStringLiteral("Logged On status = True"),
        QStringLiteral("Msg sent to TM CLT%%Object: Cas A"),
    };
    qsizetype at = 0;
    for (const QString &want : inOrder) {
        // Each search starts behind the previous hit, so an entry that comes too early counts as
        // missing. indexOf then gives -1, which is below at and fails the check; at stays where it
        // is, and the remaining entries are still looked for.
        const qsizetype found = texts.indexOf(want, at);
        EXPECT_GE(found, at) << want.toStdString() << " in " << texts.join(u'|').toStdString();
        if (found >= 0)
            at = found + 1;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Remote status request sent to TM.")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Socket received: ^^1010Chart Is Stopped, Stand Alone, Not "
                                      "Published-CHR(255)-")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Start chart request sent to TM.")));
}

} // namespace
