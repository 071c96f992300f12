// The entry point through which the object factory makes this library's one class.
#include "helper_library/HLHelper.h"

#include "platform/ObjectFactory.h"

#include <QString>

#include <new>

extern "C" Q_DECL_EXPORT QObject *horizelCreateObject(const char *className,
                                                      const Platform::ObjectHost *host)
{
    if (!className || QString::fromUtf8(className).trimmed().compare(
                          QLatin1String("HL_Helper.HLHelper"), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The program's clock, so that "now" here is the program's now.
    HLHelper::ClockSource clock = host && host->version >= 1 ? host->clock : nullptr;
    try {
        return new HLHelper(clock);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
