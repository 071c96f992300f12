/*
 * Joins rows into one text, encodes it and hands it to the atomic writer, whose result goes
 * straight back to the caller.
 */
#include "toolwindow/TextTableFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace TextTableFile {

bool saveLines(const QString &path, const QStringList &lines, QString *error)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return Platform::writeFileAtomically(path, Platform::Cp1252::encode(text), error);
}

QString padRight(const QString &text, int width)
{
    // Longer text is returned uncut.
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

} // namespace TextTableFile
