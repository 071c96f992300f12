#include "control_point/ClientLink.h"

#include "control_point/ControlPointSettings.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace ControlPoint {

// Marks a handler of the link as running; retired sockets go when the outermost ends.
struct ClientLink::HandlerScope
{
    explicit HandlerScope(ClientLink &link) : m_link(link) { ++m_link.m_handlerDepth; }
    ~HandlerScope()
    {
        // The socket whose signal brought us here is still on the stack: the sockets go
        // once control is back in the event loop.
        if (--m_link.m_handlerDepth == 0 && !m_link.m_retired.isEmpty())
            QMetaObject::invokeMethod(&m_link, &ClientLink::purgeRetired, Qt::QueuedConnection);
    }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
    ClientLink &m_link;
};

void ClientLink::retire(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->disconnect(this);
    m_retired.append(socket);
    if (m_handlerDepth == 0)
        QMetaObject::invokeMethod(this, &ClientLink::purgeRetired, Qt::QueuedConnection);
}

void ClientLink::purgeRetired()
{
    if (m_handlerDepth > 0)
        return;
    const QList<QPointer<QTcpSocket>> retired = std::exchange(m_retired, {});
    for (const QPointer<QTcpSocket> &s : retired) {
        if (!s)
            continue;
        if (s->state() == QAbstractSocket::ClosingState) {
            // Still sending its last line: it goes once it has closed.
            connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            continue;
        }
        s->abort();
        delete s;
    }
}

ClientLink::ClientLink(QObject *parent) : QObject(parent)
{
    m_deadlineTimer = new QTimer(this);
    m_deadlineTimer->setInterval(1000);
    connect(m_deadlineTimer, &QTimer::timeout, this, &ClientLink::checkDeadlines);
    m_deadlineTimer->start();
}

ClientLink::~ClientLink()
{
    close();
    m_handlerDepth = 0;
    purgeRetired();
}

bool ClientLink::listen(const QString &address, int port, QString *error)
{
    close();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isListenPort(port))
        return fail(QStringLiteral("The listening port %1 is not between 1 and 65535.").arg(port));
    QHostAddress host;
    if (!host.setAddress(address.trimmed()))
        return fail(QStringLiteral("The listening address \"%1\" is not an address.").arg(address));

    m_server = new QTcpServer(this);
    // The clients come straight to this port: a proxy the environment names (all_proxy)
    // must not listen in our place.
    m_server->setProxy(QNetworkProxy::NoProxy);
    connect(m_server, &QTcpServer::newConnection, this, &ClientLink::onNewConnection);
    if (!m_server->listen(host, static_cast<quint16>(port))) {
        const QString why = QStringLiteral("Could not listen on %1 port %2: %3")
                                .arg(address)
                                .arg(port)
                                .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return fail(why);
    }
    // The client's own socket has always been bound to the next port; it carries no
    // traffic of its own here, so a port that cannot be had is only noted.
    if (port < 65535) {
        m_placeholder = new QTcpSocket(this);
        m_placeholder->setProxy(QNetworkProxy::NoProxy);
        if (!m_placeholder->bind(host, static_cast<quint16>(port + 1))) {
            qWarning("Control point: could not hold port %d: %s", port + 1,
                     qPrintable(m_placeholder->errorString()));
            delete m_placeholder;
            m_placeholder = nullptr;
        }
    }
    return true;
}

bool ClientLink::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 ClientLink::listeningPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void ClientLink::close()
{
    disconnectClient();
    while (!m_waiting.isEmpty()) {
        QTcpSocket *s = m_waiting.takeFirst().socket;
        if (s)
            s->abort();
        retire(s);
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    delete m_placeholder;
    m_placeholder = nullptr;
}

bool ClientLink::isConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool ClientLink::writeLine(QTcpSocket *socket, const QString &line)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray bytes = Platform::Cp1252::encode(line + QStringLiteral("\r\n"));
    if (socket->write(bytes) != bytes.size())
        return false;
    // Out now, not on the event loop's next pass: the client waits for this line.
    socket->flush();
    return true;
}

bool ClientLink::send(const QString &line)
{
    return writeLine(m_client, line);
}

void ClientLink::disconnectClient()
{
    if (!m_client)
        return;
    HandlerScope scope(*this);
    QTcpSocket *s = m_client;
    m_client = nullptr;
    s->disconnect(this);
    s->abort();
    retire(s);
    emit linkStatus(QStringLiteral("Disconnected from Horizel"));
    emit clientGone();
}

