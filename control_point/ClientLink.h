#pragma once
// The control point's end of the link to its one client (the main program's telescope
// client, or any program that speaks the protocol).
//
// A newcomer is greeted ("Password Required", or "Accepted Connection." when no password
// is set) and nothing else until it has logged on: its text must equal the password
// exactly. Text that can no longer become the password gets no answer at all, and the
// log-on deadline (60 s, always on) ends such a link with "MSG:Timed Out Waiting for
// Password!". Only once a newcomer has logged on does it replace the client that was
// logged on before, which is dropped without a message. So a stranger on the port can
// neither talk to the control point nor push its client off.
//
// Lines go out whole, text and CR LF in one write, in the system code page. What a
// logged-on client sends is handed on as text (dataReceived); cutting it into lines is
// the caller's.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace ControlPoint {

class ClientLink : public QObject
{
    Q_OBJECT
public:
    // Newcomers waiting for their log-on at one time; the oldest goes when one more comes.
    static constexpr int kMaxWaiting = 4;
    static constexpr int kLogOnTimeoutSecs = 60;

    explicit ClientLink(QObject *parent = nullptr);
    ~ClientLink() override;

    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

    // Listens on `address`:`port` (1..65535) and holds the next port as the client
    // socket's own. False with `error` (a clear text) when the address or port is refused
    // or listening fails; the link then serves nobody until listen() succeeds.
    bool listen(const QString &address, int port, QString *error);
    bool isListening() const;
    quint16 listeningPort() const;
    // Drops every connection and stops listening.
    void close();

    // A logged-on client is connected.
    bool isConnected() const;
    // Sends `line` and CR LF to the logged-on client; false when none is connected or
    // the write fails (the line is dropped).
    bool send(const QString &line);
    // Drops the logged-on client without a message.
    void disconnectClient();
    // Newcomers not logged on yet.
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }
    // Looks at the log-on deadlines now (also done every second by the link's own timer).
    void checkDeadlines();

signals:
    // Link events for the status label: "Connection Accepted", "Password Accepted.",
    // "Disconnected from Horizel".
    void linkStatus(const QString &text);
    // A newcomer logged on and is now the client; "MSG:Log On Accepted." has gone out.
    void loggedOn();
    // Text from the logged-on client.
    void dataReceived(const QString &text);
    // The logged-on client went away (or was dropped).
    void clientGone();

private:
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        QString received;
        bool hopeless = false; // cannot become the password any more
        QDateTime deadlineUtc;
    };

    void onNewConnection();
    void onWaitingReadable(QTcpSocket *socket);
    void onWaitingGone(QTcpSocket *socket);
    void promote(QTcpSocket *socket);
    void onClientReadable();
    void onClientGone();
    void dropWaiting(qsizetype index, const QString &lastLine);
    qsizetype indexOf(QTcpSocket *socket) const;
    static bool writeLine(QTcpSocket *socket, const QString &line);
    // A socket the link is done with. Its handlers may still be on the stack (the
    // caller's handlers yield to the event loop), so it is deleted only once no handler
    // of the link runs any more.
    void retire(QTcpSocket *socket);
    void purgeRetired();
    struct HandlerScope;

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_placeholder = nullptr; // holds the port after the listening one
    QPointer<QTcpSocket> m_client;
    QList<Waiting> m_waiting;
    QString m_password;
    QTimer *m_deadlineTimer = nullptr;
    QList<QPointer<QTcpSocket>> m_retired;
    int m_handlerDepth = 0;
};

} // namespace ControlPoint
