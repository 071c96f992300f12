// What the plots of the planning tools draw, in the plot's own units: lines, dots,
// filled boxes, circles and texts, kept so that a plot area can draw them again
// whenever it repaints, and tests can read what a plot holds.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace PlanningTools {

struct PlotItem
{
    enum class Kind { Line, Dot, Box, Circle, Text };
    Kind kind = Kind::Line;
    QPointF a;           // line start, dot, box corner, circle centre, text's top left
    QPointF b;           // line end, opposite box corner
    double radius = 0.0; // circle radius in x units
    QColor colour = Qt::black;
    int penWidth = 1; // pixels; a dot's diameter
    QString text;
    // A text moved as little as needed to lie whole inside the picture.
    bool keepInside = false;
};

// A user scale: the plot's x at its left and right edges, y at its top and bottom
// edges (either may grow in either direction).
struct UserScale
{
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
};

struct Plot
{
    UserScale scale;
    std::vector<PlotItem> items;

    void line(QPointF from, QPointF to, const QColor &colour, int width = 1)
    {
        items.push_back({PlotItem::Kind::Line, from, to, 0.0, colour, width, {}, false});
    }
    void dot(QPointF at, const QColor &colour, int width = 1)
    {
        items.push_back({PlotItem::Kind::Dot, at, at, 0.0, colour, width, {}, false});
    }
    void box(QPointF corner, QPointF opposite, const QColor &colour)
    {
        items.push_back({PlotItem::Kind::Box, corner, opposite, 0.0, colour, 1, {}, false});
    }
    void circle(QPointF centre, double radius, const QColor &colour)
    {
        items.push_back({PlotItem::Kind::Circle, centre, centre, radius, colour, 1, {}, false});
    }
    void text(QPointF topLeft, const QString &t, const QColor &colour = Qt::black)
    {
        items.push_back({PlotItem::Kind::Text, topLeft, topLeft, 0.0, colour, 1, t, false});
    }
    // A text at `topLeft`, moved inside the picture where it would reach past an edge
    // (an axis caption at the bottom edge is lifted by its height).
    void textInside(QPointF topLeft, const QString &t, const QColor &colour = Qt::black)
    {
        items.push_back({PlotItem::Kind::Text, topLeft, topLeft, 0.0, colour, 1, t, true});
    }
    void clear() { items.clear(); }
};

} // namespace PlanningTools
