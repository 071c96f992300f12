// The view-time date picker (DTPick): a QDateTimeEdit showing a date-time value as
// wall-clock fields, in UT or in the observer's local time as the window chooses.
// Applying a picked value to the view is MapView's job (pickerValueToUT and
// MapView::setDTPickValue); these only move the value in and out of the control.
#pragma once

class QDateTimeEdit;

namespace SkyMap {

// Display format "MM/dd/yyyy   HH:mm:ss", no time zone conversion.
void configureDTPick(QDateTimeEdit &edit);
// The date-time value of the fields the picker shows.
double dtPickValue(const QDateTimeEdit &edit);
// Shows a date-time value's fields in the picker.
void setDTPickValue(QDateTimeEdit &edit, double value);

} // namespace SkyMap
