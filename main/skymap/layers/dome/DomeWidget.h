// The dome view on screen (PicSkyMap): a child of the map picture that shows the
// dome's picture in its corner, with the size button "^"/"v" (cmdDomeSize) near its top
// left corner and "X" (cmdCloseDomeView) near its top right corner. It shows and hides
// itself with the map's PicSkyMapVisible and hands mouse events on. No logic here.
#pragma once

#include <QPointF>
#include <QWidget>

class QToolButton;

namespace SkyMap {

class DomeView;
class MapView;

class DomeWidget : public QWidget
{
    Q_OBJECT

public:
    DomeWidget(DomeView &dome, MapView &map, QWidget *pic1);

    QToolButton *cmdDomeSize() const { return m_size; }
    QToolButton *cmdCloseDomeView() const { return m_close; }

signals:
    // Positions in the dome picture's pixels.
    void mousePressed(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMoved(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseReleased(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void followGeometry();
    void followState();

    DomeView &m_dome;
    MapView &m_map;
    QToolButton *m_size = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace SkyMap
