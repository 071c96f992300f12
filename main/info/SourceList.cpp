/*
 * Keeps the one shared source list, fits texts to its fixed-width fields, and strips that padding
 * again when a name is looked up.
 */
#include "info/SourceList.h"

namespace Info {

QString SourceListEntry::fixedText(const QString &text, int length)
{
    if (text.size() >= length)
        return text.left(length);
    return text + QString(length - text.size(), QLatin1Char(' '));
}

QVector<SourceListEntry> &SourceList()
{
    // Built on the first call with one unfilled entry, so index 0 exists before any listing adds
    // its own.
    static QVector<SourceListEntry> list{SourceListEntry{}};
    return list;
}

QString rowKey(const QString &rowText)
{
    QString key = rowText;
    // Trimming follows the removal because the marker can leave a blank behind: "ABC (p)" becomes
    // "ABC ", then "ABC".
    key.remove(QStringLiteral("(p)"));
    return key.trimmed();
}

std::optional<int> GetSrcListIndex(const QString &name)
{
    const QVector<SourceListEntry> &list = SourceList();
    for (int i = 0; i < list.size(); ++i) {
        // Trimmed of blanks only: an entry nothing filled keeps its NULs and so never
        // matches a name.
        QString shortName = list[i].ShortName;
        while (shortName.endsWith(QLatin1Char(' ')))
            shortName.chop(1);
        while (shortName.startsWith(QLatin1Char(' ')))
            shortName.remove(0, 1);
        if (shortName == name)
            return i;
    }
    return std::nullopt;
}

} // namespace Info
