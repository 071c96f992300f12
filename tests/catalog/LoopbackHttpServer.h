#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the catalogue service tests. Each path gets a
// scripted answer: a status and a body, or silence (the connection is held open and
// nothing is ever sent). Every request line is recorded.
#include <QByteArray>
#include <QHash>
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
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // The answer for a path (the part before "?"); unknown paths get 404.
    void route(const QString &path, Answer answer) { m_routes.insert(path, std::move(answer)); }

    // Request targets ("/path?query") in arrival order.
    QStringList requests;
    // Called with the request target once a whole request head has arrived.
    std::function<void(const QString &)> onRequest;

private:
    void accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            s->setParent(this);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        }
    }

    void serve(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n") || m_served.contains(s))
            return;
        m_served.append(s);
        const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
        const QList<QByteArray> parts = line.split(' ');
        const QString target = parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
        requests.append(target);
        if (onRequest)
            onRequest(target);
        const QString path = target.section(u'?', 0, 0);
        const auto it = m_routes.constFind(path);
        Answer a = it == m_routes.cend() ? Answer{404, "<html>Not Found</html>", false} : *it;
        if (a.stall)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
        reply += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                 "\r\nConnection: close\r\n\r\n" + a.body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QTcpSocket *> m_served;
};
