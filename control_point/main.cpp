// HL_Control_Point_1: the telescope control point. Starts the logic, shows its window and
// runs until the window closes (the operator, or the client's "UNLOADCP").
#include "control_point/Core.h"
#include "control_point/Form1.h"

#include "platform/Prompter.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horizel1"));
    Platform::setDefaultPromptTitle(QStringLiteral("Horizel Telescope Control Point"));

    // The whole command line is one definition file name (it may hold blanks).
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));

    ControlPoint::Core core;
    QString error;
    if (!core.startUp(commandLine, &error)) {
        Platform::prompter().message(error, Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        return 1;
    }
    ControlPoint::Form1 window(core);
    window.show();
    if (core.StartMinimized)
        window.showMinimized();
    QObject::connect(&core, &ControlPoint::Core::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    const int code = QApplication::exec();
    core.shutDown();
    return code;
}
