/*
 * Runs the TCP link to the control point: opens the socket, sends the password, waits for the
 * first status, settles which task list counts, and closes or clears the link. Incoming bytes are
 * cut into lines in onReadyRead and handed to the parser, which shares m_state with this class;
 * the log-on steps wait on fields of that state while events keep running. m_closing marks a close
 * made here, so that the closed event is not taken for a lost link. m_receivedAt counts on across
 * connections and gives every line a place in the stream.
 */
#include "telescope/ControlPointClient.h"

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"
#include "text/NumberText.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTimer>

namespace Horizel {

namespace {

// A telescope of this name has no task list to settle: the log-on neither waits for a task count
// nor compares the lists.
const QString kNone = QStringLiteral("NONE");
const QString kLocalHost = QStringLiteral("127.0.0.1");
const QString kConnectedTip = QStringLiteral("Press to disconnect from telescope.");

// Lets waiting socket and window events be handled between two steps. Handlers of this class can
// run inside the call, so m_state may have changed when it returns.
void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace

// The parser is built on m_state, so m_state has to stay declared before m_parser in the class:
// members are constructed in that order.
ControlPointClient::ControlPointClient(ClientHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_parser(std::make_unique<ReportParser>(host, m_state))
{
    // The control point is reached at the telescope's own address: never through a web
    // proxy the environment names (http_proxy), which cannot carry this protocol.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    // Commands go out one line per write, several in a row (a task list, a query behind a
    // command): each is sent at once, not held back until the last one is acknowledged.
    connect(&m_socket, &QTcpSocket::connected, this,
            [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&m_socket, &QTcpSocket::connected, this, &ControlPointClient::Rot_Socket_Connect);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closing)
            return;
        // Read before the call below, which clears the flag. It is set only once the log-on has
        // passed, so a link that drops during the password wait is shown as disconnected but not
        // reported as lost.
        const bool wasUp = m_host.TelescopeConnected();
        Rot_Socket_Disconnect();
        if (wasUp && !m_host.WindowClosing())
            m_host.linkLost();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ControlPointClient::onReadyRead);
}

// m_closing goes up first because abort() on an open socket emits disconnected at once, and its
// handler would call the host while the client is being destroyed.
ControlPointClient::~ControlPointClient()
{
    m_closing = true;
    m_socket.abort();
}

// A null pointer keeps the present parser, so parser() and onReadyRead can use m_parser without a
// test.
void ControlPointClient::setParser(std::unique_ptr<ReportParser> parser)
{
    if (parser)
        m_parser = std::move(parser);
}

bool ControlPointClient::socketConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

// True means that the socket took the whole line into its write buffer, not that it was delivered.
// LinesSent goes up before the write, so a line counts even when the write falls short.
bool ControlPointClient::sendLine(const QString &line)
{
    if (!socketConnected())
        return false;
    const QByteArray bytes = line.toLatin1() + "\r\n";
    ++m_state.LinesSent;
    return m_socket.write(bytes) == bytes.size();
}

// Example: m_receivedAt 100, 5 bytes held in m_received and 20 still in the socket give 125; a
// line that starts at 125 or later came after this call.
qint64 ControlPointClient::receivedSoFar() const
{
    return m_receivedAt + m_received.size() + m_socket.bytesAvailable();
}

// Drops the link and any half-read line without the closed event's handling. Bytes thrown out of
// m_received still move the place on: 40 bytes held at place 100 leave it at 140, so a line of the
// next connection cannot get an earlier place.
void ControlPointClient::resetSocket()
{
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    m_receivedAt += m_received.size();
    m_received.clear();
    m_skipToLineEnd = false;
}

// Has to run before connectToHost, or it would wipe reports of the new connection. An abort flag
// left up by an earlier Escape would end the new waits, so it is lowered here.
void ControlPointClient::setAttemptState()
{
    ClientState &s = m_state;
    if (bool *abort = m_host.AbortWait())
        *abort = false;
    m_host.TelescopeConnected() = false;
    s.TelescopeLoggedOn = false;
    s.InitialDataReceived = false;
    s.TelescopeRA = ClientState::kNotReported;
    s.TelescopeDec = ClientState::kNotReported;
    s.ReportedAZ = ClientState::kNotReported;
    s.ReportedEL = ClientState::kNotReported;
    s.RequestedAZ = ClientState::kNotReported;
    s.RequestedEL = ClientState::kNotReported;
    s.ReportedTelescopeName.clear();
    s.ReportedDriverID.clear();
    s.CurrentTaskNum = -1;
    // -1 stands for no count yet, and the wait for initial data ends when it changes; 0 is a real
    // answer, an empty list.
    s.ControlPointNumTasks = -1;
    s.TelescopeTime = 0.0;
    s.LoadAnswerAwaited = false;
    TelescopeSettings &t = m_host.telescope();
    t.TelescopeLatitude = m_host.observerLatitude();
    t.TelescopeLongitude = m_host.observerLongitude();
}

// The result is the condition itself, not the way the wait ended: true when done() holds at the
// end, even after an abort or at the deadline.
bool ControlPointClient::waitSecs(int seconds, const std::function<bool()> &done,
                                  const bool *abortFlag)
{
    // The deadline is the clock's; the wait also ends once as much time has really
    // passed, should the clock stand still or jump back.
    const QDateTime deadline = Platform::clock().nowUtc().addSecs(seconds);
    // For 10 seconds the real-time limit is 10,250 ms; the extra 250 ms let the clock's deadline
    // come first while the clock runs normally.
    const auto result = Platform::waitUntil(
        [&] {
            // Reads before testing, so that a line which arrived just before the deadline still
            // counts.
            readWaiting();
            return done() || Platform::clock().nowUtc() >= deadline;
        },
        seconds * 1000 + 250, abortFlag, this, 20);
    (void)result;
    return done();
}

void ControlPointClient::ConnectToTelescope()
{
    TelescopeSettings &t = m_host.telescope();
    // A DDE telescope uses no socket, so it counts as connected at once and the whole log-on is
    // skipped.
    if (t.TelescopeIsDDE) {
        m_host.TelescopeConnected() = true;
        m_host.showLinkState(true, kConnectedTip);
        m_host.ROT_Stat_Add(QStringLiteral("Connection Opened to DDE telescope."));
        return;
    }

    resetSocket();
    if (m_host.WindowClosing())
        return;
    letEventsRun();
    m_host.setBusyCursor(true);
    // A reference to the window's own flag. Every return after this point has to lower it, or the
    // clock would go on skipping its ticks.
    bool &inProgress = m_host.ConnectInProgress();
    inProgress = true;
    m_host.ROT_Stat_Add(QStringLiteral("Connecting to: ") + t.TelescopeName);

    bool startedLocal = false;
    QHostAddress local(QHostAddress::AnyIPv4);
    // The comparison is on the text: only this exact address binds the socket to the loopback
    // interface and may start a control point.
    if (t.TelescopeIP == kLocalHost) {
        local = QHostAddress::LocalHost;
        if (!m_host.controlPointRunning())
            startedLocal = m_host.startControlPoint();
    }
    // Port 0 lets the system choose a free local port.
    m_socket.bind(local, 0);
    setAttemptState();
    const QString host = t.TelescopeIP;
    const quint16 port = static_cast<quint16>(t.TelescopePort);
    m_socket.connectToHost(host, port);
    letEventsRun();

    // A control point started just now may not listen yet: its refusals are retried
    // within the wait. Any other refusal ends the wait at once.
    bool refused = false;
    // The handler refers to local variables of this function, so it is disconnected as soon as the
    // wait is over.
    const auto retry = connect(&m_socket, &QAbstractSocket::errorOccurred, this,
                               [&](QAbstractSocket::SocketError) {
                                   if (!startedLocal) {
                                       refused = true;
                                       return;
                                   }
                                   // With 250 ms between tries, the 10-second wait has room for
                                   // about 40 at most. The values are copied because the timer
                                   // fires after the handler has returned.
                                   QTimer::singleShot(250, this, [this, local, host, port] {
                                       // Leaves an attempt that is already under way, or a link
                                       // that is up, alone.
                                       if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                                           m_socket.bind(local, 0);
                                           m_socket.connectToHost(host, port);
                                       }
                                   });
                               });
    waitSecs(
        kConnectSecs, [&] { return socketConnected() || refused; }, m_host.AbortWait());
    disconnect(retry);

