// The pulsar catalogue refresh against a loopback HTTP server.
#include "CatalogTestSupport.h"
#include "LoopbackHttpServer.h"

#include "catalog/PulsarCatalog.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QDir>

#include <gtest/gtest.h>

using Catalog::PulsarCatalog;
using Catalog::PulsarRecord;
using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// The settings are the link between test and loader: the server address and the stored version are
// written here before the load, and the version is read back afterwards.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");
const QString kVersionKey = QStringLiteral("ATNFpulsarCatVersion");
// The version is read from this page, and the catalogue query goes to the form below it.
const QString kPage = QStringLiteral("/research/pulsar/psrcat/");
const QString kForm = QStringLiteral("/research/pulsar/psrcat/proc_form.php");

// Three complete rows of twelve words, against two records in the old file, so the number of
// pulsars loaded tells which file was used. Rows 1 and 3 have stars for missing values.
QByteArray answerPage()
{
    return "<html><head><title>psrcat</title></head><body>\n"
           "<pre>\n"
           "1     J0002+6216     00:02:58.17   +62:16:09.4  55806  0.742375 62.269278  "
           "0.115363568268  218.6  *  0.022  6.357\n"
           "2     J0006+1834     00:06:04.8    +18:34:59    49079.5 1.520000 18.583056 "
           "0.69374767047  11.41  0.2  *  0.860\n"
           "3     J0007+7303     00:07:01.7    +73:03:07.4  54952  1.757083 73.052056 "
           "0.31587319  *  *  *  1.400\n"
           "</pre></body></html>\n";
}

// A catalogue that is due for a refresh: 1.70 is stored, 1.71 is announced, and an old file is in
// place. The fetch hook is not replaced, so requests really go to the loopback server. A test sets
// the route first and then calls LoadPulsars, which checks, downloads, converts and loads in one
// go.
struct Download
{
    ScriptedPrompter prompter;
    LoopbackHttpServer server;
    PulsarCatalog cat;
    // The fetch is given a pointer to this flag, so a test can raise it while the request is
    // running.
    bool abort = false;
    QStringList status;
    QStringList captions;
    QList<bool> busy;
    QString psr;
    // The exact bytes of the old file, to show that a failed refresh did not touch it.
    QByteArray oldFile;

    Download()
    {
        // The address has to be stored before LoadPulsars is called, since that is how the
        // catalogue finds this server.
        Platform::SaveSetting(kApp, kSection, QStringLiteral("ATNFpulsarCatServer"), server.base());
        Platform::SaveSetting(kApp, kSection, kVersionKey, QStringLiteral("1.70"));
        cat.hooks.web.abortRequested = &abort;
        cat.hooks.web.isOnline = [] { return true; };
        cat.hooks.web.setStatus = [this](const QString &s) { status.append(s); };
        cat.hooks.web.setBusyPointer = [this](bool b) { busy.append(b); };
        // With this hook the version page is not requested, so a download is a single request to
        // the form.
        cat.hooks.checkVersion = [] { return QStringLiteral("1.71"); };
        cat.hooks.setShowPulsarsCaption = [this](const QString &c) { captions.append(c); };

        QDir().mkpath(Platform::programPath(QStringLiteral("Catalog")));
        // This is the conversion's default output path, so a download replaces the very file that
        // the tests pass to LoadPulsars.
        psr = Platform::programPath(QStringLiteral("Catalog/ATNFpulsar.psr"));
        PulsarRecord old;
        old.JName = QStringLiteral("JOLD").leftJustified(15, u' ');
        old.RAHours = 5.0;
        old.DecDeg = 5.0;
        // Two records, so 266 bytes and two pulsars mark the old catalogue.
        oldFile = old.encode() + old.encode();
        writeBytes(psr, oldFile);
    }

    QString storedVersion() const
    {
        return Platform::GetSetting(kApp, kSection, kVersionKey, QStringLiteral("0"));
    }
};

} // namespace

