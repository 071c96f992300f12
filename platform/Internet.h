#pragma once
// Whether the computer has a network connection that could reach the Internet, and what
// counts as a network address.
#include <QString>

#include <optional>

namespace Platform {

// True when some network interface other than loopback is up and running (or the
// override says so).
bool isOnline();
// Pins isOnline()'s answer (tests); std::nullopt goes back to asking the system.
void setOnlineOverride(std::optional<bool> online);

// True when `text` is an IPv4 or IPv6 address, or a host name: dot-separated labels of
// letters, digits and hyphens, none beginning or ending with a hyphen, each of 1 to 63
// characters and 253 in all (a final dot allowed). Blanks, other characters and empty
// labels make it neither.
bool isAddressOrHostName(const QString &text);

} // namespace Platform
