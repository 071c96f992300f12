#pragma once
// For tests that answer a modal window from inside its own event loop: runs an action
// once, the first time a condition holds, looking every 10 ms while events run.
#include <QObject>
#include <QTimer>

#include <functional>

inline void whenReady(std::function<bool()> ready, std::function<void()> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}
