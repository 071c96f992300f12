#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Platform {

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

bool writeAll(QSaveFile &file, const QByteArray &data, QString *error)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            setError(error, file.error() == QFileDevice::NoError
                                ? QStringLiteral("The disk may be full.")
                                : file.errorString());
            return false;
        }
        done += n;
    }
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error,
                         FileAccess access)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("No file name given."));
        return false;
    }
    QSaveFile file(path);
    // Never fall back to writing in place: a half-written target is what we avoid.
    file.setDirectWriteFallback(false);
    // Unbuffered: a buffered QSaveFile flushes inside commit() and takes a short write
    // (disk full, file size limit) for success, committing a cut file. Written directly,
    // every short write shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Before any byte is written, so the content is never readable by others. The
    // temporary file's permissions go with it when it replaces the target.
    if (access == FileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        setError(error,
                 QStringLiteral("Cannot write %1: its permissions cannot be set.").arg(path));
        return false;
    }
    QString why;
    if (!writeAll(file, data, &why)) {
        file.cancelWriting();
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, why));
        return false;
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool readWholeFile(const QString &path, QByteArray *data, QString *error, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (maxBytes < 0)
        maxBytes = 0;
    if (file.size() > maxBytes) {
        setError(error, QStringLiteral("Cannot read %1: the file is larger than %2 bytes.")
                            .arg(path)
                            .arg(maxBytes));
        return false;
    }
    // Read in pieces rather than asking for the cap at once: QIODevice::read(n) reserves
    // n bytes up front, so a small file would cost the whole cap in memory. Pieces also
    // catch a file that grows while it is read, and sequential files that report no size.
    QByteArray bytes;
    if (!file.isSequential())
        bytes.reserve(file.size());
    constexpr qint64 kPiece = 64 * 1024;
    for (;;) {
        const qint64 room = maxBytes - bytes.size();
        // One byte past the cap tells "too large"; written so that a cap of the largest
        // qint64 does not overflow.
        const QByteArray piece = file.read(room < kPiece ? room + 1 : kPiece);
        if (piece.isEmpty())
            break;
        if (piece.size() > room) {
            setError(error, QStringLiteral("Cannot read %1: the file is larger than %2 bytes.")
                                .arg(path)
                                .arg(maxBytes));
            return false;
        }
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (data)
        *data = std::move(bytes);
    return true;
}

} // namespace Platform
