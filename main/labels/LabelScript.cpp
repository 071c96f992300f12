/*
 * Runs a label script, a list of items separated by commas or line ends that act one after another
 * on a single working text. start() loads the script and resume() passes items from the reader to
 * handleItem(). A fetch suspends that loop until onText() or onPicture() takes the answer and
 * resumes it; the reader keeps its place meanwhile. Every ending goes through finish(), which
 * closes the run and posts finished(). RunLabelScript() wraps all this for a caller that waits for
 * the result.
 */
#include "labels/LabelScript.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "settings/MapPictures.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/Misc.h"
#include "text/NumberText.h"
#include "text/TextBetween.h"
#include "views/ObjectLabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ModuleURLGrab {

namespace {

const QString kActiveLabel = QStringLiteral("Active Label - ");
const QString kPastEnd = QStringLiteral("Input past end of file");

QString stripLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// A path as the scripts write it ("\" or "/"); a relative one lies in the program folder.
QString resolvePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(p))
        return QDir::cleanPath(p);
    return QDir::cleanPath(Platform::programFolder() + QLatin1Char('/') + p);
}

// The slash added to the folder keeps out siblings that merely begin alike: "/app2/x" does not lie
// inside "/app". Cleaning the path first resolves any ".." in it.
bool insideFolder(const QString &path, const QString &folder)
{
    const QString f = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(f);
}

// Reads at most `cap` bytes of a file; the description of the failure when it cannot.
std::optional<QByteArray> readCapped(const QString &path, qint64 cap, QString *why)
{
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        *why = QStringLiteral("File not found: ") + FileRoutines::FileNameOnly(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return std::nullopt;
    }
    return file.read(cap);
}

// A fetch deadline is milliseconds in an int; a script's time-out is seconds.
constexpr NumberField kTimeoutField{u"LS_Timeout", 0.0, std::numeric_limits<int>::max() / 1000};
constexpr NumberField kPictureHeightField{u"LS_Height", 1.0, ObjectLabel::kMaxPictureSize};
constexpr NumberField kPictureWidthField{u"LS_Width", 1.0, ObjectLabel::kMaxPictureSize};

// Rounds up, so that a small positive time-out such as 0.0004 seconds becomes 1 millisecond and
// not 0. The negated test also turns a NaN into 0.
int timeoutMsOf(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!(ms > 0.0))
        return 0;
    return ToInteger<int>(std::ceil(ms));
}

} // namespace

// Tabs and line ends lie below 32 and are dropped too, so the lines of a fetched text run
// together.
QString RemoveUnprintable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 32)
            out.append(c);
    }
    return out;
}

// ---- Item reader ---------------------------------------------------------------------

void ScriptItemReader::skipLineEnd()
{
    // CR LF is one line end, while two LFs in a row are two and leave an empty item between them.
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\r')) {
        ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n'))
            ++m_pos;
    } else if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n')) {
        ++m_pos;
    }
}

// Reads one item and moves past its comma or line end. Nullopt means that the text was used up
// before the call; an empty string is a real item. A quoted item may hold commas: "a, b" x,c gives
// first a, b and then c, the x being dropped.
std::optional<QString> ScriptItemReader::next()
{
    if (atEnd())
        return std::nullopt;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
        ++m_pos;
    if (m_pos >= m_text.size())
        return QString();
    QString item;
    if (m_text.at(m_pos) == QLatin1Char('"')) {
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
        // Without a closing quote the item takes the rest of the text, line ends included.
        const qsizetype end = close < 0 ? m_text.size() : close;
        item = m_text.mid(m_pos + 1, end - m_pos - 1);
        m_pos = close < 0 ? m_text.size() : close + 1;
        // What follows the closing quote up to the delimiter is not part of the item.
        while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(',') &&
               !isLineEnd(m_text.at(m_pos)))
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(',') &&
               !isLineEnd(m_text.at(m_pos)))
            ++m_pos;
        item = m_text.mid(start, m_pos - start);
        // Only unquoted items lose their trailing blanks, so blanks that matter at the end of a
        // marker or text need quotes.
        while (!item.isEmpty() && isBlank(item.back()))
            item.chop(1);
    }
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(','))
        ++m_pos;
    else
        skipLineEnd();
    return item;
}

// ---- Fetch -----------------------------------------------------------------------------