    if (!socketConnected()) {
        Platform::prompter().message(QStringLiteral("Could not connect to telescope:\r\n") +
                                     t.TelescopeName);
        m_host.ROT_Stat_Add(QStringLiteral("Connection Attempt Failed."));
        resetSocket();
        inProgress = false;
        m_host.setBusyCursor(false);
        return;
    }

    m_host.ROT_Stat_Add(QStringLiteral("Sending Password."));
    if (!t.TelescopePW.isEmpty()) {
        // The password alone, without a line end; it is never written anywhere else.
        m_socket.write(t.TelescopePW.toLatin1());
    } else {
        // Without a password there is nothing to accept: the condition of the wait below already
        // holds.
        m_state.TelescopeLoggedOn = true;
    }
    waitSecs(
        kLogOnSecs, [&] { return m_state.TelescopeLoggedOn; }, m_host.AbortWait());

    if (!m_state.TelescopeLoggedOn) {
        m_host.ROT_Stat_Add(QStringLiteral("Timed Out Waiting for PW Acceptance."));
        // Not after Escape: the user ended the wait, the control point refused nothing.
        const bool *abort = m_host.AbortWait();
        if (!abort || !*abort)
            m_parser->logOnRefused();
        // disconnectFromHost first lets written bytes go out; resetSocket then ends whatever is
        // left of the link. m_closing is up while events run, so the closed event stays silent.
        m_closing = true;
        m_socket.disconnectFromHost();
        letEventsRun();
        m_closing = false;
        resetSocket();
        m_host.setBusyCursor(false);
        inProgress = false;
        return;
    }

