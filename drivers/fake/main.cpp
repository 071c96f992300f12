// The scriptable fake driver of the tests (see FakeRotator.h for its arguments).
#include "drivers/common/DriverRuntime.h"
#include "drivers/fake/FakeRotator.h"

// Starts the shared driver runtime with a factory that builds the fake rotator, lets it write raw
// bytes through the runtime, and applies the script arguments; a script that is refused is logged
// and gives a null rotator.
int main(int argc, char **argv)
{
    return DriverCommon::runDriver(
        argc, argv, [](DriverCommon::DriverRuntime &runtime, const QStringList &args) {
            auto rotator = std::make_unique<FakeDriver::FakeRotator>(
                runtime, [&runtime](const QByteArray &bytes) { runtime.writeRaw(bytes); });
            QString error;
            if (!rotator->applyScript(args, &error)) {
                qCritical("Fake_Axis_Driver: %s", qPrintable(error));
                return std::unique_ptr<DriverCommon::clsRotator>();
            }
            return std::unique_ptr<DriverCommon::clsRotator>(std::move(rotator));
        });
}
