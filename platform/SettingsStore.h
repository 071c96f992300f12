#pragma once
// Per-user settings: application, section and key, text values. Kept in an INI file
// (QSettings) under the user's configuration folder, one group per section. Tests get
// an isolated folder through XDG_CONFIG_HOME, or point the store elsewhere with
// setSettingsFolder().
#include <QString>
#include <QStringList>

namespace Platform {

// The value of `key`, or `defaultValue` when the key is absent.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value);
// Removes one key, or the whole section when `key` is empty.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = {});
QStringList GetAllSettingKeys(const QString &appName, const QString &section);
// Writes pending changes to disk; false when the file could not be written, and then
// the file on disk is as it was (never cut or emptied) and the changes stay pending for
// the next attempt.
bool SyncSettings(const QString &appName);

// The INI file that holds `appName`'s settings.
QString settingsFilePath(const QString &appName);
// Moves every application's INI file into `folder` (empty restores the default).
void setSettingsFolder(const QString &folder);

} // namespace Platform