    // From here on a closed socket counts as a lost link.
    m_host.TelescopeConnected() = true;
    m_host.showLinkState(true, kConnectedTip);
    m_host.ROT_Stat_Add(QStringLiteral("Receiving Telescope Status. Wait."));
    sendLine(QStringLiteral("LONGITUDE:") + PlainNumberText(m_host.observerLongitude()));
    letEventsRun();
    sendLine(QStringLiteral("LATITUDE:") + PlainNumberText(m_host.observerLatitude()));
    letEventsRun();

    // The antenna's position is not waited for, nor its RA/Dec: a control point whose
    // driver has not read it yet sends none (it comes later, with the driver's first
    // report), and the task count counted here follows them in the status burst.
    auto initialDone = [&] {
        if (t.TelescopeName == kNone)
            return true;
        // The test also records the outcome, which the branches after the wait read: a count of 0
        // gives true, -1 keeps it false.
        m_state.InitialDataReceived = m_state.ControlPointNumTasks != -1;
        return m_state.InitialDataReceived;
    };
    // Escape does not end this wait.
    waitSecs(kInitialDataSecs, initialDone, nullptr);

    if (t.TelescopeName == kNone) {
        m_host.ROT_Stat_Add(QStringLiteral("Telescope not loaded at control point."));
    } else if (m_state.InitialDataReceived) {
        m_host.ROT_Stat_Add(QStringLiteral("Initial data received."));
        // Asked before the lists are settled, so that running tasks can be stopped before either
        // list is replaced.
        if (m_state.CurrentTaskNum > 0) {
            const auto answer = Platform::prompter().message(
                QStringLiteral("Control Point is currently running a task.\r\n"
                               "Do you wish to stop the tasks?"),
                Platform::MsgButtons::YesNo);
            if (answer == Platform::MsgResult::Yes && m_transfer && !m_transfer->Rot_StopTasks())
                Platform::prompter().message(
                    QStringLiteral("Could not stop tasks at Control Point."));
        }
        reconcileTasks();
        sendLine(QStringLiteral("TELESCOPENAME?"));
        letEventsRun();
    } else {
        m_host.ROT_Stat_Add(QStringLiteral("Failed to receive initial data."));
    }

