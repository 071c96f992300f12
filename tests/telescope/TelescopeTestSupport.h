#pragma once
// Small helpers of the telescope tests: files as bytes, file modes.
#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <sys/stat.h>

namespace TelescopeTest {

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// The permission bits of a file (0600, 0644, ...); -1 when it is missing.
inline int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

} // namespace TelescopeTest
