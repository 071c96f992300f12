// The web wait, the news check with its local copy, and the pulsar catalogue version,
// against a loopback HTTP server.
#include "LoopbackHttpServer.h"

#include "web/FormHorizelNews.h"
#include "web/News.h"
#include "web/WebAddresses.h"
#include "web/WebRequest.h"

#include "platform/Cp1252.h"
#include "platform/Internet.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <memory>

namespace {

const char kNewsPath[] = "/horizel/horizelnews.txt";
const char kPulsarPath[] = "/research/pulsar/psrcat/";

// The default "<absent>" separates a key that has not been written from one stored as an empty
// text, which the last-date checks rely on.
QString setting(const char *key)
{
    return Platform::GetSetting(QString::fromLatin1(Web::kSettingsApp),
                                QString::fromLatin1(Web::kSettingsSection),
                                QString::fromLatin1(key), QStringLiteral("<absent>"));
}

// Uses the same app and section as setting(), so what a test stores here is what the news check
// reads.
void setSetting(const char *key, const QString &value)
{
    Platform::SaveSetting(QString::fromLatin1(Web::kSettingsApp),
                          QString::fromLatin1(Web::kSettingsSection), QString::fromLatin1(key),
                          value);
}

// The marker "<missing>" lets a test tell a file that is not there from an empty one, which gives
// an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// ASSERT needs a function that returns void. On failure it leaves only this helper: the test is
// marked failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Builds the smallest news text the check understands: the date directly after "Horizel News ",
// and the version followed by CR LF, without which the revision would not be read. The text itself
// ends in CR LF, which matters when it is compared after a trip through the disk.
QByteArray newsBody(const char *date, const char *version)
{
    return QByteArray("Horizel News ") + date + "\r\nA new catalogue is out.\r\n" +
           "Latest Horizel version: " + version + "\r\n" +
           "Update: http://www.horizel.org/files/setup.exe\r\n";
}

// The main window's side of a web request, recorded.
struct WindowSide
{
    // Stands for the Escape flag. It is shared by address with the wait, which both reads it and
    // writes to it.
    bool abortRequested = false;
    QStringList statuses;
    QList<bool> busy;
    // Held by pointer so that a test can destroy the window in the middle of a request while the
    // records around it live on.
    std::unique_ptr<QObject> window = std::make_unique<QObject>();

    // The hooks hold the address of abortRequested and lambdas that capture this, so the
    // WindowSide must stay where it is and outlive the requests made with them. They report online
    // regardless of the platform override; a test that wants to be offline replaces isOnline.
    Web::WebRequestHooks hooks(int deadlineMs = Web::kWebDeadlineMs)
    {
        Web::WebRequestHooks h;
        h.abortRequested = &abortRequested;
        h.guard = window.get();
        h.setStatus = [this](const QString &s) { statuses << s; };
        h.setBusyPointer = [this](bool b) { busy << b; };
        h.isOnline = [] { return true; };
        h.deadlineMs = deadlineMs;
        return h;
    }
};

// Each test gets its own server, window side, prompter and recorders. Both web settings point at
// the one loopback server, so a news request and a pulsar request differ only in their path.
class WebTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        setSetting(Web::kNewsServerKey, server.base());
        setSetting(Web::kPulsarServerKey, server.base());
        Platform::setOnlineOverride(true);
    }
    void TearDown() override
    {
        Platform::setOnlineOverride(std::nullopt);
        // The news window outlives the check that opened it and is found again through existing().
        // Deleting it here means the next test starts without one.
        if (FormHorizelNews *w = FormHorizelNews::existing())
            delete w;
    }

    // The news check with the news window replaced by a recorder.
    Web::NewsResult check(Web::NewsMode mode, int deadlineMs = Web::kWebDeadlineMs)
    {
        // Runs the check as version 1.5.10, so a body announcing 1.5.10 raises no notice. Tests
        // that need the real news window, or that look at the order of events, fill in their own
        // hooks.
        Web::NewsHooks h;
        h.web = side.hooks(deadlineMs);
        h.running = {1, 5, 10};
        h.prompter = &prompter;
        h.showNews = [this](const QString &caption, const QString &text) {
            shownCaptions << caption;
            shownTexts << text;
        };
        return Web::CheckForNews(mode, h);
    }

    LoopbackHttpServer server;
    WindowSide side;
    Platform::ScriptedPrompter prompter;
    QStringList shownCaptions;
    QStringList shownTexts;
};

} // namespace

