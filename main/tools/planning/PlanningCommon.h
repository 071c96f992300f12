#pragma once
// Small pieces the planning windows share: their settings section, the date picker's
// value as a date-time value, and a saved file's default extension.
#include <QString>

class QDateTimeEdit;

namespace Planning {

// A value of the main program's section "Settings".
QString setting(const QString &key, const QString &defaultValue);
void saveSetting(const QString &key, const QString &value);

// The picker shows and takes date-time values as they are (no time zone applied).
double pickerValue(const QDateTimeEdit &picker);
void setPickerValue(QDateTimeEdit &picker, double value);

// The file name with ".<extension>" added when it has no extension of its own.
QString withDefaultExtension(const QString &path, const QString &extension);

} // namespace Planning
