// The control-point link over loopback: log-on against the real control point, a wrong
// password, an unreachable one, the local control point started only when needed, the
// lines a disconnect sends, the task-list reconciliation after log-on and the receive
// buffer (scripted server where the control point cannot show what arrived).
#include "ClientTestSupport.h"

#include "telescope/ControlPointClient.h"

#include "platform/Prompter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Horizel;
using Platform::MsgResult;

using namespace ClientSupport;

namespace {

// Stands in for the task transfers: records what the log-on and disconnect ask for and
// writes the stop command as the transfer does.
class RecordingTransfer : public TaskTransfer
{
public:
    explicit RecordingTransfer(ControlPointClient &client) : m_client(client) {}
    bool Rot_StopTasks() override
    {
        calls.append(QStringLiteral("stop"));
        // Going through the client's own socket lets a ScriptedServer see the stop command, so the
        // disconnect test can check its place among the lines sent.
        m_client.sendLine(QStringLiteral("STOPTASKS:"));
        return true;
    }
    int ROT_GetTaskList() override
    {
        calls.append(QStringLiteral("fetch"));
        // The 4 matches the task count that the reconciliation cases announce with burst(4) and
        // the " 4 tasks received." line they look for.
        return 4;
    }
    void ROT_UpdateTasksOnDriver() override { calls.append(QStringLiteral("send")); }
    QStringList calls;

private:
    ControlPointClient &m_client;
};

// Member order matters: the client is built on host and the transfer on client, so they are
// declared in that order and destroyed in reverse. The transfer does not exist yet when the client
// is constructed, so SetUp hands it over afterwards. The port is left to each test that opens a
// socket.
class ClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.settings.TelescopeName = QStringLiteral("Dish");
        host.settings.TelescopeIP = QStringLiteral("127.0.0.1");
        host.settings.TelescopePW = QStringLiteral("QUORL");
        host.settings.TelescopeFile = QStringLiteral("/defs/Dish.tdf");
        client.setTransfer(&transfer);
    }
    // Matches a whole status line, not a part of one, and gives the first occurrence, or -1 when
    // the line is absent.
    int indexOf(const QString &line) const { return static_cast<int>(host.status.indexOf(line)); }

    Platform::ScriptedPrompter prompts;
    FakeClientHost host;
    ControlPointClient client{host};
    RecordingTransfer transfer{client};
};

} // namespace

TEST_F(ClientTest, LogOnToTheRealControlPointReachesInitialData)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    host.settings.TelescopePort = scope.cp.port;
    client.ConnectToTelescope();

    EXPECT_TRUE(host.connected);
    EXPECT_TRUE(client.socketConnected());
    EXPECT_FALSE(host.inProgress);
    const QStringList expected{
        "Connecting to: Dish", "Connected to Control Point.Dish",   "Sending Password.",
        "Log On Accepted.",    "Receiving Telescope Status. Wait.", "Initial data received."};
    // Each expected line must stand at a higher index than the one before, with other lines
    // allowed in between. Starting at -1 lets the first line be at index 0, while a missing line
    // also gives -1 and so fails the comparison.
    int at = -1;
    for (const QString &line : expected) {
        const int i = indexOf(line);
        EXPECT_GT(i, at) << line.toStdString() << "\n" << host.status.join('\n').toStdString();
        at = i;
    }
    EXPECT_EQ(client.state().ControlPointNumTasks, 0);
    EXPECT_EQ(client.state().CurrentTaskNum, -1);
    EXPECT_NE(client.state().ReportedAZ, ClientState::kNotReported);
    EXPECT_FALSE(host.settings.TelescopeDriverID.isEmpty());
    // Nothing at the control point: the local (empty) list is sent; no question.
    EXPECT_EQ(transfer.calls, QStringList{"send"});
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(host.panelShown, 1);
    EXPECT_EQ(host.last, "/defs/Dish.tdf");
    EXPECT_TRUE(host.linkUp);
    EXPECT_EQ(host.runningAsked, 1);
    EXPECT_EQ(host.startCalls, 0);
    // The site went to the control point: its RA/Dec now use the client's longitude.
    Platform::waitUntil(
        [&] { return scope.cp.core.LONGITUDE == 105.25 && scope.cp.core.LATITUDE == -33.9; }, 5000);
    // The wait above may simply run out, so the verdict is given here. Both numbers are the fixed
    // observer position of FakeClientHost.
    EXPECT_DOUBLE_EQ(scope.cp.core.LONGITUDE, 105.25);
    EXPECT_DOUBLE_EQ(scope.cp.core.LATITUDE, -33.9);
    // The password reached no status line.
    for (const QString &line : host.status)
        EXPECT_FALSE(line.contains(QLatin1String("QUORL"))) << line.toStdString();

    // The control point going away is the closed event.
    scope.cp.core.shutDown();
    // Client and control point live in the same thread, so the closing of the socket is noticed
    // only while a wait like this one handles events.
    Platform::waitUntil([&] { return !host.connected; }, 10000);
    EXPECT_FALSE(host.connected);
    EXPECT_GE(indexOf(QStringLiteral("Disconnected from: Dish")), 0);
    EXPECT_EQ(host.linkTip, "Press to connect to telescope Dish");
    EXPECT_EQ(host.observerReloads, 1);
}

