/*
 * Shows the picture the dome has already drawn and keeps its own place, captions and visibility in
 * step with the dome and the map. The two buttons only call the dome's commands; what those change
 * comes back through the connected signals. The dome and the map are held by reference, so both
 * must outlive the widget.
 */
#include "skymap/layers/dome/DomeWidget.h"

#include "skymap/MapView.h"
#include "skymap/layers/dome/DomeView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace SkyMap {

DomeWidget::DomeWidget(DomeView &dome, MapView &map, QWidget *pic1)
    : QWidget(pic1), m_dome(dome), m_map(map)
{
    setObjectName(QStringLiteral("PicSkyMap"));
    m_size = new QToolButton(this);
    m_size->setObjectName(QStringLiteral("cmdDomeSize"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("cmdCloseDomeView"));
    m_close->setText(QStringLiteral("X"));

    connect(m_size, &QToolButton::clicked, this, [this] {
        m_dome.cmdDomeSize_Click(m_map);
        setFocus();
    });
    connect(m_close, &QToolButton::clicked, this, [this] { m_dome.mnuShowDomeView_Click(m_map); });
    connect(&m_dome, &DomeView::pictureChanged, this, qOverload<>(&QWidget::update));
    connect(&m_dome, &DomeView::geometryChanged, this, &DomeWidget::followGeometry);
    connect(&m_dome, &DomeView::stateChanged, this, &DomeWidget::followState);
    connect(&m_map, &MapView::controlsChanged, this,
            [this] { setVisible(m_map.controls().PicSkyMapVisible); });

    // The signals report later changes only, so the first captions, place and visibility are
    // fetched here by hand.
    followState();
    followGeometry();
    setVisible(m_map.controls().PicSkyMapVisible);
}

void DomeWidget::followGeometry()
{
    // The widget is exactly as large as the picture, so mouse positions are picture pixels without
    // conversion. This comes before the buttons are placed, because width() must already be the
    // new one: at 200 pixels the close button starts at 180.
    setGeometry(QRect(m_dome.position(), m_dome.PicSkyMap().size()));
    const int b = 18;
    m_size->setGeometry(2, 2, b, b);
    m_close->setGeometry(width() - b - 2, 2, b, b);
    update();
}

void DomeWidget::followState()
{
    m_size->setText(m_dome.cmdDomeSizeCaption());
    m_size->setToolTip(m_dome.cmdDomeSizeToolTip());
}

void DomeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_dome.screenPicture());
}

void DomeWidget::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->position(), event->button(), event->modifiers());
}

void DomeWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position(), event->buttons(), event->modifiers());
}

void DomeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position(), event->button(), event->modifiers());
}

} // namespace SkyMap
