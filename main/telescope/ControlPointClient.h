#pragma once
// The main window's link to the control point: the connection state, the connection and
// log-on sequence, the reconciliation of the task lists right after log-on, closing the
// link, resetting the connection state, and the socket's events. Every line that arrives
// goes to the report parser; the task transfers the log-on relies on (stop, fetch and
// send the list) are reached through TaskTransfer.
//
// Plain state and a socket: the window shows what the host is told and forwards its
// commands here.
#include "telescope/MainTelescope.h"
#include "telescope/ReportParser.h"
#include "telescope/TaskList.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <functional>

namespace Horizel {

// What the link needs of its window beyond the definition's host.
class ClientHost : public TelescopeHost
{
public:
    // The window's flags: an attempt runs (the clock skips its ticks meanwhile); Escape
    // or closing ends the connect and log-on waits; the window is being unloaded.
    virtual bool &ConnectInProgress() = 0;
    virtual bool *AbortWait() = 0;
    virtual bool WindowClosing() const = 0;
    // The window's task list.
    virtual TaskList &tasks() = 0;
    // "Stop Tasks on Disconnect".
    virtual bool StopTasksWhenDisconnected() const = 0;
    // The current UT as a date-time value.
    virtual double utNow() const = 0;
    // An attempt ended: the start-up connection is no longer pending.
    virtual void connectOnStartDone() {}

    // The telescope panel: shown (its menu command) unless it already is; the reported
    // position's colours reset; the running-task number.
    virtual void showTelescopePanel() {}
    virtual void ResetLBLALTAZ() {}
    virtual void setTaskNumberIdle() {}
    // The status list shows its newest line.
    virtual void showLastStatus() {}
    // A link that was up closed without this client closing it (the control point ended
    // or was lost), after the closed event's handling: the window ends what it followed
    // of the control point's tasks and shows the newest status line.
    virtual void linkLost() {}
    // The hourglass while a command runs.
    virtual void setBusyCursor(bool /*busy*/) {}
    // The map: redraw the current view; back to the full map.
    virtual void RefreshView() {}
    virtual void ResetView() {}
    // The observer file read again without a redraw, and its caption.
    virtual void reloadObserver() {}

    // The local control point: whether one of this user runs, and starting one without
    // taking the focus. False when it could not be started.
    virtual bool controlPointRunning() = 0;
    virtual bool startControlPoint() = 0;
};

// The transfers the log-on uses; none set: the steps are left out.
class TaskTransfer
{
public:
    virtual ~TaskTransfer() = default;
    // Stops the control point's tasks; true when it confirmed that none runs.
    virtual bool Rot_StopTasks() = 0;
    // Fetches the control point's list into the window's; the number of tasks received.
    virtual int ROT_GetTaskList() = 0;
    // Sends the window's list to the control point.
    virtual void ROT_UpdateTasksOnDriver() = 0;
};

class ControlPointClient : public QObject
{
    Q_OBJECT
public:
    // Waits of the attempt, in seconds.
    static constexpr int kConnectSecs = 10;
    static constexpr int kLogOnSecs = 20;
    static constexpr int kInitialDataSecs = 12;
    // The receive buffer never holds more than this; an unended line past it is dropped.
    static constexpr qsizetype kReceiveCap = 256 * 1024;

    explicit ControlPointClient(ClientHost &host, QObject *parent = nullptr);
    ~ControlPointClient() override;

    ClientState &state() { return m_state; }
    const ClientState &state() const { return m_state; }
    ReportParser &parser() { return *m_parser; }
    // The parser the next lines go to (the window keeps one for its whole run).
    void setParser(std::unique_ptr<ReportParser> parser);
    void setTransfer(TaskTransfer *transfer) { m_transfer = transfer; }
    QTcpSocket &socket() { return m_socket; }

    bool socketConnected() const;
    // Reads what has arrived and is not read yet. A wait inside the handler of this
    // socket's data (a question box or a transfer started by a report) calls it: the
    // socket does not announce new data again while its own handler runs, and the
    // answer waited for would otherwise lie unread until the wait runs out.
    void readWaiting();
    // Writes one command line (text, CR LF) while the socket is connected; false otherwise.
    bool sendLine(const QString &line);
    // How much the link has received, read or still waiting in the socket: a line whose
    // LineReadAt is at least this much arrived after the call.
    qint64 receivedSoFar() const;

    // Connects and logs on to the control point the telescope settings name, or opens
    // the DDE telescope. The outcome is the connection state and the status lines.
    void ConnectToTelescope();
    // Closes the link (DDE or control point); every failure inside is passed over.
    void DisconnectFromScope();
    // Closes an open link and resets the connection state and the telescope settings.
    void ClearTelescope(MainTelescope &definitions);

    // The socket's events.
    void Rot_Socket_Connect();
    void Rot_Socket_Disconnect();

    // The state an attempt starts from.
    void setAttemptState();

private:
    void resetSocket();
    void onReadyRead();
    void reconcileTasks();
    bool waitSecs(int seconds, const std::function<bool()> &done, const bool *abortFlag);

    ClientHost &m_host;
    QTcpSocket m_socket;
    QByteArray m_received;
    // Where m_received begins in all the bytes read from the socket over the client's
    // life.
    qint64 m_receivedAt = 0;
    ClientState m_state;
    std::unique_ptr<ReportParser> m_parser;
    TaskTransfer *m_transfer = nullptr;
    // The rest of an overlong line is being passed over.
    bool m_skipToLineEnd = false;
    // The socket is being closed by this client (its closed event then runs once, here).
    bool m_closing = false;
};

} // namespace Horizel
