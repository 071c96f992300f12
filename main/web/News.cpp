/*
 * Fetches the program's news page, decides whether it is worth showing, and keeps a local copy.
 * CheckForNews leads: it waits for the web answer, falls back on LoadNews only when the user
 * asked, compares the news date with the stored one, announces a newer version, shows the text and
 * hands it to SaveNews. A page counts as news only if it holds the version marker. The waits and
 * message boxes can outlive the window that started the check, so its guard is tested after them.
 * The pulsar catalogue check uses the same fetch and guard.
 */
#include "web/News.h"

#include "web/FormHorizelNews.h"
#include "web/WebAddresses.h"

#include "text/NumberText.h"
#include "text/TextBetween.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>
#include <QPointer>

namespace Web {

namespace {

// The local copy is a few kilobytes; anything far larger is not ours.
constexpr qint64 kNewsFileMaxBytes = 16LL * 1024 * 1024;
const QString kCrLf = QStringLiteral("\r\n");

QString settingsApp()
{
    return QString::fromLatin1(kSettingsApp);
}
QString settingsSection()
{
    return QString::fromLatin1(kSettingsSection);
}

Platform::Prompter &prompterOf(const NewsHooks &hooks)
{
    return hooks.prompter ? *hooks.prompter : Platform::prompter();
}

} // namespace

// Takes the three numbers after the marker, split at the first two dots: "4.12.7" closed by CR LF
// gives major 4, minor 12, revision 7. Without the marker or with fewer than two dots after it
// there is no version at all.
std::optional<PublishedVersion> readPublishedVersion(const QString &newsText)
{
    const QString marker = QString::fromLatin1(kVersionMarker);
    const qsizetype at = newsText.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + marker.size();
    const qsizetype dot1 = newsText.indexOf(QLatin1Char('.'), from);
    if (dot1 < 0)
        return std::nullopt;
    const qsizetype dot2 = newsText.indexOf(QLatin1Char('.'), dot1 + 1);
    if (dot2 < 0)
        return std::nullopt;
    PublishedVersion v;
    v.major = LeadingNumber(newsText.mid(from, dot1 - from));
    v.minor = LeadingNumber(newsText.mid(dot1 + 1, dot2 - dot1 - 1));
    // The revision is closed by the line's CR LF; a version line that is not closed
    // carries no revision, so a cut-off answer cannot announce a revision it lacks.
    const qsizetype lineEnd = newsText.indexOf(kCrLf, dot2 + 1);
    if (lineEnd >= 0)
        v.revision = LeadingNumber(newsText.mid(dot2 + 1, lineEnd - dot2 - 1));
    return v;
}

// The first part that differs decides: 3.0.0 is newer than 2.9.9, and 2.10.0 newer than 2.9.5.
// Equal versions are not newer.
bool isNewer(const PublishedVersion &published, const ProgramVersion &running)
{
    if (published.major != running.major)
        return published.major > running.major;
    if (published.minor != running.minor)
        return published.minor > running.minor;
    return published.revision > running.revision;
}

// The ten characters after the news marker, or from offset 12 when the marker is missing. They are
// never parsed as a date, only compared as text with the stored value; a text that ends early
// gives a shorter or empty result.
QString newsDate(const QString &newsText)
{
    const QString marker = QString::fromLatin1(kNewsMarker);
    const qsizetype at = newsText.indexOf(marker);
    const qsizetype from = at < 0 ? 12 : at + marker.size();
    return newsText.mid(from, 10);
}

QString NewsFilePath()
{
    return Platform::programPath(QString::fromLatin1(kNewsFileName));
}

// Appends the file's lines to `text`, each closed by CR LF whatever ended it in the file, since
// readPublishedVersion looks for CR LF. On failure `text` is unchanged and `error`, if given,
// holds the reason.
bool LoadNews(QString &text, QString *error)
{
    const QString path = NewsFilePath();
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("File not found");
        return false;
    }
    QByteArray data;
    QString why;
    if (!Platform::readWholeFile(path, &data, &why, kNewsFileMaxBytes)) {
        if (error)
            *error = why;
        return false;
    }
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("Input past end of file");
        return false;
    }
    const QString content = Platform::Cp1252::decode(data);
    // A line ends at CR or CR LF; a lone LF stays inside its line.
    qsizetype pos = 0;
    // With "a", CR, "b", CR, LF, "c" the lines are a, b and c; the last one has no line end in the
    // file but gets one here. The LF after a CR is skipped so that it does not begin the next
    // line.
    while (pos < content.size()) {
        qsizetype cr = content.indexOf(QLatin1Char('\r'), pos);
        if (cr < 0)
            cr = content.size();
        text += content.mid(pos, cr - pos);
        text += kCrLf;
        pos = cr + 1;
        if (pos < content.size() && content.at(pos) == QLatin1Char('\n'))
            ++pos;
    }
    return true;
}

