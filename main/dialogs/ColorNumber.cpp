#include "dialogs/ColorNumber.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace ColorNumber {

namespace {

// Palette roles that stand for the system colours the desktop has an equivalent of.
std::optional<QPalette::ColorRole> paletteRole(int index)
{
    switch (index) {
    case 4:  // menu
    case 15: // button face
    case 30: // menu bar
        return QPalette::Button;
    case 5: // window background
        return QPalette::Base;
    case 7: // menu text
    case 8: // window text
        return QPalette::WindowText;
    case 13: // highlight
    case 29: // menu highlight
        return QPalette::Highlight;
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Mid;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 21: // dark 3-D shadow
        return QPalette::Shadow;
    case 22: // 3-D light
        return QPalette::Midlight;
    case 23: // tool-tip text
        return QPalette::ToolTipText;
    case 24: // tool-tip background
        return QPalette::ToolTipBase;
    default:
        return std::nullopt;
    }
}

// The classic desktop colours of the other indices.
QColor classicColor(int index)
{
    static const QRgb table[] = {
        qRgb(200, 200, 200), qRgb(0, 0, 0),       qRgb(153, 180, 209), qRgb(191, 205, 219),
        qRgb(240, 240, 240), qRgb(255, 255, 255), qRgb(100, 100, 100), qRgb(0, 0, 0),
        qRgb(0, 0, 0),       qRgb(0, 0, 0),       qRgb(180, 180, 180), qRgb(244, 247, 252),
        qRgb(171, 171, 171), qRgb(51, 153, 255),  qRgb(255, 255, 255), qRgb(240, 240, 240),
        qRgb(160, 160, 160), qRgb(109, 109, 109), qRgb(0, 0, 0),       qRgb(67, 78, 84),
        qRgb(255, 255, 255), qRgb(105, 105, 105), qRgb(227, 227, 227), qRgb(0, 0, 0),
        qRgb(255, 255, 225), qRgb(0, 0, 0),       qRgb(0, 102, 204),   qRgb(185, 209, 234),
        qRgb(215, 228, 242), qRgb(51, 153, 255),  qRgb(240, 240, 240),
    };
    if (index < 0 || index >= static_cast<int>(std::size(table)))
        return QColor(Qt::black);
    return QColor(table[index]);
}

} // namespace

QColor toColor(qint32 number)
{
    if (isSystemColor(number)) {
        const int index = number & 0xFF;
        if ((number & 0x7FFFFF00) == 0) {
            if (const auto role = paletteRole(index))
                return QGuiApplication::palette().color(QPalette::Active, *role);
            return classicColor(index);
        }
        return QColor(Qt::black);
    }
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

qint32 fromColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace ColorNumber