// ---- The wait --------------------------------------------------------------------------------

TEST_F(WebTest, AnsweredRequestShowsItsStatusAndClearsIt)
{
    server.route(QStringLiteral("/page"), 200, "hello");
    bool statusDuringWait = false;
    // The handler runs when the request reaches the server, which is during the wait, so it sees
    // the status the user would see then. If no status had been set, value(-1) would give an empty
    // text and the comparison would be false instead of reading out of range.
    server.onRequest = [&](const QString &) {
        statusDuringWait = side.statuses.value(side.statuses.size() - 1) ==
                           QStringLiteral("Getting Horizel News - Escape to Abort");
    };
    const Web::WebAnswer a =
        Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/page")),
                           QString::fromLatin1(Web::kNewsStatus), side.hooks());
    EXPECT_TRUE(a.answered);
    EXPECT_EQ(a.text(), QStringLiteral("hello"));
    EXPECT_TRUE(statusDuringWait);
    // The wait ends by setting an empty status and releasing the busy pointer, so each of the two
    // is called exactly twice.
    EXPECT_EQ(side.statuses,
              (QStringList{QStringLiteral("Getting Horizel News - Escape to Abort"), QString()}));
    EXPECT_EQ(side.busy, (QList<bool>{true, false}));
    EXPECT_FALSE(side.abortRequested);
}

TEST_F(WebTest, AnEarlierEscapeDoesNotAbortANewRequest)
{
    server.route(QStringLiteral("/page"), 200, "hello");
    // A flag left over from an earlier Escape must be cleared before the wait begins, or the new
    // request would end at once.
    side.abortRequested = true;
    const Web::WebAnswer a =
        Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/page")),
                           QStringLiteral("x - Escape to Abort"), side.hooks());
    EXPECT_TRUE(a.answered);
    EXPECT_FALSE(side.abortRequested);
}

TEST_F(WebTest, OfflineSendsNothing)
{
    server.route(QStringLiteral("/page"), 200, "hello");
    Web::WebRequestHooks h = side.hooks();
    h.isOnline = [] { return false; };
    const Web::WebAnswer a =
        Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/page")), QStringLiteral("x"), h);
    EXPECT_FALSE(a.answered);
    EXPECT_TRUE(server.requests.isEmpty());
    // Offline, the status text is not shown, yet the clean-up still runs: one empty status, and
    // the pointer switched to busy and back.
    EXPECT_EQ(side.statuses, QStringList{QString()});
    EXPECT_EQ(side.busy, (QList<bool>{true, false}));
}

TEST_F(WebTest, EscapeEndsTheWaitAtOnce)
{
    server.stall(QStringLiteral("/slow"));
    // The user presses Escape while the request is under way.
    server.onRequest = [&](const QString &) { side.abortRequested = true; };
    QElapsedTimer timer;
    timer.start();
    const Web::WebAnswer a = Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/slow")),
                                                QStringLiteral("x"), side.hooks(20000));
    const qint64 elapsed = timer.elapsed();
    EXPECT_FALSE(a.answered);
    EXPECT_TRUE(side.abortRequested);
    EXPECT_LT(elapsed, 10000) << "the wait ran on after Escape";
    EXPECT_EQ(side.statuses.last(), QString());
}

TEST_F(WebTest, StalledRequestEndsAtItsDeadline)
{
    server.stall(QStringLiteral("/slow"));
    QElapsedTimer timer;
    timer.start();
    const Web::WebAnswer a = Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/slow")),
                                                QStringLiteral("x"), side.hooks(300));
    // The lower limit sits a little under the 300 ms deadline to allow for timer rounding; the
    // upper one shows that the wait did not hang.
    const qint64 elapsed = timer.elapsed();
    EXPECT_FALSE(a.answered);
    // After a deadline the flag looks the same as after Escape, so a caller cannot tell the two
    // apart by the flag. Callers that start more work have to clear it.
    EXPECT_TRUE(side.abortRequested) << "the deadline sets the abort flag";
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 10000);
    // One entry means the request was not sent again after it timed out.
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/slow")});
}

