/*
 * Paints the map's current screen image and passes mouse input on as signals. A screenChanged from
 * the map schedules a repaint, which fetches the image afresh, while a resize goes the other way
 * and gives the map its new size.
 */
#include "skymap/Pic1Widget.h"

#include "skymap/MapView.h"

#include <QMouseEvent>
#include <QPainter>

namespace SkyMap {

Pic1Widget::Pic1Widget(MapView &map, QWidget *parent) : QWidget(parent), m_map(map)
{
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, mouseMoved would be emitted only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_map, &MapView::screenChanged, this, qOverload<>(&QWidget::update));
}

void Pic1Widget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage screen = m_map.screenImage();
    p.drawImage(0, 0, screen);
    // Beyond the picture (during a resize) show the blank colour, not garbage.
    if (screen.width() < width())
        p.fillRect(screen.width(), 0, width() - screen.width(), height(), m_map.blankScreenColor);
    if (screen.height() < height())
        p.fillRect(0, screen.height(), width(), height() - screen.height(), m_map.blankScreenColor);
}

void Pic1Widget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_map.setPictureSize(width(), height());
}

void Pic1Widget::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->position(), event->button(), event->modifiers());
}

void Pic1Widget::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position(), event->buttons(), event->modifiers());
}

void Pic1Widget::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position(), event->button(), event->modifiers());
}

} // namespace SkyMap
