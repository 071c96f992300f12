#pragma once
// The process's list of open windows, in the order they were first shown. Windows are
// told apart by their "Tag" property ("main_000000", "About", "Object Watch", ...).
// Every top-level window of the process joins the list when it is first shown, once
// tracking has started (the main window starts it).
#include <QList>
#include <QString>
#include <QWidget>

namespace OpenWindows {

// Starts watching the application for windows being shown. Idempotent.
void startTracking();
// Adds a window at the end of the list unless it is already there.
void add(QWidget *window);
// The windows that are still alive and shown, first opened first.
QList<QWidget *> list();
// The windows still loaded, first opened first: hidden ones included, those closed (or
// marked with the property "Unloaded") left out.
QList<QWidget *> loaded();
// The "Tag" property of a window as text.
QString tagOf(const QObject *window);
// The tags of the open windows.
QStringList tags();

} // namespace OpenWindows
