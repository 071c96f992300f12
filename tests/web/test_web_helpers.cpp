// The shell, web-map, on-top and control-point helpers, and the web addresses.
#include "web/ControlPointMarker.h"
#include "web/Internet.h"
#include "web/ModuleAppRunning.h"
#include "web/WebAddresses.h"
#include "web/WebMenus.h"

#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <unistd.h>

namespace {

// Writes under the same app and section that the Web helpers read, so a saved value changes the
// address they give on their next call. Tests that expect the default addresses need a store in
// which these keys have not been set.
void setSetting(const char *key, const QString &value)
{
    Platform::SaveSetting(QString::fromLatin1(Web::kSettingsApp),
                          QString::fromLatin1(Web::kSettingsSection), QString::fromLatin1(key),
                          value);
}

// True only when the file opened and write() took all the bytes. WriteOnly truncates, so an
// earlier file of the same name is replaced, and the destructor closes the file before the caller
// looks at it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(data) == data.size();
}

} // namespace

// ---- Control point marker ---------------------------------------------------------------

TEST(WebControlPointMarker, NameIsPerUserAndInTheRuntimeFolder)
{
    const QString name = ControlPointMarker::serverName();
    const QString expectedTail =
        QStringLiteral("Horizel Telescope Control Point-%1").arg(::getuid());
    // The user id ends the name, so two users on one machine get different markers: uid 1000 gives
    // a tail of "Control Point-1000".
    EXPECT_TRUE(name.endsWith(expectedTail)) << name.toStdString();
    EXPECT_TRUE(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR"))) << name.toStdString();
}

TEST(WebControlPointMarker, NotRunningUntilHeldAndRunningWhileHeld)
{
    EXPECT_FALSE(ControlPointMarker::isRunning(200));
    EXPECT_FALSE(ModuleAppRunning::ControlPointRunning());
    {
        // The inner block sets how long the marker is held. Destroying the QLocalServer at the
        // closing brace stops it listening, and that alone must make the last check of this test
        // false.
        QLocalServer server;
        QString error;
        ASSERT_TRUE(ControlPointMarker::hold(server, &error)) << error.toStdString();
        EXPECT_TRUE(ControlPointMarker::isRunning(1000));
        EXPECT_TRUE(ModuleAppRunning::ControlPointRunning());

        QLocalServer second;
        // A second hold while the first is alive has to fail with an error text. It must also
        // leave the first holder's socket in place, since clearing the name before testing for a
        // live owner would break the check that follows.
        EXPECT_FALSE(ControlPointMarker::hold(second, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(ControlPointMarker::isRunning(1000)) << "a refused second holder took the name";
    }
    EXPECT_FALSE(ControlPointMarker::isRunning(200));
}

TEST(WebControlPointMarker, StaleMarkerCountsAsNotRunningAndIsTakenOver)
{
    // What a control point that died leaves behind: a file where the socket was.
    ASSERT_TRUE(writeFile(ControlPointMarker::serverName(), "stale"));
    // A file at the marker's path is not enough to count as running; something must be listening
    // there. Hence hold() below can treat this file as a leftover and put a real socket in its
    // place.
    EXPECT_FALSE(ControlPointMarker::isRunning(200));
    QLocalServer server;
    QString error;
    ASSERT_TRUE(ControlPointMarker::hold(server, &error)) << error.toStdString();
    EXPECT_TRUE(ControlPointMarker::isRunning(1000));
}

// ---- Addresses ----------------------------------------------------------------------------

TEST(WebAddresses, ServerSettingIsCheckedBeforeUse)
{
    // A server setting is accepted as http or https with a host and an optional port. Any path
    // beyond a single "/", a query, a user name or another scheme refuses it. Blanks around the
    // setting are dropped, and a closing slash is not doubled when the path is joined on.
    struct Case
    {
        const char *server;
        const char *want; // empty: refused
    };
    const Case cases[] = {
        {"http://www.horizel.org", "http://www.horizel.org/horizel/horizelnews.txt"},
        {"http://www.horizel.org/", "http://www.horizel.org/horizel/horizelnews.txt"},
        {"https://mirror.example:8443", "https://mirror.example:8443/horizel/horizelnews.txt"},
        {"  http://127.0.0.1:8080  ", "http://127.0.0.1:8080/horizel/horizelnews.txt"},
        {"ftp://www.horizel.org", ""},
        {"file:///etc", ""},
        {"http://", ""},
        {"www.horizel.org", ""},
        {"http://www.horizel.org/other", ""},
        {"http://www.horizel.org/?q=1", ""},
        {"http://user:pw@www.horizel.org", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QUrl got = Web::addressOn(QString::fromLatin1(c.server),
                                        QStringLiteral("/horizel/horizelnews.txt"));
        // A refused setting gives a URL whose text is empty, so one comparison covers both
        // outcomes.
        EXPECT_EQ(got.toString().toStdString(), std::string(c.want)) << "server: " << c.server;
    }
}

TEST(WebAddresses, DefaultsAndSettings)
{
    // The defaults have to be read before anything is saved, because the settings written further
    // down replace them for the rest of the test.
    EXPECT_EQ(Web::NewsAddress().toString(),
              QStringLiteral("http://www.horizel.org/horizel/horizelnews.txt"));
    EXPECT_EQ(Web::OnlineHelpAddress().toString(),
              QStringLiteral("http://www.horizel.org/horizel/help/horizel_help.htm"));
    EXPECT_EQ(Web::PulsarCatalogueAddress().toString(),
              QStringLiteral("https://www.atnf.csiro.au/research/pulsar/psrcat/"));
    EXPECT_EQ(Web::WebMapAddress().toString(), QStringLiteral("https://maps.google.com/maps"));

    setSetting(Web::kNewsServerKey, QStringLiteral("http://127.0.0.1:9"));
    setSetting(Web::kPulsarServerKey, QStringLiteral("http://127.0.0.1:10"));
    setSetting(Web::kWebMapKey, QStringLiteral("https://map.example/view"));
    EXPECT_EQ(Web::NewsAddress().toString(),
              QStringLiteral("http://127.0.0.1:9/horizel/horizelnews.txt"));
    EXPECT_EQ(Web::PulsarCatalogueAddress().toString(),
              QStringLiteral("http://127.0.0.1:10/research/pulsar/psrcat/"));
    EXPECT_EQ(Web::WebMapAddress().toString(), QStringLiteral("https://map.example/view"));

    // The map address may have a path but no query, as MapAtAddress appends its own
    // "ie=...&ll=..." to it.
    setSetting(Web::kWebMapKey, QStringLiteral("https://map.example/view?x=1"));
    EXPECT_FALSE(Web::WebMapAddress().isValid());
    setSetting(Web::kWebMapKey, QStringLiteral("javascript:alert(1)"));
    EXPECT_FALSE(Web::WebMapAddress().isValid());
}

// ---- Web map --------------------------------------------------------------------------------

TEST(WebInternet, MapAddressQuery)
{
    // Longitude goes in counted positive to the west and comes out positive to the east, wrapped
    // into -180 to 180. So 79.8397 becomes -79.8397, while 288.94 west becomes 360 - 288.94 =
    // 71.06 east.
    struct Case
    {
        double lat;
        double lonWest;
        const char *ll;
    };
    // The number format is pinned as well: no zero before the decimal point (.5, -.25), a zero
    // longitude written "-0", and at most 15 significant digits, which drops the last digit of
    // 38.43311111111111.
    const Case cases[] = {
        {38.4331, 79.8397, "38.4331,-79.8397"},
        {-33.9, 288.94, "-33.9,71.06"},
        {0.0, 0.0, "0,-0"},
        {0.5, 180.0, ".5,-180"},
        {-0.25, 359.5, "-.25,.5"},
        {38.43311111111111, 10.0, "38.4331111111111,-10"},
    };
    for (const Case &c : cases) {
        const QUrl url = Internet::MapAtAddress(c.lat, c.lonWest);
        const std::string want =
            std::string("https://maps.google.com/maps?ie=UTF8&ll=") + c.ll + "&spn=1,1&t=h";
        EXPECT_EQ(url.toString().toStdString(), want) << "lat " << c.lat << " lon " << c.lonWest;
    }
}

TEST(WebInternet, ShowMapAtOpensTheMapAndTheMenuCommandsOpenTheirPages)
{
    // The recorder is not passed to the helpers; it takes effect by existing, so it must be
    // constructed before the first call that opens something.
    Platform::RecordingUrlOpener opener;
    Internet::ShowMapAt(38.4331, 79.8397);
    Web::OpenMapAt(-33.9, 288.94);
    Web::OpenOnlineHelp();
    // ASSERT is needed here because the at() calls below would run past the end of a shorter list.
    ASSERT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(
        opener.opened.at(0).toString(),
        QStringLiteral("https://maps.google.com/maps?ie=UTF8&ll=38.4331,-79.8397&spn=1,1&t=h"));
    EXPECT_EQ(opener.opened.at(1).query(), QStringLiteral("ie=UTF8&ll=-33.9,71.06&spn=1,1&t=h"));
    EXPECT_EQ(opener.opened.at(2).toString(),
              QStringLiteral("http://www.horizel.org/horizel/help/horizel_help.htm"));
}

TEST(WebInternet, MalformedMapSettingOpensNothing)
{
    // The text has no scheme or host, so there is no map address to add the position to, and
    // ShowMapAt has to give up before it asks for anything to be opened.
    setSetting(Web::kWebMapKey, QStringLiteral("notaurl"));
    Platform::RecordingUrlOpener opener;
    Internet::ShowMapAt(1.0, 2.0);
    EXPECT_TRUE(opener.requested.isEmpty());
}

// ---- ShellOpen ------------------------------------------------------------------------------

TEST(WebInternet, ShellOpenOpensWebPagesAndDocumentsButNeverPrograms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.filePath(QStringLiteral("page.html"));
    const QString program = dir.filePath(QStringLiteral("tool.sh"));
    const QString launcher = dir.filePath(QStringLiteral("app.desktop"));
    ASSERT_TRUE(writeFile(doc, "<html></html>"));
    ASSERT_TRUE(writeFile(program, "#!/bin/sh\n"));
    // The execute bit marks tool.sh as a program. The launcher is written without that bit and
    // must be refused all the same, so permissions alone cannot decide.
    ASSERT_TRUE(
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(writeFile(launcher, "[Desktop Entry]\n"));

    struct Case
    {
        QString target;
        QString opened; // empty: nothing is opened
    };
    // Local documents open as file URLs, whether given as a path, as a file URL or with
    // backslashes for slashes. A missing file, a program, a launcher, a blank target and schemes
    // other than http, https and file open nothing.
    const QList<Case> cases = {
        {QStringLiteral("http://www.horizel.org/horizel/"),
         QStringLiteral("http://www.horizel.org/horizel/")},
        {QStringLiteral("https://example.org/a?b=1"), QStringLiteral("https://example.org/a?b=1")},
        {doc, QUrl::fromLocalFile(doc).toString()},
        {QUrl::fromLocalFile(doc).toString(), QUrl::fromLocalFile(doc).toString()},
        {QString(doc).replace(QLatin1Char('/'), QLatin1Char('\\')),
         QUrl::fromLocalFile(doc).toString()},
        {dir.filePath(QStringLiteral("missing.html")), {}},
        {program, {}},
        {launcher, {}},
        {QStringLiteral("ftp://example.org/file"), {}},
        {QStringLiteral("javascript:alert(1)"), {}},
        {QStringLiteral("mailto:someone@example.org"), {}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
    };
    for (const Case &c : cases) {
        // A new recorder for each case keeps its count from including pages opened by earlier
        // ones.
        Platform::RecordingUrlOpener opener;
        // The result is 0 whether or not something was opened, so only the recorder can tell the
        // two outcomes apart.
        EXPECT_EQ(Internet::ShellOpen(c.target), 0);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opener.opened.isEmpty()) << "target: " << c.target.toStdString();
        } else {
            ASSERT_EQ(opener.opened.size(), 1) << "target: " << c.target.toStdString();
            EXPECT_EQ(opener.opened.at(0).toString(), c.opened)
                << "target: " << c.target.toStdString();
        }
    }
}

TEST(WebInternet, ShellOpenTakesRelativeDocumentsFromTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("notes.txt")), "x"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Platform::RecordingUrlOpener opener;
    Internet::ShellOpen(QStringLiteral("notes.txt"));
    // The current folder belongs to the whole process. It is put back before the assertions, since
    // a failing ASSERT would leave the test early and later tests would run in a deleted folder.
    QDir::setCurrent(before);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.at(0), QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))));
}

