#pragma once
// The label script interpreter. A label script (.hls) is a small text file read once
// from top to bottom as a sequence of items: it fetches a web page or reads a file into
// a working text, cuts the wanted piece out between markers, trims it, frames it with
// text before and after, or downloads a picture saved beside the script. The result is
// the working text, a picture file and its size, a link, or an error text.
//
// A run is asynchronous: start() reads up to the first web fetch and returns; the fetch
// runs off the window's thread, and the run goes on when its answer comes back. Every
// fetch has the script's time-out as its deadline and a size cap, so a stalled or
// endless server never holds the window. finished() always comes from the event loop,
// never from inside start().
#include "platform/HttpFetch.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ModuleURLGrab {

// `text` without the characters below 32 (tab, CR and LF among them); every other
// character stays in its place. Characters beyond the code page's single bytes stay.
QString RemoveUnprintable(const QString &text);

// Reads a script's items: an item ends at a comma or at the end of a line; blanks at its
// start are skipped; an item that begins with a double quote runs to the next double
// quote (quotes not part of it), and what follows up to the next comma or line end is
// dropped; an empty line is an empty item. Blanks at the end of an unquoted item are
// dropped. Lines end at CR LF, CR or LF.
class ScriptItemReader
{
public:
    explicit ScriptItemReader(QString text) : m_text(std::move(text)) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next item; nullopt when reading past the end.
    std::optional<QString> next();

private:
    void skipLineEnd();
    QString m_text;
    qsizetype m_pos = 0;
};

// What a run hands back. The caller's empty values stand where a result is not given.
struct LabelScriptResult
{
    QString text;        // the working text, given only when the run ends normally
    QString pictureFile; // the picture saved by the last picture fetch
    double pictureHeight = 0.0;
    double pictureWidth = 0.0;
    QString link;
    QString errorText;      // "Active Label - " and why, or "Active Label - Timeout"
    bool textGiven = false; // the run ended normally and gave `text`
    bool linkGiven = false; // the script named a link
};

// Caps on what one fetch may bring.
inline constexpr qint64 kMaxTextFetchBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxPictureFetchBytes = 16 * 1024 * 1024;
// Largest script or LS_File file read.
inline constexpr qint64 kMaxScriptFileBytes = 1024 * 1024;

// One fetch: calls `done` with the answer on the thread of `context`, unless `context`
// has gone by then. Never calls `done` from inside the call itself.
using AsyncFetch =
    std::function<void(const QUrl &url, int timeoutMs, qint64 maxBytes, QObject *context,
                       std::function<void(const Platform::HttpFetch::Result &)> done)>;
// The program's fetch: Platform::HttpFetch::get on a thread of its own.
void threadedFetch(const QUrl &url, int timeoutMs, qint64 maxBytes, QObject *context,
                   std::function<void(const Platform::HttpFetch::Result &)> done);

class LabelScriptRun : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Defaults to threadedFetch.
        AsyncFetch fetch;
        // The main window's status line (a failed PNG conversion reports there).
        std::function<void(const QString &)> setStatus;
    };

    // `scriptPath`: the .hls file; a relative path is taken inside the program folder.
    LabelScriptRun(const QString &scriptPath, Hooks hooks, QObject *parent = nullptr);
    ~LabelScriptRun() override;

    // Runs the script up to its first fetch (or to its end). Call once.
    void start();
    bool isFinished() const { return m_finished; }
    const LabelScriptResult &result() const { return m_result; }
    // The script file as it is read (after the program folder is applied).
    const QString &scriptPath() const { return m_path; }

signals:
    void finished();

private:
    enum class Step { Continue, Wait, End };
    Step handleItem(const QString &item);
    Step fetch(const QString &address);
    void onText(const Platform::HttpFetch::Result &r);
    void onPicture(const Platform::HttpFetch::Result &r, const QString &extension);
    void resume();
    void endNormally();
    void endEarly();
    void fail(const QString &description);
    void finish();
    QString picturePath(const QString &extension) const;
    QString readMarker(const QString &value, const QString &endWord);

    QString m_path;
    QString m_givenPath;
    Hooks m_hooks;
    std::unique_ptr<ScriptItemReader> m_reader;
    LabelScriptResult m_result;
    QString m_working;
    bool m_pictureMode = false;
    double m_timeoutSec = 15.0;
    QString m_extension;
    bool m_started = false;
    bool m_finished = false;
    // Bumped when a fetch is started; an answer for an older number is ignored.
    quint64 m_fetchNumber = 0;
};

// ModuleURLGrab.RunLabelScript: runs a script and waits (events keep flowing) for its
// end; the places take the results as the run gives them (picture file, height and
// width are cleared on a failure; the text is given only on a normal end). Never throws.
void RunLabelScript(const QString &ScriptPath, QString &Text, QString &PictureFile,
                    double &PictureHeight, double &PictureWidth, QString &Link, QString &ErrorText,
                    LabelScriptRun::Hooks hooks = {});

} // namespace ModuleURLGrab
