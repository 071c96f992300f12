#include "platform/HttpFetch.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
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

    // `server` (when given) is the listening socket to use, a QSslServer for https.
    explicit LoopbackServer(Responder respond, std::unique_ptr<QTcpServer> server = nullptr)
        : m_server(server ? std::move(server) : std::make_unique<QTcpServer>()),
          m_respond(std::move(respond))
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        // A QSslServer hands a connection over only once its handshake is done.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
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
        const QString scheme = qobject_cast<QSslServer *>(m_server.get()) ? QStringLiteral("https")
                                                                          : QStringLiteral("http");
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(scheme)
                        .arg(m_server->serverPort())
                        .arg(path));
    }
    quint16 port() const { return m_server->serverPort(); }
    bool listening() const { return m_server->isListening(); }

    int requests = 0;
    QByteArray lastHead;

private:
    std::unique_ptr<QTcpServer> m_server;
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

TEST(HttpFetch, LoopbackHostsAreTold)
{
    for (const char *host : {"localhost", "LocalHost", "127.0.0.1", "127.4.5.6", "::1"})
        EXPECT_TRUE(HttpFetch::isLoopbackHost(QString::fromLatin1(host))) << host;
    for (const char *host : {"", "192.0.2.1", "0.0.0.0", "example.org", "localhost.example.org",
                             "::ffff:192.0.2.1", "127.0.0.1.example.org"})
        EXPECT_FALSE(HttpFetch::isLoopbackHost(QString::fromLatin1(host))) << host;
}

TEST(HttpFetch, TestsReachThisComputerOnly)
{
    ASSERT_TRUE(HttpFetch::loopbackOnly()) << "the test programs run loopback only";
    // Anything that got past the guard would meet this proxy first.
    LoopbackServer proxy([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", "reached");
    });
    const QNetworkProxy saved = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    HttpFetch::clearRefusedHosts();
    const auto plain =
        HttpFetch::get(QUrl(QStringLiteral("http://192.0.2.10/news.txt")), 5000, 1024);
    const auto secure = HttpFetch::post(QUrl(QStringLiteral("https://www.example.org/q")), "a=1",
                                        "application/x-www-form-urlencoded", 5000, 1024);
    QNetworkProxy::setApplicationProxy(saved);
    EXPECT_EQ(proxy.requests, 0);
    EXPECT_FALSE(plain.ok);
    EXPECT_FALSE(secure.ok);
    EXPECT_TRUE(plain.errorText.contains(QStringLiteral("192.0.2.10")))
        << plain.errorText.toStdString();
    EXPECT_EQ(HttpFetch::refusedHosts(),
              (QStringList{QStringLiteral("192.0.2.10"), QStringLiteral("www.example.org")}));
}

TEST(HttpFetch, ARedirectAwayFromThisComputerIsRefused)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 302 Found\r\nLocation: http://192.0.2.11/elsewhere\r\n"
                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    });
    HttpFetch::clearRefusedHosts();
    const auto r = HttpFetch::get(server.url(QStringLiteral("/old")), 5000, 1024);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(HttpFetch::refusedHosts(), QStringList{QStringLiteral("192.0.2.11")});
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("192.0.2.11"))) << r.errorText.toStdString();
}

namespace {

// A certificate for 127.0.0.1 that no one has signed: a fetch must refuse it unless the
// test itself makes it trusted.
constexpr char kTestKey[] = "-----BEGIN PRIVATE KEY-----\n"
                            "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgf0xeVyf/zL1sjgpX\n"
                            "JbxFfErE/CGM0vu7zgH4db8j6zGhRANCAARfm1lQMRHdZ81KukCDtX4Y0r/ySEiN\n"
                            "Hh7+2sZo0lilMelot7qrRd76m1Fp72dZnOU5/JzzUET3J6A3dtF24EpK\n"
                            "-----END PRIVATE KEY-----\n";
constexpr char kTestCert[] = "-----BEGIN CERTIFICATE-----\n"
                             "MIIBjzCCATagAwIBAgIUQ8dBoa0ldKOgr6ec9beHrVakPywwCgYIKoZIzj0EAwIw\n"
                             "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNzAxNDEwOVoYDzIxMjYxMTIz\n"
                             "MDE0MTA5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                             "PQMBBwNCAARfm1lQMRHdZ81KukCDtX4Y0r/ySEiNHh7+2sZo0lilMelot7qrRd76\n"
                             "m1Fp72dZnOU5/JzzUET3J6A3dtF24EpKo2QwYjAdBgNVHQ4EFgQUeUfyxLRy3n6O\n"
                             "1tz4trikzzWY+KgwHwYDVR0jBBgwFoAUeUfyxLRy3n6O1tz4trikzzWY+KgwDwYD\n"
                             "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC\n"
                             "ID1U8pUSHcK58uDqzKqz4vT9WSsbNA1lIe7mkbKaW6VOAiBRHJrRDuYL2+ONK7ID\n"
                             "SfvWIKkaAZxJnaVMme7iwU2qsg==\n"
                             "-----END CERTIFICATE-----\n";

std::unique_ptr<QTcpServer> tlsServer()
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(QByteArray(kTestCert)));
    config.setPrivateKey(QSslKey(QByteArray(kTestKey), QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
    server->setSslConfiguration(config);
    return server;
}

// Makes the test certificate a trusted root for this process while it lives.
class TrustTestCertificate
{
public:
    TrustTestCertificate() : m_saved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration config = m_saved;
        config.addCaCertificate(QSslCertificate(QByteArray(kTestCert)));
        QSslConfiguration::setDefaultConfiguration(config);
    }
    ~TrustTestCertificate() { QSslConfiguration::setDefaultConfiguration(m_saved); }
    TrustTestCertificate(const TrustTestCertificate &) = delete;
    TrustTestCertificate &operator=(const TrustTestCertificate &) = delete;

private:
    QSslConfiguration m_saved;
};

