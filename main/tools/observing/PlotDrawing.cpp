/*
 * Replays a stored Plot into a picture box. The scale is set first, since the item coordinates
 * that follow are in plot units; then the box is cleared and the items are drawn in list order, so
 * later ones cover earlier ones.
 */
#include "observing/PlotDrawing.h"

#include "toolwindow/PictureBox.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace PlanningTools {

void drawPlot(PictureBox &box, const Plot &plot)
{
    const UserScale &s = plot.scale;
    box.Scale(s.left, s.top, s.right, s.bottom);
    box.Cls();
    const auto finite = [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    for (const PlotItem &item : plot.items) {
        // An item with an infinite or NaN coordinate is skipped whole. Plot's helpers give dots,
        // circles and texts the same point in b, so testing both drops none of those needlessly.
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
            QPointF at = item.a;
            if (item.keepInside) {
                // Kept whole inside the picture, in pixels, then back to the plot's units.
                const QFontMetricsF fm(box.font());
                QPointF px = box.toPixel(at.x(), at.y());
                // The outer max wins, so a text wider than the box starts at the left edge: 120
                // pixels of text in a 100 pixel box give -20 from the min, then 0.
                px.setX(
                    std::max(0.0, std::min(px.x(), box.width() - fm.horizontalAdvance(item.text))));
                px.setY(std::max(0.0, std::min(px.y(), box.height() - fm.height())));
                at = box.toUser(px);
            }
            box.CurrentX = at.x();
            box.CurrentY = at.y();
            box.Print(item.text, false);
            box.ForeColor = fore;
            break;
        }
        }
    }
    box.DrawWidth = 1;
}

} // namespace PlanningTools