    // Reached even when no initial data came: the link stays up. A failed connection or log-on
    // returns earlier and leaves the remembered telescope as it was.
    m_host.showTelescopePanel();
    m_host.LastTelescopeLoaded() = t.TelescopeFile;
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("LastTelescopeLoaded"), t.TelescopeFile);
    m_host.setBusyCursor(false);
    inProgress = false;
    m_host.connectOnStartDone();
}

// Chooses the direction of the transfer. With 12 remote tasks and none here the list is fetched;
// with none remote it is sent; with 12 remote and 5 here the user decides.
void ControlPointClient::reconcileTasks()
{
    const int local = m_host.tasks().last();
    const int remote = m_state.ControlPointNumTasks;
    auto fetch = [&] {
        if (!m_transfer)
            return;
        const int received = m_transfer->ROT_GetTaskList();
        m_host.ROT_Stat_Add(QLatin1Char(' ') + QString::number(received) +
                            QStringLiteral(" tasks received."));
    };
    auto send = [&] {
        if (m_transfer)
            m_transfer->ROT_UpdateTasksOnDriver();
    };
    // Tested first, so two empty lists lead to a send and no question.
    if (remote <= 0) {
        send();
    } else if (local == 0) {
        fetch();
    } else {
        const auto answer = Platform::prompter().message(
            QStringLiteral("Control Point has ") + QLatin1Char(' ') + QString::number(remote) +
                QStringLiteral(" tasks loaded.\r\n\r\n"
                               "Do you want to replace the current Horizel task list\r\n"
                               "with the tasks from the telescope?\r\n\r\n"
                               "Selecting No will send the tasks currently loaded\r\n"
                               "in Horizel to the Control Point."),
            Platform::MsgButtons::YesNo);
        if (answer == Platform::MsgResult::Yes) {
            m_host.tasks().ClearTasks();
            fetch();
        } else {
            send();
        }
    }
}

// The order matters: stopping the tasks and UNLOADCP both need the open link, so they come before
// the close. A stop that fails does not hold up the disconnection.
void ControlPointClient::DisconnectFromScope()
{
    TelescopeSettings &t = m_host.telescope();
    m_host.setBusyCursor(true);
    if (m_state.ControlPointNumTasks > 0 && m_host.StopTasksWhenDisconnected() && m_transfer)
        m_transfer->Rot_StopTasks();
    if (m_host.TelescopeConnected() && t.TelescopeShutdown) {
        sendLine(QStringLiteral("UNLOADCP"));
        // Pushes the command out to the system before the close begins.
        m_socket.flush();
    }
    if (t.TelescopeIsDDE) {
        m_host.ROT_Stat_Add(QStringLiteral("DDE telescope connection closed."));
    } else {
        // The closed event is silenced and its handling called directly below, so it runs once
        // whether or not the socket was still open.
        m_closing = true;
        m_socket.disconnectFromHost();
        letEventsRun();
        m_closing = false;
        Rot_Socket_Disconnect();
    }
    // Repeats part of Rot_Socket_Disconnect because that is not called for a DDE telescope and
    // returns early while the window closes.
    m_state.TaskRunState = 0;
    m_state.LoadAnswerAwaited = false;
    t.TelescopeDriverID.clear();
    m_host.TelescopeConnected() = false;
    m_host.showLinkState(false, QStringLiteral("Press to connect to telescope."));
    m_host.setTaskNumberIdle();
    m_host.RefreshView();
    m_host.setBusyCursor(false);
}

