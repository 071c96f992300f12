#pragma once
// A simulated LabJack with a rotator on it, for running the driver without hardware: two
// motors whose on/off and direction lines the pin map names, turning two potentiometers
// whose voltages (from the calibration tables) appear on the analog read channels, and
// limit switches that close at the axes' mechanical ends. An axis can be made to jam at a
// position ("SIM AZ STALL", "SIM EL STALL"). See LabJackConfig.h for the settings.
//
// Time: the axes move by speed × elapsed time × time scale, worked out at every device
// operation. An analog read takes `readMs` (real time), as a real device's read does, so
// that a move's poll sees the axis move between two reads. One step covers at most four
// reads' time (at least 20 ms): when the driver is held up, so is the simulated axis.
#include "drivers/labjack/LabJackDevice.h"

#include <QElapsedTimer>
#include <QHash>

namespace LabJack {

// Where the simulator's time comes from; tests give a clock they move by hand.
class SimTime
{
public:
    virtual ~SimTime() = default;
    virtual double seconds() = 0;   // monotonic
    virtual void pause(int ms) = 0; // blocks, as a device read does
};

class LabJackSimulator : public LabJackDevice
{
public:
    // `time` null: the real monotonic clock.
    explicit LabJackSimulator(const LabJackConfig &config, SimTime *time = nullptr);
    ~LabJackSimulator() override;

    void probe(qint32 &deviceNumber) override;
    void digitalOut(qint32 &deviceNumber, qint32 channel, qint32 group, qint32 state) override;
    float analogIn(qint32 &deviceNumber, qint32 channel) override;
    qint32 digitalIn(qint32 &deviceNumber, qint32 channel, qint32 group) override;

    // For tests and diagnostics: the axis position in degrees and its motor state.
    double position(Axis axis);
    bool motorOn(Axis axis) const;
    bool increasing(Axis axis) const;
    // How many times a line was written.
    int writes() const { return m_writes; }

private:
    struct AxisState
    {
        double position = 0.0;
        double lowEnd = 0.0;
        double highEnd = 0.0;
        std::optional<double> stall;
        bool jammed = false;
    };

    void advance();
    qint32 lineState(qint32 channel, qint32 group) const;
    bool pinActive(const PinAssignment &pin) const;
    bool atEnd(const PinAssignment &pin, qint32 channel, qint32 group, qint32 *state) const;
    AxisState &axis(Axis a) { return a == Axis::AZ ? m_az : m_el; }
    const AxisState &axis(Axis a) const { return a == Axis::AZ ? m_az : m_el; }

    LabJackConfig m_config;
    SimTime *m_time;
    std::unique_ptr<SimTime> m_ownTime;
    double m_lastSeconds = 0.0;
    AxisState m_az, m_el;
    QHash<qint64, qint32> m_lines; // (group << 32 | channel) -> state written
    int m_writes = 0;
};

} // namespace LabJack