bool tlsAvailable()
{
    return QSslSocket::supportsSsl() && !QSslCertificate(QByteArray(kTestCert)).isNull() &&
           !QSslKey(QByteArray(kTestKey), QSsl::Ec).isNull();
}

} // namespace

TEST(HttpFetch, LengthClaimedOverTheCapStopsAtOnce)
{
    // The head promises far more than the cap; the server then stalls. The fetch must
    // give up on the header, not wait for the deadline.
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 900000000\r\n\r\nabc");
    });
    const auto r = HttpFetch::get(server.url(), 10000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("1000"))) << r.errorText.toStdString();
    EXPECT_LE(r.body.size(), 1000);
}

TEST(HttpFetch, LengthClaimedUnderTheTruthReadsOnlyWhatWasClaimed)
{
    // The server says 5 bytes and sends 5000: the answer is the 5 bytes, the rest is
    // not the body and never grows it past the cap.
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n" +
                 QByteArray(5000, 'q'));
        s->disconnectFromHost();
    });
    const auto r = HttpFetch::get(server.url(), 5000, 1000);
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray(5, 'q'));
}

TEST(HttpFetch, EndlessChunkedStreamIsStoppedAtTheCap)
{
    // Chunks keep coming, with no length known in advance and no end.
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        auto *tick = new QTimer(s);
        QObject::connect(tick, &QTimer::timeout, s, [s] {
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write("400\r\n" + QByteArray(0x400, 'c') + "\r\n");
        });
        tick->start(1);
    });
    const auto r = HttpFetch::get(server.url(), 10000, 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_LE(r.body.size(), 5000);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("5000"))) << r.errorText.toStdString();
}

TEST(HttpFetch, TricklingServerStillMeetsTheDeadline)
{
    // A byte now and then keeps the connection alive; the whole request's deadline holds.
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        auto *tick = new QTimer(s);
        QObject::connect(tick, &QTimer::timeout, s, [s] {
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write("t");
        });
        tick->start(5);
    });
    const auto r = HttpFetch::get(server.url(), 150, 1000000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut);
}

TEST(HttpFetch, ServerThatClosesEarlyIsAFailureNotACutAnswer)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'h'));
        s->disconnectFromHost();
    });
    const auto r = HttpFetch::get(server.url(), 5000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpFetch, EndlessRedirectsAreCutOff)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        s->write("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n"
                 "Connection: close\r\n\r\n");
        s->disconnectFromHost();
    });
    const auto r = HttpFetch::get(server.url(), 10000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.errorText.isEmpty());
    // Ten redirects are followed. Qt may send a request again on a fresh connection when
    // the server has just closed the old one, so a few more may arrive, but never an endless run.
    EXPECT_LE(server.requests, 25) << r.errorText.toStdString();
}

TEST(HttpFetch, RedirectToAnotherKindOfAddressIsRefused)
{
    for (const QByteArray &target : {QByteArray("file:///etc/passwd"),
                                     QByteArray("ftp://127.0.0.1/x"), QByteArray("data:,hello")}) {
        LoopbackServer server([target](QTcpSocket *s, const QByteArray &, const QByteArray &) {
            s->write("HTTP/1.1 302 Found\r\nLocation: " + target +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
        const auto r = HttpFetch::get(server.url(), 5000, 100000);
        EXPECT_FALSE(r.ok) << target.constData();
        EXPECT_FALSE(r.body.contains("root:")) << target.constData();
        EXPECT_FALSE(r.body.contains("hello")) << target.constData();
    }
}

TEST(HttpFetch, HugeCapIsAcceptedAndDoesNotOverflow)
{
    LoopbackServer server([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", QByteArray(3000, 'w'));
    });
    const auto r = HttpFetch::get(server.url(), 5000, std::numeric_limits<qint64>::max());
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    EXPECT_EQ(r.body, QByteArray(3000, 'w'));
}

TEST(HttpFetch, UntrustedCertificateIsRefused)
{
    if (!tlsAvailable())
        GTEST_SKIP() << "no TLS backend";
    LoopbackServer server([](QTcpSocket *s, const QByteArray &,
                             const QByteArray &) { reply(s, "200 OK", "secret page"); },
                          tlsServer());
    ASSERT_TRUE(server.listening());
    const auto r = HttpFetch::get(server.url(), 5000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(server.requests, 0);
}

TEST(HttpFetch, HttpsNeverRedirectsDownToHttp)
{
    if (!tlsAvailable())
        GTEST_SKIP() << "no TLS backend";
    TrustTestCertificate trust;
    LoopbackServer plain([](QTcpSocket *s, const QByteArray &, const QByteArray &) {
        reply(s, "200 OK", "plain page");
    });
    const QByteArray down = plain.url(QStringLiteral("/plain")).toEncoded();
    LoopbackServer secure(
        [down](QTcpSocket *s, const QByteArray &head, const QByteArray &) {
            if (head.startsWith("GET /down "))
                s->write("HTTP/1.1 302 Found\r\nLocation: " + down +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            else
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nsafe");
            s->disconnectFromHost();
        },
        tlsServer());
    ASSERT_TRUE(secure.listening());

    // The trusted server works over https ...
    const auto good = HttpFetch::get(secure.url(QStringLiteral("/ok")), 5000, 1000);
    EXPECT_TRUE(good.ok) << good.errorText.toStdString();
    EXPECT_EQ(good.body, QByteArray("safe"));
    // ... but its redirect to plain http is not followed.
    const auto r = HttpFetch::get(secure.url(QStringLiteral("/down")), 5000, 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.body.contains("plain page"));
    EXPECT_EQ(plain.requests, 0);
}
