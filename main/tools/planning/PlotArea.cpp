/*
 * Keeps a copy of the last plot it was given and paints its items in list order, so later items
 * cover earlier ones. Items are stored in the plot's own units and turned into pixels at each
 * painting, so a resized widget stretches the plot without a new setPlot. The screen and render()
 * share one drawing routine, and pointer moves take the reverse mapping before they are signalled.
 */
#include "planning/PlotArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace PlanningTools {

PlotArea::PlotArea(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void PlotArea::setPlot(const Plot &plot)
{
    m_plot = plot;
    update();
}

QPointF PlotArea::toUser(QPointF pixel) const
{
    const UserScale &s = m_plot.scale;
    // At least 1, so that a widget without size does not divide by zero. With a scale of 0 to 360
    // on 720 pixels, pixel 180 gives 90.
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    return {s.left + pixel.x() / w * (s.right - s.left), s.top + pixel.y() / h * (s.bottom - s.top)};
}

QPointF PlotArea::toPixel(QPointF user) const
{
    const UserScale &s = m_plot.scale;
    const double dx = s.right - s.left;
    const double dy = s.bottom - s.top;
    // A scale with no extent puts everything at pixel 0 rather than dividing by zero.
    return {dx == 0.0 ? 0.0 : (user.x() - s.left) / dx * width(),
            dy == 0.0 ? 0.0 : (user.y() - s.top) / dy * height()};
}

QImage PlotArea::render() const
{
    QImage image(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background must be laid down before drawing.
    image.fill(palette().color(backgroundRole()));
    QPainter painter(&image);
    draw(painter);
    return image;
}

void PlotArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
}

void PlotArea::draw(QPainter &painter) const
{
    painter.setClipRect(rect());
    const auto finite = [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    for (const PlotItem &item : m_plot.items) {
        // Both points are tested whatever the kind, so an item that uses only one still needs a
        // finite second point.
        if (!finite(item.a) || !finite(item.b))
            continue;
        const QPointF a = toPixel(item.a);
        const QPointF b = toPixel(item.b);
        switch (item.kind) {
        case PlotItem::Kind::Line:
            painter.setPen(QPen(item.colour, item.penWidth));
            painter.drawLine(a, b);
            break;
        case PlotItem::Kind::Dot:
            if (item.penWidth <= 1) {
                painter.setPen(item.colour);
                painter.drawPoint(a);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(item.colour);
                painter.drawEllipse(a, item.penWidth / 2.0, item.penWidth / 2.0);
                painter.setBrush(Qt::NoBrush);
            }
            break;
        case PlotItem::Kind::Box:
            painter.setPen(item.colour);
            painter.setBrush(item.colour);
            // The scale may run upward or leftward, which can put b above or left of a;
            // normalizing gives a positive size.
            painter.drawRect(QRectF(a, b).normalized());
            painter.setBrush(Qt::NoBrush);
            break;
        case PlotItem::Kind::Circle: {
            // The radius is in x units; using its pixel length both ways keeps the circle round
            // when the axes differ in scale.
            const QPointF edge = toPixel(item.a + QPointF(item.radius, 0.0));
            const double r = std::fabs(edge.x() - a.x());
            painter.setPen(item.colour);
            painter.drawEllipse(a, r, r);
            break;
        }
        case PlotItem::Kind::Text:
            painter.setPen(item.colour);
            painter.drawText(QRectF(a, QSizeF(2000, 200)), Qt::AlignLeft | Qt::AlignTop, item.text);
            break;
        }
    }
}

void PlotArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF u = toUser(event->position());
    emit pointerMoved(u.x(), u.y());
}

void PlotArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightClicked(event->globalPosition().toPoint());
}

} // namespace PlanningTools
