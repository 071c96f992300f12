// Serial_Axis_Driver: the serial command translator, served to its host over the driver link.
#include "drivers/common/DriverRuntime.h"
#include "drivers/serial/SerialRotator.h"

int main(int argc, char **argv)
{
    return DriverCommon::runDriver(
        argc, argv, [](DriverCommon::DriverRuntime &runtime, const QStringList &) {
            return std::make_unique<SerialDriver::SerialRotator>(runtime);
        });
}