TEST_F(WebTest, ErrorPageIsAnAnswerButARefusedConnectionIsNot)
{
    // No route is set for this path, so the server replies 404. "answered" means that an HTTP
    // reply arrived, not that it was a success; a caller that cares must look at httpStatus or at
    // the text.
    const Web::WebAnswer notFound = Web::FetchWithWait(
        QUrl(server.base() + QStringLiteral("/nothing")), QStringLiteral("x"), side.hooks());
    EXPECT_TRUE(notFound.answered);
    EXPECT_EQ(notFound.httpStatus, 404);
    EXPECT_EQ(notFound.text(), QStringLiteral("Not Found"));

    // The address is copied first so that the second request goes to the port that was just
    // closed.
    const QString base = server.base();
    server.stop();
    const Web::WebAnswer refused =
        Web::FetchWithWait(QUrl(base + QStringLiteral("/x")), QStringLiteral("x"), side.hooks());
    EXPECT_FALSE(refused.answered);
}

TEST_F(WebTest, ClosingTheWindowDuringTheWaitTouchesNothingOfIt)
{
    server.stall(QStringLiteral("/slow"));
    // Destroys the guard object while the request is pending. The flag and the lists belong to
    // side and stay valid, so only calls that would reach the window are at stake.
    server.onRequest = [&](const QString &) { side.window.reset(); };
    Web::WebRequestHooks h = side.hooks(20000);
    int touchedAfter = 0;
    // Replaces the recording hooks with ones that count calls made after the window has gone. Even
    // the usual clearing of the status and the pointer must then be left out.
    h.setStatus = [&](const QString &s) {
        if (!side.window)
            ++touchedAfter;
        side.statuses << s;
    };
    h.setBusyPointer = [&](bool) {
        if (!side.window)
            ++touchedAfter;
    };
    QElapsedTimer timer;
    timer.start();
    const Web::WebAnswer a =
        Web::FetchWithWait(QUrl(server.base() + QStringLiteral("/slow")), QStringLiteral("x"), h);
    EXPECT_FALSE(a.answered);
    EXPECT_EQ(touchedAfter, 0);
    // Losing the window has to end the wait as well; otherwise it would run on to its 20 second
    // deadline.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(WebBody, Utf8WhenValidElseTheCodePage)
{
    // C3 A9 is valid UTF-8 for é, while E9 alone is not and is read through the code page, giving
    // the same letter. The byte 80 tells Windows-1252, where it is the euro sign, from Latin-1,
    // where it is a control character.
    EXPECT_EQ(Web::decodeBody("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(Web::decodeBody("caf\xe9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(Web::decodeBody("\x80"), QStringLiteral("\u20ac"));
}

// ---- Published version and news date ------------------------------------------------------

TEST(WebNewsText, PublishedVersionAgainstTheRunningOne)
{
    // When found is false the newer column is not looked at, because there is no version to
    // compare.
    struct Case
    {
        const char *text;
        bool found;
        bool newer; // than 1.5.10
    };
    // Parts are compared as numbers from major to revision: 1.10.0 is newer than 1.5.10 since 10 >
    // 5, and 1.4.99 is older because the minor part decides before the revision. The marker must
    // match in case and two dots must follow it, though the second may stand on a later line, as
    // in "1.6\r\nnext line.". Parts that are not numbers count as zero, so "x.y.z" is found but
    // not newer.
    const Case cases[] = {
        {"Latest Horizel version: 1.5.11\r\n", true, true},
        {"Latest Horizel version: 1.6.0\r\n", true, true},
        {"Latest Horizel version: 2.0.0\r\n", true, true},
        {"Latest Horizel version: 1.10.0\r\n", true, true},
        {"Latest Horizel version: 1.5.10\r\n", true, false},
        {"Latest Horizel version: 1.5.9\r\n", true, false},
        {"Latest Horizel version: 1.4.99\r\n", true, false},
        {"Latest Horizel version: 0.9.99\r\n", true, false},
        {"Latest Horizel version:  1 . 5 . 12\r\nmore", true, true},
        // Without a closing CR LF the revision is empty: 1.5.0, and only a greater
        // major or minor counts.
        {"Latest Horizel version: 1.5.11", true, false},
        {"Latest Horizel version: 1.5.11\n", true, false},
        {"Latest Horizel version: 1.6.0", true, true},
        {"Latest Horizel version: x.y.z\r\n", true, false},
        {"Latest Horizel version: 1.6\r\nnext line.", true, true},
        {"Latest Horizel version: 2\r\n", false, false},
        {"latest horizel version: 9.9.9\r\n", false, false},
        {"", false, false},
    };
    const Web::ProgramVersion running{1, 5, 10};
    for (const Case &c : cases) {
        const auto v = Web::readPublishedVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.found) << c.text;
        if (v) {
            EXPECT_EQ(Web::isNewer(*v, running), c.newer)
                << c.text << " read as " << v->major << "." << v->minor << "." << v->revision;
        }
    }
}

// The date is the ten characters after "Horizel News ". Without the marker, reading starts at the
// 13th character: in "No marker here: ABC..." that is the r of "here", giving "re: ABCDEF". A text
// that ends sooner gives what is left, such as "2024".
TEST(WebNewsText, DateAfterTheNewsMarkerOrFromThe13thCharacter)
{
    EXPECT_EQ(Web::newsDate(QStringLiteral("xx Horizel News 2024-05-01 and more")),
              QStringLiteral("2024-05-01"));
    EXPECT_EQ(Web::newsDate(QStringLiteral("Horizel News 05/01/2024\r\n")),
              QStringLiteral("05/01/2024"));
    EXPECT_EQ(Web::newsDate(QStringLiteral("No marker here: ABCDEFGHIJKLMN")),
              QStringLiteral("re: ABCDEF"));
    EXPECT_EQ(Web::newsDate(QStringLiteral("Horizel News 2024")), QStringLiteral("2024"));
}

// ---- Local copy -----------------------------------------------------------------------------

TEST(WebNewsFile, LoadSplitsAtCrAndKeepsWhatTheTextHeld)
{
    // A CR ends a line and an LF right after it is dropped, but an LF on its own stays inside the
    // line. So "two\rthree\nstill three" is two lines, not three.
    writeFile(Web::NewsFilePath(), "one\r\ntwo\rthree\nstill three\r\n\r\nlast");
    QString text = QStringLiteral("web\r\n");
    QString error;
    ASSERT_TRUE(Web::LoadNews(text, &error)) << error.toStdString();
    // The loaded lines go behind the text already held, each closed with CR LF, including "last",
    // which had no line end in the file.
    EXPECT_EQ(text, QStringLiteral("web\r\none\r\ntwo\r\nthree\nstill three\r\n\r\nlast\r\n"));
}

TEST(WebNewsFile, MissingOrEmptyFileIsAnError)
{
    QString text = QStringLiteral("kept");
    QString error;
    // Counts on there being no news file left by an earlier test. The two failures must differ: no
    // file gives an open error, an empty file the read error below.
    EXPECT_FALSE(Web::LoadNews(text, &error));
    EXPECT_FALSE(error.isEmpty());
    writeFile(Web::NewsFilePath(), "");
    EXPECT_FALSE(Web::LoadNews(text, &error));
    EXPECT_EQ(error, QStringLiteral("Input past end of file"));
    // A failed load leaves the caller's text as it was, so what came from the web is not lost.
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(WebNewsFile, SaveWritesTheTextAndALineEndInTheCodePage)
{
    // Saving an empty text reports success without creating a file.
    EXPECT_TRUE(Web::SaveNews(QString()));
    EXPECT_EQ(readFile(Web::NewsFilePath()), QByteArray("<missing>"))
        << "an empty text is not written";
    ASSERT_TRUE(Web::SaveNews(QStringLiteral("Caf\u00e9 \u20ac\r\n")));
    // One CR LF is added behind the text even if it already ends in one, which accounts for the
    // blank line here. In the code page é is the byte E9 and the euro sign 80.
    EXPECT_EQ(readFile(Web::NewsFilePath()), QByteArray("Caf\xe9 \x80\r\n\r\n"));
    // Shorter than the text before it, so bytes left from the first save would show up.
    ASSERT_TRUE(Web::SaveNews(QStringLiteral("short")));
    EXPECT_EQ(readFile(Web::NewsFilePath()), QByteArray("short\r\n")) << "replaced whole";
}

// ---- The news check -------------------------------------------------------------------------

TEST_F(WebTest, AutomaticCheckShowsEachNewsDateOnce)
{
    // Serves the same version as the running one, so a message in the prompter would be wrong.
    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-05-01", "1.5.10"));

    Web::NewsResult r = check(Web::NewsMode::Automatic);
    EXPECT_TRUE(r.shown);
    EXPECT_FALSE(r.fromLocalDisk);
    EXPECT_EQ(r.date, QStringLiteral("2024-05-01"));
    EXPECT_EQ(setting(Web::kLastNewsDateKey), QStringLiteral("2024-05-01"));
    ASSERT_EQ(shownTexts.size(), 1);
    EXPECT_EQ(shownCaptions.at(0), QStringLiteral("Horizel News"));
    EXPECT_EQ(shownTexts.at(0), QString::fromLatin1(newsBody("2024-05-01", "1.5.10")));
    // The file holds one CR LF more than the page, the one SaveNews adds.
    EXPECT_EQ(readFile(Web::NewsFilePath()), newsBody("2024-05-01", "1.5.10") + "\r\n");
    EXPECT_TRUE(prompter.asked.empty()) << "same version: no notice";
    EXPECT_EQ(server.requests, QStringList{QString::fromLatin1(kNewsPath)});

    // The same news again: nothing is shown or written.
    writeFile(Web::NewsFilePath(), "marker file");
    r = check(Web::NewsMode::Automatic);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(shownTexts.size(), 1);
    EXPECT_EQ(readFile(Web::NewsFilePath()), QByteArray("marker file"));

    // News of a new date is shown again.
    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-06-01", "1.5.10"));
    r = check(Web::NewsMode::Automatic);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(setting(Web::kLastNewsDateKey), QStringLiteral("2024-06-01"));
}

TEST_F(WebTest, AskedCheckAlwaysShowsAndNeverMovesTheLastDate)
{
    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-05-01", "1.5.10"));
    setSetting(Web::kLastNewsDateKey, QStringLiteral("2024-05-01"));
    // The stored date equals the date of the news, which would keep an automatic check quiet. A
    // check the user asked for shows the news both times.
    for (int i = 0; i < 2; ++i) {
        const Web::NewsResult r = check(Web::NewsMode::Asked);
        EXPECT_TRUE(r.shown);
    }
    EXPECT_EQ(shownTexts.size(), 2);
    EXPECT_EQ(setting(Web::kLastNewsDateKey), QStringLiteral("2024-05-01"));

    // With equal dates an unwanted write would go unnoticed, so the test repeats with a stored
    // value that differs from the news.
    setSetting(Web::kLastNewsDateKey, QStringLiteral("older"));
    check(Web::NewsMode::Asked);
    EXPECT_EQ(setting(Web::kLastNewsDateKey), QStringLiteral("older"));
}

TEST_F(WebTest, NewerPublishedVersionIsAnnouncedBeforeTheNews)
{
    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-05-01", "1.6.0"));
    bool shownBeforeNotice = false;
    Web::NewsHooks h;
    h.web = side.hooks();
    h.running = {1, 5, 10};
    h.prompter = &prompter;
    // Looks at the prompter at the moment the news is shown; an empty list there would mean the
    // window came before the notice. The flag also stays false if this is not called at all, which
    // is why r.shown is checked too.
    h.showNews = [&](const QString &, const QString &) {
        shownBeforeNotice = prompter.asked.empty();
    };
    const Web::NewsResult r = Web::CheckForNews(Web::NewsMode::Asked, h);
    EXPECT_TRUE(r.newerVersion);
    EXPECT_TRUE(r.shown);
    EXPECT_FALSE(shownBeforeNotice);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral(
                                       "You do not have the latest version of Horizel Installed")});
}

TEST_F(WebTest, UnreachableServerAutomaticCheckIsSilent)
{
    // A usable local copy is present, so the silence comes from the automatic mode and not from a
    // lack of news.
    writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));
    server.stop();
    const Web::NewsResult r = check(Web::NewsMode::Automatic);
    EXPECT_FALSE(r.shown);
    EXPECT_TRUE(shownTexts.isEmpty());
    EXPECT_TRUE(prompter.asked.empty());
    // The last date stays unset, so this news still counts as new once the server can be reached.
    EXPECT_EQ(setting(Web::kLastNewsDateKey), QStringLiteral("<absent>"));
    EXPECT_EQ(readFile(Web::NewsFilePath()), newsBody("2024-01-01", "1.5.10"));
}

