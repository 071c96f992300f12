/*
 * Brings a window that sticks out of its screen's available area back inside, first by shrinking
 * it, then by moving it. keepOnScreen hangs an event filter on the window; on a show or a growth
 * the filter queues a fitting pass on the event loop. That pass measures the window with its frame
 * and lets fitInto choose the position.
 */
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Platform {

QRect fitInto(const QRect &frame, const QRect &area)
{
    const QSize size = frame.size().boundedTo(area.size());
    // The size was bounded first, so the upper limit cannot fall below the lower one, which
    // std::clamp requires. With an area from 0 to 1920, a frame 400 wide at x 1800 moves to 1520.
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

namespace {

void fitOnScreen(QWidget &w)
{
    if (!w.isVisible() || w.isMinimized() || w.isMaximized() || w.isFullScreen())
        return;
    const QScreen *screen = w.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = w.frameGeometry();
    if (area.contains(frame))
        return;
    // What the frame adds to the window's own rectangle on each side.
    const QRect inner = w.geometry();
    const QSize extra = frame.size() - inner.size();
    // resize() counts without the frame, so the frame's share comes off the area; the minimum size
    // is applied last and wins.
    const QSize size = inner.size().boundedTo(area.size() - extra).expandedTo(w.minimumSize());
    if (size != inner.size())
        w.resize(size);
    const QRect fitted = fitInto(QRect(frame.topLeft(), size + extra), area);
    if (fitted.topLeft() != frame.topLeft())
        w.move(fitted.topLeft());
}

class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QWidget &window) : QObject(&window), m_window(&window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            // Once the window system has placed the window and given it its frame.
            QTimer::singleShot(0, this, [this] {
                if (m_window)
                    fitOnScreen(*m_window);
            });
        } else if (event->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            const QSize old = resize->oldSize();
            // Growth in one direction is enough.
            if (old.isValid() &&
                (resize->size().width() > old.width() || resize->size().height() > old.height()))
                QTimer::singleShot(0, this, [this] {
                    if (m_window)
                        fitOnScreen(*m_window);
                });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void keepOnScreen(QWidget &window)
{
    // The window is the keeper's parent and deletes it.
    window.installEventFilter(new ScreenKeeper(window));
}

} // namespace Platform
