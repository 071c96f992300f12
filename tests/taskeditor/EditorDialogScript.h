#pragma once
// Runs a script on the task editor's dialog once it is shown modally (the opener's exec()
// does not return until the script closes it), the way a user would work in it.
#include "telescope/editor/FormEditTask.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace EditorScript {

// Schedules `script` for the next editor dialog shown. A dialog the script leaves open
// is cancelled, so a failing test cannot hang in the modal loop.
inline void whenShown(std::function<void(Horizel::FormEditTask &)> script, int *shown = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, script, shown] {
        QPointer<Horizel::FormEditTask> form =
            qobject_cast<Horizel::FormEditTask *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (shown)
            ++*shown;
        script(*form);
        if (form && form->isVisible())
            form->reject();
    });
    timer->start();
}

} // namespace EditorScript
