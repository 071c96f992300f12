#pragma once
// The plot area of the flux and fringe windows: a Plot drawn in its user scale, kept
// and drawn again at every repaint, with the pointer reported in the plot's units.
#include "planning/PlotItems.h"

#include <QWidget>

#include <optional>

namespace PlanningTools {

class PlotArea : public QWidget
{
    Q_OBJECT
public:
    explicit PlotArea(QWidget *parent = nullptr);

    void setPlot(const Plot &plot);
    const Plot &plot() const { return m_plot; }
    // Whether a user scale is set (the area starts with one, 0..1 each way).
    bool hasUserScale() const { return true; }
    // Widget pixel to the plot's units, and back.
    QPointF toUser(QPointF pixel) const;
    QPointF toPixel(QPointF user) const;
    // The plot drawn on an image of the area's size (what the area shows).
    QImage render() const;

signals:
    void pointerMoved(double x, double y);
    void rightClicked(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void draw(QPainter &painter) const;
    Plot m_plot;
};

} // namespace PlanningTools
