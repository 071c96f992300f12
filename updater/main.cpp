// The update downloader: started by the main program with the address of an installer.
#include "updater/FormUpdater.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));
    return runUpdater(QApplication::arguments().mid(1));
}