TEST(PulsarDownload, ANewerVersionIsDownloadedConvertedAndLoaded)
{
    Download d;
    // Without a listening server the load would fall back to the old file, and the checks below
    // would fail for a reason that is hard to see.
    ASSERT_TRUE(d.server.listening());
    // The answer is made of the HTTP status, the body and a flag that, when true, makes the server
    // stall.
    d.server.route(kForm, {200, answerPage(), false});
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));

    EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Converted);
    ASSERT_EQ(d.server.requests.size(), 1);
    EXPECT_EQ(d.server.requests[0],
              QStringLiteral(
                  "/research/pulsar/psrcat/proc_form.php?version=1.71&JName=JName&RaJ=RaJ&DecJ=DecJ"
                  "&PosEpoch=PosEpoch&RaJD=RaJD&DecJD=DecJD&P0=P0&DM=DM&S400=S400&S1400=S1400"
                  "&Dist=Dist&startUserDefined=true&c1_val=&c2_val=&c3_val=&c4_val=&sort_attr=jname"
                  "&sort_order=asc&condition=&pulsar_names=&ephemeris=short"
                  "&submit_ephemeris=Get+Ephemeris&coords_unit=raj%2Fdecj&radius=&coords_1="
                  "&coords_2=&style=Short+without+errors&no_value=*&nohead=nohead&fsize=3&x_axis="
                  "&x_scale=linear&y_axis=&y_scale=linear&state=query"));
    // The new version is stored once its data is in place. Were it stored after a failed attempt,
    // the next check would find no update due.
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.71"));
    EXPECT_TRUE(d.cat.PulsarFileLoaded);
    ASSERT_EQ(d.cat.Pulsars.size(), 3);
    // The name comes back from the file with its padding, five spaces after ten characters.
    EXPECT_EQ(d.cat.Pulsars[1].JName, QStringLiteral("J0006+1834     "));
    EXPECT_EQ(d.cat.Pulsars[1].S400, 0.2);
    EXPECT_EQ(readBytes(d.psr).size(), 3 * 133);
    EXPECT_EQ(d.captions, QStringList{QStringLiteral("Show Pulsars ATNF #1.71")});
    EXPECT_TRUE(
        d.status.contains(QStringLiteral("Downloading Pulsar File 1.71 Update - Escape to Abort")));
    // An empty text clears the status line after the work.
    EXPECT_EQ(d.status.last(), QString());
    // first() and last() may not be called on an empty list, so the test has to stop here if the
    // pointer was never set.
    ASSERT_FALSE(d.busy.isEmpty());
    EXPECT_TRUE(d.busy.first());
    EXPECT_FALSE(d.busy.last());
    EXPECT_TRUE(d.prompter.asked.empty());
}

TEST(PulsarDownload, AStallingServerEndsAtTheDeadlineAndTheOldFileLoads)
{
    Download d;
    // The deadline is cut to 300 ms so that the test does not sit through the normal wait.
    d.cat.hooks.web.deadlineMs = 300;
    d.server.route(kForm, {200, {}, true});
    // A failed download does not fail the load: the old file is still there and is read instead.
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));
    EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Failed);
    EXPECT_EQ(d.server.requests.size(), 1);
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(readBytes(d.psr), d.oldFile);
    ASSERT_EQ(d.cat.Pulsars.size(), 2);
    EXPECT_EQ(d.cat.Pulsars[0].JName.trimmed(), QStringLiteral("JOLD"));
    // The caption names 1.70, the version of the data shown, and not the announced 1.71.
    EXPECT_EQ(d.captions, QStringList{QStringLiteral("Show Pulsars ATNF #1.70")});
}

TEST(PulsarDownload, EscapeAbortsAndNothingIsLoaded)
{
    Download d;
    d.server.route(kForm, {200, {}, true});
    // The flag is raised when the request arrives, so the abort hits a fetch that is already
    // waiting for its answer.
    d.server.onRequest = [&](const QString &) { d.abort = true; };
    // Set beforehand to show that an aborted load clears it.
    d.cat.PulsarFileLoaded = true;
    // An abort is handled differently from a failure: the load ends there, without reading the old
    // file. Pulsars is empty and no caption is set, while the file and the stored version stay as
    // they were.
    EXPECT_FALSE(d.cat.LoadPulsars(d.psr));
    EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Aborted);
    EXPECT_FALSE(d.cat.PulsarFileLoaded);
    EXPECT_TRUE(d.cat.Pulsars.isEmpty());
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(readBytes(d.psr), d.oldFile);
    EXPECT_TRUE(d.captions.isEmpty());
    ASSERT_FALSE(d.busy.isEmpty());
    // The busy pointer has to be taken back on this early way out too.
    EXPECT_FALSE(d.busy.last());
}

TEST(PulsarDownload, AnErrorPageOrAPageWithoutRowsChangesNothing)
{
    struct Case
    {
        const char *what;
        LoopbackHttpServer::Answer answer;
    };
    // The first case has good rows under status 500, so the status must count before the content
    // does. The last has status 200 but no row, so the status alone is not enough either.
    const Case cases[] = {
        {"server error with rows", {500, answerPage(), false}},
        {"not found", {404, "<html>Not Found</html>", false}},
        {"ok without rows",
         {200, "<html><body>Query failed: unknown parameter</body></html>", false}},
    };
    for (const Case &c : cases) {
        // A new Download for each case writes the settings and the old file again, so no case
        // depends on the one before.
        Download d;
        d.server.route(kForm, c.answer);
        EXPECT_TRUE(d.cat.LoadPulsars(d.psr)) << c.what;
        EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Failed) << c.what;
        EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70")) << c.what;
        EXPECT_EQ(readBytes(d.psr), d.oldFile) << c.what;
        EXPECT_EQ(d.cat.Pulsars.size(), 2) << c.what;
        // A failed refresh with no rows at all goes by without a box; the old catalogue simply
        // stays in use.
        EXPECT_TRUE(d.prompter.asked.empty()) << c.what;
    }
}