// Unlike setAttemptState, this leaves 0 rather than the not-reported marks in the position and
// task counts, as no wait follows that looks for them.
void ControlPointClient::ClearTelescope(MainTelescope &definitions)
{
    if (m_host.TelescopeConnected())
        resetSocket();
    definitions.ClearTelescope();
    ClientState &s = m_state;
    s.InitialDataReceived = false;
    s.TelescopeRA = 0.0;
    s.TelescopeDec = 0.0;
    s.ReportedAZ = 0.0;
    s.ReportedEL = 0.0;
    s.RequestedAZ = ClientState::kNotReported;
    s.RequestedEL = ClientState::kNotReported;
    s.ReportedTelescopeName.clear();
    s.ReportedDriverID.clear();
    s.CurrentTaskNum = 0;
    s.ControlPointNumTasks = 0;
    s.TelescopeTime = m_host.utNow();
    m_host.telescope().TelescopePort = 0;
    m_host.telescope().TelescopePW.clear();
}

// Runs when the TCP connection stands, before the password is sent; TelescopeConnected therefore
// stays false here.
void ControlPointClient::Rot_Socket_Connect()
{
    m_host.ROT_Stat_Add(QStringLiteral("Connected to Control Point.") +
                        m_host.telescope().TelescopeName);
    m_host.showLastStatus();
    m_host.ResetLBLALTAZ();
}

// Serves both a close by the other end and DisconnectFromScope. While the window closes it leaves
// the host and the state untouched.
void ControlPointClient::Rot_Socket_Disconnect()
{
    if (m_host.WindowClosing())
        return;
    const TelescopeSettings &t = m_host.telescope();
    m_host.showLinkState(false, QStringLiteral("Press to connect to telescope ") + t.TelescopeName);
    m_host.TelescopeConnected() = false;
    m_host.ROT_Stat_Add(QStringLiteral("Disconnected from: ") + t.TelescopeName);
    m_host.reloadObserver();
    m_host.showLastStatus();
    m_host.ResetLBLALTAZ();
    m_state.TaskRunState = 0;
    m_state.LoadAnswerAwaited = false;
    m_host.setTaskNumberIdle();
    m_host.tasks().ReListTasks();
    m_host.ResetView();
}

void ControlPointClient::readWaiting()
{
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
}

// May be entered again from inside the parser, when a handler waits. Each line is therefore taken
// out of m_received and m_receivedAt moved on before the parser sees it, and the search for a line
// end starts afresh each round.
void ControlPointClient::onReadyRead()
{
    m_received += m_socket.readAll();
    auto dropped = [this] {
        if (!m_host.WindowClosing())
            m_host.ROT_Stat_Add(QStringLiteral("Overlong line from the control point dropped."));
    };
    for (;;) {
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0)
            break;
        // Example: "A\r\nB" held at place 40 has its line end at index 2; the line becomes "A"
        // with place 40, m_receivedAt becomes 43 and "B" waits for the rest.
        QByteArray line = m_received.left(end);
        const qint64 lineAt = m_receivedAt;
        m_received.remove(0, end + 1);
        m_receivedAt += end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Two cases: the tail of a line whose start was already thrown away, and a whole line over
        // the cap. Only the second is reported here, as the first was reported when its start was
        // dropped.
        if (m_skipToLineEnd || line.size() > kReceiveCap) {
            // A line this long is no report: it is dropped, and the lines after it count.
            if (!m_skipToLineEnd)
                dropped();
            m_skipToLineEnd = false;
            continue;
        }
        // While the window closes only the run state is read: its unload waits for the
        // control point to confirm the stop it sent on the way out.
        if (m_host.WindowClosing() && !line.startsWith("RUNNINGTASKS:"))
            continue;
        // A handler that waits reads on, nested: the line's place is its own again after.
        const qint64 outerLineAt = m_state.LineReadAt;
        m_state.LineReadAt = lineAt;
        m_parser->ROT_ParseLine(QString::fromLatin1(line));
        m_state.LineReadAt = outerLineAt;
    }
    // What remains has no line end. Past 262,144 bytes it is thrown away, and the flag makes the
    // loop discard the rest up to the next line end instead of parsing it as a line.
    if (m_received.size() > kReceiveCap) {
        m_receivedAt += m_received.size();
        m_received.clear();
        if (!m_skipToLineEnd)
            dropped();
        m_skipToLineEnd = true;
    }
}

} // namespace Horizel
