// The Alpaca client on its own: device addresses, what goes on the wire, and how each
// kind of failure comes back.
#include "drivers/ascom/AlpacaTelescope.h"
#include "platform/Wait.h"

#include "AlpacaSimulator.h"
#include "LoopbackHttpServer.h"
#include "QtPrinting.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using Ascom::AlpacaAddress;
using Ascom::AlpacaTelescope;
using DriverCommon::DriverError;

namespace {

DriverError failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DriverError &e) {
        return e;
    }
    return {};
}

} // namespace

TEST(AlpacaAddress, WrittenForms)
{
    const struct
    {
        const char *text;
        bool ok;
        const char *host;
        int port;
        int device;
    } cases[] = {
        {"192.168.1.20:11111/0", true, "192.168.1.20", 11111, 0},
        {"mount.local:32323/2", true, "mount.local", 32323, 2},
        {"http://127.0.0.1:8080/1", true, "127.0.0.1", 8080, 1},
        {" telescope:11111 ", true, "telescope", 11111, 0},
        {"telescope", false, "", 0, 0},
        {"telescope/3", false, "", 0, 0},
        {"[::1]:5000/0", true, "::1", 5000, 0},
        {"", false, "", 0, 0},
        {":11111/0", false, "", 0, 0},
        {"host:0/0", false, "", 0, 0},
        {"host:65536/0", false, "", 0, 0},
        {"host:80/-1", false, "", 0, 0},
        {"host:80/0/extra", false, "", 0, 0},
        {"host:80/99999999999", false, "", 0, 0},
        {"host:port/0", false, "", 0, 0},
        {"ho st:80/0", false, "", 0, 0},
        {"user@host:80/0", false, "", 0, 0},
        {"[nonsense]:80/0", false, "", 0, 0},
        {"ASCOM.Simulator.Telescope", false, "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = AlpacaAddress::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(a.has_value(), c.ok);
        if (!a)
            continue;
        EXPECT_EQ(a->host, QString::fromLatin1(c.host));
        EXPECT_EQ(a->port, c.port);
        EXPECT_EQ(a->device, c.device);
        EXPECT_EQ(AlpacaAddress::parse(a->text())->text(), a->text());
    }
}

TEST(AlpacaTelescope, RequestsCarryTheClientAndAFreshTransaction)
{
    AlpacaSimulator sim(3);
    sim.siteLatitude = 1.0;
    AlpacaTelescope t(*AlpacaAddress::parse(sim.address()));
    // Numbers go with "." whatever the locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    t.set("Connected", true);
    t.put("SlewToAltAzAsync", {{"Azimuth", 123.25}, {"Altitude", 0.1}});
    EXPECT_EQ(t.get("SiteLatitude"), QVariant(1));
    EXPECT_TRUE(t.flag("CanPark"));
    QLocale::setDefault(previous);

    ASSERT_EQ(sim.requests.size(), 4);
    EXPECT_EQ(sim.commands(), (QStringList{"connected Connected=True",
                                           "slewtoaltazasync Altitude=0.1 Azimuth=123.25"}));
    const QString client = sim.requests.first().parameters.value("ClientID");
    EXPECT_GT(client.toUInt(), 0u);
    quint32 last = 0;
    for (const auto &r : sim.requests) {
        EXPECT_EQ(r.parameters.value("ClientID"), client);
        const quint32 transaction = r.parameters.value("ClientTransactionID").toUInt();
        EXPECT_GT(transaction, last);
        last = transaction;
    }
    EXPECT_EQ(sim.requests.at(2).verb, "GET");
    EXPECT_EQ(sim.requests.at(2).member, "sitelatitude");
    EXPECT_DOUBLE_EQ(sim.azimuth, 123.25);
}

TEST(AlpacaTelescope, FailuresComeBackWithTheirNumberAndText)
{
    AlpacaSimulator sim;
    AlpacaTelescope t(*AlpacaAddress::parse(sim.address()));
    // The telescope's own error.
    DriverError e = failureOf([&] { t.get("Altitude"); });
    EXPECT_EQ(e.number, AlpacaSimulator::kNotConnected);
    EXPECT_EQ(e.description, "Not connected");
    // HTTP errors, with the device's reason.
    e = failureOf([&] { t.get("NoSuchMember"); });
    EXPECT_EQ(e.number, AlpacaTelescope::kErrNoAnswer);
    EXPECT_EQ(e.description, "The telescope refused GET NoSuchMember (HTTP 400): Unknown member");
    // A Boolean that is none.
    sim.connected = true;
    e = failureOf([&] { t.flag("Altitude"); });
    EXPECT_EQ(e.description, "The telescope's Altitude is not True or False.");

    // Answers that are not Alpaca replies.
    LoopbackHttpServer web;
    web.route("/api/v1/telescope/0/slewing", 200, "<html>hello</html>");
    web.route("/api/v1/telescope/0/atpark", 200, R"({"ErrorNumber":0,"ErrorMessage":""})");
    web.route("/api/v1/telescope/0/tracking", 200,
              R"({"Value":false,"ErrorNumber":1032,"ErrorMessage":"Parked\u0007 now"})");
    web.route("/api/v1/telescope/0/azimuth", 200, QByteArray(70000, ' '));
    AlpacaTelescope w(*AlpacaAddress::parse(QStringLiteral("127.0.0.1:%1/0").arg(web.port())));
    EXPECT_EQ(failureOf([&] { w.get("Slewing"); }).description,
              "The telescope's answer to GET Slewing is not an Alpaca reply.");
    EXPECT_EQ(failureOf([&] { w.get("AtPark"); }).description,
              "The telescope's answer to GET AtPark holds no value.");
    e = failureOf([&] { w.get("Tracking"); });
    EXPECT_EQ(e.number, 1032);
    EXPECT_EQ(e.description, "Parked now");
    EXPECT_EQ(failureOf([&] { w.get("Azimuth"); }).description,
              "The telescope's answer to GET Azimuth is too large.");
}

TEST(AlpacaTelescope, ATelescopeThatDoesNotAnswerMissesTheDeadline)
{
    AlpacaSimulator sim;
    sim.stalled.insert("slewing");
    AlpacaTelescope t(*AlpacaAddress::parse(sim.address()));
    QElapsedTimer timer;
    timer.start();
    const DriverError e = failureOf([&] { t.get("Slewing", 300); });
    EXPECT_EQ(e.number, AlpacaTelescope::kErrNoAnswer);
    EXPECT_EQ(e.description,
              "The telescope at " + sim.address() + " did not answer GET Slewing within 1 s.");
    EXPECT_GE(timer.elapsed(), 250);
    // The link goes on.
    EXPECT_EQ(t.get("CanPark"), QVariant(true));
}

// A command given up on at its deadline keeps its request open: its late answer says
// whether the telescope took it after all, and a connection that goes without an answer says
// that none will come. Commands go on connections of their own: however many wait, the reads
// go on, and a command left open is closed (its outcome unknown) only past a generous cap.
TEST(AlpacaTelescope, TheLateAnswerToACommandGivenUpOnIsHeard)
{
    using Late = AlpacaTelescope::Late;
    AlpacaSimulator sim;
    sim.connected = true;
    sim.lateAloneMs.insert("slewtoaltazasync", 800);
    AlpacaTelescope t(*AlpacaAddress::parse(sim.address()));
    QList<Late> heard;
    const auto late = [&heard](Late outcome) { heard << outcome; };
    const auto waitHeard = [&heard](qsizetype n) {
        return Platform::waitUntil([&] { return heard.size() >= n; }, 5000) ==
               Platform::WaitResult::Done;
    };
    const AlpacaTelescope::Parameters target = {{"Azimuth", 120.0}, {"Altitude", 30.0}};
    EXPECT_EQ(failureOf([&] { t.putCommand("SlewToAltAzAsync", target, 200, late); }).number,
              AlpacaTelescope::kErrNoAnswer);
    EXPECT_TRUE(t.lastRequestTimedOut());
    EXPECT_EQ(t.openCommands(), 1);
    EXPECT_TRUE(heard.isEmpty()); // never inside the call
    ASSERT_TRUE(waitHeard(1));
    EXPECT_EQ(heard, QList<Late>{Late::CarriedOut});
    EXPECT_DOUBLE_EQ(sim.azimuth, 120.0);
    EXPECT_EQ(t.openCommands(), 0);

    // Refused when it came: nothing was carried out.
    heard.clear();
    const AlpacaTelescope::Parameters outOfRange = {{"Azimuth", 400.0}, {"Altitude", 30.0}};
    EXPECT_NE(failureOf([&] { t.putCommand("SlewToAltAzAsync", outOfRange, 200, late); }).number,
              0);
    ASSERT_TRUE(waitHeard(1));
    EXPECT_EQ(heard, QList<Late>{Late::Refused});

    // The connection goes before the answer: no answer will come, and the mount may carry
    // the command out all the same.
    heard.clear();
    sim.lateAloneMs.clear();
    sim.droppedMs.insert("slewtoaltazasync", 300);
    EXPECT_NE(failureOf([&] { t.putCommand("SlewToAltAzAsync", target, 200, late); }).number, 0);
    EXPECT_EQ(t.lastFailure(), AlpacaTelescope::Failure::Unreachable);
    EXPECT_TRUE(heard.isEmpty()); // failed in the call itself: its caller knows

    // A mount that never answers: many commands wait, the reads go on, and the first is
    // closed only for the one past the cap, told as unknown.
    sim.stalled.insert("park");
    for (int i = 0; i < AlpacaTelescope::kMaxLateAnswers; ++i)
        failureOf([&] { t.putCommand("Park", {}, 100, late); });
    EXPECT_EQ(t.get("CanPark"), QVariant(true));
    Platform::waitFor(200);
    EXPECT_TRUE(heard.isEmpty());
    failureOf([&] { t.putCommand("Park", {}, 100, late); });
    ASSERT_TRUE(waitHeard(1));
    EXPECT_EQ(heard, QList<Late>{Late::Unknown});
    EXPECT_EQ(t.get("CanPark"), QVariant(true));
}

TEST(AlpacaTelescope, OnlyTheConfiguredHostIsContacted)
{
    // A device that sends the client elsewhere: the client does not follow.
    LoopbackHttpServer elsewhere;
    elsewhere.route("/api/v1/telescope/0/slewing", 200,
                    R"({"Value":false,"ErrorNumber":0,"ErrorMessage":""})");
    QTcpServer redirecting;
    ASSERT_TRUE(redirecting.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&redirecting, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = redirecting.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &elsewhere] {
            s->readAll();
            s->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + elsewhere.base().toLatin1() +
                     "/api/v1/telescope/0/slewing\r\nContent-Length: 0\r\n\r\n");
        });
    });
    AlpacaTelescope t(
        *AlpacaAddress::parse(QStringLiteral("127.0.0.1:%1/0").arg(redirecting.serverPort())));
    const DriverError e = failureOf([&] { t.get("Slewing"); });
    EXPECT_EQ(e.number, AlpacaTelescope::kErrNoAnswer);
    EXPECT_EQ(e.description, "The telescope refused GET Slewing (HTTP 307).");
    EXPECT_TRUE(elsewhere.requests.isEmpty());
}