// Rows of the right shape whose positions do not read: left out without a box per row
// (one message in all); the new file replaces the old one only when at least half of the
// rows received can be placed, and only then is the new version stored.
TEST(PulsarDownload, RowsWithUnreadablePositionsAreSkippedAndAMostlyBadAnswerIsNotUsed)
{
    // Each row has the full twelve words, so only its position decides whether it can be used.
    auto row = [](int n, const char *ra, const char *dec) {
        return QByteArray::number(n) + "     J000" + QByteArray::number(n) + "+6216     " + ra +
               "   " + dec +
               "  55806  0.742375 62.269278  0.115363568268  218.6  *  0.022  6.357\n";
    };
    struct Case
    {
        const char *what;
        int good;
        int bad;
        bool used;
    };
    // With four rows each, the limit lies at two: 1 of 4 is refused, while 2 of 4 is exactly half
    // and is accepted.
    const Case cases[] = {{"mostly unreadable", 1, 3, false},
                          {"all unreadable", 0, 4, false},
                          {"half readable", 2, 2, true},
                          {"mostly readable", 3, 1, true}};
    for (const Case &c : cases) {
        Download d;
        QByteArray page = "<pre>\n";
        int n = 1;
        for (int i = 0; i < c.good; ++i)
            page += row(n++, "00:02:58.17", "+62:16:09.4");
        // 99:99:99 has the form of a position and gets past the row filter; it fails later, when
        // the values are read.
        for (int i = 0; i < c.bad; ++i)
            page += row(n++, "99:99:99", "+99:99:99");
        page += "</pre>\n";
        d.server.route(kForm, {200, page, false});
        EXPECT_TRUE(d.cat.LoadPulsars(d.psr)) << c.what;
        // One message in every case: it tells either that rows were left out or that the answer
        // was not used.
        EXPECT_EQ(d.prompter.messages().size(), 1) << c.what;
        if (c.used) {
            EXPECT_EQ(d.storedVersion(), QStringLiteral("1.71")) << c.what;
            // With two good rows the new file is 266 bytes, as long as the old one, so in that
            // case it is the stored version that shows the change.
            EXPECT_EQ(readBytes(d.psr).size(), c.good * 133) << c.what;
            EXPECT_EQ(d.cat.Pulsars.size(), c.good) << c.what;
        } else {
            EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70")) << c.what;
            EXPECT_EQ(readBytes(d.psr), d.oldFile) << c.what;
            EXPECT_EQ(d.cat.Pulsars.size(), 2) << c.what;
        }
    }
}

// Rows dropped by the answer's shape filter (a position of another form, a word missing)
// count as received and unreadable: 290 such rows and 10 good ones are a damaged answer,
// which neither replaces the catalogue nor is stored as its version, and one message
// says so.
TEST(PulsarDownload, RowsDroppedByTheShapeFilterCountAsUnreadable)
{
    // Here the tail is a parameter too, so that a row can also be one word short.
    auto row = [](int n, const char *ra, const char *dec, const char *tail) {
        return QByteArray::number(n) + "     J000" + QByteArray::number(n) + "+6216     " + ra +
               "   " + dec + tail + "\n";
    };
    const char *full = "  55806  0.742375 62.269278  0.115363568268  218.6  *  0.022  6.357";
    // The same tail without Dist: four words in front and seven here make eleven, one fewer than a
    // row needs.
    const char *short11 = "  55806  0.742375 62.269278  0.115363568268  218.6  *  0.022";
    QByteArray page = "<pre>\n";
    int n = 1;
    for (int i = 0; i < 10; ++i)
        page += row(n++, "00:02:58.17", "+62:16:09.4", full);
    // The word in place of the right ascension does not look like a position, so these 145 rows
    // fail on form and the next 145 on word count.
    for (int i = 0; i < 145; ++i)
        page += row(n++, "unknown", "+62:16:09.4", full);
    for (int i = 0; i < 145; ++i)
        page += row(n++, "00:02:58.17", "+62:16:09.4", short11);
    page += "</pre>\n";
    Download d;
    d.server.route(kForm, {200, page, false});
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));
    // 10 good rows of 300 are far below half. If the filtered rows were not counted, it would be
    // 10 of 10 and the answer would replace the catalogue.
    EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Failed);
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(readBytes(d.psr), d.oldFile);
    EXPECT_EQ(d.cat.Pulsars.size(), 2);
    EXPECT_EQ(d.prompter.messages(),
              QStringList{QStringLiteral("The pulsar catalogue received was not used: only 10 of "
                                         "its 300 pulsars have a readable position.")});

    // Positions of the right form outside the sky count the same way.
    int dropped = -1;
    // Row 2 has 25 hours but the right form, so it passes the filter. Row 3 has eleven words and
    // is counted in dropped, whereas the table cell is no pulsar row and counts nowhere. That
    // gives two rows kept and one dropped.
    const QStringList rows = Catalog::pulsarAnswerRows(
        QString::fromLatin1(row(1, "00:02:58.17", "+62:16:09.4", full) +
                            row(2, "25:02:58.17", "+62:16:09.4", full) +
                            row(3, "00:02:58.17", "+62:16:09.4", short11) + "<td>12</td>\n"),
        &dropped);
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(dropped, 1);
    Catalog::PulsarRows counted;
    // The conversion counts just the rows handed to it: two received, of which the one with 25
    // hours is skipped. The row dropped by the filter has to be added to get the total of three.
    EXPECT_EQ(Catalog::convertPulsarText(rows.join(u'\n'), &counted).size(), 1);
    EXPECT_EQ(counted.received, 2);
    EXPECT_EQ(counted.skipped, 1);
}

