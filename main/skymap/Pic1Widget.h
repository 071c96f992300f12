// The screen picture of the main map: shows what MapView's Pic1 holds, tells the
// map its size, and hands mouse events on to whoever handles them. No logic here.
#pragma once

#include <QPointF>
#include <QWidget>

namespace SkyMap {

class MapView;

class Pic1Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Pic1Widget(MapView &map, QWidget *parent = nullptr);

signals:
    // Positions in the map's pixels.
    void mousePressed(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMoved(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseReleased(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MapView &m_map;
};

} // namespace SkyMap
