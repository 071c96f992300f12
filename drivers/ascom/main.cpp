// The ASCOM driver program: the driver class on an ASCOM Alpaca telescope.
#include "drivers/ascom/AscomRotator.h"
#include "drivers/common/DriverRuntime.h"

int main(int argc, char **argv)
{
    return DriverCommon::runDriver(argc, argv,
                                   [](DriverCommon::DriverRuntime &runtime, const QStringList &) {
                                       return std::make_unique<Ascom::AscomRotator>(runtime);
                                   });
}