void threadedFetch(const QUrl &url, int timeoutMs, qint64 maxBytes, QObject *context,
                   std::function<void(const Platform::HttpFetch::Result &)> done)
{
    const QPointer<QObject> receiver(context);
    QThread *worker =
        QThread::create([url, timeoutMs, maxBytes, receiver, done = std::move(done)]() mutable {
            Platform::HttpFetch::Result r = Platform::HttpFetch::get(url, timeoutMs, maxBytes);
            // Handed to the application object, which outlives every window; the receiver
            // is looked at there, on its own thread.
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return; // the program is ending
            QMetaObject::invokeMethod(
                app,
                [receiver, done = std::move(done), r = std::move(r)] {
                    if (receiver)
                        done(r);
                },
                Qt::QueuedConnection);
        });
    // The thread object has no owner and deletes itself once finished, so `worker` must not be
    // used after start().
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// ---- Run --------------------------------------------------------------------------------

LabelScriptRun::LabelScriptRun(const QString &scriptPath, Hooks hooks, QObject *parent)
    : QObject(parent), m_givenPath(scriptPath), m_hooks(std::move(hooks))
{
    QString given = scriptPath;
    while (!given.isEmpty() && given.back() == QLatin1Char(' '))
        given.chop(1);
    // picturePath() cuts three characters off this name, so a trailing blank would spoil the
    // result: "sun.hls " would give "sun.hjpg".
    m_givenPath = given;
    m_path = given.isEmpty() ? QString() : resolvePath(given);
    if (!m_hooks.fetch)
        m_hooks.fetch = threadedFetch;
}

LabelScriptRun::~LabelScriptRun() = default;

void LabelScriptRun::start()
{
    if (m_started)
        return;
    m_started = true;
    QString why;
    if (m_path.isEmpty()) {
        fail(QStringLiteral("No script file."));
        return;
    }
    const std::optional<QByteArray> bytes = readCapped(m_path, kMaxScriptFileBytes, &why);
    if (!bytes) {
        fail(why);
        return;
    }
    m_reader = std::make_unique<ScriptItemReader>(Platform::Cp1252::decode(*bytes));
    resume();
}

// Handles items until one ends the run or starts a fetch. A script that runs out after its last
// item ends normally, as if LS_End stood there, whereas an empty script file fails on the first
// read.
void LabelScriptRun::resume()
{
    for (;;) {
        const std::optional<QString> item = m_reader->next();
        if (!item) {
            fail(kPastEnd);
            return;
        }
        const Step step = handleItem(*item);
        // Wait must leave the loop as End does: a fetch hook that answers within the call may
        // already have finished the run and released m_reader.
        if (step != Step::Continue)
            return;
        if (m_reader->atEnd()) {
            endNormally();
            return;
        }
    }
}

// A comma or line end inside an unquoted marker splits it into several items, so pieces are
// joined, without those separators, until the end word turns up or the script runs out.
QString LabelScriptRun::readMarker(const QString &value, const QString &endWord)
{
    QString marker = value;
    while (!marker.contains(endWord) && !m_reader->atEnd()) {
        const std::optional<QString> more = m_reader->next();
        if (!more)
            break;
        marker += *more;
    }
    marker.remove(endWord);
    return marker;
}

// Carries out one item, recognised by a key word anywhere in it. The tests run in the order
// written and the first match decides the branch, so moving one can change what an item with two
// keys does. Keys are case-sensitive and include the blank before the equals sign: "LS_URL="
// matches nothing and is passed over.
LabelScriptRun::Step LabelScriptRun::handleItem(const QString &raw)
{
    const QString s = stripLeadingBlanks(raw);
    if (s.isEmpty())
        return Step::Continue;
    // The marker end words LS_BeforeEnd and LS_AfterEnd do not contain "LS_End", so they do not
    // end the run here.
    if (s.contains(QLatin1String("LS_End"))) {
        endNormally();
        return Step::End;
    }
    if (s.startsWith(QLatin1Char('\'')) || s.size() < 6 ||
        s.left(3).toUpper() == QLatin1String("REM"))
        return Step::Continue;
    // From here on each LS_URL fetches a picture instead of text; no later item switches back.
    if (Misc::TrimBlanks(s) == QLatin1String("LS_Picture")) {
        m_pictureMode = true;
        return Step::Continue;
    }
    auto has = [&s](const char *key) { return s.contains(QLatin1String(key)); };
    auto value = [&s](const char *key) { return TextBetween(s, QLatin1String(key)); };

    // A value below the least ends the run silently, as it always has; a value beyond
    // what the program holds (a fetch deadline in milliseconds, a picture size a view
    // file keeps) ends it with the field and the value.
    const auto checked = [&](const QString &text,
                             const NumberField &field) -> std::optional<double> {
        bool tooLarge = false;
        // An overflowing number must not pass for a small one, hence the flag. A height of 0 ends
        // the run here without an error, while one above kMaxPictureSize goes on to
        // ReadNumberField and fails with its message.
        if (LeadingNumber(text, &tooLarge) < field.minValue && !tooLarge) {
            endEarly();
            return std::nullopt;
        }
        QString why;
        const std::optional<double> v = ReadNumberField(text, field, &why);
        if (!v)
            fail(why);
        return v;
    };
    if (has("LS_Timeout =")) {
        const auto seconds = checked(value("Timeout ="), kTimeoutField);
        if (!seconds)
            return Step::End;
        // Read when a fetch starts, so LS_Timeout has to stand before the LS_URL it is meant for.
        m_timeoutSec = *seconds;
    } else if (has("LS_Height =")) {
        const auto height = checked(value("LS_Height ="), kPictureHeightField);
        if (!height)
            return Step::End;
        m_result.pictureHeight = *height;
    } else if (has("LS_Width =")) {
        const auto width = checked(value("LS_Width ="), kPictureWidthField);
        if (!width)
            return Step::End;
        m_result.pictureWidth = *width;
    } else if (has("LS_Redirect =")) {
        m_result.link = Misc::TrimBlanks(value("LS_Redirect ="));
        // Kept apart from the link itself, so that an empty LS_Redirect can clear the caller's
        // Link while a script without one leaves it alone.
        m_result.linkGiven = true;
    } else if (has("LS_URL =")) {
        const QString address = Misc::TrimBlanks(value("LS_URL ="));
        if (address.size() < 4) {
            endEarly();
            return Step::End;
        }
        return fetch(address);
    } else if (has("LS_File =")) {
        const QString path = Misc::TrimBlanks(value("LS_File ="));
        if (path.size() < 2 || !FileRoutines::FileExists(resolvePath(path))) {
            endEarly();
            return Step::End;
        }
        QString why;
        const std::optional<QByteArray> bytes =
            readCapped(resolvePath(path), kMaxScriptFileBytes, &why);
        if (!bytes) {
            fail(why);
            return Step::End;
        }
        // The file is read by the script's item rules and only its first item is taken: 12,5
        // without quotes gives 12.
        ScriptItemReader file(Platform::Cp1252::decode(*bytes));
        const std::optional<QString> first = file.next();
        if (!first) {
            fail(kPastEnd);
            return Step::End;
        }
        m_working = *first;
    } else if (has("LS_Trim =")) {
        m_working = Misc::TrimBlanks(m_working);
    } else if (has("LS_RemoveUnprintable")) {
        m_working = RemoveUnprintable(m_working);
    } else if (has("LS_Before =")) {
        const QString marker = readMarker(value("LS_Before ="), QStringLiteral("LS_BeforeEnd"));
        m_working = TextBetween(m_working, marker);
    } else if (has("LS_After =")) {
        const QString marker = readMarker(value("LS_After ="), QStringLiteral("LS_AfterEnd"));
        // indexOf finds an empty marker at position 0, which would wipe the working text, so it is
        // treated as not found.
        const qsizetype at = marker.isEmpty() ? -1 : m_working.indexOf(marker);
        if (at >= 0)
            m_working = m_working.left(at);
    } else if (has("LS_AddBefore =")) {
        m_working = value("LS_AddBefore =") + m_working;
    } else if (has("LS_AddAfter =")) {
        m_working += value("LS_AddAfter =");
        if (has("LS_Text ="))
            m_working = value("LS_Text =");
    } else if (has("LS_Text =")) {
        m_working = value("LS_Text =");
    }
    return Step::Continue;
}

QString LabelScriptRun::picturePath(const QString &extension) const
{
    // The script's own name without its last three characters, then the extension:
    // "sun.hls" gives "sun.jpg". The picture goes beside the script when the script lies
    // in the program folder, else into the program folder's LabelScripts.
    const QString name = FileRoutines::FileNameOnly(m_givenPath);
    // The dot stays in the stem, which is why `extension` is passed without one.
    const QString stem = name.left(std::max<qsizetype>(0, name.size() - 3));
    QString folder = QFileInfo(m_path).absolutePath();
    if (!insideFolder(m_path, Platform::programFolder()))
        folder = Platform::programPath(QStringLiteral("LabelScripts"));
    return folder + QLatin1Char('/') + stem + extension;
}

LabelScriptRun::Step LabelScriptRun::fetch(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    // The callbacks compare this number with the current one, so an answer to a superseded fetch,
    // or one that comes after the run has ended, is ignored.
    const quint64 number = ++m_fetchNumber;
    const int timeoutMs = timeoutMsOf(m_timeoutSec);
    if (m_pictureMode) {
        const QString upper = address.toUpper();
        const char *const kinds[] = {"jpg", "png", "gif", "bmp"};
        // The kind may stand anywhere in the address, in either case, and the earlier entry wins:
        // "A.PNG?x=1" gives png. When none is found, m_extension keeps the value it had.
        for (const char *kind : kinds) {
            if (upper.contains(QLatin1Char('.') + QString::fromLatin1(kind).toUpper())) {
                m_extension = QString::fromLatin1(kind);
                break;
            }
        }
        const QString extension = m_extension;
        m_hooks.fetch(url, timeoutMs, kMaxPictureFetchBytes, this,
                      [this, number, extension](const Platform::HttpFetch::Result &r) {
                          if (number == m_fetchNumber && !m_finished)
                              onPicture(r, extension);
                      });
    } else {
        m_hooks.fetch(url, timeoutMs, kMaxTextFetchBytes, this,
                      [this, number](const Platform::HttpFetch::Result &r) {
                          if (number == m_fetchNumber && !m_finished)
                              onText(r);
                      });
    }
    return Step::Wait;
}

void LabelScriptRun::onText(const Platform::HttpFetch::Result &r)
{
    // Tested before `ok`, because a time-out is reported through the empty description and not
    // with the fetch's own error text.
    if (r.timedOut) {
        fail(QString());
        return;
    }
    if (!r.ok) {
        fail(r.errorText);
        return;
    }
    // The fetched text replaces the working text, so anything built up before the LS_URL is gone.
    m_working = Platform::Cp1252::decode(r.body);
    if (m_reader->atEnd())
        endNormally();
    else
        resume();
}

void LabelScriptRun::onPicture(const Platform::HttpFetch::Result &r, const QString &extension)
{
    if (r.timedOut) {
        fail(QString());
        return;
    }
    if (!r.ok) {
        fail(r.errorText);
        return;
    }
    const QString path = picturePath(extension);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    if (!Platform::writeFileAtomically(path, r.body, &why)) {
        fail(why.isEmpty() ? QStringLiteral("Could not write ") + path : why);
        return;
    }
    // Set before the rest of the script has run; if a later item fails, fail() clears it again,
    // though the file stays on disk.
    m_result.pictureFile = path;
    if (extension == QLatin1String("png")) {
        // Both extensions have three letters, so "sun.png" becomes "sun.jpg". A report from the
        // conversion goes to the status hook and does not end the run.
        const QString jpg = path.left(path.size() - 3) + QStringLiteral("jpg");
        const QString report = MapPictures::Png2Jpg(path, jpg);
        if (!report.isEmpty() && m_hooks.setStatus)
            m_hooks.setStatus(report);
        m_result.pictureFile = jpg;
    }
    if (m_reader->atEnd())
        endNormally();
    else
        resume();
}

void LabelScriptRun::endNormally()
{
    m_result.text = m_working;
    m_result.textGiven = true;
    finish();
}

// Ends with neither text nor error: the caller's Text stays as it was, while a picture, size or
// link set so far remains in the result.
void LabelScriptRun::endEarly()
{
    finish();
}

void LabelScriptRun::fail(const QString &description)
{
    // An empty description stands for a fetch that ran past the script's time-out.
    m_result.errorText =
        kActiveLabel + (description.isEmpty() ? QStringLiteral("Timeout") : description);
    // A failed run gives no picture or size, but a link from an earlier LS_Redirect is kept.
    m_result.pictureFile.clear();
    m_result.pictureHeight = 0.0;
    m_result.pictureWidth = 0.0;
    finish();
}

void LabelScriptRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A method that has ended the run must return without touching m_reader again.
    m_reader.reset();
    // Queued, so that start() returns before finished() is emitted even when the script fails at
    // once, and a slot never runs in the middle of the item loop. The signal therefore needs a
    // running event loop.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

// Blocks until the run is over. The answers and finished() arrive as queued calls, so events are
// handled during the wait and other slots may run before this returns. The picture file and its
// size are overwritten in every case; Text and Link change only when the script gave them, and
// ErrorText only on failure, so a caller that tests it should clear it first.
void RunLabelScript(const QString &ScriptPath, QString &Text, QString &PictureFile,
                    double &PictureHeight, double &PictureWidth, QString &Link, QString &ErrorText,
                    LabelScriptRun::Hooks hooks)
{
    LabelScriptRun run(ScriptPath, std::move(hooks));
    bool done = false;
    QObject::connect(&run, &LabelScriptRun::finished, &run, [&done] { done = true; });
    run.start();
    // Every fetch ends by its own deadline; this bound only guards against a lost answer.
    Platform::waitUntil([&done] { return done; }, 24 * 3600 * 1000);
    const LabelScriptResult &r = run.result();
    // `run` is destroyed on this path with a fetch perhaps still open; the guarded pointer in
    // threadedFetch then drops the late answer.
    if (!done) {
        ErrorText = kActiveLabel + QStringLiteral("Timeout");
        PictureFile.clear();
        PictureHeight = 0.0;
        PictureWidth = 0.0;
        return;
    }
    if (r.textGiven)
        Text = r.text;
    PictureFile = r.pictureFile;
    PictureHeight = r.pictureHeight;
    PictureWidth = r.pictureWidth;
    if (r.linkGiven)
        Link = r.link;
    if (!r.errorText.isEmpty())
        ErrorText = r.errorText;
}

} // namespace ModuleURLGrab
