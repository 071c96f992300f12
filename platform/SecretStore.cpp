#include "platform/SecretStore.h"

#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>
#include <mutex>

namespace Platform {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// A secrets file holds a handful of short lines; anything bigger is not ours.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

std::mutex g_mutex;

using SecretMap = std::map<QByteArray, QByteArray>; // base64 name -> base64 secret

// One line per secret: the name and the secret, each base64, separated by a blank, so
// that no character of either can break the file's form.
bool readMap(const QString &path, SecretMap *out)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxFileBytes)
        return false;
    // Keep the file private even if something loosened it.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        QByteArray line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        // An empty secret leaves nothing after the blank; that is still a secret.
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        (*out)[line.left(blank)] = line.mid(blank + 1);
    }
    return true;
}

bool writeMap(const QString &path, const SecretMap &map)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, kOwnerFolder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Private before a single byte of a secret is written.
    if (!file.setPermissions(kOwnerOnly)) {
        file.cancelWriting();
        return false;
    }
    QByteArray content;
    for (const auto &[name, secret] : map)
        content += name + ' ' + secret + '\n';
    if (!writeAll(file, content)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

QByteArray encodeName(const QString &name)
{
    return name.toUtf8().toBase64();
}

} // namespace

QString secretsFilePath(const QString &appName)
{
    // Beside the settings file, under a name of its own and with owner-only access.
    const QString ini = settingsFilePath(appName);
    const QFileInfo info(ini);
    return info.absolutePath() + QStringLiteral("/secrets/") + info.completeBaseName() +
           QStringLiteral(".secrets");
}

std::optional<QString> readSecret(const QString &appName, const QString &name)
{
    std::lock_guard lock(g_mutex);
    SecretMap map;
    if (!readMap(secretsFilePath(appName), &map))
        return std::nullopt;
    const auto it = map.find(encodeName(name));
    if (it == map.end())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(it->second, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

bool storeSecret(const QString &appName, const QString &name, const QString &secret)
{
    std::lock_guard lock(g_mutex);
    const QString path = secretsFilePath(appName);
    SecretMap map;
    if (!readMap(path, &map))
        return false;
    map[encodeName(name)] = secret.toUtf8().toBase64();
    return writeMap(path, map);
}

bool deleteSecret(const QString &appName, const QString &name)
{
    std::lock_guard lock(g_mutex);
    const QString path = secretsFilePath(appName);
    SecretMap map;
    if (!readMap(path, &map))
        return false;
    if (map.erase(encodeName(name)) == 0)
        return true;
    return writeMap(path, map);
}

} // namespace Platform
