#include "platform/driverlink/ReportPasser.h"

#include <utility>

namespace Platform {

ReportPasser::ReportPasser(Pass pass) : m_pass(std::move(pass))
{
}

void ReportPasser::offer(const QString &text)
{
    m_latest = text;
    m_pending = true;
    if (!m_busy)
        run();
}

void ReportPasser::run()
{
    m_busy = true;
    // Whatever arrives while m_pass runs sets m_pending again; it is passed on by this loop
    // (or by a nested run after clearBusy), so no report is left behind when it ends.
    while (m_pending) {
        m_pending = false;
        const QString text = m_latest;
        if (m_pass)
            m_pass(text);
    }
    m_busy = false;
}

} // namespace Platform
