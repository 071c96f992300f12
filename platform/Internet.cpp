/*
 * Answers two separate questions: whether a network interface other than loopback is running, and
 * whether a text has the form of an address or host name. Neither contacts another computer; a
 * name that passes may still not resolve.
 */
#include "platform/Internet.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>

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

bool isAddressOrHostName(const QString &text)
{
    QHostAddress address;
    if (!text.isEmpty() && address.setAddress(text))
        return true;
    // The final dot goes before the length check, so it does not count towards the 253, and "."
    // alone becomes empty and fails.
    QString name = text;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    // A name of digits and dots alone would be an address, and is not a valid one.
    bool onlyDigits = true;
    // split() keeps empty parts, so "a..b" yields an empty label and is refused.
    for (const QString &label : name.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool digit = u >= u'0' && u <= u'9';
            const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
            if (!digit && !letter && u != u'-')
                return false;
            onlyDigits = onlyDigits && digit;
        }
    }
    return !onlyDigits;
}

} // namespace Platform
