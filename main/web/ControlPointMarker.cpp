#include "web/ControlPointMarker.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace ControlPointMarker {

namespace {
// sun_path holds 108 bytes with its terminating NUL; keep a margin.
constexpr qsizetype kMaxSocketPath = 100;
} // namespace

QString serverName()
{
    const QString name =
        QString::fromLatin1(kTitle) + QLatin1Char('-') + QString::number(::getuid());
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir()) {
        const QString path = QDir(runtimeDir).absoluteFilePath(name);
        if (QFile::encodeName(path).size() <= kMaxSocketPath)
            return path;
    }
    return name;
}

bool isRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    const bool connected =
        socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(timeoutMs);
    if (connected)
        socket.disconnectFromServer();
    return connected;
}

bool hold(QLocalServer &server, QString *error)
{
    if (isRunning()) {
        if (error)
            *error = QStringLiteral("Another control point is already running.");
        return false;
    }
    const QString name = serverName();
    // Nobody answers on the name: whatever is left there belongs to a control point that
    // did not shut down cleanly.
    QLocalServer::removeServer(name);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name)) {
        if (error)
            *error = server.errorString();
        return false;
    }
    return true;
}

} // namespace ControlPointMarker
