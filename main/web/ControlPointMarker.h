#pragma once
// The control point's per-user single-instance marker.
//
// A running control point holds a local server under the name below; the main program
// asks whether one runs by trying to connect to it. This replaces looking for a window
// whose title holds "Horizel Telescope Control Point", which a Linux desktop does not let
// one program do to another's windows.
#include <QString>

class QLocalServer;

namespace ControlPointMarker {

// The words the control point's name is made from (also the start of its window title).
inline constexpr char kTitle[] = "Horizel Telescope Control Point";

// The local-server name of the marker for the current user: the title, "-" and the user
// id. Placed in $XDG_RUNTIME_DIR (a folder private to the user) when that is set and the
// full path fits a local socket address; otherwise a bare name, which Qt places in the
// temporary folder.
QString serverName();

// True when a control point of this user holds the marker: a connection to it succeeds
// within `timeoutMs`. A marker left behind by a control point that died refuses the
// connection and so counts as not running.
bool isRunning(int timeoutMs = 1000);

// For the control point: starts `server` listening on the marker, open to this user only.
// A stale marker (nobody listening) is removed first. False, with `error` set, when
// another control point of this user already holds it or listening fails.
bool hold(QLocalServer &server, QString *error = nullptr);

} // namespace ControlPointMarker
