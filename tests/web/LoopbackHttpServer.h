/*
 * Collects the bytes of each connection until the blank line that ends the request headers, then
 * logs the path, runs the onRequest callback and sends the canned reply, or a 404 for a path
 * without a route. The work hangs on Qt signals, so requests are served only while an event loop
 * runs in the server's thread. The route is looked up after the callback, which can therefore
 * still change the answer to the request that triggered it.
 */
#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 for the web tests: each path answers with a
// fixed status and body, or stalls (reads the request and never answers).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class LoopbackHttpServer : public QObject
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        bool stall = false;
    };

    LoopbackHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // port() tells which one it was.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    void stop() { m_server.close(); }

    void route(const QString &path, int status, const QByteArray &body)
    {
        m_routes[path] = Route{status, body, false};
    }
    void stall(const QString &path) { m_routes[path] = Route{200, {}, true}; }

    // Called with the path of each request as soon as it has arrived.
    std::function<void(const QString &path)> onRequest;
    QList<QString> requests;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { readFrom(socket); });
        }
    }

    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request may arrive in several pieces, so an incomplete one waits in its buffer. Data
        // arriving after the answer must not log the request twice.
        if (!buffer.contains("\r\n\r\n") || m_answered.contains(socket))
            return;
        m_answered.append(socket);
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        requests.append(path);
        // The callback may run code that destroys the socket, so the guard is checked before
        // anything is written to it.
        const QPointer<QTcpSocket> alive(socket);
        if (onRequest)
            onRequest(path);
        if (!alive)
            return;
        const auto found = m_routes.constFind(path);
        const Route route = found != m_routes.cend() ? *found : Route{404, "Not Found", false};
        if (route.stall)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
        reply += "Content-Type: text/plain\r\n";
        reply += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += route.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_answered;
};
