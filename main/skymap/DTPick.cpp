#include "skymap/DTPick.h"

#include "astro/DateTimeValue.h"

#include <QDateTimeEdit>

namespace SkyMap {

void configureDTPick(QDateTimeEdit &edit)
{
    edit.setTimeSpec(Qt::UTC);
    edit.setDisplayFormat(QStringLiteral("MM/dd/yyyy   HH:mm:ss"));
}

double dtPickValue(const QDateTimeEdit &edit)
{
    // The fields as shown, read as if UT: the caller knows whether they are local.
    const QDateTime shown = edit.dateTime();
    return DateTimeValue::fromQDateTime(QDateTime(shown.date(), shown.time(), Qt::UTC));
}

void setDTPickValue(QDateTimeEdit &edit, double value)
{
    const QDateTime utc = DateTimeValue::toQDateTime(value);
    edit.setDateTime(QDateTime(utc.date(), utc.time(), edit.timeSpec()));
}

} // namespace SkyMap
