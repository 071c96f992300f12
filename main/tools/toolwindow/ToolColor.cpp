/*
 * Packs colour parts into one number and back; parts 1, 2, 3 become 0x030201.
 */
#include "toolwindow/ToolColor.h"

#include <algorithm>

namespace ToolColor {

qint32 RGB(int red, int green, int blue)
{
    // Clamping keeps a part from spilling into its neighbour's byte.
    const auto part = [](int v) { return static_cast<qint32>(std::clamp(v, 0, 255)); };
    return part(red) | (part(green) << 8) | (part(blue) << 16);
}

QColor fromBGR(qint32 bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 toBGR(const QColor &color)
{
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace ToolColor
