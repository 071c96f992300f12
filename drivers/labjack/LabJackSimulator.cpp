/*
 * Keeps two simulated axes and a table of written line states, and brings the axes up to date only
 * when asked. No timer runs: each device operation calls advance(), which turns the time since the
 * last call into movement, before it changes a line or answers. Motor and direction have no
 * variables of their own; they are read back from the line table through the pin map's active
 * levels, so digitalOut() alone steers the axes.
 */
#include "drivers/labjack/LabJackSimulator.h"

#include <QThread>

#include <algorithm>

namespace LabJack {

namespace {

class RealTime : public SimTime
{
public:
    RealTime() { m_clock.start(); }
    double seconds() override { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }
    void pause(int ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer m_clock;
};

qint64 lineKey(qint32 channel, qint32 group)
{
    // The unsigned cast keeps a negative channel out of the group's half: channel -1 in group 1
    // gives 0x1FFFFFFFF, not all ones.
    return (static_cast<qint64>(group) << 32) | static_cast<quint32>(channel);
}

constexpr double kAtEnd = 1e-9;

} // namespace

LabJackSimulator::LabJackSimulator(const LabJackConfig &config, SimTime *time)
    : m_config(config), m_time(time)
{
    // A clock passed in is only pointed to, so it must outlive the simulator.
    if (!m_time) {
        m_ownTime = std::make_unique<RealTime>();
        m_time = m_ownTime.get();
    }
    m_lastSeconds = m_time->seconds();
    const SimulatorSettings &s = m_config.sim;
    auto setUp = [](AxisState &a, const QVector<double> &table, double fallbackHigh,
                    std::optional<double> low, std::optional<double> high, double start,
                    std::optional<double> stall) {
        // Table entries stand 10 degrees apart: 37 entries end at 360.
        const double tableHigh =
            table.size() >= 2 ? static_cast<double>(table.size() - 1) * 10.0 : fallbackHigh;
        a.lowEnd = low.value_or(0.0);
        // std::clamp below needs its low bound no higher than its high one.
        a.highEnd = std::max(a.lowEnd, high.value_or(tableHigh));
        a.position = std::clamp(start, a.lowEnd, a.highEnd);
        a.stall = stall;
        a.jammed = stall && *stall == a.position;
    };
    setUp(m_az, m_config.AZTable, 360.0, s.azLowEnd, s.azHighEnd, s.azStart, s.azStall);
    setUp(m_el, m_config.ELTable, 90.0, s.elLowEnd, s.elHighEnd, s.elStart, s.elStall);
    // The motors start switched off, whatever level their lines use for "on".
    for (const PinAssignment *pin : {&m_config.AZMotorPin, &m_config.ELMotorPin})
        m_lines.insert(lineKey(pin->Channel, pin->LineKind), 1 - pin->ActiveLevel);
}

LabJackSimulator::~LabJackSimulator() = default;

void LabJackSimulator::probe(qint32 &)
{
    advance();
}

bool LabJackSimulator::pinActive(const PinAssignment &pin) const
{
    return lineState(pin.Channel, pin.LineKind) == pin.ActiveLevel;
}

qint32 LabJackSimulator::lineState(qint32 channel, qint32 group) const
{
    // An unwritten line reads 0, which a motor pin with ActiveLevel 0 would take as "on"; hence
    // the constructor's writes.
    return m_lines.value(lineKey(channel, group), 0);
}

bool LabJackSimulator::motorOn(Axis a) const
{
    return pinActive(a == Axis::AZ ? m_config.AZMotorPin : m_config.ELMotorPin);
}

bool LabJackSimulator::increasing(Axis a) const
{
    return pinActive(a == Axis::AZ ? m_config.AZDirectionPin : m_config.ELDirectionPin);
}

double LabJackSimulator::position(Axis a)
{
    advance();
    return axis(a).position;
}

void LabJackSimulator::advance()
{
    const double now = m_time->seconds();
    // A driver held up by a busy machine holds up the simulated world with it: one step is
    // never longer than a few reads, so a move never jumps past its target between polls.
    const double maxStep = std::max(4 * m_config.sim.readMs, 20) / 1000.0;
    // With readMs 10 the cap is 0.04 s, so a gap of 0.5 s counts as 0.04 s, then scaled. The rest
    // is dropped, not caught up later.
    const double dt = std::clamp(now - m_lastSeconds, 0.0, maxStep) * m_config.sim.timeScale;
    m_lastSeconds = now;
    for (Axis a : {Axis::AZ, Axis::EL}) {
        AxisState &st = axis(a);
        if (!motorOn(a) || st.jammed || dt <= 0)
            continue;
        const double step = m_config.sim.speedDegPerSec * dt;
        double next = increasing(a) ? st.position + step : st.position - step;
        if (st.stall) {
            const double s = *st.stall;
            // Tested in both directions, so a step over the stall position cannot miss it: from 10
            // to 13 with a stall at 12 ends at 12. Nothing clears the jam, not even reversing.
            if ((st.position <= s && next >= s) || (st.position >= s && next <= s)) {
                next = s;
                st.jammed = true;
            }
        }
        st.position = std::clamp(next, st.lowEnd, st.highEnd);
    }
}

void LabJackSimulator::digitalOut(qint32 &, qint32 channel, qint32 group, qint32 state)
{
    // The axes move up to this instant with the lines as they were.
    advance();
    m_lines.insert(lineKey(channel, group), state ? 1 : 0);
    ++m_writes;
}

float LabJackSimulator::analogIn(qint32 &, qint32 channel)
{
    // The pause comes first so that the voltage includes the movement made during the read.
    m_time->pause(m_config.sim.readMs);
    advance();
    if (channel == m_config.AZReadChannel)
        return static_cast<float>(TableVoltage(m_config.AZTable, m_az.position));
    if (channel == m_config.ELReadChannel)
        return static_cast<float>(TableVoltage(m_config.ELTable, m_el.position));
    return 0.0f;
}

bool LabJackSimulator::atEnd(const PinAssignment &pin, qint32 channel, qint32 group,
                             qint32 *state) const
{
    if (pin.Channel < 0 || pin.Channel != channel || pin.LineKind != group)
        return false;
    const AxisState *a = nullptr;
    bool high = false;
    // The switch is recognised by address, so callers must pass the m_config member itself, not a
    // copy.
    if (&pin == &m_config.AZMinPin || &pin == &m_config.AZMaxPin) {
        a = &m_az;
        high = &pin == &m_config.AZMaxPin;
    } else {
        a = &m_el;
        high = &pin == &m_config.ELMaxPin;
    }
    const bool closed =
        high ? a->position >= a->highEnd - kAtEnd : a->position <= a->lowEnd + kAtEnd;
    *state = closed ? pin.ActiveLevel : 1 - pin.ActiveLevel;
    return true;
}

qint32 LabJackSimulator::digitalIn(qint32 &, qint32 channel, qint32 group)
{
    advance();
    qint32 state = 0;
    // Limit switches take precedence over written states; if two share a line, the first listed
    // answers.
    for (const PinAssignment *pin :
         {&m_config.AZMinPin, &m_config.AZMaxPin, &m_config.ELMinPin, &m_config.ELMaxPin})
        if (atEnd(*pin, channel, group, &state))
            return state;
    return lineState(channel, group);
}

} // namespace LabJack
