/*
 * Completes a file name with a default extension, looking for a dot only after the last slash or
 * backslash: "a.b/map" becomes "a.b/map.jpg".
 */
#include "settings/PathText.h"

#include <algorithm>

namespace PathText {

namespace {
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
} // namespace

QString withDefaultExtension(const QString &path, const QString &extension)
{
    // Without a separator, -1 + 1 gives 0 and the whole path is the name.
    const QString name = path.mid(lastSeparator(path) + 1);
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace PathText
