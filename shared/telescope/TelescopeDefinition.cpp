/*
 * Writes a telescope definition as lines of text and splits such text back into key items. Saving
 * runs from save through format to writeTextFile; loading runs from readKeyItems through
 * readTextFile to keyItemsOf, which also serves text already in memory. Loading ends at the items:
 * giving the keys a meaning is left to the caller, with checkBoxState as the helper for check-box
 * values.
 */
#include "telescope/TelescopeDefinition.h"

#include "telescope/TextFiles.h"

#include "text/NumberText.h"

#include <cmath>

namespace Telescope::Definition {

QString format(const Fields &f)
{
    QString out;
    auto line = [&out](const char *key, const QString &value) {
        out += QLatin1String(key);
        out += QLatin1String(" = ");
        out += value;
        out += QLatin1String("\r\n");
    };
    auto number = [](double v) { return PlainNumberText(v); };
    line("ALLOWAZFLIP", f.ALLOWAZFLIP ? QStringLiteral("True") : QStringLiteral("False"));
    line("AZERR", f.AZERR);
    line("ELERR", f.ELERR);
    line("ELMIN", f.ELMIN);
    line("EWBW", f.EWBW);
    line("NSBW", f.NSBW);
    line("ELRANGE", f.ELRANGE);
    line("AZMIN", f.AZMIN);
    line("AZRANGE", f.AZRANGE);
    line("MOTORSEQUENCE", number(f.MOTORSEQUENCE));
    line("AZTIMEOUT", f.AZTIMEOUT);
    line("ELTIMEOUT", f.ELTIMEOUT);
    line("LATITUDE", number(f.LATITUDE));
    line("LONGITUDE", number(f.LONGITUDE));
    line("PARKAZ", f.PARKAZ);
    line("PARKEL", f.PARKEL);
    line("DEVICEINI", f.DEVICEINI);
    line("DELAY", f.DELAY);
    line("DRIVER", f.DRIVER);
    line("ISDDE", number(f.ISDDE));
    line("IP", f.IP);
    line("PORT", f.PORT);
    line("PW", f.PW);
    line("SHUTDOWN", number(f.SHUTDOWN));
    line("ISREMOTE", number(f.ISREMOTE));
    line("MOVEUSINGRADEC", number(f.MOVEUSINGRADEC));
    line("CANTRACK", number(f.CANTRACK));
    return out;
}

bool save(const QString &path, const Fields &fields, QString *error)
{
    // A single blank in PW already counts as a password here, as the text is not trimmed.
    return writeTextFile(path, format(fields), !fields.PW.isEmpty(), error);
}

bool keyItemsOf(const QString &text, QList<KeyItem> *items, QString *error)
{
    const QStringList all = splitItems(text);
    if (all.isEmpty()) {
        if (error)
            *error = QStringLiteral("The file is empty.");
        return false;
    }
    QList<KeyItem> out;
    for (const QString &item : all) {
        KeyItem k = splitItem(item);
        if (k.hasValue)
            out.append(std::move(k));
    }
    // The list is handed over only on success, so a failure leaves the caller's list alone. It may
    // be empty even then, when no item of the text holds "=".
    if (items)
        *items = std::move(out);
    return true;
}

bool readKeyItems(const QString &path, QList<KeyItem> *items, QString *error)
{
    QString text;
    if (!readTextFile(path, &text, error))
        return false;
    return keyItemsOf(text, items, error);
}

std::optional<int> checkBoxState(const QString &value)
{
    // The limits are symmetrical because the sign is dropped afterwards: -2 gives 2, while 3 and
    // -3 give nullopt.
    const auto n = WholeNumberValue(value, -2, 2);
    if (!n)
        return std::nullopt;
    return static_cast<int>(std::abs(*n));
}

} // namespace Telescope::Definition
