#include "platform/Internet.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

using namespace Platform;

TEST(Internet, OverridePinsTheAnswerAndClearingItAsksTheSystem)
{
    setOnlineOverride(true);
    EXPECT_TRUE(isOnline());
    setOnlineOverride(false);
    EXPECT_FALSE(isOnline());
    setOnlineOverride(std::nullopt);

    bool expected = false;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
            !f.testFlag(QNetworkInterface::IsLoopBack))
            expected = true;
    }
    EXPECT_EQ(isOnline(), expected);
}

TEST(Internet, AddressesAndHostNames)
{
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"127.0.0.1", true},
        {"192.168.1.5", true},
        {"::1", true},
        {"fe80::1", true},
        {"localhost", true},
        {"dish-2.radio.example.org", true},
        {"dish.example.org.", true},
        {"opeia A", false},
        {"", false},
        {"a..b", false},
        {"-dish", false},
        {"dish-", false},
        {"999.1.1.1", false},
        {"dish_1", false},
        {"dish;rm", false},
        {"caf\xc3\xa9", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isAddressOrHostName(QString::fromUtf8(c.text)), c.ok) << c.text;
    EXPECT_FALSE(isAddressOrHostName(QString(64, u'a')));
    EXPECT_TRUE(isAddressOrHostName(QString(63, u'a')));
    QString longName;
    for (int i = 0; i < 64; ++i)
        longName += QStringLiteral("abc.");
    EXPECT_FALSE(isAddressOrHostName(longName + QStringLiteral("org")));
}