TEST_F(WebTest, UnreachableServerAskedCheckShowsTheLocalDiskVersion)
{
    writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));
    server.stop();
    const Web::NewsResult r = check(Web::NewsMode::Asked);
    EXPECT_TRUE(r.shown);
    EXPECT_TRUE(r.fromLocalDisk);
    ASSERT_EQ(shownCaptions.size(), 1);
    EXPECT_EQ(shownCaptions.at(0), QStringLiteral("Horizel News - Local Disk Version"));
    // The text comes back from disk unchanged because its lines already end in CR LF and LoadNews
    // writes the same ends again.
    EXPECT_EQ(shownTexts.at(0), QString::fromLatin1(newsBody("2024-01-01", "1.5.10")));
    EXPECT_EQ(r.date, QStringLiteral("2024-01-01"));
    EXPECT_FALSE(side.abortRequested);

    // Shown from disk and written back, the copy grows by one empty line each time.
    EXPECT_EQ(readFile(Web::NewsFilePath()), newsBody("2024-01-01", "1.5.10") + "\r\n");
    check(Web::NewsMode::Asked);
    EXPECT_EQ(readFile(Web::NewsFilePath()), newsBody("2024-01-01", "1.5.10") + "\r\n\r\n");
}

TEST_F(WebTest, LocalCaptionDoesNotStickOnceTheWebAnswersAgain)
{
    writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));
    // showNews is left unset, so the check uses the real news window. That window stays open
    // between the two checks and has to take a new caption from the second.
    Web::NewsHooks h;
    h.web = side.hooks();
    h.running = {1, 5, 10};
    h.prompter = &prompter;
    // Goes offline through the hook and leaves the server running, so the second check can reach
    // it.
    h.web.isOnline = [] { return false; };
    Web::CheckForNews(Web::NewsMode::Asked, h);
    ASSERT_NE(FormHorizelNews::existing(), nullptr);
    EXPECT_EQ(FormHorizelNews::existing()->windowTitle(),
              QStringLiteral("Horizel News - Local Disk Version"));

    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-05-01", "1.5.10"));
    h.web.isOnline = [] { return true; };
    Web::CheckForNews(Web::NewsMode::Asked, h);
    FormHorizelNews *w = FormHorizelNews::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Horizel News"));
    EXPECT_EQ(w->newsText(), QString::fromLatin1(newsBody("2024-05-01", "1.5.10")));
    // The text edit turns CR LF into a plain line feed, while newsText() keeps the text as it was
    // received.
    EXPECT_TRUE(
        w->Text1->toPlainText().startsWith(QStringLiteral("Horizel News 2024-05-01\nA new")));
}

