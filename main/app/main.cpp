// Horizel1: the main program. Wires the process together and opens the first main
// window; everything else lives in the libraries.
#include "window/FormMain.h"
#include "window/SkyServices.h"

#include "platform/ProgramFolder.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horizel1"));
    QApplication::setOrganizationName(QStringLiteral("Horizel"));

    QString error;
    if (!Platform::seedProgramFolder(&error))
        qWarning("Horizel1: the program folder could not be seeded: %s", qPrintable(error));

    Horizel::FormMain::open(&Horizel::skyWindowServices);
    return QApplication::exec();
}
