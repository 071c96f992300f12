#include "platform/HttpFetch.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Platform;

namespace {

// A tiny HTTP server on the loopback address. Each connection reads the request head
// (and a body of Content-Length bytes) and hands it to `respond`, which writes what the
// test wants on the socket, or nothing at all.
class LoopbackServer
{
public:
    using Responder =
        std::function<void(QTcpSocket *, const QByteArray &head, const QByteArray &body)>;

    explicit LoopbackServer(Responder respond) : m_respond(std::move(respond))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0 || buffer->isNull())
                        return;
                    const QByteArray head = buffer->left(end);
                    qsizetype length = 0;
                    for (const QByteArray &line : head.split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (buffer->size() < end + 4 + length)
                        return;
                    const QByteArray body = buffer->mid(end + 4, length);
                    *buffer = QByteArray(); // answered; null marks it
                    ++requests;
                    lastHead = head;
                    m_respond(s, head, body);
                });
            }
        });
    }
    QUrl url(const QString &path = QStringLiteral("/news.txt")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    quint16 port() const { return m_server.serverPort(); }
    bool listening() const { return m_server.isListening(); }

    int requests = 0;
    QByteArray lastHead;

private:
    QTcpServer m_server;
    Responder m_respond;
};

void reply(QTcpSocket *s, const QByteArray &status, const QByteArray &body)
{
    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
}

} // namespace

TEST(HttpFetch, GetsATinyReply)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", "Horizel news\r\nVersion 1.2\r\n");
    });
    ASSERT_TRUE(server.listening());
    const auto r = HttpFetch::get(server.url(), 5000, 1024, nullptr, nullptr,
                                  {{"User-Agent", "Horizel-test"}});
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.body, QByteArray("Horizel news\r\nVersion 1.2\r\n"));
    EXPECT_TRUE(r.errorText.isEmpty());
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.aborted);
    EXPECT_TRUE(server.lastHead.startsWith("GET /news.txt HTTP/1.1"));
    EXPECT_TRUE(server.lastHead.contains("User-Agent: Horizel-test"));
}

TEST(HttpFetch, PostsABody)
{
    QByteArray received;
    LoopbackServer server([&](QTcpSocket *s, const QByteArray &, const QByteArray &body) {
        received = body;
        reply(s, "200 OK", "got it");
    });
    const auto r = HttpFetch::post(server.url(QStringLiteral("/query")), "name=J0534+2200",
                                   "application/x-www-form-urlencoded", 5000, 1024);
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(received, QByteArray("name=J0534+2200"));
    EXPECT_EQ(r.body, QByteArray("got it"));
    EXPECT_TRUE(server.lastHead.startsWith("POST /query"));
}

TEST(HttpFetch, StalledServerMeetsTheDeadline)
{
    LoopbackServer server([](QTcpSocket *, const QByteArray &, const QByteArray &) {
        // never answers
    });
    const auto r = HttpFetch::get(server.url(), 100, 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.aborted);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_EQ(server.requests, 1);
}

TEST(HttpFetch, BodyOverTheCapFails)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", QByteArray(5000, 'x'));
    });
    const auto r = HttpFetch::get(server.url(), 5000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_LE(r.body.size(), 1000);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("1000"))) << r.errorText.toStdString();
}

TEST(HttpFetch, StreamWithoutLengthOverTheCapFails)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        // no Content-Length: the body runs until the connection closes
        s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(8000, 'y'));
        s->disconnectFromHost();
    });
    const auto r = HttpFetch::get(server.url(), 5000, 3000);
    EXPECT_FALSE(r.ok);
    EXPECT_LE(r.body.size(), 3000);
}

TEST(HttpFetch, BodyExactlyAtTheCapIsFine)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", QByteArray(1000, 'z'));
    });
    const auto r = HttpFetch::get(server.url(), 5000, 1000);
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.body.size(), 1000);
}

TEST(HttpFetch, AbortFlagEndsTheRequest)
{
    LoopbackServer server([](QTcpSocket *, const QByteArray &, const QByteArray &) {});
    bool abort = false;
    QTimer::singleShot(20, [&] { abort = true; });
    const auto r = HttpFetch::get(server.url(), 10000, 1024, &abort);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
    EXPECT_FALSE(r.timedOut);
}

TEST(HttpFetch, GuardGoneCountsAsAborted)
{
    LoopbackServer server([](QTcpSocket *, const QByteArray &, const QByteArray &) {});
    auto *window = new QObject;
    QTimer::singleShot(20, window, [window] { window->deleteLater(); });
    const auto r = HttpFetch::get(server.url(), 10000, 1024, nullptr, window);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.aborted);
}

TEST(HttpFetch, ErrorStatusIsNotOkButKeepsStatusAndBody)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "404 Not Found", "nothing here");
    });
    const auto r = HttpFetch::get(server.url(), 5000, 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 404);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpFetch, RefusedConnectionIsAnError)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const auto r =
        HttpFetch::get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 5000, 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpFetch, OnlyWebAddressesAreFetched)
{
    for (const char *u : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url", "http://"}) {
        const auto r = HttpFetch::get(QUrl(QString::fromLatin1(u)), 1000, 1024);
        EXPECT_FALSE(r.ok) << u;
        EXPECT_FALSE(r.errorText.isEmpty()) << u;
        EXPECT_TRUE(r.body.isEmpty()) << u;
    }
}

TEST(HttpFetch, FollowsARedirectOnTheSameServer)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &head, const QByteArray &) {
        if (head.startsWith("GET /old "))
            s->write("HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n"
                     "Connection: close\r\n\r\n");
        else
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nnew");
        s->disconnectFromHost();
    });
    const auto r = HttpFetch::get(server.url(QStringLiteral("/old")), 5000, 1024);
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray("new"));
    EXPECT_EQ(server.requests, 2);
}
