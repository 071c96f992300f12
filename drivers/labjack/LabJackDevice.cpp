/*
 * Picks the device layer for a configuration and supplies the one for a machine without a LabJack,
 * whose operations all end in noDevice and throw, so a caller never receives an invented reading.
 */
#include "drivers/labjack/LabJackDevice.h"

#include "drivers/common/MemberTable.h"
#include "drivers/labjack/LabJackSimulator.h"

namespace LabJack {

namespace {

// Being noreturn, it lets analogIn and digitalIn end without a return value.
[[noreturn]] void noDevice()
{
    throw DriverCommon::DriverError{kErrDevice, NoLabJackDevice::message()};
}

} // namespace

QString NoLabJackDevice::message()
{
    return QStringLiteral("No LabJack device: this system has no LabJack device layer. "
                          "Write \"DEVICE SIMULATOR\" in LJAxis.ini to run the simulator.");
}

void NoLabJackDevice::probe(qint32 &)
{
    noDevice();
}

void NoLabJackDevice::digitalOut(qint32 &, qint32, qint32, qint32)
{
    noDevice();
}

float NoLabJackDevice::analogIn(qint32 &, qint32)
{
    noDevice();
}

qint32 NoLabJackDevice::digitalIn(qint32 &, qint32, qint32)
{
    noDevice();
}

std::unique_ptr<LabJackDevice> createDevice(const LabJackConfig &config)
{
    if (config.device == DeviceKind::Simulator)
        return std::make_unique<LabJackSimulator>(config);
    return std::make_unique<NoLabJackDevice>();
}

} // namespace LabJack
