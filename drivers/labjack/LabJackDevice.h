#pragma once
// The device layer of the LabJack driver: the few operations the driver needs of a
// LabJack (set a digital line, read a digital line, read an analog voltage), each by
// device number, channel and group. A failing operation throws DriverCommon::DriverError
// with a clear description; the driver never goes on with a made-up value.
//
// Two layers exist: the simulator (LabJackSimulator.h), chosen by "DEVICE SIMULATOR" in
// LJAxis.ini, and "none", the default, whose every operation fails, so that no move ever
// runs blind on a machine without a device.
#include "drivers/labjack/LabJackConfig.h"

#include <memory>

namespace LabJack {

// Error numbers of the driver's own failures, as the host receives them.
constexpr int kErrConfiguration = 1100; // LJAxis.ini or a table cannot be used
constexpr int kErrDevice = 1101;        // the device failed or is absent
constexpr int kErrBusy = 1102;          // a move is already running
constexpr int kErrNotParked = 1103;     // a park that was refused or did not arrive

class LabJackDevice
{
public:
    virtual ~LabJackDevice() = default;
    // Checks that the device answers; throws when it does not.
    virtual void probe(qint32 &deviceNumber) = 0;
    // Sets a digital line (group 1 D, 0 IO) to state 1 or 0.
    virtual void digitalOut(qint32 &deviceNumber, qint32 channel, qint32 group, qint32 state) = 0;
    // The voltage on an analog input channel.
    virtual float analogIn(qint32 &deviceNumber, qint32 channel) = 0;
    // The state (0 or 1) of a digital line.
    virtual qint32 digitalIn(qint32 &deviceNumber, qint32 channel, qint32 group) = 0;
};

// The default layer: no device. Every operation throws kErrDevice with this text.
class NoLabJackDevice : public LabJackDevice
{
public:
    static QString message();
    void probe(qint32 &deviceNumber) override;
    void digitalOut(qint32 &deviceNumber, qint32 channel, qint32 group, qint32 state) override;
    float analogIn(qint32 &deviceNumber, qint32 channel) override;
    qint32 digitalIn(qint32 &deviceNumber, qint32 channel, qint32 group) override;
};

// The layer the configuration names.
std::unique_ptr<LabJackDevice> createDevice(const LabJackConfig &config);

} // namespace LabJack