TEST_F(WebTest, AskedCheckWithoutAnyNewsReportsTheDiskErrorAndUnavailable)
{
    server.stop();
    const Web::NewsResult r = check(Web::NewsMode::Asked);
    EXPECT_FALSE(r.shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    // Only the fixed opening is compared, because what follows is the error from opening the file.
    EXPECT_TRUE(prompter.messages().at(0).startsWith(
        QStringLiteral("There was an error loading Horizel News fom disk.\r\n")));
    // This status has to be set after the wait, as the wait ends by clearing the status line.
    EXPECT_EQ(side.statuses.last(), QStringLiteral("Horizel News Unavailable"));
    EXPECT_EQ(readFile(Web::NewsFilePath()), QByteArray("<missing>"));
}

TEST_F(WebTest, EmptyLocalFileGivesTheReadErrorThenUnavailable)
{
    writeFile(Web::NewsFilePath(), "");
    server.stop();
    check(Web::NewsMode::Asked);
    // The full message can be compared here, since an empty file gives the program's own fixed
    // error text.
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("There was an error loading Horizel News fom disk.\r\n"
                                         "Input past end of file")});
    EXPECT_EQ(side.statuses.last(), QStringLiteral("Horizel News Unavailable"));
    EXPECT_TRUE(shownTexts.isEmpty());
}

