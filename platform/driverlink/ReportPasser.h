#pragma once
// Passes a report receiver's texts on (to a client, a chart, a log) without ever losing the
// newest one. Passing a report on may yield to the event loop (a socket write, a wait), and
// the driver may report again inside it. Such a nested report is not passed on nested: it
// is kept, and as soon as the pass in progress has returned, the newest kept text is passed
// on. So a burst of positions may skip stale ones, but the last position always goes out.
#include <QString>

#include <functional>

namespace Platform {

class ReportPasser
{
public:
    using Pass = std::function<void(const QString &text)>;
    explicit ReportPasser(Pass pass);

    // Takes one report (every report, repeats included): passes it on at once, or keeps it
    // when a pass is in progress.
    void offer(const QString &text);
    // A pass is in progress (nested reports are being kept).
    bool isBusy() const { return m_busy; }
    // Lets the next report through at once even while a pass is still in progress (a host
    // starting a new move does this, so one pass stuck in a long wait cannot hold back the
    // reports of the move). A report kept meanwhile is not lost: the pass in progress
    // still hands it on when it returns.
    void clearBusy() { m_busy = false; }

private:
    void run();

    Pass m_pass;
    QString m_latest;
    bool m_pending = false;
    bool m_busy = false;
};

} // namespace Platform
