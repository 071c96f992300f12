#pragma once
// Colours as the program stores and passes them: one whole number 0x00BBGGRR (blue in
// the high byte, red in the low byte), the form settings and colour keys hold.
#include <QColor>
#include <QtGlobal>

namespace ToolColor {

// The stored number of a colour from its red, green and blue parts (each 0..255,
// clamped).
qint32 RGB(int red, int green, int blue);
// The colour of a stored number; the byte above blue is ignored.
QColor fromBGR(qint32 bgr);
// The stored number of a colour (its alpha is dropped).
qint32 toBGR(const QColor &color);

} // namespace ToolColor
