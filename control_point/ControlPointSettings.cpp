/*
 * Reads the control point's settings into one struct and writes single values back, all under one
 * application and section name. The password takes its own path: it is kept in the secret store,
 * and both reading and saving route it there. Reading can therefore write as well, when it finds a
 * password still in the settings file.
 */
#include "control_point/ControlPointSettings.h"

#include "platform/ProgramFolder.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"

#include <QtGlobal>

#include <limits>

namespace ControlPoint {

namespace {

QString app()
{
    return QString::fromLatin1(kSettingsApp);
}

QString section()
{
    return QString::fromLatin1(kSettingsSection);
}

QString get(const char *key, const QString &defaultValue)
{
    return Platform::GetSetting(app(), section(), QString::fromLatin1(key), defaultValue);
}

// Text that cannot be read as a flag counts as the default, just like a missing key.
bool flag(const char *key, bool defaultValue)
{
    const QString text = get(key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return FlagValue(text).value_or(defaultValue);
}

// Differs from flag(): the default stands in only for a missing key, while text that yields no
// whole number in the int range gives 0. Callers have to cope with that 0; ClientLink::listen(),
// for one, refuses it as a port.
int number(const char *key, int defaultValue)
{
    const QString text = get(key, QString::number(defaultValue));
    const auto value =
        WholeNumberValue(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return value ? static_cast<int>(*value) : 0;
}

} // namespace

QStringList alpacaDevices()
{
    QStringList devices;
    // Blank entries and those holding "|" or "=" are skipped: "a; ;b|c; d" gives "a" and "d".
    const QStringList entries = get("AlpacaDevices", QString()).split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const QString device = entry.trimmed();
        if (!device.isEmpty() && !device.contains(QLatin1Char('|')) &&
            !device.contains(QLatin1Char('=')))
            devices << device;
    }
    return devices;
}

QString defaultTelescopePath()
{
    return Platform::programPath(QStringLiteral("TelescopeDrivers")) + QLatin1Char('/');
}

Settings readSettings()
{
    // The struct's own initial values serve as the defaults: each field is passed in as the
    // fallback for its own key.
    Settings s;
    s.TelescopePath = get("TelescopePath", QString());
    // A path stored as empty is treated like a missing one.
    if (s.TelescopePath.isEmpty())
        s.TelescopePath = defaultTelescopePath();
    s.DefaultTelescope = get("DefaultTelescope", s.DefaultTelescope);
    s.ListenIP = get("ListenIP", s.ListenIP);
    s.ListenPort = number("ListenPort", s.ListenPort);
    s.TM_Socket_Address = get("TM_Socket_Address", s.TM_Socket_Address);
    s.TM_Socket_Port = number("TM_Socket_Port", s.TM_Socket_Port);

    const QString pwKey = QString::fromLatin1(kControlPWSecret);
    // Presence is tested by key, not by value, because an empty password is a valid setting and
    // must not be taken for a missing one.
    const QStringList keys = Platform::GetAllSettingKeys(app(), section());
    if (keys.contains(pwKey)) {
        // A password in the clear in the settings file (an older program, an edit by hand)
        // still counts, and moves to the secret store; it stays in the file only when the
        // store cannot take it, so it is never lost.
        s.ControlPW = get(kControlPWSecret, QString());
        if (saveControlPW(s.ControlPW)) {
            Platform::DeleteSetting(app(), section(), pwKey);
            Platform::SyncSettings(app());
        }
    } else {
        s.ControlPW = Platform::readSecret(app(), pwKey).value_or(s.ControlPW);
    }

    s.StartMinimized = flag("StartMinimized", s.StartMinimized);
    s.RemoteShutDownAllowed = flag("RemoteShutDownAllowed", s.RemoteShutDownAllowed);
    s.LoadTelescopeOnStartUp = flag("LoadTelescopeOnStartUp", s.LoadTelescopeOnStartUp);
    s.KeepLog = flag("KeepLog", s.KeepLog);
    // Outside 1 to 600 the initial value stays, which also catches the 0 that number() returns for
    // unreadable text.
    const int callSeconds = number("DriverCallSeconds", s.DriverCallSeconds);
    if (callSeconds >= 1 && callSeconds <= 600)
        s.DriverCallSeconds = callSeconds;
    return s;
}

void saveSetting(const QString &key, const QString &value)
{
    // Keeps the password out of the settings file even when a caller saves it by key like an
    // ordinary setting.
    if (key == QLatin1String(kControlPWSecret)) {
        saveControlPW(value);
        return;
    }
    Platform::SaveSetting(app(), section(), key, value);
    Platform::SyncSettings(app());
}

void saveFlag(const QString &key, bool value)
{
    saveSetting(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool saveControlPW(const QString &password)
{
    // An empty password is a choice too (no log-on asked), so it is stored, not deleted:
    // a deleted secret would bring the default back.
    return Platform::storeSecret(app(), QString::fromLatin1(kControlPWSecret), password);
}

bool isListenPort(int port)
{
    return port >= 1 && port <= 65535;
}

// Unlike isListenPort(), 0 is accepted here.
bool isLocalPort(int port)
{
    return port >= 0 && port <= 65535;
}

} // namespace ControlPoint
