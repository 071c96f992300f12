#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// One QSettings per application for the whole process: writes collect in it and reach
// the file at SyncSettings(), when the event loop next runs, or when the process ends.
// QSettings merges its own changes into the file as it finds it on disk, so the main
// program and the control point can share one application's file, each in its sections.
struct Store
{
    std::mutex mutex;
    QString folder; // empty: the default location
    std::map<QString, std::unique_ptr<QSettings>> open;
    bool cleanupRegistered = false;
};

Store &store()
{
    static Store s;
    return s;
}

void closeAllLocked(Store &s)
{
    for (auto &entry : s.open)
        entry.second->sync();
    s.open.clear();
}

void closeAtExit()
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    closeAllLocked(s);
}

QString defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Horizel");
}

QString filePathLocked(const Store &s, const QString &appName)
{
    const QString folder = s.folder.isEmpty() ? defaultFolder() : s.folder;
    return folder + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

// Section and key names are plain names to us, but QSettings reads "/" and "\" in them
// as group separators; escape those so any name stays one level.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &name)
{
    QString out = name;
    out.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    out.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    out.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return out;
}

// An empty application name would make a hidden ".ini"; keep it visible.
QString fileAppName(const QString &appName)
{
    return appName.isEmpty() ? QStringLiteral("Horizel1") : encodeName(appName);
}

QSettings &settingsLocked(Store &s, const QString &appName)
{
    const QString name = fileAppName(appName);
    auto it = s.open.find(name);
    if (it != s.open.end())
        return *it->second;
    if (!s.cleanupRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(closeAtExit);
        s.cleanupRegistered = true;
    }
    auto settings = std::make_unique<QSettings>(filePathLocked(s, name), QSettings::IniFormat);
    QSettings &ref = *settings;
    s.open.emplace(name, std::move(settings));
    return ref;
}

// The store's names compare without regard to case, as the program has always
// expected: find the stored spelling of a name, or keep the given one.
QString storedName(const QStringList &names, const QString &wanted)
{
    const QString encoded = encodeName(wanted);
    if (names.contains(encoded))
        return encoded;
    for (const QString &n : names) {
        if (n.compare(encoded, Qt::CaseInsensitive) == 0)
            return n;
    }
    return encoded;
}

QString storedGroup(QSettings &settings, const QString &section)
{
    return storedName(settings.childGroups(), section);
}

} // namespace

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    settings.beginGroup(storedGroup(settings, section));
    const QString k = storedName(settings.childKeys(), key);
    QString result = defaultValue;
    if (settings.contains(k)) {
        const QVariant v = settings.value(k);
        // A hand-edited line "a, b" comes back as a list; give the text as it stood.
        result = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                      : v.toString();
    }
    settings.endGroup();
    return result;
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    settings.beginGroup(storedGroup(settings, section));
    settings.setValue(storedName(settings.childKeys(), key), value);
    settings.endGroup();
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    const QString group = storedGroup(settings, section);
    if (key.isEmpty()) {
        if (group.isEmpty()) {
            // The unnamed section is the file's top level; removing "" there would take
            // every section with it. Only its own keys go.
            const QStringList loose = settings.childKeys();
            for (const QString &k : loose)
                settings.remove(k);
            return;
        }
        settings.remove(group);
        return;
    }
    settings.beginGroup(group);
    settings.remove(storedName(settings.childKeys(), key));
    settings.endGroup();
}

QStringList GetAllSettingKeys(const QString &appName, const QString &section)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    settings.beginGroup(storedGroup(settings, section));
    QStringList keys = settings.childKeys();
    settings.endGroup();
    for (QString &k : keys)
        k = decodeName(k);
    return keys;
}

bool SyncSettings(const QString &appName)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    QSettings &settings = settingsLocked(s, appName);
    const QString folder = QFileInfo(settings.fileName()).absolutePath();
    QDir().mkpath(folder);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString settingsFilePath(const QString &appName)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    return filePathLocked(s, fileAppName(appName));
}

void setSettingsFolder(const QString &folder)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    closeAllLocked(s);
    s.folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

} // namespace Platform
