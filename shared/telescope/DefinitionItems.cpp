#include "telescope/DefinitionItems.h"

#include "text/KeyValue.h"

namespace Telescope {

QStringList splitItems(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto atLineEnd = [&](qsizetype p) {
        return p < n && (text.at(p) == QLatin1Char('\r') || text.at(p) == QLatin1Char('\n'));
    };
    // Steps over one line end at p (CR LF counts as one); returns the position after it.
    auto skipLineEnd = [&](qsizetype p) {
        if (p < n && text.at(p) == QLatin1Char('\r') && p + 1 < n &&
            text.at(p + 1) == QLatin1Char('\n'))
            return p + 2;
        return p + 1;
    };
    while (i < n) {
        // One item begins here.
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
        QString item;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char('"') && !atLineEnd(i))
                ++i;
            item = text.mid(start, i - start);
            if (i < n && text.at(i) == QLatin1Char('"'))
                ++i;
            // Whatever stands between the closing quote and the item's end is dropped.
            while (i < n && text.at(i) != QLatin1Char(',') && !atLineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char(',') && !atLineEnd(i))
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        if (i >= n)
            break;
        if (text.at(i) == QLatin1Char(',')) {
            ++i;
            // A comma at the very end of the text still ends an item: an empty one follows.
            if (i >= n)
                items.append(QString());
            continue;
        }
        i = skipLineEnd(i);
    }
    return items;
}

KeyItem splitItem(const QString &item)
{
    KeyItem out;
    out.hasValue = item.contains(QLatin1Char('='));
    QString key;
    FormMain::GetINIval(item, key, out.value);
    out.key = key.toUpper();
    return out;
}

} // namespace Telescope