// Both ends of the link send each line at once, not after the peer has acknowledged the
// line before: commands and replies are written one line at a time, often several in a row.
TEST_F(ClientTest, BothEndsSendWithoutDelay)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    host.settings.TelescopePort = scope.cp.port;
    client.ConnectToTelescope();
    ASSERT_TRUE(host.connected);
    EXPECT_EQ(client.socket().socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    int served = 0;
    // The accepted sockets are found as children of the link object. The count kept in the loop
    // guards against a pass in which no connected socket was checked at all.
    for (QTcpSocket *s : scope.cp.core.link().findChildren<QTcpSocket *>()) {
        if (s->state() != QAbstractSocket::ConnectedState)
            continue;
        ++served;
        EXPECT_EQ(s->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }
    EXPECT_EQ(served, 1);
}

TEST_F(ClientTest, WrongPasswordTimesOut)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    host.settings.TelescopePort = scope.cp.port;
    host.settings.TelescopePW = QStringLiteral("wrong");
    // The clock gains one second per 20 ms tick, so 50 seconds of log-on waiting pass in about one
    // real second. It has to exist before the connect call and stay alive through it.
    RunningClock clock;
    client.ConnectToTelescope();
    EXPECT_FALSE(host.connected);
    EXPECT_FALSE(client.socketConnected());
    EXPECT_FALSE(host.inProgress);
    // The next check reads the second to last entry, so with fewer than two lines the test must
    // stop here instead of indexing out of range.
    ASSERT_GE(host.status.size(), 2);
    EXPECT_EQ(host.status.at(host.status.size() - 2), "Timed Out Waiting for PW Acceptance.");
    EXPECT_EQ(host.status.last(), ReportParser::passwordRefused());
    EXPECT_EQ(indexOf(QStringLiteral("Initial data received.")), -1);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_TRUE(transfer.calls.isEmpty());
}

TEST_F(ClientTest, UnreachableControlPoint)
{
    // Nothing may listen on this port: the test is about a refused connection, not about a log-on
    // that fails.
    host.settings.TelescopePort = CpTest::freePort();
    client.ConnectToTelescope();
    EXPECT_EQ(prompts.messages(), QStringList{"Could not connect to telescope:\r\nDish"});
    EXPECT_EQ(host.status.last(), "Connection Attempt Failed.");
    EXPECT_FALSE(host.connected);
    EXPECT_FALSE(host.inProgress);
    // The host reports a running control point by default, so a failed connection alone does not
    // lead to a start.
    EXPECT_EQ(host.startCalls, 0);
}

TEST_F(ClientTest, LocalControlPointStartedOnlyWhenNeeded)
{
    struct Case
    {
        const char *ip;
        bool running;
        int asked;
        int started;
    };
    for (const Case &c : {Case{"127.0.0.1", true, 1, 0}, Case{"127.0.0.1", false, 1, 1},
                          Case{"127.0.0.2", false, 0, 0}}) {
        SCOPED_TRACE(c.ip + std::string(c.running ? " running" : " none"));
        host.settings.TelescopeIP = QString::fromLatin1(c.ip);
        host.settings.TelescopePort = CpTest::freePort();
        host.running = c.running;
        // The host is shared by the cases, so the counters must go back to zero or the second case
        // would see the calls of the first.
        host.runningAsked = host.startCalls = 0;
        RunningClock clock;
        client.ConnectToTelescope();
        EXPECT_EQ(host.runningAsked, c.asked);
        EXPECT_EQ(host.startCalls, c.started);
        EXPECT_FALSE(host.connected);
    }
}

