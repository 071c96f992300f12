// LabJackAxisDriver: the LabJack rotator driver program (see LabJackRotator.h).
#include "drivers/common/DriverRuntime.h"
#include "drivers/labjack/LabJackRotator.h"

int main(int argc, char **argv)
{
    return DriverCommon::runDriver(
        argc, argv, [](DriverCommon::DriverRuntime &runtime, const QStringList &) {
            return std::make_unique<LabJack::LabJackRotator>(runtime, LabJack::LoadConfig());
        });
}
