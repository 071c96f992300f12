/*
 * Decides whether an address may go to the desktop and passes it on through a replaceable opener.
 * Callers fetch the current opener with urlOpener(); the desktop one and the recording one both
 * ask isSafeToOpen first, so a test sees the same refusals as a real run. The current opener is
 * one process-wide atomic pointer, which a recorder takes over when built and hands back when
 * destroyed.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <atomic>

namespace Platform {

namespace {
// Not owned; null selects the desktop opener.
std::atomic<UrlOpener *> g_opener{nullptr};

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// A file the desktop would run or install rather than show, even without its execute
// bit: launchers, scripts, binaries, Java and Windows programs (which a desktop with Wine
// starts), application images and bundles. The type comes from the name and the content.
bool isProgramType(const QFileInfo &info)
{
    static const char *const kProgramSuffixes[] = {"desktop", "exe", "com", "bat", "cmd",
                                                   "msi",     "scr", "pif", "jar", "appimage"};
    // Only the part after the last dot counts: "report.pdf.EXE" yields "EXE", which matches "exe"
    // because case is ignored.
    const QString suffix = info.suffix();
    for (const char *s : kProgramSuffixes) {
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    static const char *const kProgramTypes[] = {
        "application/x-executable",     "application/x-sharedlib",
        "application/x-desktop",        "application/x-ms-dos-executable",
        "application/x-msdownload",     "application/x-msi",
        "application/x-java-archive",   "application/java-archive",
        "application/vnd.appimage",     "application/vnd.flatpak.ref",
        "application/vnd.flatpak.repo", "application/x-shellscript",
        "application/x-ms-shortcut",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char *t : kProgramTypes) {
        // inherits() also accepts types derived from a listed one.
        if (type.inherits(QLatin1String(t)))
            return true;
    }
    return false;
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
    // Folders must be accepted before the executable test below, since their search permission
    // would make them look like programs.
    if (info.isDir())
        return true;
    if (!info.isFile()) {
        setWhy(why, QStringLiteral("not a document"));
        return false;
    }
    if (info.isExecutable() || isProgramType(info)) {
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
    // Restores the earlier opener only while this one is still installed, so a later replacement
    // stays. Nested recorders therefore unwind in reverse order.
    if (g_opener.load() == this)
        setUrlOpener(m_previous);
}

bool RecordingUrlOpener::open(const QUrl &url)
{
    // Noted before the check, so refused requests are listed here too, but not in opened.
    requested << url;
    if (!isSafeToOpen(url))
        return false;
    opened << url;
    return true;
}

UrlOpener &urlOpener()
{
    static DesktopUrlOpener desktop;
    // Loaded once, so the null test and the use see the same pointer.
    UrlOpener *o = g_opener.load();
    return o ? *o : desktop;
}

void setUrlOpener(UrlOpener *opener)
{
    // Ownership stays with the caller, who must keep the opener alive while it is set.
    g_opener.store(opener);
}

} // namespace Platform
