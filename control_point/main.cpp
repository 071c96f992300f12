// HL_Control_Point_1: the telescope control point. Starts the logic, shows its window and
// runs until the window closes (the operator, or the client's "UNLOADCP").
#include "control_point/Core.h"
#include "control_point/Form1.h"

#include "platform/EndSignals.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horizel1"));
    Platform::setDefaultPromptTitle(QStringLiteral("Horizel Telescope Control Point"));

    // The whole command line is one definition file name (it may hold blanks).
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));

    ControlPoint::Core core;
    // A service manager (SIGTERM), a logout (SIGHUP) or Ctrl+C in a terminal (SIGINT) ends
    // the control point as closing its window does: the tasks and the antenna stopped, the
    // driver unloaded, the end logged. Caught from the start, so that one that comes while
    // a driver loads is not lost.
    Platform::EndSignals endSignals;
    QString signalError;
    if (!endSignals.install(&signalError))
        qWarning("Control point: %s", qPrintable(signalError));
    QPointer<ControlPoint::Form1> shown;
    bool endAsked = false;
    QObject::connect(&endSignals, &Platform::EndSignals::received, &core, [&](int number) {
        if (endAsked)
            return;
        endAsked = true;
        core.Add2Log(QStringLiteral("Received ") + Platform::EndSignals::name(number) +
                     QStringLiteral(": the control point shuts down."));
        // Whatever box is open is closed, and none opens any more: nobody is there to
        // answer it, and the service manager waits for the end.
        Platform::closeAllPrompts();
        if (shown) {
            shown->close();
            QCoreApplication::quit();
        }
    });

    // What the start-up has to tell (a telescope that did not load) waits until the control
    // point listens: a box must not keep its clients out. Questions are still asked.
    Platform::HeldPrompter startUpBoxes;
    QString error;
    if (!core.startUp(commandLine, &error)) {
        startUpBoxes.showHeld();
        Platform::prompter().message(error, Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        return 1;
    }
    startUpBoxes.release();
    if (endAsked) {
        core.shutDown();
        return 0;
    }
    ControlPoint::Form1 window(core);
    shown = &window;
    window.show();
    if (core.StartMinimized)
        window.showMinimized();
    QObject::connect(&core, &ControlPoint::Core::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &window, [&startUpBoxes] { startUpBoxes.showHeld(); });
    const int code = QApplication::exec();
    core.shutDown();
    return code;
}
