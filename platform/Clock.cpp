/*
 * Keeps the replaceable process clock in one atomic pointer, not owned here.
 */
#include "platform/Clock.h"

#include <atomic>

namespace Platform {

namespace {
SystemClock g_systemClock;
std::atomic<Clock *> g_clock{nullptr};
} // namespace

Clock &clock()
{
    // Loaded once, so a concurrent setClock(nullptr) cannot slip between test and dereference.
    Clock *c = g_clock.load();
    return c ? *c : g_systemClock;
}

void setClock(Clock *c)
{
    g_clock.store(c);
}

} // namespace Platform
