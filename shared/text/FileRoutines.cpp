/*
 * Splits paths as plain text, tests whether a file exists, and rewrites line-feed files with CR LF
 * ends. PathOnly and FileNameOnly cut at the same separator, so their results joined give the path
 * back. Unix2DOS holds the whole file in memory and writes the new text through a QSaveFile, so
 * the original stays in place until the commit succeeds.
 */
#include "text/FileRoutines.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return i;
    }
    // The callers add 1 to the result, so -1 makes PathOnly take nothing and FileNameOnly take the
    // whole text.
    return -1;
}

} // namespace

namespace FileRoutines {

QString PathOnly(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

QString FileNameOnly(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString StripExtension(const QString &path)
{
    // Keeps the start index below from going negative, which indexOf would count from the end.
    // "scope.tdf" has 9 characters: the search starts at index 4 and finds the dot at 5.
    if (path.size() < 5)
        return path;
    const qsizetype dot = path.indexOf(QLatin1Char('.'), path.size() - 5);
    if (dot < 0)
        return path;
    return path.left(dot);
}

QString GetExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return path.mid(dot + 1);
}

bool FileExists(const QString &path)
{
    // The name goes to open() as a C string, which would end at an embedded NUL and test a
    // different, shorter name.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the call from waiting for a writer when the path is a named pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return false;
    default:
        return true; // there, but not ours to read (access denied, busy, ...)
    }
}

bool Unix2DOS(const QString &path, QString *message)
{
    auto fail = [&](const QString &why) {
        if (message)
            *message = QStringLiteral("Error in Unix2DOS routine:\r\n") + why;
        return false;
    };
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return fail(QStringLiteral("File not found"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray content = file.readAll();
    // readAll() returns what it got even when reading fails; without this test a partly read file
    // would replace the whole one.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    file.close();
    if (content.isEmpty())
        return fail(QStringLiteral("Input past end of file"));

    const qsizetype cr = content.indexOf('\r');
    const QByteArray firstLine = cr < 0 ? content : content.left(cr);
    if (!firstLine.contains('\n'))
        return true; // already CR LF, or a single line: leave it alone

    QByteArray out;
    out.reserve(content.size() + content.count('\n') + 2);
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\n' && (i == 0 || content.at(i - 1) != '\r'))
            out.append('\r');
        out.append(c);
    }
    // Added even when the text already ends a line: "a\nb\n" becomes "a\r\nb\r\n\r\n".
    out.append("\r\n");

    // Unbuffered, so that a short write (disk full) is seen here; a buffered QSaveFile
    // would commit the cut file.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(save.errorString());
    for (qint64 done = 0; done < out.size();) {
        const qint64 n = save.write(out.constData() + done, out.size() - done);
        // A write may take only part of the data, hence the loop; a result of 0 must end it too,
        // or it would never finish.
        if (n <= 0) {
            // The reason is taken before cancelWriting(), which sets an error of its own.
            const QString why = save.error() == QFileDevice::NoError
                                    ? QStringLiteral("The disk may be full.")
                                    : save.errorString();
            save.cancelWriting();
            return fail(why);
        }
        done += n;
    }
    if (!save.commit())
        return fail(save.errorString());
    return true;
}

} // namespace FileRoutines
