#pragma once
// Text files of the tool windows: one line per row, CR LF after each line, in the
// Windows-1252 code page, replacing the file whole (a failed save leaves the old file).
#include <QString>
#include <QStringList>

namespace TextTableFile {

// Writes the lines; false with `error` set (the reason, for the user) on failure.
bool saveLines(const QString &path, const QStringList &lines, QString *error = nullptr);

// A text padded on the right with blanks to at least `width` characters.
QString padRight(const QString &text, int width);

} // namespace TextTableFile