// ---- Online and on top ---------------------------------------------------------------------

TEST(WebInternet, IsOnlineFollowsThePlatform)
{
    Platform::setOnlineOverride(false);
    EXPECT_FALSE(Internet::IsOnline());
    Platform::setOnlineOverride(true);
    EXPECT_TRUE(Internet::IsOnline());
    // An empty optional removes the override. Left in place, it would decide the online state for
    // later tests in this process.
    Platform::setOnlineOverride(std::nullopt);
}

TEST(WebInternet, SetTopMostKeepsPlaceSizeAndVisibility)
{
    // With no window the result is 0; the calls on real windows below must give a non-zero result.
    EXPECT_EQ(Internet::SetTopMost(nullptr, true), 0);

    QWidget window;
    window.setGeometry(120, 80, 300, 200);
    window.show();
    // Qt hides a visible window when its flags are changed, so SetTopMost has to show it again and
    // keep its geometry. The rectangle is taken after show() to compare like with like.
    const QRect before = window.geometry();

    EXPECT_NE(Internet::SetTopMost(&window, true), 0);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);

    EXPECT_NE(Internet::SetTopMost(&window, false), 0);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);

    // Showing the window again must depend on its having been visible before. Here the flag
    // changes while the window stays hidden.
    QWidget hidden;
    EXPECT_NE(Internet::SetTopMost(&hidden, true), 0);
    EXPECT_FALSE(hidden.isVisible()) << "a hidden window must not be shown";
    EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
