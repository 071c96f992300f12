#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

#include <atomic>

namespace Platform {

namespace {
std::atomic<UrlOpener *> g_opener{nullptr};

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}
} // namespace

bool isSafeToOpen(const QUrl &url, QString *why)
{
    if (!url.isValid()) {
        setWhy(why, QStringLiteral("not a valid address"));
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty()) {
            setWhy(why, QStringLiteral("the web address names no host"));
            return false;
        }
        return true;
    }
    if (scheme != QLatin1String("file")) {
        setWhy(why, QStringLiteral("only web pages and documents are opened"));
        return false;
    }
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) {
        setWhy(why, QStringLiteral("the document does not exist"));
        return false;
    }
    if (info.isDir())
        return true;
    if (!info.isFile()) {
        setWhy(why, QStringLiteral("not a document"));
        return false;
    }
    if (info.isExecutable() ||
        info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        setWhy(why, QStringLiteral("programs are not started this way"));
        return false;
    }
    return true;
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    if (!isSafeToOpen(url))
        return false;
    return QDesktopServices::openUrl(url);
}

RecordingUrlOpener::RecordingUrlOpener() : m_previous(g_opener.load())
{
    setUrlOpener(this);
}

RecordingUrlOpener::~RecordingUrlOpener()
{
    if (g_opener.load() == this)
        setUrlOpener(m_previous);
}

bool RecordingUrlOpener::open(const QUrl &url)
{
    requested << url;
    if (!isSafeToOpen(url))
        return false;
    opened << url;
    return true;
}

UrlOpener &urlOpener()
{
    static DesktopUrlOpener desktop;
    UrlOpener *o = g_opener.load();
    return o ? *o : desktop;
}

void setUrlOpener(UrlOpener *opener)
{
    g_opener.store(opener);
}

} // namespace Platform
