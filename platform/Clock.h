#pragma once
// The computer clock, behind a seam so that tests run on a fake clock.
#include <QDateTime>

namespace Platform {

class Clock
{
public:
    virtual ~Clock() = default;
    // The computer's local clock time (what the system clock shows).
    virtual QDateTime nowLocal() const = 0;
    virtual QDateTime nowUtc() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime nowLocal() const override { return QDateTime::currentDateTime(); }
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that stands still until told to move.
class FakeClock : public Clock
{
public:
    explicit FakeClock(const QDateTime &utc) : m_utc(utc.toUTC()) {}
    QDateTime nowLocal() const override { return m_utc.toLocalTime(); }
    QDateTime nowUtc() const override { return m_utc; }
    void set(const QDateTime &utc) { m_utc = utc.toUTC(); }
    void advanceSecs(qint64 s) { m_utc = m_utc.addSecs(s); }
    void advanceMs(qint64 ms) { m_utc = m_utc.addMSecs(ms); }

private:
    QDateTime m_utc;
};

// The process clock; defaults to the system clock. setClock(nullptr) restores it.
Clock &clock();
void setClock(Clock *c);

} // namespace Platform