TEST_F(WebTest, AnswerWithoutTheVersionMarkerStaysInFrontOfTheLocalLines)
{
    // A 404 page counts as an answer, so its text is kept. It has no version marker and so is not
    // taken as news, which sends the check on to the local copy.
    server.route(QString::fromLatin1(kNewsPath), 404, "Not here\r\n");
    writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));

    // In automatic mode an answer without the marker ends the check, even though a local copy is
    // there.
    EXPECT_FALSE(check(Web::NewsMode::Automatic).shown);

    const Web::NewsResult r = check(Web::NewsMode::Asked);
    EXPECT_TRUE(r.shown);
    ASSERT_EQ(shownTexts.size(), 1);
    // LoadNews adds the disk lines behind what the text already holds, so the error page stays in
    // front of the local news.
    EXPECT_EQ(shownTexts.at(0), QStringLiteral("Not here\r\n") +
                                    QString::fromLatin1(newsBody("2024-01-01", "1.5.10")));
    EXPECT_EQ(shownCaptions.at(0), QStringLiteral("Horizel News - Local Disk Version"));
}

TEST_F(WebTest, NewsWithoutTheNewsMarkerStillShows)
{
    // "Plain head: " is twelve characters long, so reading from the 13th gives the date exactly.
    // The version marker alone makes the text count as news.
    server.route(QString::fromLatin1(kNewsPath), 200,
                 "Plain head: 2024-07-07 text\r\nLatest Horizel version: 1.0.0\r\n");
    const Web::NewsResult r = check(Web::NewsMode::Automatic);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.date, QStringLiteral("2024-07-07"));
}

