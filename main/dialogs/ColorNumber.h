#pragma once
// Colour numbers: a 32-bit value with red in the low byte, then green, then blue; a
// value with the top bit set names a system colour (the top bit plus the index of the
// system colour: -2147483633 is the face of buttons).
#include <QColor>
#include <QtGlobal>

namespace ColorNumber {

inline constexpr qint32 kSystemColorBit = static_cast<qint32>(0x80000000u);

inline bool isSystemColor(qint32 number)
{
    return (number & kSystemColorBit) != 0;
}

// The colour a number shows: its red, green and blue, or for a system colour the
// matching colour of the desktop's palette (a fixed classic colour where the palette
// has none; black for an unknown index).
QColor toColor(qint32 number);

// The number of an ordinary colour (never a system colour).
qint32 fromColor(const QColor &color);

} // namespace ColorNumber
