/*
 * Builds the web addresses from a server setting and a fixed path. Each address function reads its
 * setting when called, and a value that fails the checks gives an empty QUrl, so callers must test
 * isValid() first. The map address has checks of its own because it may carry a path.
 */
#include "web/WebAddresses.h"

#include "platform/SettingsStore.h"

namespace Web {

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString setting(const char *key, const char *defaultValue)
{
    return Platform::GetSetting(QString::fromLatin1(kSettingsApp),
                                QString::fromLatin1(kSettingsSection), QString::fromLatin1(key),
                                QString::fromLatin1(defaultValue))
        .trimmed();
}

} // namespace

QUrl addressOn(const QString &server, const QString &path)
{
    const QUrl base(server.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || !isWebScheme(base) || base.host().isEmpty() ||
        !base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment() ||
        !(base.path().isEmpty() || base.path() == QLatin1String("/")))
        return {};
    QUrl url = base;
    url.setPath(path);
    return url;
}

QUrl NewsAddress()
{
    return addressOn(setting(kNewsServerKey, kNewsServerDefault), QString::fromLatin1(kNewsPath));
}

QUrl OnlineHelpAddress()
{
    return addressOn(setting(kNewsServerKey, kNewsServerDefault),
                     QString::fromLatin1(kOnlineHelpPath));
}

QUrl PulsarCatalogueAddress()
{
    return addressOn(setting(kPulsarServerKey, kPulsarServerDefault),
                     QString::fromLatin1(kPulsarCataloguePath));
}

QUrl WebMapAddress()
{
    const QUrl url(setting(kWebMapKey, kWebMapDefault), QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

} // namespace Web
