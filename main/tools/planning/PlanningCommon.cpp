/*
 * Reads and writes settings under one fixed pair of names, moves date-time values in and out of a
 * picker, and completes file names.
 */
#include "planning/PlanningCommon.h"

#include "astro/DateTimeValue.h"
#include "platform/SettingsStore.h"

#include <QDateTimeEdit>
#include <QFileInfo>

namespace Planning {

QString setting(const QString &key, const QString &defaultValue)
{
    return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"), key,
                                defaultValue);
}

void saveSetting(const QString &key, const QString &value)
{
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"), key, value);
}

double pickerValue(const QDateTimeEdit &picker)
{
    return DateTimeValue::fromQDateTime(picker.dateTime());
}

void setPickerValue(QDateTimeEdit &picker, double value)
{
    // The time spec is set before the value, so no local offset shifts what the picker shows.
    picker.setTimeSpec(Qt::UTC);
    picker.setDateTime(DateTimeValue::toQDateTime(value));
}

QString withDefaultExtension(const QString &path, const QString &extension)
{
    // An empty path stays empty instead of becoming a bare extension.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace Planning
