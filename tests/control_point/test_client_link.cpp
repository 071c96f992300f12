// The client link: greeting, log-on, the deadline and the replacement of the client.
#include "ControlPointTestSupport.h"

#include "ComputerProxy.h"

using namespace CpTest;

TEST(ClientLink, GreetingOnlyUntilThePasswordIsWhole)
{
    ControlPointUnderTest cp;
    auto client = cp.connectClient();
    ASSERT_TRUE(client->connected());
    ASSERT_GE(client->waitFor("Password Required"), 0);
    // Commands before the log-on are neither obeyed nor answered.
    client->sendRaw("QU");
    client->settle();
    client->sendRaw("ORL");
    ASSERT_GE(client->waitFor("MSG:Log On Accepted."), 0);
    ASSERT_GE(client->waitForPrefix("NSBW: "), 0);
    // Nothing but the greeting came before the acceptance; the name and the burst after.
    EXPECT_EQ(client->lines.indexOf("Password Required"), 0);
    EXPECT_EQ(client->lines.indexOf("MSG:Log On Accepted."), 1);
    EXPECT_EQ(client->lines.value(2), "TELESCOPENAME: NONE");
    EXPECT_EQ(client->lines.value(3), "MOVING:False");
    EXPECT_EQ(cp.core.panel().LBLLR, "Password Accepted.");
}

TEST(ClientLink, WrongPasswordGetsNothingAndTheDeadlineEndsIt)
{
    PinnedClock pinned(QDateTime(QDate(2024, 3, 1), QTime(22, 0), QTimeZone::utc()));
    ControlPointUnderTest cp;
    auto client = cp.connectClient();
    ASSERT_GE(client->waitFor("Password Required"), 0);
    // Text that holds the password among other text is not the password.
    client->sendRaw("xxQUORLxx");
    client->send("STATUS?");
    client->settle(1500);
    EXPECT_EQ(client->lines, QStringList{"Password Required"});
    // Even the password itself cannot rescue a spoiled log-on.
    client->sendRaw("QUORL");
    client->settle(500);
    EXPECT_EQ(client->lines, QStringList{"Password Required"});
    // No telescope is loaded, and still the deadline applies.
    pinned.clock.advanceSecs(61);
    ASSERT_GE(client->waitFor("MSG:Timed Out Waiting for Password!", 5000), 0);
    EXPECT_TRUE(client->waitForDisconnect());
    EXPECT_EQ(client->lines.size(), 2);
}

TEST(ClientLink, NewcomerReplacesTheClientOnlyAfterItsLogOn)
{
    ControlPointUnderTest cp;
    auto first = cp.loggedOnClient();
    auto stranger = cp.connectClient();
    ASSERT_GE(stranger->waitFor("Password Required"), 0);
    stranger->sendRaw("guess");
    stranger->settle();
    // The first client is still served.
    const int mark = first->lines.size();
    first->send("TELESCOPENAME?");
    EXPECT_GE(first->waitFor("TELESCOPENAME: NONE", 5000, mark), 0);
    ASSERT_TRUE(first->connected());

    // A newcomer that logs on takes over; the first client is dropped without a word.
    auto second = cp.connectClient();
    ASSERT_GE(second->waitFor("Password Required"), 0);
    const int before = first->lines.size();
    ASSERT_TRUE(second->logOn());
    EXPECT_TRUE(first->waitForDisconnect());
    EXPECT_EQ(first->lines.size(), before);
    second->send("NUMTASKS?");
    EXPECT_GE(second->waitFor("NUMTASKS: 0"), 0);
}

TEST(ClientLink, EmptyPasswordTakesTheFirstTextAsLogOn)
{
    ControlPointUnderTest cp([] {
        // The network dialog stores an empty password this way.
        ControlPoint::saveControlPW(QString());
    });
    auto client = cp.connectClient();
    ASSERT_GE(client->waitFor("Accepted Connection."), 0);
    client->send("NUMTASKS?");
    ASSERT_GE(client->waitFor("MSG:Log On Accepted."), 0);
    client->settle();
    // The text that logged on was not obeyed.
    EXPECT_EQ(client->lines.indexOf(QRegularExpression("^NUMTASKS:")), -1);
    client->send("NUMTASKS?");
    EXPECT_GE(client->waitFor("NUMTASKS: 0"), 0);
}

TEST(ClientLink, PasswordComesFromTheSecretStoreNotTheSettingsFile)
{
    ControlPointUnderTest cp([] { setting("ControlPW", "s3cret"); });
    // The clear-text password moved into the secret store and out of the settings file.
    EXPECT_TRUE(Platform::GetSetting(kApp, kSection, "ControlPW", "<none>") == "<none>");
    QFile ini(Platform::settingsFilePath(kApp));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
    auto client = cp.connectClient();
    ASSERT_TRUE(client->logOn("s3cret"));
}

// Listening on every interface, the control point takes its clients itself whatever web
// proxy the computer's settings name.
TEST(ClientLink, AWebProxyOfTheComputerNeverListensInItsPlace)
{
    ComputerProxy proxy;
    ASSERT_TRUE(proxy.listening());
    ControlPointUnderTest cp(
        [] { setting(QStringLiteral("ListenIP"), QStringLiteral("0.0.0.0")); });
    ASSERT_TRUE(cp.started);
    auto client = cp.loggedOnClient();
    EXPECT_TRUE(client->connected());
    EXPECT_TRUE(proxy.requests().isEmpty());
}
