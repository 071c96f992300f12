#pragma once
// A point in pixels from a point in doubles (a mouse position, an anchor), for every
// double: each coordinate to its nearest whole number (halves away from zero, as
// QPointF::toPoint rounds) through ToInteger, so a position that ran away clamps instead
// of overflowing.
#include "text/CheckedNumber.h"

#include <QPoint>
#include <QPointF>

#include <cmath>

inline QPoint ToWholePoint(const QPointF &p)
{
    return QPoint(ToInteger<int>(std::round(p.x())), ToInteger<int>(std::round(p.y())));
}
