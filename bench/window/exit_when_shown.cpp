// Preloaded into a program by the start-up benchmark (LD_PRELOAD): the program's call
// of QApplication::exec() comes here instead. Everything that showing the main window
// queued (the expose, the layouts, the first paint) is delivered, and the process ends
// there, as the user has just seen the window. The programs themselves are not changed.
#include <QApplication>

#include <cstdio>

#include <unistd.h>

int QApplication::exec()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::fflush(nullptr);
    _exit(0);
}