TEST_F(WebTest, AbortedNewsRequestCountsAsNoAnswer)
{
    server.stall(QString::fromLatin1(kNewsPath));
    server.onRequest = [&](const QString &) { side.abortRequested = true; };
    writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));
    const Web::NewsResult r = check(Web::NewsMode::Asked, 20000);
    EXPECT_TRUE(r.shown);
    EXPECT_TRUE(r.fromLocalDisk);
    // FetchWithWait leaves the flag set after an abort, so CheckForNews has to clear it; otherwise
    // the caller would take it for an Escape still to be handled.
    EXPECT_FALSE(side.abortRequested) << "the check clears the flag after its wait";
}

// The user's check whose web answer was too large or that the user cancelled says so
// before the local copy stands in; with no local copy the disk's error follows.
TEST_F(WebTest, AnAnswerTooLargeOrCancelledIsNamedBeforeTheLocalCopy)
{
    const QString tooLarge = QString::fromLatin1(Web::kNewsTooLarge);
    const QString cancelled = QString::fromLatin1(Web::kNewsCancelled);
    const QString diskError = QString::fromLatin1(Web::kLoadNewsError);
    for (const bool escape : {false, true}) {
        for (const bool haveLocal : {true, false}) {
            SCOPED_TRACE(std::string(escape ? "escape" : "too large") +
                         (haveLocal ? ", local copy" : ", no local copy"));
            // A round that shows the local copy also saves it again, so each round removes the
            // file and sets up its own state.
            QFile::remove(Web::NewsFilePath());
            if (haveLocal)
                writeFile(Web::NewsFilePath(), newsBody("2024-01-01", "1.5.10"));
            if (escape) {
                server.stall(QString::fromLatin1(kNewsPath));
                server.onRequest = [&](const QString &) { side.abortRequested = true; };
            } else {
                // The filler alone is kPageMaxBytes long, so together with the news in front of it
                // the page is over the limit. Without that limit the page would pass as valid
                // news.
                server.route(QString::fromLatin1(kNewsPath), 200,
                             newsBody("2024-05-01", "1.5.10") +
                                 QByteArray(Web::kPageMaxBytes, 'x'));
                // Takes away the Escape handler so that only the size can end this request,
                // whatever the order of the rounds.
                server.onRequest = nullptr;
            }
            prompter.asked.clear();
            shownCaptions.clear();
            const Web::NewsResult r = check(Web::NewsMode::Asked, 20000);
            const QStringList messages = prompter.messages();
            // The reason the web answer was not used must be the first message; a disk error may
            // only follow it.
            ASSERT_GE(messages.size(), 1);
            EXPECT_EQ(messages.at(0), escape ? cancelled : tooLarge);
            EXPECT_EQ(r.shown, haveLocal);
            if (haveLocal) {
                EXPECT_EQ(messages.size(), 1);
                EXPECT_EQ(shownCaptions,
                          QStringList{QStringLiteral("Horizel News - Local Disk Version")});
            } else {
                ASSERT_EQ(messages.size(), 2);
                EXPECT_TRUE(messages.at(1).startsWith(diskError)) << messages.at(1).toStdString();
            }
        }
    }
    // The automatic check stays silent.
    prompter.asked.clear();
    // Still runs against what the last round left behind: a stalled path, a handler that presses
    // Escape and no local copy. The same cancelled request that gave two messages when asked for
    // must give none here.
    check(Web::NewsMode::Automatic, 20000);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(WebTest, StalledNewsRequestEndsAtTheDeadline)
{
    server.stall(QString::fromLatin1(kNewsPath));
    // The short deadline travels through the hooks into the wait. The flag it sets must not be
    // mistaken for an answer, so nothing is shown.
    const Web::NewsResult r = check(Web::NewsMode::Automatic, 300);
    EXPECT_FALSE(r.shown);
    EXPECT_TRUE(shownTexts.isEmpty());
}

TEST_F(WebTest, NewsWindowShowsTheCheckByDefault)
{
    server.route(QString::fromLatin1(kNewsPath), 200, newsBody("2024-05-01", "1.5.10"));
    Web::NewsHooks h;
    h.web = side.hooks();
    h.running = {1, 5, 10};
    h.prompter = &prompter;
    // With no showNews hook the check opens the news window itself, and it does so in automatic
    // mode too.
    Web::CheckForNews(Web::NewsMode::Automatic, h);
    FormHorizelNews *w = FormHorizelNews::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Horizel News"));
    EXPECT_EQ(w->newsText(), QString::fromLatin1(newsBody("2024-05-01", "1.5.10")));
}

// ---- Pulsar catalogue version ---------------------------------------------------------------

TEST_F(WebTest, PulsarCatalogueVersionIsReadFromThePage)
{
    // A version needs both "Catalogue version:", matched by case, and a later name="version"
    // value="..." with its closing quote. The result is taken from the quoted value, so "1.70 and
    // no key" gives an empty text although a number stands there.
    struct Case
    {
        QByteArray page;
        const char *want;
    };
    const QList<Case> cases = {
        {"<p>Catalogue version: 2.6.1</p><input type=\"hidden\" name=\"version\" value=\"2.6.1\">",
         "2.6.1"},
        {"<input name=\"version\" value=\"2.6.1\">", ""},
        {"Catalogue version: <input name=\"version\" value=\"\">", ""},
        {"Catalogue version: 1.70 and no key", ""},
        {"Catalogue version: <input name=\"version\" value=\"1.70", ""},
        {"catalogue version: <input name=\"version\" value=\"1.70\">", ""},
    };
    for (const Case &c : cases) {
        server.route(QString::fromLatin1(kPulsarPath), 200, c.page);
        // Cleared in each round so that value(0) is the status of this request and not of an
        // earlier one.
        side.statuses.clear();
        const QString got = Web::CheckATNFpulsarCatVersion(side.hooks());
        EXPECT_EQ(got.toStdString(), std::string(c.want)) << c.page.constData();
        EXPECT_EQ(side.statuses.value(0),
                  QStringLiteral("Checking for Pulsar File Update - Escape to Abort"));
        EXPECT_FALSE(side.abortRequested);
    }
}

TEST_F(WebTest, PulsarCatalogueVersionIsEmptyOfflineOrAborted)
{
    server.route(QString::fromLatin1(kPulsarPath), 200,
                 "Catalogue version: <input name=\"version\" value=\"2.6.1\">");
    Web::WebRequestHooks offline = side.hooks();
    offline.isOnline = [] { return false; };
    EXPECT_EQ(Web::CheckATNFpulsarCatVersion(offline), QString());
    // The empty result must come from not asking at all, as the route above would have given
    // 2.6.1.
    EXPECT_TRUE(server.requests.isEmpty());

    server.stall(QString::fromLatin1(kPulsarPath));
    server.onRequest = [&](const QString &) { side.abortRequested = true; };
    // An empty text covers offline, aborted and timed out alike, so the caller cannot tell from
    // the result which of them happened.
    EXPECT_EQ(Web::CheckATNFpulsarCatVersion(side.hooks(20000)), QString());
    EXPECT_FALSE(side.abortRequested) << "the check clears the flag before it returns";

    // With the handler gone only the 300 ms deadline can end the request. The wait sets the flag
    // in that case as well, and the catalogue check must clear it again.
    server.onRequest = nullptr;
    EXPECT_EQ(Web::CheckATNFpulsarCatVersion(side.hooks(300)), QString());
    EXPECT_FALSE(side.abortRequested);
}
