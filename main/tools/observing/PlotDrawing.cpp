#include "observing/PlotDrawing.h"

#include "toolwindow/PictureBox.h"

#include <cmath>

namespace PlanningTools {

void drawPlot(PictureBox &box, const Plot &plot)
{
    const UserScale &s = plot.scale;
    box.Scale(s.left, s.top, s.right, s.bottom);
    box.Cls();
    const auto finite = [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    for (const PlotItem &item : plot.items) {
        if (!finite(item.a) || !finite(item.b))
            continue;
        box.DrawWidth = item.penWidth;
        switch (item.kind) {
        case PlotItem::Kind::Line:
            box.Line(item.a.x(), item.a.y(), item.b.x(), item.b.y(), item.colour);
            break;
        case PlotItem::Kind::Dot:
            box.PSet(item.a.x(), item.a.y(), item.colour);
            break;
        case PlotItem::Kind::Box:
            box.Line(item.a.x(), item.a.y(), item.b.x(), item.b.y(), item.colour,
                     PictureBox::LineKind::BoxFilled);
            break;
        case PlotItem::Kind::Circle:
            box.Circle(item.a.x(), item.a.y(), item.radius, item.colour);
            break;
        case PlotItem::Kind::Text: {
            const QColor fore = box.ForeColor;
            box.ForeColor = item.colour;
            box.CurrentX = item.a.x();
            box.CurrentY = item.a.y();
            box.Print(item.text, false);
            box.ForeColor = fore;
            break;
        }
        }
    }
    box.DrawWidth = 1;
}

} // namespace PlanningTools