TEST_F(ClientTest, StartedControlPointIsWaitedForWithinTheConnectTime)
{
    // The control point comes up a while after it was started: the refusals before are
    // retried until it listens.
    const int port = CpTest::freePort();
    // Declared outside the callbacks because they capture it by reference and fill it later, while
    // the connect call is still waiting.
    std::unique_ptr<ControlPoint::Core> core;
    // The core gets no port when it starts, so the setting must be written first for it to listen
    // where the client will try.
    CpTest::setting(QStringLiteral("ListenPort"), QString::number(port));
    host.running = false;
    host.start = [&] {
        // The start reports success at once, 800 ms before anything listens. Real time is used on
        // purpose of the numbers: under RunningClock those 800 ms would count as about 40 seconds
        // of the connect time.
        QTimer::singleShot(800, [&] {
            core = std::make_unique<ControlPoint::Core>();
            QString error;
            EXPECT_TRUE(core->startUp(QString(), &error)) << error.toStdString();
        });
        return true;
    };
    host.settings.TelescopePort = port;
    client.ConnectToTelescope();
    EXPECT_EQ(host.startCalls, 1);
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.status.indexOf(QStringLiteral("Connection Attempt Failed.")), -1)
        << host.status.join('\n').toStdString();
    client.DisconnectFromScope();
    if (core)
        core->shutDown();
}

TEST_F(ClientTest, NoTelescopeAtTheControlPoint)
{
    CpTest::ControlPointUnderTest cp;
    // With the name from SetUp removed, the "NONE" checked below must have been set during the
    // connection.
    host.settings.TelescopeName.clear();
    host.settings.TelescopePort = cp.port;
    client.ConnectToTelescope();
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.settings.TelescopeName, "NONE");
    EXPECT_EQ(host.status.last(), "Telescope not loaded at control point.");
    EXPECT_TRUE(transfer.calls.isEmpty());
}

TEST_F(ClientTest, EmptyPasswordCountsAsLoggedOn)
{
    ScriptedServer server;
    server.onAccept = burst(0);
    // Drops the "Log On Accepted." line, so the status burst arrives without any acceptance. The
    // client must not wait for one when it has no password.
    server.onAccept.removeFirst();
    host.settings.TelescopePW.clear();
    host.settings.TelescopePort = server.port();
    client.ConnectToTelescope();
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.status.last(), "Initial data received.");
    // The site lines in the plain number form, then the name question.
    Platform::waitUntil([&] { return server.lines().contains(QStringLiteral("TELESCOPENAME?")); },
                        5000);
    // The server still looks for its default password, which never comes, so lines() strips
    // nothing and shows all non-blank lines sent, in order.
    EXPECT_EQ(server.lines(),
              (QStringList{"LONGITUDE: 105.25", "LATITUDE:-33.9", "TELESCOPENAME?"}))
        << server.lines().join('|').toStdString();
}

