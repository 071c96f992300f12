#pragma once
// The telescope client's test pieces: a window host with a real task list, a clock that
// runs a minute of waiting in well under a second, a scripted control point and the
// initial status burst.
#include "ControlPointTestSupport.h"

#include "telescope/ControlPointClient.h"

#include "platform/Prompter.h"
#include "platform/Wait.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

namespace ClientSupport {

using namespace Horizel;

class FakeClientHost : public ClientHost, public TaskListHost
{
public:
    // TelescopeHost
    TelescopeSettings &telescope() override { return settings; }
    bool &TelescopeConnected() override { return connected; }
    double observerLatitude() const override { return -33.9; }
    double observerLongitude() const override { return 105.25; }
    QString &LastTelescopeLoaded() override { return last; }
    void ROT_Stat_Add(const QString &message) override { status.append(message); }
    void showLinkState(bool up, const QString &tip) override
    {
        linkUp = up;
        linkTip = tip;
    }
    void setSelectTelescopeCaption(const QString &) override {}
    void ConnectToTelescope() override {}
    void UpdateTaskMenus() override {}
    // ClientHost
    bool &ConnectInProgress() override { return inProgress; }
    bool *AbortWait() override { return &abort; }
    bool WindowClosing() const override { return closing; }
    TaskList &tasks() override { return list; }
    bool StopTasksWhenDisconnected() const override { return stopOnDisconnect; }
    double utNow() const override { return 45000.0; }
    void showTelescopePanel() override { ++panelShown; }
    void reloadObserver() override { ++observerReloads; }
    bool controlPointRunning() override
    {
        ++runningAsked;
        return running;
    }
    bool startControlPoint() override
    {
        ++startCalls;
        return start ? start() : false;
    }
    // TaskListHost
    void message(const QString &text) override { status.append(text); }
    void layout() override {}

    TelescopeSettings settings;
    bool connected = false;
    bool inProgress = false;
    bool abort = false;
    bool closing = false;
    bool stopOnDisconnect = true;
    bool running = true;
    std::function<bool()> start;
    QString last;
    QStringList status;
    bool linkUp = false;
    QString linkTip;
    int panelShown = 0;
    int observerReloads = 0;
    int runningAsked = 0;
    int startCalls = 0;
    QString duration = QStringLiteral("01:00:00");
    TaskList list{*this, duration};
};

// A clock that runs a minute of waiting in well under a second of real time.
class RunningClock
{
public:
    RunningClock() : m_clock(QDateTime::currentDateTimeUtc())
    {
        Platform::setClock(&m_clock);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_clock.advanceSecs(1); });
        m_timer.start(20);
    }
    ~RunningClock() { Platform::setClock(nullptr); }

private:
    Platform::FakeClock m_clock;
    QTimer m_timer;
};

// A scripted control point: answers the password with the given lines, answers each
// command line found in `replies` with its lines, and records every line it receives
// (the password as the text before the first line end).
class ScriptedServer
{
public:
    ScriptedServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                peer = s;
                for (const QByteArray &b : onAccept)
                    s->write(b);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    const QByteArray data = s->readAll();
                    received += data;
                    if (!answered && !afterPassword.isEmpty() && received.contains(password)) {
                        answered = true;
                        for (const QByteArray &b : afterPassword)
                            s->write(b);
                    }
                    answerCommands(*s, data);
                });
            }
        });
    }
    int port() const { return server.serverPort(); }
    // The lines received after the password.
    QStringList lines() const
    {
        QByteArray rest = received;
        rest.replace(password, "");
        QStringList out = QString::fromLatin1(rest).split(QStringLiteral("\r\n"));
        out.removeAll(QString());
        return out;
    }

    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray password = "QUORL";
    QList<QByteArray> onAccept;
    QList<QByteArray> afterPassword;
    // Command line (without its line end) -> the lines sent back, each with its own.
    QMap<QByteArray, QList<QByteArray>> replies;
    QByteArray received;
    bool answered = false;

private:
    void answerCommands(QTcpSocket &s, const QByteArray &data)
    {
        m_lines += data;
        if (!m_passwordSeen) {
            const qsizetype at = m_lines.indexOf(password);
            if (at < 0)
                return;
            m_lines.remove(0, at + password.size());
            m_passwordSeen = true;
        }
        for (qsizetype end; (end = m_lines.indexOf("\r\n")) >= 0;) {
            const QByteArray line = m_lines.left(end);
            m_lines.remove(0, end + 2);
            for (const QByteArray &b : replies.value(line))
                s.write(b);
        }
    }

    QByteArray m_lines;
    bool m_passwordSeen = false;
};

// Opens the client's socket to `server` without a log-on (no password is ever answered, so
// nothing is sent but what the test sends); true once the server holds the connection.
inline bool openRawLink(Horizel::ControlPointClient &client, ScriptedServer &server)
{
    server.password = "\x01never";
    client.socket().connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server.port()));
    if (!client.socket().waitForConnected(10000))
        return false;
    Platform::waitUntil([&] { return !server.peer.isNull(); }, 5000);
    return !server.peer.isNull();
}

inline QList<QByteArray> burst(int numTasks, int currentTask = -1)
{
    return {"MSG:Log On Accepted.\r\n",
            "MOVING:False\r\nELEVATION: 45\r\nAZIMUTH: 180\r\nDRIVERID:Fake\r\nRA: 1.5\r\n",
            "DEC: 20\r\nNUMTASKS: " + QByteArray::number(numTasks) + "\r\nCURRENTTASKNUM: " +
                QByteArray::number(currentTask) + "\r\nRUNNINGTASKS:0\r\n"};
}

} // namespace ClientSupport
