#pragma once
// Whether the computer has a network connection that could reach the Internet.
#include <optional>

namespace Platform {

// True when some network interface other than loopback is up and running (or the
// override says so).
bool isOnline();
// Pins isOnline()'s answer (tests); std::nullopt goes back to asking the system.
void setOnlineOverride(std::optional<bool> online);

} // namespace Platform
