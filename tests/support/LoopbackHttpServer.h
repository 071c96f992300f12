#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of everything that fetches a page.
// Each path gets a scripted answer: a status and a body, or silence (the request is
// read and the connection held open, nothing is ever sent). Every request target is
// recorded.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class LoopbackHttpServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        bool stall = false; // accept and read the request, never answer
    };

    LoopbackHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // Stops listening: later connections are refused.
    void stop() { m_server.close(); }

    // The answer for a path (the part of the target before "?"); unknown paths get 404
    // with the body "Not Found".
    void route(const QString &path, Answer answer) { m_routes.insert(path, std::move(answer)); }
    void route(const QString &path, int status, const QByteArray &body)
    {
        route(path, Answer{status, body, false});
    }
    void stall(const QString &path) { route(path, Answer{200, {}, true}); }

    // Request targets ("/path?query") in arrival order.
    QStringList requests;
    // Called with the request target once a whole request head has arrived.
    std::function<void(const QString &)> onRequest;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { serve(socket); });
        }
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n") || m_served.contains(socket))
            return;
        m_served.append(socket);
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString target =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        requests.append(target);
        // The hook may tear down what owns the connection.
        const QPointer<QTcpSocket> alive(socket);
        if (onRequest)
            onRequest(target);
        if (!alive)
            return;
        const auto found = m_routes.constFind(target.section(u'?', 0, 0));
        const Answer answer = found != m_routes.cend() ? *found : Answer{404, "Not Found", false};
        if (answer.stall)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
        reply += "Content-Type: text/html\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_served;
};
