#pragma once
// Whole-file replacement that never leaves a half-written file behind: the new content
// goes to a temporary file beside the target and replaces it only when complete.
#include <QByteArray>
#include <QString>

class QSaveFile;

namespace Platform {

// Who may read a written file. Default: a replaced file keeps its permissions and a new
// one follows the umask. OwnerOnly: read and write for the owner alone, whatever the
// file had before (files that hold a password); the content never lies open to others,
// not even in the temporary file.
enum class FileAccess { Default, OwnerOnly };

// Writes `data` as the new content of `path`. On failure the old file is untouched,
// `error` (when given) says why, and the result is false.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         FileAccess access = FileAccess::Default);
// Writes all of `data` to a QSaveFile opened with QIODevice::Unbuffered; false when any
// of it could not be written (then cancel the file), with `error` saying why. Use this rather than
// QSaveFile::write on a buffered file: Qt's buffered QSaveFile commits a cut file when the
// disk fills up or a file size limit is hit.
bool writeAll(QSaveFile &file, const QByteArray &data, QString *error = nullptr);
// Reads a whole file; false with `error` set when it cannot be read or exceeds `maxBytes`.
bool readWholeFile(const QString &path, QByteArray *data, QString *error = nullptr,
                   qint64 maxBytes = 512LL * 1024 * 1024);

} // namespace Platform