// An empty text counts as success and leaves the existing local copy alone.
bool SaveNews(const QString &text)
{
    if (text.isEmpty())
        return true;
    return Platform::writeFileAtomically(NewsFilePath(), Platform::Cp1252::encode(text + kCrLf));
}

NewsResult CheckForNews(NewsMode mode, const NewsHooks &hooks)
{
    NewsResult result;
    bool localAbort = false;
    // Without a flag from the caller a local one stands in, so the code below can read and reset
    // it without a null test.
    bool *abort = hooks.web.abortRequested ? hooks.web.abortRequested : &localAbort;
    const QPointer<QObject> guard(hooks.web.guard);
    // A null guard pointer alone could mean that no guard was given or that it was destroyed; only
    // the second makes the window count as gone.
    const bool guarded = hooks.web.guard != nullptr;
    auto windowGone = [&] { return guarded && guard.isNull(); };
    auto setStatus = [&](const QString &status) {
        if (hooks.web.setStatus && !windowGone())
            hooks.web.setStatus(status);
    };

    const WebAnswer answer =
        FetchWithWait(NewsAddress(), QString::fromLatin1(kNewsStatus), hooks.web);
    // Tested first after the wait, before the abort flag, the status hook or a message box is used
    // again.
    if (windowGone())
        return result;
    QString text = answer.answered ? answer.text() : QString();

    const QString versionMarker = QString::fromLatin1(kVersionMarker);
    bool hasMarker = text.contains(versionMarker);
    // An unanswered request leaves the text empty and so takes the same path as a page without the
    // marker. A cancelled check takes it too, even if a full page arrived.
    if (!hasMarker || text.isEmpty() || *abort) {
        // A check the user did not ask for ends here without a message.
        if (mode != NewsMode::Asked)
            return result;
        // The user asked: before the local copy stands in, say why the web's did not.
        if (answer.tooLarge || answer.cancelled) {
            prompterOf(hooks).message(
                QString::fromLatin1(answer.tooLarge ? kNewsTooLarge : kNewsCancelled));
            if (windowGone())
                return result;
        }
        QString error;
        if (!LoadNews(text, &error)) {
            prompterOf(hooks).message(QString::fromLatin1(kLoadNewsError) + kCrLf + error);
            if (windowGone())
                return result;
        }
        result.fromLocalDisk = true;
        // Tested again because the text may now come from the local file, which needs the marker
        // just as the web page does.
        hasMarker = text.contains(versionMarker);
    }
    *abort = false;

    if (!hasMarker) {
        setStatus(QString::fromLatin1(kNewsUnavailable));
        return result;
    }

    result.date = newsDate(text);
    const QString app = settingsApp();
    const QString section = settingsSection();
    const QString dateKey = QString::fromLatin1(kLastNewsDateKey);
    // News with the date already stored ends an unasked check before the version message, so the
    // same news does not come up at every start. An asked check always goes on.
    if (mode != NewsMode::Asked && result.date == Platform::GetSetting(app, section, dateKey, {}))
        return result;
    // An asked check does not store the date, so looking at the news by hand does not keep the
    // next automatic check from showing it.
    if (mode == NewsMode::Automatic)
        Platform::SaveSetting(app, section, dateKey, result.date);

    // A version that cannot be read only skips this message; the news is still shown.
    if (const auto published = readPublishedVersion(text);
        published && isNewer(*published, hooks.running)) {
        result.newerVersion = true;
        prompterOf(hooks).message(QString::fromLatin1(kNotLatestVersion));
        if (windowGone())
            return result;
    }

    // A check that reached the web shows the plain caption again, even in a news window
    // left open from an earlier check that fell back on the local copy.
    const QString caption =
        QString::fromLatin1(result.fromLocalDisk ? kLocalNewsCaption : kNewsCaption);
    if (hooks.showNews)
        hooks.showNews(caption, text);
    else
        FormHorizelNews::showNews(caption, text);
    result.shown = true;

    // The text just shown becomes the copy that a later asked check falls back on when the web
    // gives none.
    SaveNews(text);
    return result;
}

// Returns the quoted value that follows "version" in the catalogue page. The result is empty when
// the fetch fails, is cancelled, the page lacks the words "Catalogue version:", or the guard
// object is destroyed during the wait.
QString CheckATNFpulsarCatVersion(const WebRequestHooks &hooks)
{
    bool localAbort = false;
    const QPointer<QObject> guard(hooks.guard);
    const bool guarded = hooks.guard != nullptr;

    const WebAnswer answer =
        FetchWithWait(PulsarCatalogueAddress(), QString::fromLatin1(kPulsarStatus), hooks);
    if (guarded && guard.isNull())
        return {};
    bool *abort = hooks.abortRequested ? hooks.abortRequested : &localAbort;
    const QString page = answer.answered ? answer.text() : QString();
    QString version;
    if (page.contains(QLatin1String("Catalogue version:")) && !*abort)
        version = ModuleURLGrab::TextBetween(page, QStringLiteral("\"version\" value=\""),
                                             QStringLiteral("\""));
    *abort = false;
    return version;
}

} // namespace Web
