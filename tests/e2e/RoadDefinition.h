#pragma once
// The telescope definition a road test hands the control point on its command line.
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace Road {

// Writes Telescopes/<name>.TDF of the program folder with `text`; its path, or an empty one
// when the file cannot be written.
inline QString writeTelescopeFile(const QString &name, const QString &text)
{
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".TDF");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    if (f.write(text.toLatin1()) < 0)
        return {};
    return path;
}

} // namespace Road
