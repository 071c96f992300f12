#pragma once
// Per-user protected secrets (passwords the settings must remember). They never go
// into the INI file or a log: they live in a file readable only by the user, in the
// user's configuration folder, apart from the settings.
#include <QString>

#include <optional>

namespace Platform {

std::optional<QString> readSecret(const QString &appName, const QString &name);
bool storeSecret(const QString &appName, const QString &name, const QString &secret);
bool deleteSecret(const QString &appName, const QString &name);

} // namespace Platform
