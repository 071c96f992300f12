/*
 * Keeps a process-wide list of weak pointers to top-level windows in the order they were first
 * shown. An application-wide event filter feeds it from show events, and add() refuses duplicates,
 * so a window hidden and shown again keeps its place. The queries skip destroyed windows, whose
 * entries are erased at the next add().
 */
#include "window/OpenWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include <vector>

namespace OpenWindows {

namespace {

std::vector<QPointer<QWidget>> &registry()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

bool isTrackedKind(const QWidget *w)
{
    // Child widgets get show events too; this keeps them off the list.
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

class ShowWatcher : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (isTrackedKind(w))
                add(w);
        }
        // False lets the event go on to its window; the filter just observes.
        return false;
    }
};

} // namespace

void startTracking()
{
    static QPointer<ShowWatcher> watcher;
    // The guarded pointer turns null when the application deletes its child, the watcher, so a
    // later application object can start tracking again.
    if (watcher || !qApp)
        return;
    watcher = new ShowWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void add(QWidget *window)
{
    if (!window)
        return;
    auto &windows = registry();
    std::erase_if(windows, [](const QPointer<QWidget> &p) { return p.isNull(); });
    for (const auto &p : windows) {
        if (p == window)
            return;
    }
    windows.emplace_back(window);
}

QList<QWidget *> list()
{
    QList<QWidget *> out;
    for (const auto &p : registry()) {
        if (p && p->isVisible())
            out.append(p.data());
    }
    return out;
}

QList<QWidget *> loaded()
{
    QList<QWidget *> out;
    for (const auto &p : registry()) {
        if (p && !p->property("Unloaded").toBool())
            out.append(p.data());
    }
    return out;
}

QString tagOf(const QObject *window)
{
    return window ? window->property("Tag").toString() : QString();
}

QStringList tags()
{
    QStringList out;
    for (QWidget *w : list())
        out.append(tagOf(w));
    return out;
}

} // namespace OpenWindows
