#pragma once
// Whole-file replacement that never leaves a half-written file behind: the new content
// goes to a temporary file beside the target and replaces it only when complete.
#include <QByteArray>
#include <QString>

namespace Platform {

// Writes `data` as the new content of `path`. On failure the old file is untouched,
// `error` (when given) says why, and the result is false.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
// Reads a whole file; false with `error` set when it cannot be read or exceeds `maxBytes`.
bool readWholeFile(const QString &path, QByteArray *data, QString *error = nullptr,
                   qint64 maxBytes = 512LL * 1024 * 1024);

} // namespace Platform
