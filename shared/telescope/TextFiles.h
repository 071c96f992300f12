#pragma once
// Reading and writing the text files of the telescope road: Windows-1252 bytes, replaced
// atomically on save, and readable by the user alone when they hold a password.
#include <QString>
#include <QtGlobal>

namespace Telescope {

// Definitions and task files are a few kilobytes; anything near this is not one.
inline constexpr qint64 kMaxTextFileBytes = 4 * 1024 * 1024;

// Reads the whole file as Windows-1252 text. False with `error` set (the reason, for the
// user) when it cannot be read or is larger than `maxBytes`.
bool readTextFile(const QString &path, QString *text, QString *error,
                  qint64 maxBytes = kMaxTextFileBytes);

// Replaces the file with `text` as Windows-1252 bytes (a character the code page lacks
// becomes "?"). A failed write leaves the old file whole. With `holdsPassword` the file
// is made readable and writable by its owner only. False with `error` set on failure.
bool writeTextFile(const QString &path, const QString &text, bool holdsPassword, QString *error);

} // namespace Telescope