TEST(PulsarDownload, AnUnreachableServerChangesNothing)
{
    Download d;
    // A port that was listening a moment ago and is closed now.
    quint16 closedPort = 0;
    {
        // The inner block ends the server's life, which frees the port while its number is kept.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // This must follow the construction of Download, which stores the address of its own server
    // under the same key.
    Platform::SaveSetting(kApp, kSection, QStringLiteral("ATNFpulsarCatServer"),
                          QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));
    EXPECT_EQ(d.cat.lastDownload(), PulsarCatalog::Download::Failed);
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(readBytes(d.psr), d.oldFile);
}

TEST(PulsarDownload, OfflineMeansNoRequest)
{
    Download d;
    d.cat.hooks.web.isOnline = [] { return false; };
    // The route would give a good answer, so an empty request list shows that the offline state
    // kept the request from being made.
    d.server.route(kForm, {200, answerPage(), false});
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));
    EXPECT_TRUE(d.server.requests.isEmpty());
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(d.cat.Pulsars.size(), 2);
}

TEST(PulsarDownload, TheServiceVersionPageAnnouncesTheVersion)
{
    Download d;
    d.cat.hooks.checkVersion = nullptr; // the program's own version check
    d.server.route(kPage, {200,
                           "<html><body><h2>ATNF Pulsar Catalogue</h2>\n"
                           "<p>Catalogue version: 1.71</p>\n"
                           "<form action=\"proc_form.php\"><input type=\"hidden\" name=\"version\" "
                           "value=\"1.71\"></form></body></html>\n",
                           false});
    d.server.route(kForm, {200, answerPage(), false});
    EXPECT_TRUE(d.cat.LoadPulsars(d.psr));
    // The order matters: the page comes first because its version decides whether the form is
    // asked and which version the query names.
    ASSERT_EQ(d.server.requests.size(), 2);
    EXPECT_EQ(d.server.requests[0], kPage);
    EXPECT_TRUE(d.server.requests[1].startsWith(kForm + QStringLiteral("?version=1.71&")));
    EXPECT_EQ(d.cat.Pulsars.size(), 3);
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.71"));
}

TEST(PulsarDownload, AWindowClosedDuringTheWaitIsLeftAlone)
{
    Download d;
    // The window is made with new because it is destroyed in the middle of LoadPulsars, from the
    // server's callback.
    auto *window = new QObject;
    d.cat.hooks.web.guard = window;
    d.server.route(kForm, {200, {}, true});
    // The window is deleted on each request, so the test relies on there being just one.
    d.server.onRequest = [&](const QString &) { delete window; };
    const qsizetype statusBefore = d.status.size();
    // Once the guard object is gone the load gives up, even though the old file could be read.
    EXPECT_FALSE(d.cat.LoadPulsars(d.psr));
    // The one added line is the download notice, set before the wait. The empty text that
    // otherwise clears the status must not follow, because the hooks would then act on a window
    // that is gone.
    EXPECT_EQ(d.status.size(), statusBefore + 1) << "only the download's own status line";
    EXPECT_TRUE(d.captions.isEmpty());
    EXPECT_EQ(d.storedVersion(), QStringLiteral("1.70"));
    EXPECT_EQ(readBytes(d.psr), d.oldFile);
}
