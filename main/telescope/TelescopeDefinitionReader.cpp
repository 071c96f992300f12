/*
 * Reads a telescope's settings from a definition file and looks after the default log-on password.
 * ReadTelescopeDefinition takes that default as a parameter and does not fetch it, so the caller
 * decides what stands in when the file names none. Presets go into the caller's struct first; then
 * each key item is checked and stored in a working copy, which replaces the struct only when all
 * have passed. The first bad value ends the reading with a message that quotes its key and text.
 */
#include "telescope/TelescopeDefinitionReader.h"

#include "telescope/TelescopeDefinition.h"

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <limits>

namespace Horizel {

// Looks in the settings first, then in the secret store, and falls back on a built-in default. A
// call can therefore write: a password found in the settings is moved, and the next call finds it
// in the store.
QString DefaultControlPassword()
{
    const QString app = QStringLiteral("Horizel1");
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("DefaultControlPW");
    if (Platform::GetAllSettingKeys(app, section).contains(key)) {
        // A password in the clear in the settings file (an older program, an edit by hand)
        // still counts, and moves to the secret store; it stays in the file only when the
        // store cannot take it, so it is never lost.
        const QString clear = Platform::GetSetting(app, section, key, QString());
        if (Platform::storeSecret(app, key, clear)) {
            Platform::DeleteSetting(app, section, key);
            Platform::SyncSettings(app);
        }
        return clear;
    }
    return Platform::readSecret(app, key).value_or(QStringLiteral("QUORL"));
}

bool SaveDefaultControlPassword(const QString &password)
{
    // The application and key names must stay the same as in DefaultControlPassword, or the saved
    // password would not be found again.
    return Platform::storeSecret(QStringLiteral("Horizel1"), QStringLiteral("DefaultControlPW"),
                                 password);
}

bool ReadTelescopeDefinition(const QString &path, const QString &defaultPassword,
                             TelescopeSettings &telescope, QString *error)
{
    // These three are set before anything can fail, so they stand in the caller's struct even
    // after a false return, while its other fields are then untouched.
    telescope.TelescopePort = TelescopeSettings::kDefaultPort;
    telescope.TelescopeIP = QStringLiteral("127.0.0.1");
    telescope.TelescopePW = defaultPassword;

    // The caller may pass null for the error text and go by the false result alone.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No telescope definition is named."));
    QList<Telescope::KeyItem> items;
    QString why;
    if (!Telescope::Definition::readKeyItems(path, &items, &why))
        return fail(why);

    // Starts from the caller's values, so a field whose key the file lacks keeps what the struct
    // held.
    TelescopeSettings t = telescope;
    for (const Telescope::KeyItem &item : items) {
        const QString &key = item.key;
        const QString &value = item.value;
        // Hands on the false from fail, so a branch can assign it to ok. A port of 70000 gives
        // "PORT = 70000 is not a port from 1 to 65535."
        auto refuse = [&](const QString &need) {
            return fail(key + QStringLiteral(" = ") + value + QStringLiteral(" is not ") + need +
                        QLatin1Char('.'));
        };
        auto flag = [&](bool &into) {
            const auto b = FlagValue(value);
            if (!b)
                return refuse(QStringLiteral("True or False"));
            into = *b;
            return true;
        };
        // A number of its field's range; a value beyond it is refused, never stored.
        auto number = [&](double &into, const NumberField &field, const QString &need) {
            const std::optional<double> v = ReadNumberField(value, field);
            if (!v)
                return refuse(need);
            into = *v;
            return true;
        };
        bool ok = true;
        // Keys are matched exactly, in capitals, and an item that matches none is passed over
        // without an error. When a key is repeated the later value wins, except that an empty PW
        // leaves the earlier one.
        if (key == QLatin1String("NAME"))
            t.TelescopeName = value;
        else if (key == QLatin1String("IP"))
            t.TelescopeIP = value;
        else if (key == QLatin1String("PORT")) {
            const auto port = WholeNumberValue(value, 1, 65535);
            if (port)
                t.TelescopePort = static_cast<int>(*port);
            else
                ok = refuse(QStringLiteral("a port from 1 to 65535"));
        } else if (key == QLatin1String("PW")) {
            // An empty "PW = " (the editor writes the line whatever the box holds) names
            // no password: the preset stands, or the log-on could never succeed.
            if (!value.isEmpty())
                t.TelescopePW = value;
        } else if (key == QLatin1String("ISDDE") || key == QLatin1String("DDE"))
            ok = flag(t.TelescopeIsDDE);
        else if (key == QLatin1String("ISREMOTE")) {
            // The editor writes 0 or 1; a number past every double is neither (it read 0).
            bool tooLarge = false;
            // Any number other than 0 counts as remote, so 2 does as well as 1.
            const double remote = LeadingNumber(value, &tooLarge);
            if (tooLarge)
                ok = refuse(QStringLiteral("0 or 1"));
            else
                t.TelescopeIsRemote = remote != 0.0;
        } else if (key == QLatin1String("SHUTDOWN"))
            ok = flag(t.TelescopeShutdown);
        else if (key == QLatin1String("NONPOSITIONREPORTING"))
            ok = flag(t.NonPositionReporting);
        else if (key == QLatin1String("LATITUDE")) {
            // -999 is the editor's "not known"; any other value is a latitude.
            if (LeadingNumber(value) == -999.0)
                t.TelescopeLatitude = -999.0;
            else
                ok = number(t.TelescopeLatitude, LatitudeField(u"LATITUDE"),
                            QStringLiteral("a latitude from -90 to 90"));
        } else if (key == QLatin1String("LONGITUDE"))
            ok = number(t.TelescopeLongitude, {u"LONGITUDE", -360.0, 360.0},
                        QStringLiteral("a longitude from -360 to 360"));
        else if (key == QLatin1String("EWBW"))
            ok = number(t.TelescopeEWBW, {u"EWBW", 0.0, 360.0},
                        QStringLiteral("a beam width from 0 to 360"));
        else if (key == QLatin1String("NSBW"))
            ok = number(t.TelescopeNSBW, {u"NSBW", 0.0, 360.0},
                        QStringLiteral("a beam width from 0 to 360"));
        else if (key == QLatin1String("ALLOWAZFLIP")) {
            // Only the form is checked: the value goes nowhere, yet a text that is no flag still
            // refuses the whole file.
            bool unused = false;
            ok = flag(unused);
        } else if (key == QLatin1String("MOTORSEQUENCE")) {
            // Another check without a store; the limits are those of a signed 16-bit integer.
            if (!WholeNumberValue(value, std::numeric_limits<qint16>::min(),
                                  std::numeric_limits<qint16>::max()))
                ok = refuse(QStringLiteral("a number from -32768 to 32767"));
        }
        if (!ok)
            return false;
    }
    // Has to wait for the end of the loop, since NAME may stand on any line or be empty. A name
    // the struct came in with also counts, so the file's own name serves only when neither gave
    // one.
    if (t.TelescopeName.isEmpty())
        t.TelescopeName = FileRoutines::StripExtension(FileRoutines::FileNameOnly(path));
    // Reached only on success; after a refusal TelescopeFile still holds what it held before.
    t.TelescopeFile = path;
    telescope = t;
    return true;
}

} // namespace Horizel
