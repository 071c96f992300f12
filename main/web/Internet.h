#pragma once
// Opening web pages and documents, the web map, the online test and keeping a window on
// top.
#include <QString>
#include <QUrl>

class QWidget;

namespace Internet {

// The address ShellOpen hands to the desktop for `target`: an http or https address as
// it is; anything else is taken as a document path ("\" accepted as separator) and
// becomes a file address. Invalid when the target is empty or holds another scheme.
QUrl ShellOpenTarget(const QString &target);

// Opens a web page in the user's browser or a document in its program. Only http and
// https addresses and existing documents are opened, never a program; a target that
// cannot be opened fails silently. Always 0.
int ShellOpen(const QString &target);

// The web map's address centred on a place: latitude in degrees, longitude in degrees
// west-positive (0..360; above 180 is an east longitude). Invalid when the web map
// setting is malformed.
QUrl MapAtAddress(double latitudeDeg, double longitudeWestDeg);
// Opens the web map there (ShellOpen).
void ShowMapAt(double latitudeDeg, double longitudeWestDeg);

// Whether the computer has a connection that could reach the Internet.
bool IsOnline();

// Keeps the window above other windows (on) or releases it, without moving or resizing
// it; a window that was shown stays shown. Non-zero on success, 0 for no window.
int SetTopMost(QWidget *window, bool on);

} // namespace Internet
