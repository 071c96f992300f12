#pragma once
// The news and version checks: the product's news text (with the latest published
// program version in it), its local copy, and the pulsar catalogue service's version.
#include "web/WebRequest.h"

#include <QString>

#include <functional>
#include <optional>

namespace Platform {
class Prompter;
}

namespace Web {

// Searched case-sensitively; the first occurrence counts.
inline constexpr char kNewsMarker[] = "Horizel News ";
inline constexpr char kVersionMarker[] = "Latest Horizel version: ";
inline constexpr char kNewsFileName[] = "horizelnews.txt";
inline constexpr char kLastNewsDateKey[] = "LastNewsDate";

inline constexpr char kNewsStatus[] = "Getting Horizel News - Escape to Abort";
inline constexpr char kPulsarStatus[] = "Checking for Pulsar File Update - Escape to Abort";
inline constexpr char kNewsUnavailable[] = "Horizel News Unavailable";
inline constexpr char kNewsCaption[] = "Horizel News";
inline constexpr char kLocalNewsCaption[] = "Horizel News - Local Disk Version";
inline constexpr char kNotLatestVersion[] =
    "You do not have the latest version of Horizel Installed";
inline constexpr char kNewsTooLarge[] =
    "The Horizel News answer from the web was too large to take. The local copy is used instead.";
inline constexpr char kNewsCancelled[] =
    "Getting Horizel News from the web was cancelled. The local copy is used instead.";
inline constexpr char kLoadNewsError[] = "There was an error loading Horizel News fom disk.";

struct ProgramVersion
{
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The published version after the version marker: major up to the first ".", minor up to
// the next ".", revision up to the next CR LF (0 when no CR LF follows); each read
// as a leading number (blanks skipped, no digits give 0). nullopt when the marker is
// missing or fewer than two "." follow it.
struct PublishedVersion
{
    double major = 0;
    double minor = 0;
    double revision = 0;
};
std::optional<PublishedVersion> readPublishedVersion(const QString &newsText);
// Newer by major, then minor, then revision.
bool isNewer(const PublishedVersion &published, const ProgramVersion &running);

// The 10 characters after the first news marker; without a marker, the 10 characters
// from the 13th on. Shorter when the text ends first.
QString newsDate(const QString &newsText);

// The local copy: horizelnews.txt in the program folder.
QString NewsFilePath();
// Appends the lines of the local copy to `text`, each followed by CR LF (a line ends at
// CR or CR LF). False with `error` set when the file is missing, unreadable or empty.
bool LoadNews(QString &text, QString *error = nullptr);
// Replaces the local copy with `text` followed by CR LF, in the system code page. An
// empty text is not written. False when the file could not be replaced (the old one
// is then left whole).
bool SaveNews(const QString &text);

enum class NewsMode { Automatic = 0, Asked = 1 };

struct NewsHooks
{
    WebRequestHooks web;
    // The running program's version (VersionText's numbers).
    ProgramVersion running;
    // Null: Platform::prompter().
    Platform::Prompter *prompter = nullptr;
    // Puts the caption and the text into the news window and shows it, not modal.
    // Empty: the program's FormHorizelNews.
    std::function<void(const QString &caption, const QString &text)> showNews;
};

struct NewsResult
{
    bool shown = false;
    bool fromLocalDisk = false;
    bool newerVersion = false;
    QString date;
};

// The news check. Automatic: silent unless the web answers with news of a date not
// shown before; it then remembers the date in LastNewsDate. Asked: always shows the
// news, falling back on the local copy when the web gives none, and never changes
// LastNewsDate. A newer published version is announced before the news is shown.
// The shown text becomes the local copy.
NewsResult CheckForNews(NewsMode mode, const NewsHooks &hooks);

// The pulsar catalogue service's published version ("" when it cannot be had: offline,
// aborted, timed out, or the page lacks "Catalogue version:").
QString CheckATNFpulsarCatVersion(const WebRequestHooks &hooks);

} // namespace Web
