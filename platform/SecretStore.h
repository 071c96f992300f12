#pragma once
// Per-user protected secrets (passwords the settings must remember). They never go
// into the INI file or a log: they live in a file readable only by the user, in the
// user's configuration folder, apart from the settings.
#include <QString>

#include <optional>

namespace Platform {

// The stored secret, or nullopt when there is none (or the store cannot be read).
std::optional<QString> readSecret(const QString &appName, const QString &name);
// Stores (replaces) a secret; false when the store cannot be written.
bool storeSecret(const QString &appName, const QString &name, const QString &secret);
// Forgets a secret; true when it is gone (also when there was none).
bool deleteSecret(const QString &appName, const QString &name);
// The file that holds `appName`'s secrets: <settings folder>/secrets/<appName>.secrets,
// mode 0600 in a folder of mode 0700. It follows setSettingsFolder().
QString secretsFilePath(const QString &appName);

} // namespace Platform
