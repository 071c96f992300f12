#include "platform/Internet.h"

#include <QNetworkInterface>

#include <atomic>

namespace Platform {

namespace {
// -1: ask the system; 0/1: the pinned answer.
std::atomic<int> g_override{-1};
} // namespace

bool isOnline()
{
    const int pinned = g_override.load();
    if (pinned >= 0)
        return pinned == 1;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

void setOnlineOverride(std::optional<bool> online)
{
    g_override.store(online ? (*online ? 1 : 0) : -1);
}

} // namespace Platform
