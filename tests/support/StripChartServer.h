#pragma once
// A scripted stand-in for the strip-chart program's administration port, on 127.0.0.1.
// It takes one client at a time, reads the unframed log-on password, answers it as
// told, records every byte and every frame the client sends, and answers requests from a
// script: for each request code a list of raw blocks to send back (frames built with
// frame(), or pieces of frames, to split and join them across packets).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class StripChartServer : public QObject
{
public:
    struct Frame
    {
        int code = 0;
        QByteArray payload;
    };
    enum class LogOn {
        Accept, // a right password gets 1001
        Refuse, // a right password gets 1002 (someone else is logged in)
        Silent  // no answer at all
    };

    StripChartServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    void stop() { m_server.close(); }

    // "^^", the code as four digits, the payload, byte 255: built here on its own, so the
    // client's builder is checked against an independent one.
    static QByteArray frame(int code, const QByteArray &payload = {})
    {
        return "^^" + QByteArray::number(code).rightJustified(4, '0') + payload + '\xFF';
    }

    // The script.
    QByteArray password = "secret";
    LogOn logOn = LogOn::Accept;
    // When not empty, sent instead of the answer that `logOn` chooses.
    QByteArray logOnReply;
    // Called once the right password is in, before it is answered: the client is then
    // connected and not yet logged on.
    std::function<void()> onPassword;
    // Blocks sent back when a request with this code arrives, each written on its own.
    QHash<int, QList<QByteArray>> replies;
    // Called for every request frame, after the scripted replies were sent.
    std::function<void(const Frame &)> onFrame;

    // What came in on the current (last) connection.
    QByteArray received;       // every byte, the log-on included
    QByteArray logOnBytes;     // the bytes taken as the password
    QList<Frame> frames;       // the request frames after the log-on
    int connections = 0;       // connections accepted so far
    bool clientClosed = false; // the current client went away

    bool hasClient() const
    {
        return m_client && m_client->state() == QAbstractSocket::ConnectedState;
    }
    // Sends a raw block to the current client and pushes it out.
    void send(const QByteArray &block)
    {
        if (!m_client)
            return;
        m_client->write(block);
        m_client->flush();
    }
    // The client's own port on the current connection; 0 without one.
    quint16 clientPort() const { return m_client ? m_client->peerPort() : 0; }
    void closeClient()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }
    QList<int> codes() const
    {
        QList<int> out;
        for (const Frame &f : frames)
            out.append(f.code);
        return out;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            if (m_client)
                m_client->abort();
            socket->setParent(this);
            m_client = socket;
            ++connections;
            received.clear();
            logOnBytes.clear();
            frames.clear();
            m_pending.clear();
            clientClosed = false;
            m_loggedOn = false;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // What comes while a block is handled is not announced again: take it too.
                while (socket == m_client && socket->bytesAvailable() > 0)
                    read();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket == m_client)
                    clientClosed = true;
            });
            // A program with no password set takes the connection as the log-on.
            if (password.isEmpty())
                answerLogOn();
        }
    }

    void answerLogOn()
    {
        m_loggedOn = true;
        const QPointer<QTcpSocket> alive(m_client);
        if (onPassword)
            onPassword();
        if (!alive)
            return;
        if (!logOnReply.isEmpty())
            send(logOnReply);
        else if (logOn == LogOn::Accept)
            send(frame(1001));
        else if (logOn == LogOn::Refuse)
            send(frame(1002));
    }

    void read()
    {
        const QByteArray block = m_client->readAll();
        received += block;
        m_pending += block;
        if (!m_loggedOn) {
            // The password comes alone, unframed; the client waits for its answer.
            if (password.startsWith(m_pending) && m_pending.size() < password.size())
                return;
            if (m_pending.startsWith(password)) {
                logOnBytes = password;
                m_pending.remove(0, password.size());
                answerLogOn();
            } else {
                logOnBytes = m_pending;
                m_pending.clear();
                return; // a wrong password gets no answer
            }
        }
        for (;;) {
            const qsizetype end = m_pending.indexOf('\xFF');
            if (end < 0)
                return;
            const QByteArray bytes = m_pending.left(end);
            m_pending.remove(0, end + 1);
            Frame f;
            if (bytes.startsWith("^^") && bytes.size() >= 6) {
                f.code = bytes.mid(2, 4).toInt();
                f.payload = bytes.mid(6);
            } else {
                f.payload = bytes; // recorded as it came, code 0
            }
            frames.append(f);
            const QPointer<QTcpSocket> alive(m_client);
            for (const QByteArray &reply : replies.value(f.code))
                send(reply);
            if (onFrame)
                onFrame(f);
            if (!alive)
                return;
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
    bool m_loggedOn = false;
};
