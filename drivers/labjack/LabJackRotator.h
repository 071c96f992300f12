#pragma once
// The LabJack driver: a LabJack switches the azimuth and elevation motors and their
// directions, reads the axes' position voltages and, where wired, four limit switches; a
// move runs a closed loop inside the host's call and returns when the axis has stopped.
//
// Move: the target is checked against the axis range; the axis is read; when it lies
// outside the allowed error, the direction is set, the motor switched on, and the axis is
// read again and again (yielding to the event loop once per read and once per poll, so a
// stop from the host is served meanwhile) until it is within the allowed error, meets its
// travel end or the limit of its direction (the halt latch is set), stops changing for
// more than StallTrigger polls, passes its time-out, is stopped, or reads off its
// calibration table. Then the motor is switched off. The status channel sees
// "EL Motor On", "MOVING: EL INCREASING", ..., "EL Motor Off", "MOVING: FALSE" and the end
// text ("Elevation move stalled.", "Elevation move timed out.").
//
// Two motion flags: Halted (what the host reads) is "no axis is moving", as in every
// driver. The halt latch is this driver's own: set by a stop, a travel end or a limit,
// cleared only by the host's Let Halted False; while it is set, moves do nothing and no
// motor can be switched on.
//
// Safety beyond the bare loop: a pin map that cannot be used refuses every device
// operation (no line is driven on a guess); a device failure switches both motors off and
// fails the call; connecting probes the device (both motors off, both channels read) and,
// when it cannot, returns False with the reason on the status channel; the motors are off
// on every way out of a
// move; a second move while one
// runs is refused with a status text and a failed call; a reading off the table ends the
// move. Configuration warnings go to the status channel once the host gives its handle.
#include "drivers/common/clsRotator.h"
#include "drivers/labjack/LabJackConfig.h"
#include "drivers/labjack/LabJackDevice.h"

#include <QStringList>

#include <memory>

namespace LabJack {

class LabJackRotator : public DriverCommon::clsRotator
{
    Q_OBJECT
public:
    // `device` null: the layer the configuration names.
    LabJackRotator(DriverCommon::DriverPort &port, LabJackConfig config,
                   std::unique_ptr<LabJackDevice> device = nullptr);
    ~LabJackRotator() override;

    const LabJackConfig &config() const { return m_config; }
    LabJackDevice &device() { return *m_device; }
    bool haltLatch() const { return m_haltLatch; }
    bool isShutDown() const { return m_isShutDown; }
    QVariant limitState(int index) const { return m_limitState[index]; }

    void TestELLimitLow() override;
    void TestELLimitHigh() override;
    void TestAZlimitLow() override;
    void TestAZlimitHigh() override;
    void Park() override;
    void StopMoving() override;
    void MoveToAZEL(const QVariant &newAZ, const QVariant &newEL) override;
    void MoveToEL(const QVariant &newEL) override;
    void MoveToAZ(const QVariant &newAZ) override;
    void setEL(const QVariant &value) override;
    void setAZ(const QVariant &value) override;
    QVariant EL() override;
    QVariant AZ() override;
    QVariant Async() override { return m_async; }
    void setAsync(const QVariant &value) override { m_async = value; }
    void setHalted(bool value) override;
    QVariant ConnectToDevice(QString &deviceIni) override;
    void DisconnectFromDevice() override {}

protected:
    void UpdateAZ() override;
    void UpdateEL() override;
    void moveTimedOut(Axis axis) override;
    void shutDownDevice() override;

private:
    enum Limit { AZLow, AZHigh, ELLow, ELHigh };

    void addOwnMembers();
    void flushWarnings();
    // Throws when the pin map cannot be used.
    void checkConfiguration() const;
    void refuseWhileMoving();
    void setDirection(Axis axis, bool increasing);
    void setMotor(Axis axis, bool on);
    void motorsOffAfterFailure();
    QVariant readAxis(Axis axis);
    void testLimit(Limit which);
    // Moves one axis to `target`; true when it stands within the allowed error of it at
    // the end, false when the move was refused or ended short (stall, time-out, limit,
    // stop, a reading off the table).
    bool moveAxis(Axis axis, const QVariant &target);

    LabJackConfig m_config;
    std::unique_ptr<LabJackDevice> m_device;
    QStringList m_pendingWarnings;
    bool m_isShutDown = false;
    bool m_haltLatch = false;
    bool m_moveRunning = false;
    quint64 m_stops = 0; // StopMoving calls so far
    quint64 m_moves = 0; // moves that switched a motor on so far
    bool m_backstopFired[2] = {false, false};
    QVariant m_limitState[4];
    QVariant m_async = false;
};

} // namespace LabJack