void ClientLink::onNewConnection()
{
    HandlerScope scope(*this);
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // The link, not the listener, owns its sockets: closing the listener (a rebind,
        // the shut-down) happens inside their handlers.
        socket->setParent(this);
        // Replies go out one line per write, often several in a row (a status burst, the
        // answers to queries sent together): each leaves at once rather than waiting for
        // the client to acknowledge the one before.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (m_waiting.size() >= kMaxWaiting)
            dropWaiting(0, QString());
        Waiting w;
        w.socket = socket;
        w.deadlineUtc = Platform::clock().nowUtc().addSecs(kLogOnTimeoutSecs);
        m_waiting.append(w);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { onWaitingReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onWaitingGone(socket); });
        writeLine(socket, m_password.isEmpty() ? QStringLiteral("Accepted Connection.")
                                               : QStringLiteral("Password Required"));
        emit linkStatus(QStringLiteral("Connection Accepted"));
    }
}

qsizetype ClientLink::indexOf(QTcpSocket *socket) const
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).socket == socket)
            return i;
    }
    return -1;
}

void ClientLink::onWaitingReadable(QTcpSocket *socket)
{
    HandlerScope scope(*this);
    const qsizetype i = indexOf(socket);
    if (i < 0)
        return;
    Waiting &w = m_waiting[i];
    const QString text = Platform::Cp1252::decode(socket->readAll());
    if (w.hopeless || text.isEmpty())
        return;
    if (m_password.isEmpty()) {
        // No password asked: the first text completes the log-on and is not executed.
        promote(socket);
        return;
    }
    w.received += text;
    if (w.received == m_password) {
        promote(socket);
    } else if (!m_password.startsWith(w.received)) {
        // Wrong: no answer at all, the deadline ends the link. Nothing of it is kept.
        w.hopeless = true;
        w.received.clear();
    }
}

void ClientLink::promote(QTcpSocket *socket)
{
    HandlerScope scope(*this);
    const qsizetype i = indexOf(socket);
    if (i < 0)
        return;
    m_waiting.removeAt(i);
    socket->disconnect(this);
    // Only now is an earlier client dropped: it gets no message.
    disconnectClient();
    m_client = socket;
    connect(socket, &QTcpSocket::readyRead, this, &ClientLink::onClientReadable);
    connect(socket, &QTcpSocket::disconnected, this, &ClientLink::onClientGone);
    send(QStringLiteral("MSG:Log On Accepted."));
    emit loggedOn();
    // Lines the client sent right after its password are its first commands.
    if (socket->bytesAvailable() > 0)
        onClientReadable();
}

void ClientLink::onClientReadable()
{
    HandlerScope scope(*this);
    if (!m_client)
        return;
    const QString text = Platform::Cp1252::decode(m_client->readAll());
    if (!text.isEmpty())
        emit dataReceived(text);
}

void ClientLink::onClientGone()
{
    if (!m_client)
        return;
    HandlerScope scope(*this);
    QTcpSocket *s = m_client;
    m_client = nullptr;
    retire(s);
    emit linkStatus(QStringLiteral("Disconnected from Horizel"));
    emit clientGone();
}

void ClientLink::onWaitingGone(QTcpSocket *socket)
{
    const qsizetype i = indexOf(socket);
    if (i < 0)
        return;
    m_waiting.removeAt(i);
    retire(socket);
}

void ClientLink::dropWaiting(qsizetype index, const QString &lastLine)
{
    QTcpSocket *s = m_waiting.takeAt(index).socket;
    if (!s)
        return;
    s->disconnect(this);
    if (!lastLine.isEmpty()) {
        // The line goes out before the link closes.
        writeLine(s, lastLine);
        s->flush();
        s->disconnectFromHost();
    } else {
        s->abort();
    }
    retire(s);
}

void ClientLink::checkDeadlines()
{
    HandlerScope scope(*this);
    const QDateTime now = Platform::clock().nowUtc();
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i) {
        if (!m_waiting.at(i).socket) {
            m_waiting.removeAt(i);
            continue;
        }
        if (now > m_waiting.at(i).deadlineUtc)
            dropWaiting(i, QStringLiteral("MSG:Timed Out Waiting for Password!"));
    }
}

} // namespace ControlPoint
