// PstAxisDriver: the rotator driver that commands the PstRotator program over UDP.
#include "drivers/common/DriverRuntime.h"
#include "drivers/pst/PstRotator.h"

int main(int argc, char **argv)
{
    return DriverCommon::runDriver(argc, argv,
                                   [](DriverCommon::DriverRuntime &runtime, const QStringList &) {
                                       return std::make_unique<Pst::PstRotator>(runtime);
                                   });
}