TEST_F(ClientTest, TaskListsReconciledAfterLogOn)
{
    // Here local is the number of tasks in the host's list, while remote and current go into the
    // burst as NUMTASKS and CURRENTTASKNUM, with -1 for no current task. The answers are given in
    // the order the questions come.
    struct Case
    {
        const char *what;
        int local;
        int remote;
        int current;
        QList<MsgResult> answers;
        QStringList calls;
        int questions;
    };
    // In the two running-task rows the local list is empty, so the single question is about the
    // running task. Whether it is stopped or left, the fetch follows without a question about
    // replacing the list.
    const std::vector<Case> cases = {
        {"empty here, 4 there", 0, 4, -1, {}, {"fetch"}, 0},
        {"2 here, none there", 2, 0, -1, {}, {"send"}, 0},
        {"both empty", 0, 0, -1, {}, {"send"}, 0},
        {"both: take theirs", 2, 4, -1, {MsgResult::Yes}, {"fetch"}, 1},
        {"both: send ours", 2, 4, -1, {MsgResult::No}, {"send"}, 1},
        {"running task stopped first", 0, 4, 3, {MsgResult::Yes}, {"stop", "fetch"}, 1},
        {"running task left", 0, 4, 3, {MsgResult::No}, {"fetch"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        server.afterPassword = burst(c.remote, c.current);
        host.settings.TelescopePort = server.port();
        host.list.resetTasks();
        for (int i = 1; i <= c.local; ++i)
            host.list.AddTaskToList(Telescope::clsRotatorTask(), i);
        transfer.calls.clear();
        host.status.clear();
        // A prompter for this case alone hides the fixture's, so neither unused answers nor
        // recorded questions carry over to the next row.
        Platform::ScriptedPrompter local;
        for (MsgResult a : c.answers)
            local.script.emplace_back(std::in_place_index<0>, a);
        client.ConnectToTelescope();
        EXPECT_EQ(transfer.calls, c.calls);
        EXPECT_EQ(static_cast<int>(local.asked.size()), c.questions);
        if (c.remote > 0 && c.local > 0) {
            // Using value(0) gives an empty text when no question came, so the comparison fails
            // cleanly. The two blanks before the 4 are part of the expected text.
            EXPECT_EQ(local.messages().value(0),
                      "Control Point has  4 tasks loaded.\r\n\r\n"
                      "Do you want to replace the current Horizel task list\r\n"
                      "with the tasks from the telescope?\r\n\r\n"
                      "Selecting No will send the tasks currently loaded\r\n"
                      "in Horizel to the Control Point.");
        }
        if (c.calls.contains(QStringLiteral("fetch"))) {
            EXPECT_GE(indexOf(QStringLiteral(" 4 tasks received.")), 0);
        }
        if (c.answers.value(0) == MsgResult::Yes && c.local > 0) {
            // The recording transfer never touches the list, so a last task number of 0 shows that
            // the client itself emptied it before fetching.
            EXPECT_EQ(host.list.last(), 0);
        }
        Platform::waitUntil(
            [&] { return server.lines().contains(QStringLiteral("TELESCOPENAME?")); }, 5000);
        // The name question must close the log-on, after a possible STOPTASKS:. With no lines at
        // all the index is -1, and value() returns an empty string.
        EXPECT_EQ(server.lines().value(server.lines().size() - 1), "TELESCOPENAME?")
            << server.lines().join('|').toStdString();
        client.DisconnectFromScope();
    }
}

TEST_F(ClientTest, DisconnectSendsItsLinesUnderTheirConditions)
{
    struct Case
    {
        int numTasks;
        bool stopOnDisconnect;
        bool shutdown;
        QStringList sent;
    };
    // The stop command needs both tasks at the control point and the stop option; UNLOADCP depends
    // on the shutdown setting alone. When both are sent, the stop goes first.
    const std::vector<Case> cases = {
        {2, true, true, {"STOPTASKS:", "UNLOADCP"}},
        {0, true, false, {}},
        {2, false, false, {}},
        {0, false, true, {"UNLOADCP"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.numTasks << c.stopOnDisconnect << c.shutdown);
        ScriptedServer server;
        server.afterPassword = burst(c.numTasks);
        host.settings.TelescopePort = server.port();
        host.settings.TelescopeShutdown = c.shutdown;
        host.stopOnDisconnect = c.stopOnDisconnect;
        host.list.resetTasks();
        Platform::ScriptedPrompter local;
        client.ConnectToTelescope();
        ASSERT_TRUE(host.connected);
        // The name question is the last log-on line. Counting before it arrived would let late
        // log-on lines pass for lines of the disconnect.
        Platform::waitUntil(
            [&] { return server.lines().contains(QStringLiteral("TELESCOPENAME?")); }, 5000);
        const qsizetype before = server.lines().size();
        client.DisconnectFromScope();
        // The lines and the close travel on one ordered stream, so once the peer has left the
        // connected state no further line can come. That gives the rows expecting nothing a
        // definite end to wait for.
        Platform::waitUntil(
            [&] { return !server.peer || server.peer->state() != QAbstractSocket::ConnectedState; },
            5000);
        EXPECT_EQ(server.lines().mid(before), c.sent) << server.lines().join('|').toStdString();
        EXPECT_FALSE(host.connected);
        EXPECT_FALSE(client.socketConnected());
        // This tip belongs to a disconnect made by the user's side; when the control point goes
        // away, the tip names the telescope instead.
        EXPECT_EQ(host.linkTip, "Press to connect to telescope.");
        EXPECT_EQ(host.status.last(), "Disconnected from: Dish");
        EXPECT_TRUE(host.settings.TelescopeDriverID.isEmpty());
    }
}

TEST_F(ClientTest, ReceiveBufferClearedOnConnectAndCapped)
{
    ScriptedServer first;
    // The client sends another password, so this server never answers and leaves just the
    // unfinished line from onAccept in the receive buffer.
    first.password = "nobody-types-this";
    first.onAccept = {"MSG:Log On"};
    host.settings.TelescopePort = first.port();
    {
        RunningClock clock;
        client.ConnectToTelescope();
    }
    EXPECT_FALSE(host.connected);

    // A new connection starts with an empty buffer: the old half line does not join
    // the new first line.
    ScriptedServer second;
    // The burst begins with "MSG:Log On Accepted.". Joined to the old half line it would read
    // "MSG:Log OnMSG:Log On Accepted.", and the acceptance would be missed.
    second.afterPassword = burst(0);
    host.settings.TelescopePort = second.port();
    client.ConnectToTelescope();
    EXPECT_TRUE(host.connected);

    // An endless line is dropped; the lines after it count.
    host.status.clear();
    // No line end is sent with these bytes, so the buffer passes its cap while the line is still
    // open.
    second.peer->write(QByteArray(ControlPointClient::kReceiveCap + 1000, 'x'));
    second.peer->write("yyy\r\nMSG:after\r\n");
    Platform::waitUntil([&] { return host.status.contains(QStringLiteral("after")); }, 10000);
    // Comparing the whole list shows that the drop is reported once and that the tail "yyy", which
    // still belongs to the endless line, adds no entry.
    EXPECT_EQ(host.status, (QStringList{"Overlong line from the control point dropped.", "after"}));
}

TEST_F(ClientTest, DdeTelescopeOnlySwitchesState)
{
    host.settings.TelescopeIsDDE = true;
    client.ConnectToTelescope();
    EXPECT_TRUE(host.connected);
    // No port is set and no socket is needed: one status line is the entire connection, and the
    // host is not asked about a control point.
    EXPECT_EQ(host.status, QStringList{"Connection Opened to DDE telescope."});
    EXPECT_EQ(host.linkTip, "Press to disconnect from telescope.");
    EXPECT_EQ(host.runningAsked, 0);
    client.DisconnectFromScope();
    EXPECT_FALSE(host.connected);
    EXPECT_EQ(host.status.last(), "DDE telescope connection closed.");
}

TEST_F(ClientTest, EscapeEndsTheLogOnWaitAndIsForgottenByTheNextAttempt)
{
    ScriptedServer silent;
    silent.password = "never";
    host.settings.TelescopePort = silent.port();
    QElapsedTimer took;
    took.start();
    // Fires inside the connect call, whose wait handles events, and sets the flag that the client
    // reads through AbortWait().
    QTimer::singleShot(300, [&] { host.abort = true; });
    client.ConnectToTelescope();
    EXPECT_LT(took.elapsed(), 15000);
    // An aborted wait ends on the same line as one that ran out, but without the refusal text that
    // follows it after a wrong password.
    EXPECT_EQ(host.status.last(), "Timed Out Waiting for PW Acceptance.");
    EXPECT_FALSE(host.connected);

    // The flag stays set after Escape; a new attempt starts without it.
    ASSERT_TRUE(host.abort);
    // This server answers the password normally. If the old flag still counted, the wait would be
    // cut short before the acceptance could arrive.
    ScriptedServer server;
    server.afterPassword = burst(0);
    host.settings.TelescopePort = server.port();
    client.ConnectToTelescope();
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.status.last(), "Initial data received.");
}
