#pragma once
// The control point's settings: application "Horizel1", section "Control_Point", every
// value stored as text. The log-on password is the one exception: it lives in the
// per-user secret store, never in the settings file.
#include <QString>
#include <QStringList>

namespace ControlPoint {

inline constexpr char kSettingsApp[] = "Horizel1";
inline constexpr char kSettingsSection[] = "Control_Point";
// The name of the log-on password in the secret store.
inline constexpr char kControlPWSecret[] = "ControlPW";
// The log-on password of a control point that was never given one.
inline constexpr char kDefaultControlPW[] = "QUORL";

struct Settings
{
    // Folder (ending in "/") in which a definition name without a folder is looked up.
    QString TelescopePath;
    QString DefaultTelescope = QStringLiteral("DefaultTelescope");
    QString ListenIP = QStringLiteral("127.0.0.1");
    int ListenPort = 5566;
    QString TM_Socket_Address = QStringLiteral("127.0.0.1");
    int TM_Socket_Port = 0;
    QString ControlPW = QString::fromLatin1(kDefaultControlPW);
    bool StartMinimized = false;
    bool RemoteShutDownAllowed = true;
    bool LoadTelescopeOnStartUp = false;
    bool KeepLog = false;
    // How long an ordinary call into the driver waits for its answer (1..600 s; any other
    // value keeps 30). A driver that leaves a call unanswered that long is "not answering".
    int DriverCallSeconds = 30;
};

// The default of TelescopePath: the program folder's "TelescopeDrivers/".
QString defaultTelescopePath();

// Reads every setting with its default. A stored number reads as the number at the start
// of its text, rounded; a port outside its range (listening 1..65535, the strip chart's
// local port 0..65535) keeps the stored number so that the caller can report it. A flag
// that is neither "True"/"False" nor a number takes its default. A password left in the
// settings file by an older program is honoured and moved into the secret store.
Settings readSettings();

// Writes one key ("True"/"False" for flags). The password goes to the secret store.
void saveSetting(const QString &key, const QString &value);
void saveFlag(const QString &key, bool value);
// False when the secret store cannot take the password.
bool saveControlPW(const QString &password);

// The Alpaca telescopes the chooser offers: the setting "AlpacaDevices", addresses
// ("host:port/device", as the first item of an ASCOM connection string) separated by ";".
// Blank entries are left out, and so are entries holding "|" or "=", which would read as
// further items of the connection string.
QStringList alpacaDevices();

// A listening port is 1..65535; a local port of the strip-chart link 0..65535 (0: the
// system chooses).
bool isListenPort(int port);
bool isLocalPort(int port);

} // namespace ControlPoint
