/*
 * Walks the text once with a moving search start, copying the gap before each match and then the
 * replacement into a fresh string.
 */
#include "text/ReplaceAll.h"

namespace Internet {

QString ReplaceAll(const QString &searched, const QString &text, const QString &replacement)
{
    if (searched.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(searched, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + searched.size();
    }
    // Without a match this copies the whole text.
    out += QStringView(text).mid(from);
    return out;
}

} // namespace Internet
