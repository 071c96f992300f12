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
